/*
 * Keeps the ticked rows of a list page in step between the table, the controller and, where ticks
 * outlast a page, the store that holds them. That store is either a set of callbacks from the
 * definition or the controller, or ticks kept here; without one the controller's selection is all
 * there is. A change in the table goes to the store first and then to the controller's selection,
 * whose notification shows the page again. On the way back, prune() fits the selection to the
 * current rows and rights, and stops early when it had to change something.
 */
#include "kit/list_page/desktop_list_page_ticks.h"

#include "core/list/desktop_list_controller_base.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_selection.h"

#include <algorithm>

namespace {

using Own = DesktopListPageDefinition::CrossPageTicks::Own;

// The ticks a controller keeps across the pages, as the page reads and changes them.
Own controllerTicks(QPointer<DesktopListControllerBase> controller)
{
    // Each callback holds the controller weakly: once it is gone, reads give no ticks and changes
    // do nothing.
    Own own;
    own.ids = [controller] {
        // Held in a local so that both iterators below come from the same list.
        const QStringList ticked = controller ? controller->crossPageTicks() : QStringList();
        return QSet<QString>(ticked.cbegin(), ticked.cend());
    };
    own.ordered = [controller] { return controller ? controller->crossPageTicks() : QStringList(); };
    own.toggle = [controller](const QString &id) {
        if (controller) {
            controller->toggleCrossPageTick(id);
        }
    };
    own.clear = [controller] {
        if (controller) {
            controller->clearTicks();
        }
    };
    return own;
}

} // namespace

DesktopListPageTicks::DesktopListPageTicks(const DesktopListPageDefinition &definition,
                                           DesktopDataTable *table,
                                           QPointer<DesktopListControllerBase> controller,
                                           std::function<bool()> enabled, std::function<bool()> busy,
                                           std::function<std::optional<Stored>()> applied,
                                           std::function<void()> changed)
    : m_definition(definition)
    , m_table(table)
    , m_controller(std::move(controller))
    , m_enabled(std::move(enabled))
    , m_busy(std::move(busy))
    , m_applied(std::move(applied))
    , m_changed(std::move(changed))
{
    // The definition's own ticks win over those of the controller.
    if (m_definition.crossPageTicks.own) {
        m_own = m_definition.crossPageTicks.own;
    } else if (m_definition.ticksAcrossPages && m_controller && m_controller->keepsCrossPageTicks()) {
        m_own = controllerTicks(m_controller);
    }
    // Kept ticks exist only when nobody else holds them, so at most one of the two stores is in
    // use and the order in which later code asks for them does not matter.
    if (m_definition.ticksAcrossPages && !own()) {
        m_kept.emplace();
    }
}

void DesktopListPageTicks::handTicksTo(QList<DesktopListPageDefinition::ToolbarAction> &actions,
                                       const std::function<QStringList()> &ticked)
{
    for (DesktopListPageDefinition::ToolbarAction &action : actions) {
        if (!action.runOnTicked) {
            continue;
        }
        // The slots run an action as it stands; this one is handed the ticks of the moment it runs.
        action.run = [ticked, runOnTicked = action.runOnTicked] { return runOnTicked(ticked()); };
        // An action that brings its own condition keeps it; the others need at least one tick.
        if (!action.enabled) {
            action.enabled = [ticked] { return !ticked().isEmpty(); };
        }
    }
}

bool DesktopListPageTicks::mayTick(const QString &id) const
{
    return !m_definition.selectable || m_definition.selectable(id);
}

const QSet<QString> &DesktopListPageTicks::ids() const
{
    // The method returns a reference, so the empty set must outlive the call.
    static const QSet<QString> none;
    return m_controller ? m_controller->selectedIds() : none;
}

// Needs a live controller. False means the selection was changed here and its notification has
// already started another round, so the caller has nothing left to do in this one.
bool DesktopListPageTicks::prune()
{
    if (!m_enabled() && !m_controller->selectedIds().isEmpty()) {
        // Clearing notifies, which rebuilds.
        m_controller->clearTicks();
        return false;
    }
    if (m_definition.selectable && !own()) {
        // A reload may have turned a ticked row into one that cannot be ticked.
        QSet<QString> kept = m_controller->selectedIds();
        kept.removeIf([this](const QString &id) { return !mayTick(id); });
        // Ids were only taken away, so equal sizes mean equal sets. Setting an unchanged selection
        // could start round after round.
        if (kept.size() != m_controller->selectedIds().size()) {
            // Setting notifies, which rebuilds.
            m_controller->setSelectedIds(kept);
            return false;
        }
    }
    if (followKept()) {
        return false;
    }
    const QSet<QString> &ticked = m_controller->selectedIds();
    // A row that lost its tick loses its place too; ticked again, it goes to the end.
    m_order.removeIf([&ticked](const QString &id) { return !ticked.contains(id); });
    return true;
}

