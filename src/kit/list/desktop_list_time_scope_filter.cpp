/*
 * Keeps the chosen time scope as a draft and mirrors it in a segment widget. After construction
 * `setScope` is the one place that writes both, whether the scope comes from a click, from an
 * applied range or from restored values. `begin` and `end` are always worked out from that draft,
 * so no separate copy of the two ends can drift from it here.
 */
#include "kit/list/desktop_list_time_scope_filter.h"

#include "kit/time/desktop_time_scope_filter.h"

// The base class is initialised first, so it reads the focus key and the ends before `spec` is
// moved into `m_spec`.
DesktopListTimeScopeFilter::DesktopListTimeScopeFilter(
    Spec spec, std::function<void(const DesktopTimeScope &scope)> chosen)
    : DesktopListRangeFilter(QStringLiteral("timeScope"), spec.focusKey, spec.ends)
    , m_spec(std::move(spec))
    , m_scope(DesktopTimeScope::modeAll)
{
    DesktopTimeScopeFilter::Options options;
    options.label = m_spec.label;
    options.customLabel = m_spec.customLabel;
    options.labelWidth = m_spec.labelWidth;
    // No modes given leaves the default of the widget's options in force.
    if (!m_spec.modes.isEmpty()) {
        options.modes = m_spec.modes;
    }
    m_filter = new DesktopTimeScopeFilter(
        m_scope,
        [this, chosen = std::move(chosen)](const DesktopTimeScope &scope) {
            // The draft changes before `chosen` runs, so a callback that reads `begin` or `end`
            // gets the new period. The lambda holds `this`, so the widget must not report a choice
            // once this object is gone.
            setScope(scope);
            if (chosen) {
                chosen(scope);
            }
        },
        options);
    m_filter->setObjectName(m_spec.objectName);
}

void DesktopListTimeScopeFilter::setScope(const DesktopTimeScope &scope)
{
    m_scope = scope;
    m_filter->setScope(scope);
}

void DesktopListTimeScopeFilter::setEnabled(bool enabled)
{
    m_filter->setFilterEnabled(enabled);
}

DesktopTimeScope DesktopListTimeScopeFilter::scopeOfRange(const std::optional<DesktopDateRange> &range) const
{
    if (!range) {
        return DesktopTimeScope(DesktopTimeScope::modeAll);
    }
    const QDate &start = range->start;
    // With `keepsMode`, 2024-01-01 to 2024-12-31 becomes the year 2024, while an end of 2024-12-30
    // gives a custom range. Without it both are custom.
    if (m_spec.keepsMode && start.month() == 1 && start.day() == 1 &&
        range->end == QDate(start.year(), 12, 31)) {
        return DesktopTimeScope(DesktopTimeScope::modeYear, QDateTime(start, QTime(0, 0)));
    }
    return DesktopTimeScope(DesktopTimeScope::modeCustom, std::nullopt, range);
}

std::optional<QString> DesktopListTimeScopeFilter::begin() const
{
    return m_scope.beginTime();
}

std::optional<QString> DesktopListTimeScopeFilter::end() const
{
    return m_scope.endTime();
}

void DesktopListTimeScopeFilter::showApplied(const std::optional<QString> &begin,
                                             const std::optional<QString> &end)
{
    // A missing end is passed on as an empty text; if `rangeOf` then yields no range, the scope
    // shows as all.
    setScope(scopeOfRange(rangeOf(begin.value_or(QString()), end.value_or(QString()))));
}

QWidget *DesktopListTimeScopeFilter::widget() const
{
    return m_filter;
}

void DesktopListTimeScopeFilter::saveInto(Values &stored) const
{
    DesktopListRangeFilter::saveInto(stored);
    // The two ends alone cannot tell a chosen year from a custom range over the same days, so the
    // scope's own entries are stored beside them.
    if (m_spec.keepsMode) {
        const DesktopTimeScope::Filters scopeFilters = m_scope.toFilters();
        for (auto it = scopeFilters.cbegin(); it != scopeFilters.cend(); ++it) {
            stored.insert(it.key(), it.value());
        }
    }
}

void DesktopListTimeScopeFilter::restore(const Values &stored, const Current &current)
{
    const std::optional<DesktopDateRange> range = restoredRange(stored, current);
    // The stored mode wins when there is one; entries without it fall back to what the range looks
    // like.
    setScope(m_spec.keepsMode && stored.contains(DesktopTimeScope::modeKey)
                 ? DesktopTimeScope::restore(stored, range)
                 : scopeOfRange(range));
}

std::optional<QString> DesktopListTimeScopeFilter::focusKeyOf(const QWidget *now) const
{
    return holds(m_filter, now) ? std::optional<QString>(focusKey()) : std::nullopt;
}

QWidget *DesktopListTimeScopeFilter::focusTarget(const QString &key) const
{
    // The focus key does not tell which part of the widget had the focus, so it returns to the
    // first segment, or nowhere without segments.
    return key == focusKey() && !m_filter->segments().isEmpty() ? m_filter->segments().first() : nullptr;
}
