#pragma once

#include "kit/list/desktop_list_range_filter.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QPointer>

class DesktopDateRangeFilter;
class DesktopFilterField;

// A box showing the chosen days (or its empty text) that opens the range calendar, with a clear button
// while a range is set. A picked or cleared range is kept as the draft and then runs `chosen`.
class DesktopListDateRangeFilter final : public DesktopListRangeFilter
{
public:
    struct Spec
    {
        QString objectName;
        QString focusKey;
        QString emptyText;
        QString clearTooltip;
        QString helpText;
        QDate firstDate;
        QDate lastDate;
        // What stands between the two chosen days.
        QString joiner = QStringLiteral(" 至 ");
        // A label before the box ("用工日期"), in a filter field `inputWidth` wide beside it; none
        // without it.
        QString label = {};
        int inputWidth = 240;
        int labelWidth = 68;
        // The page-context keys of the two ends; the list page's own without.
        Ends ends = {};
    };

    DesktopListDateRangeFilter(Spec spec, std::function<void()> chosen);

    DesktopDateRangeFilter *filter() const { return m_filter; }
    const std::optional<DesktopDateRange> &range() const { return m_range; }
    void setRange(std::optional<DesktopDateRange> range);
    void setEnabled(bool enabled);

    std::optional<QString> begin() const override;
    std::optional<QString> end() const override;
    void showApplied(const std::optional<QString> &begin, const std::optional<QString> &end) override;
    QWidget *widget() const override;
    void restore(const Values &stored, const Current &current) override;
    std::optional<QString> focusKeyOf(const QWidget *now) const override;
    QWidget *focusTarget(const QString &key) const override;

private:
    void refreshLabel();
    void choose(std::optional<DesktopDateRange> range);
    static QCoro::Task<void> pick(DesktopListDateRangeFilter *self, QPointer<DesktopDateRangeFilter> filter);

    Spec m_spec;
    std::function<void()> m_chosen;
    std::optional<DesktopDateRange> m_range;
    DesktopDateRangeFilter *m_filter;
    DesktopFilterField *m_field = nullptr;
};