bool DesktopListPageTicks::followLoads()
{
    if (!m_definition.ticksAcrossPages || !m_controller) {
        return false;
    }
    const bool loading = m_controller->isLoading();
    const bool started = loading && !m_wasLoading;
    const bool ended = !loading && m_wasLoading;
    // Stored before anything is cleared, because clearing may notify and lead back here, where the
    // same start must not count twice. Calls that see idle, loading, loading, idle find one start
    // at the second and one end at the fourth.
    m_wasLoading = loading;
    bool changed = false;
    if (started && !m_paging &&
        m_definition.crossPageTicks.emptiedBy == CrossPage::EmptiedBy::everyLoadButPaging) {
        clearKept();
        changed = true;
    }
    if (ended) {
        // The paging mark covers a single load, whether that succeeded or failed.
        m_paging = false;
        if (own() && own()->loaded && !m_controller->error()) {
            own()->loaded();
            changed = true;
        }
    }
    return changed;
}

void DesktopListPageTicks::clearKept()
{
    if (own()) {
        own()->clear();
    } else if (m_kept) {
        m_kept->clear();
        if (m_changed) {
            m_changed();
        }
    }
}

// True only when the controller's selection was replaced, which tells prune() to stop.
bool DesktopListPageTicks::followKept()
{
    followLoads();
    if (own()) {
        // The page's share of the feature's ticks, for the tool bar's counts.
        QSet<QString> onPage;
        const QSet<QString> ticked = own()->ids();
        for (const QString &id : m_controller->rowIds()) {
            if (ticked.contains(id)) {
                onPage.insert(id);
            }
        }
        // While busy the selection waits for a later call. With ticks a, b, x and page rows a, b,
        // c the share is a, b; once the selection equals it, nothing is set and the rounds end.
        if (m_controller->isBusy() || onPage == m_controller->selectedIds()) {
            return false;
        }
        m_controller->setSelectedIds(onPage);
        return true;
    }
    if (!m_kept) {
        return false;
    }
    // Until the stored query is back the controller may still show the one it started with.
    if (const std::optional<Stored> applied = m_applied ? m_applied() : std::nullopt;
        applied && m_kept->follow(DesktopListKeptTicks::scopeOf(*applied, m_controller->sortColumn(),
                                                                m_controller->sortDirection()))) {
        // This comes before the busy check, so a changed query or sort is taken in even while its
        // load still runs.
        m_changed();
    }
    // Without the right to tick the ticks wait, unseen, for it to come back.
    if (m_controller->isBusy() || !m_enabled()) {
        return false;
    }
    // The controller's selection is the page's part of the ticks; a load emptied it.
    QSet<QString> onPage = m_kept->onPage(m_controller->rowIds());
    if (m_definition.selectable) {
        onPage.removeIf([this](const QString &id) { return !mayTick(id); });
        // Written back so that a row which can no longer be ticked also leaves the kept ticks;
        // otherwise it would still count in ticked().
        m_kept->setPageTicks(m_controller->rowIds(), onPage);
    }
    if (onPage == m_controller->selectedIds()) {
        return false;
    }
    m_controller->setSelectedIds(onPage);
    return true;
}

