/*
 * Holds one draft value and moves it between two keys: the query key when a search collects
 * drafts, and the draft key when the page's state is stored.
 */
#include "kit/list/desktop_list_side_choice.h"

DesktopListSideChoice::DesktopListSideChoice(QString key, const QString &draftPrefix)
    : m_keys(DesktopListFilterKeys::of(key, QString(), draftPrefix))
{}

void DesktopListSideChoice::draftInto(Values &values) const
{
    values.insert(m_keys.query, m_draft);
}

void DesktopListSideChoice::saveInto(Values &stored) const
{
    stored.insert(m_keys.draft, m_draft);
}

void DesktopListSideChoice::restore(const Values &stored, const Current &current)
{
    m_draft = m_keys.restored(stored, current(m_keys.query));
}
