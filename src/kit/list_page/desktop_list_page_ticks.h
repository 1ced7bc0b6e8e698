#pragma once

#include "kit/list/desktop_list_kept_ticks.h"
#include "kit/list_page/desktop_list_page_definition.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <optional>

class DesktopDataTable;
class DesktopListControllerBase;
struct DesktopTableSelection;

// The ticks of a list page's rows, kept in its controller: the rows the definition lets be ticked,
// the page box, the order they were ticked in (a batch delete in that order) and the pruning after a
// reload or when ticking is no longer offered. With `ticksAcrossPages` the ticks of the other pages
// are kept here too, following the applied query, and saved with the page.
class DesktopListPageTicks final
{
    Q_DISABLE_COPY_MOVE(DesktopListPageTicks)

public:
    using Stored = DesktopListKeptTicks::Stored;

    // The definition and the table outlive the ticks; `enabled` says whether rows may be ticked at
    // all, `busy` whether the list holds its controls now. Ticks across pages ask `applied` for the
    // applied filters they belong to (none until the page has its stored query back) and call `changed`
    // when they are to be saved.
    DesktopListPageTicks(const DesktopListPageDefinition &definition, DesktopDataTable *table,
                         QPointer<DesktopListControllerBase> controller, std::function<bool()> enabled,
                         std::function<bool()> busy, std::function<std::optional<Stored>()> applied = {},
                         std::function<void()> changed = {});

    // The actions' `runOnTicked` as their `run`, handed what `ticked` says when they run; without
    // `enabled` they may run while any row is ticked.
    static void handTicksTo(QList<DesktopListPageDefinition::ToolbarAction> &actions,
                            const std::function<QStringList()> &ticked);

    // The controller's ticks as the rows allow them now: false when they had to change (which
    // notifies, and so rebuilds the page).
    bool prune();
    // The table's check boxes of the page.
    DesktopTableSelection selection() const;
    const QSet<QString> &ids() const;
    // The ticked ids in the order they were ticked; those the page did not see follow, sorted.
    QStringList order() const;
    // What the tool-bar actions on ticked rows receive: every ticked id across the pages for ticks
    // that span them, else the page's, in the order they were ticked; none while rows may not be ticked.
    QStringList ticked() const;
    // Ticks every row of the page that may be ticked, or unticks them all when they all are.
    void togglePage();
    void toggleRow(const QString &id);

    void saveInto(Stored &stored) const;
    void restore(const Stored &stored);
    // The page asks for another page or page size: ticks emptied by every other load stay through it.
    void pagingStarted() { m_paging = true; }

private:
    using CrossPage = DesktopListPageDefinition::CrossPageTicks;
    // The ticks the feature keeps: the definition's, or those of a controller that keeps them.
    const std::optional<CrossPage::Own> &own() const { return m_own; }
    // Ticks emptied by every load but paging follow the loads: true when they changed.
    bool followLoads();
    void clearKept();
    bool mayTick(const QString &id) const;
    void record(const QSet<QString> &ticked);
    // Ticks across pages follow the applied query; true when the controller's selection was set again
    // (which rebuilds).
    bool followKept();

    const DesktopListPageDefinition &m_definition;
    DesktopDataTable *m_table;
    QPointer<DesktopListControllerBase> m_controller;
    std::function<bool()> m_enabled;
    std::function<bool()> m_busy;
    std::function<std::optional<Stored>()> m_applied;
    std::function<void()> m_changed;
    std::optional<CrossPage::Own> m_own;
    QStringList m_order;
    std::optional<DesktopListKeptTicks> m_kept;
    bool m_paging = false;
    bool m_wasLoading = false;
};
