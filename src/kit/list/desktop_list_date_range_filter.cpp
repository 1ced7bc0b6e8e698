/*
 * Keeps a day range as a filter's draft and shows it in the box's label. A press on the box runs
 * the calendar as a coroutine; its result and the clear button both end in `choose`, which stores
 * the range, redraws the label and then tells the page. A range restored from the page context or
 * shown as applied goes through `setRange` alone, so it redraws without running that callback.
 */
#include "kit/list/desktop_list_date_range_filter.h"

#include "kit/filters/desktop_filter_field.h"
#include "kit/time/desktop_date_range_filter.h"
#include "kit/time/desktop_date_range_picker.h"

#include <QtCore/QPointer>

// The base takes its keys from `spec` before the move into `m_spec`; from then on the body must
// read `m_spec`, as `spec` has been moved from.
DesktopListDateRangeFilter::DesktopListDateRangeFilter(Spec spec, std::function<void()> chosen)
    : DesktopListRangeFilter(QStringLiteral("dateRange"), spec.focusKey, spec.ends)
    , m_spec(std::move(spec))
    , m_chosen(std::move(chosen))
    , m_filter(new DesktopDateRangeFilter)
{
    m_filter->setObjectName(m_spec.objectName);
    m_filter->setClearTooltip(m_spec.clearTooltip);
    QPointer<DesktopDateRangeFilter> filter(m_filter);
    m_filter->setOnPressed([this, filter] { pick(this, filter); });
    if (!m_spec.label.isEmpty()) {
        // The field's width covers label and box together: with the defaults 240 + 68 = 308.
        m_field = new DesktopFilterField(m_spec.label, m_filter, m_spec.inputWidth + m_spec.labelWidth,
                                         m_spec.labelWidth);
        m_field->setObjectName(m_spec.objectName + QStringLiteral("-field"));
    }
}

void DesktopListDateRangeFilter::setRange(std::optional<DesktopDateRange> range)
{
    m_range = std::move(range);
    refreshLabel();
}

void DesktopListDateRangeFilter::setEnabled(bool enabled)
{
    m_filter->setFilterEnabled(enabled);
}

std::optional<QString> DesktopListDateRangeFilter::begin() const
{
    return beginOf(m_range);
}

std::optional<QString> DesktopListDateRangeFilter::end() const
{
    return endOf(m_range);
}

void DesktopListDateRangeFilter::showApplied(const std::optional<QString> &begin,
                                             const std::optional<QString> &end)
{
    // A missing end is handed on as empty text, the same as an end stored empty.
    setRange(rangeOf(begin.value_or(QString()), end.value_or(QString())));
}

QWidget *DesktopListDateRangeFilter::widget() const
{
    if (m_field) {
        return m_field;
    }
    return m_filter;
}

void DesktopListDateRangeFilter::restore(const Values &stored, const Current &current)
{
    setRange(restoredRange(stored, current));
}

std::optional<QString> DesktopListDateRangeFilter::focusKeyOf(const QWidget *now) const
{
    return holds(m_filter, now) ? std::optional<QString>(focusKey()) : std::nullopt;
}

QWidget *DesktopListDateRangeFilter::focusTarget(const QString &key) const
{
    return key == focusKey() ? m_filter->button() : nullptr;
}

void DesktopListDateRangeFilter::refreshLabel()
{
    if (!m_range) {
        m_filter->setLabel(m_spec.emptyText);
        // An empty handler replaces the one set for an earlier range, so nothing is left to clear.
        m_filter->setOnClear({});
        return;
    }
    const QString format = QStringLiteral("yyyy-MM-dd");
    // With the default joiner, 1 to 5 March 2024 reads "2024-03-01 至 2024-03-05".
    m_filter->setLabel(m_range->start.toString(format) + m_spec.joiner + m_range->end.toString(format));
    QPointer<DesktopDateRangeFilter> filter(m_filter);
    m_filter->setOnClear([this, filter] {
        if (filter) {
            choose(std::nullopt);
        }
    });
}

void DesktopListDateRangeFilter::choose(std::optional<DesktopDateRange> range)
{
    // The range is stored before the callback runs, so a page that reads `begin()` or `end()` in
    // it gets the new days.
    setRange(std::move(range));
    if (m_chosen) {
        m_chosen();
    }
}

// The filter's widget dies with its page, which owns this filter: a reply after it is dropped.
QCoro::Task<void> DesktopListDateRangeFilter::pick(DesktopListDateRangeFilter *self,
                                                   QPointer<DesktopDateRangeFilter> filter)
{
    // The options are copied out of `self` before the wait; after it `self` is touched only once
    // `filter` proves to be alive.
    DesktopDateRangePickerOptions options;
    options.firstDate = self->m_spec.firstDate;
    options.lastDate = self->m_spec.lastDate;
    options.initialRange = self->m_range;
    options.helpText = self->m_spec.helpText;
    QCoro::Task<std::optional<DesktopDateRange>> picking = showDesktopDateRangePicker(filter, options);
    const std::optional<DesktopDateRange> picked = co_await std::move(picking);
    // Without a picked range the earlier draft stays and the page hears nothing.
    if (filter && picked) {
        self->choose(picked);
    }
}
