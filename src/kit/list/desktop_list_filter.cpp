/*
 * Holds the key rules of list filters and the shared behaviour of a filter with one chosen value.
 * Restoring and clearing both go through `setDraft`, so the control is redrawn through
 * `draftChanged` whenever the draft is set.
 */
#include "kit/list/desktop_list_filter.h"

#include <QtWidgets/QWidget>

DesktopListFilterKeys DesktopListFilterKeys::of(const QString &query, const QString &focus,
                                                const QString &draftPrefix)
{
    // For the query "status" and the default prefix the draft key is "draft.status", while the
    // applied key stays "status".
    return DesktopListFilterKeys{query, draftPrefix + query, query, focus};
}

QString DesktopListFilterKeys::restored(const Values &stored, const QString &current) const
{
    // Presence decides, not content: a draft stored empty wins over an applied "open", so a filter
    // cleared but not yet searched comes back cleared.
    if (stored.contains(draft)) {
        return stored.value(draft);
    }
    if (stored.contains(applied)) {
        return stored.value(applied);
    }
    return current;
}

DesktopListFilter::~DesktopListFilter() = default;

bool DesktopListFilter::holds(const QWidget *area, const QWidget *now)
{
    // `isAncestorOf` is false for the widget itself, hence the separate comparison.
    return area && now && (area == now || area->isAncestorOf(now));
}

DesktopListChoiceFilter::DesktopListChoiceFilter(DesktopListFilterKeys keys)
    : m_keys(std::move(keys))
{}

void DesktopListChoiceFilter::setDraft(const QString &value)
{
    m_draft = value;
    draftChanged();
}

QString DesktopListChoiceFilter::orderKey() const
{
    return m_keys.query;
}

QList<DesktopListFilterKeys> DesktopListChoiceFilter::keys() const
{
    return {m_keys};
}

void DesktopListChoiceFilter::draftInto(Values &values) const
{
    values.insert(m_keys.query, m_draft);
}

void DesktopListChoiceFilter::saveInto(Values &stored) const
{
    stored.insert(m_keys.draft, m_draft);
}

void DesktopListChoiceFilter::restore(const Values &stored, const Current &current)
{
    // `current` is called even when a stored value wins, so it must hold a function.
    setDraft(m_keys.restored(stored, current(m_keys.query)));
}

void DesktopListChoiceFilter::clear()
{
    setDraft(QString());
}

std::optional<QString> DesktopListChoiceFilter::focusKeyOf(const QWidget *now) const
{
    if (!m_keys.focus.isEmpty() && holds(widget(), now)) {
        return m_keys.focus;
    }
    return std::nullopt;
}

QWidget *DesktopListChoiceFilter::focusTarget(const QString &key) const
{
    // Without the first test an empty `key` would match a filter that keeps no focus.
    if (m_keys.focus.isEmpty() || key != m_keys.focus) {
        return nullptr;
    }
    return focusInput();
}
