#include "kit/list/desktop_list_filter.h"

#include <QtWidgets/QWidget>

DesktopListFilterKeys DesktopListFilterKeys::of(const QString &query, const QString &focus,
                                                const QString &draftPrefix)
{
    return DesktopListFilterKeys{query, draftPrefix + query, query, focus};
}

QString DesktopListFilterKeys::restored(const Values &stored, const QString &current) const
{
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
    return area && now && (area == now || area->isAncestorOf(now));
}