DesktopTableSelection DesktopListPageTicks::selection() const
{
    DesktopTableSelection selection;
    const bool acrossPages = m_kept || own();
    selection.mode =
        acrossPages ? DesktopTableSelectionMode::CrossPage : DesktopTableSelectionMode::PageMulti;
    selection.enabled = m_enabled();
    // Across pages this is the whole set, including ids that are not among the page's rows.
    selection.selectedIds = own() ? own()->ids() : m_kept ? m_kept->ids() : m_controller->selectedIds();
    // The lock is read once for drawing the rows; the toggles below ask again at the moment of the
    // click.
    const bool locked = m_busy();
    const auto selectable = m_definition.selectable;
    // The rows under a tree row are no rows of the controller's page, so they are never ticked.
    selection.isSelectable = [locked, selectable](const DesktopTableRowData &row) {
        return !locked && row.tree.depth == 0 && (!selectable || selectable(row.id));
    };
    // The callbacks change the ticks later, although building the selection does not. They hold a
    // plain pointer, so this object must outlive their use.
    auto *self = const_cast<DesktopListPageTicks *>(this);
    selection.onToggle = [self](const DesktopTableRowData &row) {
        if (self->m_busy() || !self->m_enabled() || !self->m_controller) {
            return;
        }
        if (self->own()) {
            // The feature's rules decide; a ticked row always unticks.
            self->own()->toggle(row.id);
            // The page's share follows, which notifies and so shows the ticks.
            QSet<QString> onPage;
            const QSet<QString> ticked = self->own()->ids();
            for (const QString &id : self->m_controller->rowIds()) {
                if (ticked.contains(id)) {
                    onPage.insert(id);
                }
            }
            self->m_controller->setSelectedIds(onPage);
            return;
        }
        if (!self->mayTick(row.id)) {
            return;
        }
        // Starts from the page's selection and not from the whole kept set, since record() expects
        // the page's new state.
        self->record(DesktopTableSelection::toggled(self->m_controller->selectedIds(),
                                                    DesktopTableSelectionMode::PageMulti, row.id));
    };
    // The page checkbox works through record(), which does not reach ticks held elsewhere, so it
    // is not offered for them.
    if (m_definition.pageCheckbox && !own()) {
        selection.onTogglePage = [self](bool checked) {
            if (self->m_busy() || !self->m_enabled() || !self->m_controller) {
                return;
            }
            self->record(DesktopTableSelection::pageToggled(
                self->m_controller->selectedIds(), self->m_table->rows(), checked,
                [self](const DesktopTableRowData &row) { return self->mayTick(row.id); }));
        };
    }
    return selection;
}

// Rows come in the order they were ticked, then ticked ids with no recorded place, sorted because
// a set has no stable order. With c, a recorded and a, b, c, d ticked, the result is c, a, b, d.
QStringList DesktopListPageTicks::order() const
{
    QStringList ordered;
    for (const QString &id : m_order) {
        if (ids().contains(id)) {
            ordered.append(id);
        }
    }
    QStringList rest;
    for (const QString &id : ids()) {
        if (!ordered.contains(id)) {
            rest.append(id);
        }
    }
    rest.sort();
    return ordered + rest;
}

QStringList DesktopListPageTicks::ticked() const
{
    // Ticks that wait for the right to come back must not reach an action meanwhile.
    if (!m_enabled()) {
        return {};
    }
    if (own()) {
        return own()->ordered();
    }
    return m_kept ? m_kept->ordered() : order();
}

// Takes the full set of ticks the page shall have. The kept ticks and the order are updated before
// the selection, because setting that notifies: followKept() would compare it with outdated kept
// ticks and put the old state back.
void DesktopListPageTicks::record(const QSet<QString> &ticked)
{
    if (m_kept) {
        m_kept->setPageTicks(m_controller->rowIds(), ticked);
    }
    m_order.removeIf([&ticked](const QString &id) { return !ticked.contains(id); });
    // Newly ticked rows of the page follow in page order.
    for (const DesktopTableRowData &row : m_table->rows()) {
        if (ticked.contains(row.id) && !m_order.contains(row.id)) {
            // With r3 recorded, rows r1 to r4 and r1, r3, r4 now ticked, the order becomes r3, r1,
            // r4.
            m_order.append(row.id);
        }
    }
    m_controller->setSelectedIds(ticked);
    if (m_kept) {
        m_changed();
    }
}

void DesktopListPageTicks::togglePage()
{
    if (!m_controller || !m_enabled()) {
        return;
    }
    const auto may = [this](const DesktopTableRowData &row) { return mayTick(row.id); };
    const QList<DesktopTableRowData> rows = m_table->rows();
    // Rows that cannot be ticked count as done. If r2 is such a row and only r1 of r1, r2, r3 is
    // ticked, the page is not complete, so r3 gets ticked; a second call then unticks both.
    const bool all = std::all_of(rows.cbegin(), rows.cend(), [this, &may](const DesktopTableRowData &row) {
        return !may(row) || ids().contains(row.id);
    });
    record(DesktopTableSelection::pageToggled(ids(), rows, !all, may));
}

void DesktopListPageTicks::toggleRow(const QString &id)
{
    if (m_controller && m_enabled() && mayTick(id)) {
        record(DesktopTableSelection::toggled(ids(), DesktopTableSelectionMode::PageMulti, id));
    }
}

void DesktopListPageTicks::saveInto(Stored &stored) const
{
    if (m_kept && m_definition.crossPageTicks.keptInContext) {
        m_kept->saveInto(stored);
    }
}

void DesktopListPageTicks::restore(const Stored &stored)
{
    // Nothing is announced and the controller's selection stays as it is; the next followKept()
    // that finds the controller idle and ticking allowed brings the page's share over.
    if (m_kept && m_definition.crossPageTicks.keptInContext) {
        m_kept->restore(stored);
    }
}
