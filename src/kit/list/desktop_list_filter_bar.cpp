/*
 * Runs a page's filters as one: saving, restoring, clearing and collecting values pass through
 * them in the order of `m_filters`, each filter writing its own keys into one shared map. Where
 * filters share a key, the later one's value therefore replaces the earlier one's. Focus lookups
 * instead stop at the first filter that answers.
 */
#include "kit/list/desktop_list_filter_bar.h"

// Puts the filters named in `order` first and the rest behind them: filters a, b, c with the order
// c, a come out as c, a, b. A key that no filter has is skipped.
QList<QWidget *> DesktopListFilterBar::widgets(const QStringList &order) const
{
    QList<const DesktopListFilter *> ordered;
    for (const QString &key : order) {
        for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
            // One mention of a key takes one filter, the first with that key not yet placed; a
            // second filter under the same key needs a second mention or falls in with the rest.
            if (filter->orderKey() == key && !ordered.contains(filter.get())) {
                ordered.append(filter.get());
                break;
            }
        }
    }
    // Filters left out of `order` still get their place, in their own sequence.
    for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
        if (!ordered.contains(filter.get())) {
            ordered.append(filter.get());
        }
    }
    QList<QWidget *> widgets;
    for (const DesktopListFilter *filter : std::as_const(ordered)) {
        // A filter whose control stands elsewhere (a side panel's choice) has none in the bar.
        if (QWidget *widget = filter->widget()) {
            widgets.append(widget);
        }
    }
    return widgets;
}

void DesktopListFilterBar::draftInto(Values &values) const
{
    for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
        filter->draftInto(values);
    }
}

void DesktopListFilterBar::saveInto(Values &stored) const
{
    for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
        filter->saveInto(stored);
    }
}

void DesktopListFilterBar::appliedInto(Values &stored, const Current &current) const
{
    for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
        for (const DesktopListFilterKeys &keys : filter->keys()) {
            // The applied value comes from `current`, not from the draft, so edits not yet
            // searched for stay out of it.
            stored.insert(keys.applied, current(keys.query));
        }
    }
}

DesktopListFilterBar::Values DesktopListFilterBar::appliedFrom(const Values &stored) const
{
    Values applied;
    for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
        for (const DesktopListFilterKeys &keys : filter->keys()) {
            // A key that is not stored is left out rather than returned empty, so the caller can
            // tell it from a value stored empty.
            if (stored.contains(keys.applied)) {
                applied.insert(keys.query, stored.value(keys.applied));
            }
        }
    }
    return applied;
}

QList<DesktopListFilterKeys> DesktopListFilterBar::keys() const
{
    QList<DesktopListFilterKeys> all;
    for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
        all.append(filter->keys());
    }
    return all;
}

void DesktopListFilterBar::restore(const Values &stored, const Current &current)
{
    for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
        filter->restore(stored, current);
    }
}

void DesktopListFilterBar::clear()
{
    for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
        filter->clear();
    }
}

std::optional<QString> DesktopListFilterBar::focusKeyOf(const QWidget *now) const
{
    for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
        if (std::optional<QString> key = filter->focusKeyOf(now)) {
            return key;
        }
    }
    return std::nullopt;
}

QWidget *DesktopListFilterBar::focusTarget(const QString &key) const
{
    for (const std::unique_ptr<DesktopListFilter> &filter : m_filters) {
        // Filters without an input for `key` return nullptr, which passes the search on to the
        // next.
        if (QWidget *target = filter->focusTarget(key)) {
            return target;
        }
    }
    return nullptr;
}
