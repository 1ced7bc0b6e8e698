#pragma once

#include "core/time/desktop_date_range.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopCalendarCell;
class DesktopIconButton;
class QLabel;

struct DesktopDateRangePickerOptions
{
    QDate firstDate;
    QDate lastDate;
    std::optional<DesktopDateRange> initialRange = std::nullopt;
    QString helpText = QStringLiteral("选择日期范围");
};

// Opens the two-month range calendar under the ambient anchor (set by a pressed DesktopDateRangeFilter),
// else under the control that has the focus, and completes with the chosen range or none.
QCoro::Task<std::optional<DesktopDateRange>>
showDesktopDateRangePicker(QWidget *context, DesktopDateRangePickerOptions options);

// Where the range popup stands in a window of the given size.
QRect desktopDateRangePopupGeometry(const QSize &window, const std::optional<QRect> &anchor);

// The control that range pickers opened from now on stand under, while the focus stays inside it.
void setDesktopDateRangeAmbientAnchor(QWidget *anchor);
QWidget *desktopDateRangeAmbientAnchor();

// Two months side by side; the first click picks the start, a second one on or after it the end.
class DesktopDateRangePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDateRangePanel)

public:
    DesktopDateRangePanel(QDate firstDate, QDate lastDate, std::optional<DesktopDateRange> initialRange,
                          const QString &helpText, QWidget *parent = nullptr);

    void setOnPicked(std::function<void(DesktopDateRange)> action);
    void setOnDismissed(std::function<void()> action);

    QDate displayedMonth() const { return m_month; }
    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    const std::optional<QDate> &start() const { return m_start; }
    const std::optional<QDate> &end() const { return m_end; }

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct MonthPanel
    {
        QLabel *title = nullptr;
        QList<DesktopCalendarCell *> cells;
        QList<QDate> dates;
    };

    QWidget *buildMonth(MonthPanel &panel, bool left);
    void choose(QDate day);
    void move(int months);
    void refresh();
    void refreshMonth(MonthPanel &panel, QDate month);

    QDate m_first;
    QDate m_last;
    QDate m_month;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    std::function<void(DesktopDateRange)> m_onPicked;
    std::function<void()> m_onDismissed;
    MonthPanel m_left;
    MonthPanel m_right;
    DesktopIconButton *m_previousYear = nullptr;
    DesktopIconButton *m_previousMonth = nullptr;
    DesktopIconButton *m_nextMonth = nullptr;
    DesktopIconButton *m_nextYear = nullptr;
};
