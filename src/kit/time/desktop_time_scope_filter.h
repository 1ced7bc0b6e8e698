#pragma once

#include "core/time/desktop_time_scope.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopDateInput;
class DesktopDateRangeFilter;
class DesktopElidedLabel;
class DesktopSelectInput;
class DesktopSelectMenu;
class QScrollArea;

// One kind of period in the segment track.
class DesktopTimeScopeSegment final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTimeScopeSegment)

public:
    DesktopTimeScopeSegment(const QString &mode, const QString &label, bool prominent,
                            QWidget *parent = nullptr);

    const QString &mode() const { return m_mode; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_mode;
    bool m_prominent;
    bool m_selected = false;
};

struct DesktopTimeScopeFilterOptions
{
    using RangePicker = std::function<QCoro::Task<std::optional<DesktopDateRange>>(
        QWidget *context, std::optional<DesktopDateRange> current)>;

    std::optional<QString> label = std::nullopt;
    int labelWidth = 68;
    // Which segments are shown, in the fixed order all, month, quarter, year, custom.
    QStringList modes = DesktopTimeScope::modes();
    bool prominent = false;
    QString customLabel = QStringLiteral("自定义范围");
    // First selectable date of the pickers; 1 January 2000 without it.
    std::optional<QDate> firstDate = std::nullopt;
    bool clearable = true;
    // Replaces the standard range picker.
    RangePicker onPickRange = nullptr;
};

// Edits a DesktopTimeScope: segments for the kind of period and beside them the control that picks the
// period itself. It keeps no scope of its own: every change goes to the change action and the owner
// passes the new scope back with setScope.
class DesktopTimeScopeFilter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTimeScopeFilter)

public:
    using Options = DesktopTimeScopeFilterOptions;

    DesktopTimeScopeFilter(DesktopTimeScope scope, std::function<void(const DesktopTimeScope &)> onChanged,
                           Options options = {}, QWidget *parent = nullptr);

    void setScope(const DesktopTimeScope &scope);
    const DesktopTimeScope &scope() const { return m_scope; }
    void setFilterEnabled(bool enabled);
    bool isFilterEnabled() const { return m_enabled; }

    QList<DesktopTimeScopeSegment *> segments() const { return m_segments; }
    DesktopDateInput *periodInput() const { return m_period; }
    DesktopSelectMenu *quarterMenu() const { return m_quarterMenu; }
    DesktopSelectInput *quarterInput() const { return m_quarterInput; }
    DesktopDateRangeFilter *rangeFilter() const { return m_range; }

    // The text of the range filter for a range (or the placeholder without one).
    static QString rangeLabel(const std::optional<DesktopDateRange> &range);

private:
    void report(const DesktopTimeScope &scope);
    void refresh();
    void refreshQuarterItems();
    // The room the controls after the segments take in that mode, gaps included.
    int modeControlsWidth(const QString &mode) const;
    QDate firstDate() const;
    QCoro::Task<void> pickPeriod();
    QCoro::Task<void> pickRange();

    DesktopTimeScope m_scope;
    std::function<void(const DesktopTimeScope &)> m_onChanged;
    Options m_options;
    bool m_enabled = true;
    DesktopElidedLabel *m_label = nullptr;
    QScrollArea *m_segmentScroll;
    QList<DesktopTimeScopeSegment *> m_segments;
    DesktopDateInput *m_period;
    DesktopSelectMenu *m_quarterMenu;
    DesktopSelectInput *m_quarterInput;
    DesktopDateRangeFilter *m_range;
    // Empty room standing in for the controls of a wider mode than the current one.
    QWidget *m_reserve;
};
