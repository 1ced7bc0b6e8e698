#pragma once

#include "kit/list_page/desktop_list_page_definition.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>

class DesktopDataTable;
class DesktopListControllerBase;
struct DesktopTableSelection;

// The ticks of a list page's rows, kept in its controller: the rows the definition lets be ticked,
// the page box, the order they were ticked in (a batch delete in that order) and the pruning after a
// reload or when ticking is no longer offered.
class DesktopListPageTicks final
{
    Q_DISABLE_COPY_MOVE(DesktopListPageTicks)

public:
    // The definition and the table outlive the ticks; `enabled` says whether rows may be ticked at
    // all, `busy` whether the list holds its controls now.
    DesktopListPageTicks(const DesktopListPageDefinition &definition, DesktopDataTable *table,
                         QPointer<DesktopListControllerBase> controller, std::function<bool()> enabled,
                         std::function<bool()> busy);

    // The controller's ticks as the rows allow them now: false when they had to change (which
    // notifies, and so rebuilds the page).
    bool prune();
    // The table's check boxes of the page.
    DesktopTableSelection selection() const;
    const QSet<QString> &ids() const;
    // The ticked ids in the order they were ticked; those the page did not see follow, sorted.
    QStringList order() const;
    // Ticks every row of the page that may be ticked, or unticks them all when they all are.
    void togglePage();
    void toggleRow(const QString &id);

private:
    bool mayTick(const QString &id) const;
    void record(const QSet<QString> &ticked);

    const DesktopListPageDefinition &m_definition;
    DesktopDataTable *m_table;
    QPointer<DesktopListControllerBase> m_controller;
    std::function<bool()> m_enabled;
    std::function<bool()> m_busy;
    QStringList m_order;
};
