#pragma once

#include "kit/list/desktop_list_filter.h"

#include <QtCore/QStringList>

#include <memory>
#include <vector>

// The filters of a list page in the order they were added: what a search applies, what the page
// context keeps, what a reset clears and where a kept focus goes, asked of every filter alike.
class DesktopListFilterBar final
{
public:
    using Values = DesktopListFilter::Values;
    using Current = DesktopListFilter::Current;

    template <typename Filter>
    Filter *add(std::unique_ptr<Filter> filter)
    {
        Filter *added = filter.get();
        m_filters.push_back(std::move(filter));
        return added;
    }

    bool isEmpty() const { return m_filters.empty(); }
    // The widgets, those of `order` (by their order keys) first, the others after in their own order.
    QList<QWidget *> widgets(const QStringList &order = {}) const;
    void draftInto(Values &values) const;
    void saveInto(Values &stored) const;
    // Every value as the controller applies it, under its applied key.
    void appliedInto(Values &stored, const Current &current) const;
    // The applied values the page context holds, by query field.
    Values appliedFrom(const Values &stored) const;
    void restore(const Values &stored, const Current &current);
    // The keys of every value of every filter.
    QList<DesktopListFilterKeys> keys() const;
    void clear();
    std::optional<QString> focusKeyOf(const QWidget *now) const;
    QWidget *focusTarget(const QString &key) const;

private:
    std::vector<std::unique_ptr<DesktopListFilter>> m_filters;
};
