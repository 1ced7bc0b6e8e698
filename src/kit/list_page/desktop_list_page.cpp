/*
 * Joins the parts of a list page, filters, tool bar, table, pagination, detail dialog, delete and
 * export, around one definition and one list controller. What the user does goes to the
 * controller, and its change notice comes back through rebuild(), which draws the parts from the
 * controller's state. save() writes the query and the view to the workspace context; the
 * constructor reads them back and leaves the loading to restoreList(), which the core runs later.
 * Page and controller can each go first, so the code tests for them after a wait.
 */
#include "kit/list_page/desktop_list_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/export/desktop_list_export_run.h"
#include "core/list/desktop_list_controller_base.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_access_gate.h"
#include "kit/list/desktop_list_select_filter.h"
#include "kit/list/desktop_list_side_choice.h"
#include "kit/list/desktop_list_table_body.h"
#include "kit/list/desktop_list_time_scope_filter.h"
#include "kit/list/desktop_list_toolbar.h"
#include "kit/list/desktop_list_workspace.h"
#include "kit/list/desktop_workspace_header.h"
#include "kit/list_page/desktop_list_page_columns.h"
#include "kit/list_page/desktop_list_page_frame.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_column_state.h"
#include "kit/table/desktop_table_pagination.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace {

using Filters = DesktopWorkspaceContextSnapshot::Filters;

// Tells a context that kept something from a fresh one. Page 3 with nothing else is enough, while
// page 1 alone is not; a filter counts even when its value is empty, as only the map is tested.
bool holdsAnything(const DesktopWorkspaceContextSnapshot &snapshot)
{
    return !snapshot.filters().isEmpty() || snapshot.page() != 1 || !snapshot.sortColumn().isEmpty() ||
           snapshot.tableScrollOffset() > 0 || snapshot.detailScrollOffset() > 0 ||
           snapshot.selectedRowId() || snapshot.focusedElementKey();
}

} // namespace

// The parts are given the member `m_definition`, since the parameter has been moved from, and the
// action slots and the footer keep references into it. The callbacks read the page's members when
// they are called, so rights changed by setActions() count without any new wiring.
DesktopListPage::DesktopListPage(DesktopListPageDefinition definition, DesktopListControllerBase *controller,
                                 DesktopWorkspaceContextController *context, DesktopListPageActions actions,
                                 QWidget *parent)
    : QWidget(parent)
    , m_definition(std::move(definition))
    , m_controller(controller)
    , m_context(context)
    , m_core(this, context, m_definition.name)
    , m_actions(std::move(actions))
    , m_actionSlots(
          this, m_definition, [this] { return busy(); }, [this] { rebuildToolbar(); })
    , m_columnCalls(std::make_shared<const DesktopListPageColumns::Calls>(DesktopListPageColumns::Calls{
          this, [this] { return busy(); }, [this] { return bool(m_actions.edit); },
          [this](const QString &id) { edit(id, DesktopListEditSource::row); },
          [this] { return m_actions.mayDelete; },
          [this](const QString &id, const QString &name) { m_delete.ask({id}, true, name); },
          [this](const QString &id) { openDetail(id); }, [this](const QString &key) { sortBy(key); },
          [this](const QString &id, QList<DesktopTableCellAction> actions) {
              return m_actionSlots.withRowActions(id, std::move(actions));
          },
          [this](const QString &id) { return rowLinks(id); },
          [this](const QString &id, const QString &key) { runRowLink(id, key); }}))
    , m_detailFooter(
          this, m_definition.detail,
          {[this] { return m_controller ? m_controller->detailId() : std::nullopt; },
           [this] { return busy(); }, [this] { return m_controller && m_controller->isDeleting(); },
           [this](const QString &id) { edit(id, DesktopListEditSource::detail); },
           [this](const QString &id) { m_delete.ask({id}, true, m_definition.detail.shownName()); },
           [this] { closeDetail(); }})
    , m_delete(this, m_definition.remove, controller,
               {[this] {
                    return m_definition.remove.allowed ? m_definition.remove.allowed() : m_actions.mayDelete;
                },
                [this] { return busy(); }, [this] { deleted(); },
                [this] {
                    // A successful delete of the shown record clears the controller's detail.
                    if (m_controller && !m_controller->detailId()) {
                        closeDetail();
                    }
                },
                [this] { return m_deleteRevocations; }})
    , m_detail(this, m_definition.detail, controller, m_core, context,
               {[this] { return m_definition.detail.content(*this); },
                [this](DesktopDetailDialog *dialog) {
                    m_detailFooter.sync(dialog, bool(m_actions.edit), m_actions.mayDelete);
                },
                [this] { save(); }})
    , m_chooser(systemSaveLocationChooser())
{
    setObjectName(partName("-page"));
    // Read before a stored query is applied, so reset() goes back to the range the controller had
    // on opening and not to a restored one.
    m_openingBegin = m_controller->rangeBegin();
    m_openingEnd = m_controller->rangeEnd();
    // A new page starts with nothing ticked, whatever an earlier page of the controller left; before
    // the page follows the controller, as it has nothing built to show yet.
    m_controller->clearTicks();
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopListPage::onControllerChanged);
    // Only the tool bar follows the export run, as a running export changes nothing else on the
    // page.
    m_exportRun = new DesktopListExportRun(this);
    connect(m_exportRun, &ChangeNotifier::changed, this, &DesktopListPage::rebuildToolbar);
    DesktopListPageTicks::handTicksTo(m_definition.toolbarActions, [this] { return tickedIds(); });

    // The order matters from here on: buildTable() puts the tool bar into the body, and
    // restoreView() fills the filters and hands the tool bar's column settings to the column
    // state, so both have to exist first.
    m_filters = std::make_unique<DesktopListPageFilters>(
        *this, m_definition, m_actionSlots.buttons(),
        DesktopListPageFilters::Calls{[this] { search(); }, [this] { reset(); }, [this] { applyRange(); },
                                      [this](const auto &changed, const QString &value) {
                                          // The callback comes before the save, so what it changes
                                          // on the page is kept too. A filter without a callback
                                          // is just saved.
                                          if (changed) {
                                              changed(*this, value);
                                              rebuildFilters();
                                          }
                                          save();
                                      },
                                      [this] { save(); }});
    m_bar = std::make_unique<DesktopListPageToolbar>(
        *this, m_definition, m_exportRun, m_actionSlots.buttons(),
        DesktopListPageToolbar::Calls{[this] { create(); }, [this] { editTicked(); },
                                      [this] { deleteSelected(); }, [this] { toggleFilters(); },
                                      [this] { togglePage(); }, [this] { startExport(); },
                                      [this] {
                                          if (m_controller) {
                                              ignoringFailure(m_controller->refresh());
                                          }
                                      }});
    buildTable();
    restoreView();

    // Only a stored "false" hides the filters; a missing or any other value leaves them as they
    // start.
    if (m_definition.kept.filtersShown &&
        m_context->snapshot().filters().value(QStringLiteral("showFilters")) == QLatin1String("false")) {
        m_filtersShown = false;
    }
    const DesktopListPageFrame frame = DesktopListPageFrame::build(
        *this, m_definition, m_filters->panel, m_bar->header, m_body, m_filtersShown, [this] { find(); });
    m_workspace = frame.workspace;
    m_gate = frame.gate;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame.outer);

    m_core.trackFocus([this](QWidget *now) { return m_filters->bar.focusKeyOf(now); });

    // Draws what the controller holds already; the stored query comes only with the load that is
    // handed to the core below.
    rebuild();

    // The values are copied now and travel with the deferred load, as a save() in between would
    // write the context anew.
    const DesktopWorkspaceContextSnapshot snapshot = m_context->snapshot();
    const bool held = holdsAnything(snapshot);
    Filters storedFilters = snapshot.filters();
    QString storedSortColumn = snapshot.sortColumn();
    QString storedSortDirection = snapshot.sortDirection();
    bool applies = held;
    if (const QString &prefix = m_definition.kept.appliedPrefix; !prefix.isEmpty()) {
        // Only the prefixed values and the page size are the applied query.
        Filters applied;
        // With a prefix "applied." the stored key "applied.status" becomes "status", and a key
        // without the prefix is left out. A key that is only the prefix would give an empty name.
        for (auto it = storedFilters.cbegin(); it != storedFilters.cend(); ++it) {
            if (it.key().startsWith(prefix)) {
                applied.insert(it.key().mid(prefix.size()), it.value());
            }
        }
        // Stored drafts alone are no query to apply: without a single prefixed value the list
        // opens as on a first visit. The page size is added only after this test, so it does not
        // count as one.
        applies = held && !applied.isEmpty();
        if (storedFilters.contains(m_definition.kept.pageSizeKey)) {
            applied.insert(QStringLiteral("pageSize"), storedFilters.value(m_definition.kept.pageSizeKey));
        }
        storedFilters = applied;
    }
    // save() stores each key under the name that `kept.nameOf` gives it. From here on the names
    // are the query's own, which the comparison with appliedFilters() below needs.
    storedFilters = m_definition.kept.queryNamesOf(storedFilters);
    if (const QString &mark = m_definition.kept.appliedMark; !mark.isEmpty()) {
        // The kept state is whole: what it lacks is empty rather than the controller's.
        applies = held && m_definition.kept.marked(snapshot.filters());
        // The mark only says that the state was kept and is no filter, so it must not reach the
        // query.
        storedFilters.remove(mark);
        if (m_controller) {
            for (const QString &key : appliedFilters().keys()) {
                if (!storedFilters.contains(key)) {
                    storedFilters.insert(key, QString());
                }
            }
        }
    }
    // Called whenever the context held something, even if the stored query is not going to be
    // applied.
    if (held && m_definition.restoring) {
        m_definition.restoring(storedFilters, storedSortColumn, storedSortDirection);
    }
    // The load may run when the page is gone already, so it gets a guarded pointer and copies, and
    // nothing of the constructor's own.
    QPointer<DesktopListPage> self(this);
    m_core.restoreAfterFrame(
        [self, held, applies, storedFilters, page = snapshot.page(), storedSortColumn, storedSortDirection] {
            return restoreList(self, held, applies, storedFilters, page, storedSortColumn,
                               storedSortDirection);
        },
        [this] { restoreViewState(); });
}

// The state is saved first, while all parts are still there. Then the controller is cut off, so
// that nothing below can set off a rebuild of a page that is going.
DesktopListPage::~DesktopListPage()
{
    save();
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
    m_core.stopTrackingFocus();
    // The dialogs live in the window's overlay, not in the page.
    m_actionSlots.closeQuestion();
    closeDetail();
}

void DesktopListPage::setActions(DesktopListPageActions actions)
{
    // A count and not a flag: a right that was taken and given back leaves `mayDelete` as it was
    // but the count higher, which the delete part can read through its callback.
    if (m_actions.mayDelete && !actions.mayDelete) {
        ++m_deleteRevocations;
    }
    m_actions = std::move(actions);
    // Asked only after the new actions are in place, as selectionEnabled() reads them, and before
    // the rebuild, so ticks that can no longer be used are not drawn.
    if (m_controller && !selectionEnabled()) {
        m_controller->clearTicks();
    }
    rebuild();
}

// A change of the given source rebuilds the page just as one of the controller does; null is
// passed over.
void DesktopListPage::watch(ChangeNotifier *source)
{
    if (source) {
        connect(source, &ChangeNotifier::changed, this, &DesktopListPage::onControllerChanged);
    }
}

void DesktopListPage::setSaveLocationChooser(DesktopSaveLocationChooser chooser)
{
    m_chooser = std::move(chooser);
}

// The two range keys are answered from the controller's date range, with an open end as an empty
// text; any other key is a plain filter. The controller must be there.
QString DesktopListPage::currentValue(const QString &query) const
{
    if (query == DesktopListRangeFilter::beginKey) {
        return m_controller->rangeBegin().value_or(QString());
    }
    if (query == DesktopListRangeFilter::endKey) {
        return m_controller->rangeEnd().value_or(QString());
    }
    return m_controller->filterValue(query);
}

const QStringList &DesktopListPage::visibleColumns() const
{
    return m_columns->visibleKeys();
}

const QSet<QString> &DesktopListPage::selectedIds() const
{
    return m_ticks->ids();
}

QStringList DesktopListPage::checkOrder() const
{
    return m_ticks->order();
}

DesktopWorkspaceHeader *DesktopListPage::header() const
{
    return m_bar->header;
}

DesktopDetailDialog *DesktopListPage::detailDialog() const
{
    return m_core.detailDialog();
}

bool DesktopListPage::isExporting() const
{
    return m_exportRun->isRunning();
}

// Either the controller's work or a hold by the definition is enough. Where only the hold should
// lock something, as with the pagination, definitionHolds() is asked instead.
bool DesktopListPage::busy() const
{
    return (m_controller && m_controller->isBusy()) || definitionHolds();
}

bool DesktopListPage::definitionHolds() const
{
    return m_definition.locked && m_definition.locked();
}

// One of the three is enough, so a list with neither edit nor delete can still have ticks through
// the definition's own rule.
bool DesktopListPage::selectionEnabled() const
{
    return bool(m_actions.edit) || m_actions.mayDelete ||
           (m_definition.ticksRows && m_definition.ticksRows());
}

QString DesktopListPage::partName(const char *part) const
{
    return m_definition.name + QLatin1String(part);
}

// ---- construction ----

void DesktopListPage::buildTable()
{
    // The core makes the table and the pagination first; the ticks and the tree work on that
    // table, and the body comes last as it takes in the tool bar, the table and the pagination.
    m_core.buildTable();
    m_table = m_core.table();
    // Until the core has restored the page the ticks get no filters at all, since those of the
    // controller need not be the stored query yet.
    m_ticks = std::make_unique<DesktopListPageTicks>(
        m_definition, m_table, m_controller, [this] { return selectionEnabled(); }, [this] { return busy(); },
        [this] { return m_core.isRestored() ? std::optional<Filters>(appliedFilters()) : std::nullopt; },
        [this] { save(); });
    m_tree = std::make_unique<DesktopListPageTree>(m_definition, m_table, [this] {
        save();
        // The tool bar may name what the expansion allows ("展开全部", "折叠全部").
        rebuildToolbar();
    });
    m_table->setRowNumberWidth(m_definition.rowNumberWidth);
    m_table->setFixedTrailingColumn(m_definition.actionsColumn !=
                                    DesktopListPageDefinition::ActionsColumn::none);
    m_table->setOnSelect([this](const DesktopTableRowData &row) { tapRow(row.id); });
    if (m_definition.rowHeight) {
        m_table->setRowHeight(*m_definition.rowHeight);
    }
    if (m_definition.minimumTableWidth) {
        // The least width is the whole table's: the pinned actions take theirs from it, so a list that
        // fits beside them shows every data column, and one that does not scrolls under them.
        const bool pinned = m_definition.actionsColumn != DesktopListPageDefinition::ActionsColumn::none;
        // A least width of 1200 with pinned actions of 200 passes on 1000; without an actions
        // column the full 1200 goes through.
        m_table->setMinimumTableWidth(*m_definition.minimumTableWidth -
                                      (pinned ? m_definition.actionsWidth : 0));
    }
    if (!m_definition.emptyLabel.isEmpty()) {
        m_table->setEmptyLabel(m_definition.emptyLabel);
    }
    // Read back after the definition's label is set, so that rebuild() can put this text back once
    // a loading or failed state has replaced it.
    m_emptyLabel = m_table->emptyLabel();

    m_pagination = m_core.pagination();
    m_pagination->setOnChanged([this](int page, int pageSize) { changePage(page, pageSize); });

    // With the tool bar beside the search the body gets none, and the page becomes the parent of
    // the bar instead.
    const bool toolbar = m_definition.toolbar != DesktopListPageDefinition::Toolbar::besideSearch;
    m_body = new DesktopListTableBody(m_definition.listTitle, toolbar ? m_bar->toolbar : nullptr, m_table,
                                      m_pagination);
    if (!toolbar && m_bar->toolbar) {
        // Kept, hidden, for the buttons it holds.
        m_bar->toolbar->setParent(this);
        m_bar->toolbar->hide();
    }
    if (!m_definition.retryLabel.isEmpty()) {
        m_body->setRetryLabel(m_definition.retryLabel);
    }
    if (!m_definition.loadingMaskLabel.isEmpty()) {
        m_body->loadingMask()->setLabel(m_definition.loadingMaskLabel);
    }
}

void DesktopListPage::restoreView()
{
    // Fills the filters, ticks, tree and columns from the stored context before the first draw;
    // nothing is loaded here.
    const DesktopWorkspaceContextSnapshot &snapshot = m_context->snapshot();
    const Filters &filters = snapshot.filters();
    m_filters->bar.restore(draftsKept(filters), [this](const QString &query) { return currentValue(query); });
    m_ticks->restore(filters);
    m_tree->restore(filters);
    // The current year is set only on a first visit, as any stored state goes before it.
    // firstLoad() later queries the scope that is set here.
    if (m_filters->timeScope && m_definition.filters.timeScope->startsAtCurrentYear &&
        !holdsAnything(snapshot)) {
        m_filters->timeScope->setScope(DesktopTimeScope::current(DesktopTimeScope::modeYear));
    }

    // Every column is offered to the user, but only those shown by default make up the choice to
    // start from.
    QList<DesktopTableColumnState::Column> optional;
    QStringList keys;
    for (const DesktopListColumnSpec &column : m_definition.columns()) {
        optional.append({column.key, column.title});
        if (column.shownByDefault) {
            keys.append(column.key);
        }
    }
    // The stored choice and the widths of at least 48 come back through the column state.
    DesktopTableColumnState::Options storage;
    storage.storage = m_definition.columnStorage;
    storage.choiceKey = m_definition.columnChoiceKey;
    storage.widthKeyPrefix = m_definition.columnWidthPrefix;
    storage.noneValue = m_definition.noColumnsValue;
    // The flag is false for the listed and the drafts way of keeping, in which save() returns
    // before it writes the columns into the context.
    m_columns = m_core.buildColumnState(
        columnDefinitions(), optional, keys, storage,
        m_definition.kept.filters != DesktopListPageDefinition::ContextKept::Filters::listed &&
            m_definition.kept.filters != DesktopListPageDefinition::ContextKept::Filters::drafts,
        m_bar->columnSettings, columnsSignature());
    connect(m_columns, &DesktopTableColumnState::visibleColumnsChanged, this, &DesktopListPage::save);
    connect(m_columns, &DesktopTableColumnState::visibleColumnsChanged, this,
            &DesktopListPage::syncColumnsEmpty);
    connect(m_columns, &DesktopTableColumnState::columnWidthsChanged, this, &DesktopListPage::save);
}

// Does the first load of a page: the definition's step before it, then at most one of its own
// opening load, the stored query and the plain first load. It is static and takes a guarded
// pointer, as the page may go during any of the waits. The answer says whether the context held
// something, not whether the load went well; it is false as well when the page or controller went
// early.
QCoro::Task<bool> DesktopListPage::restoreList(QPointer<DesktopListPage> self, bool heldAnything,
                                               bool applies, Filters filters, int page, QString sortColumn,
                                               QString sortDirection)
{
    QPointer<DesktopListControllerBase> controller = self->m_controller;
    if (!controller) {
        co_return false;
    }
    bool loaded = false;
    if (self->m_definition.beforeOpeningLoad) {
        try {
            QCoro::Task<bool> before = self->m_definition.beforeOpeningLoad();
            loaded = co_await std::move(before);
        } catch (...) {
            // Its failure is its own to show; the first load still runs.
        }
        // Either may have gone during the wait, and both are needed for what follows.
        if (!self || !controller) {
            co_return false;
        }
    }
    // The definition's own load goes before the stored query. With the drafts way of keeping, the
    // stored values are only what stood in the filters, so they are not applied as a query.
    if (self->m_definition.openingLoad) {
        co_await ignoringFailure(self->m_definition.openingLoad());
    } else if (applies &&
               self->m_definition.kept.filters != DesktopListPageDefinition::ContextKept::Filters::drafts) {
        co_await ignoringFailure(controller->applyStored(std::move(filters), page, std::move(sortColumn),
                                                         std::move(sortDirection)));
    } else if (!loaded) {
        // An answer true from the step before stands in for this load only; the definition's
        // opening load and a stored query run in spite of it.
        co_await ignoringFailure(self->firstLoad(controller));
    }
    // The page is tested once more, as the loads above have waited too.
    if (self && self->m_definition.savesAfterFirstLoad && self->m_definition.savesAfterFirstLoad()) {
        self->save();
    }
    co_return heldAnything;
}

// A first visit loads the controller's query, or its query over the shown time scope for a list
// that starts at the current year.
QCoro::Task<void> DesktopListPage::firstLoad(QPointer<DesktopListControllerBase> controller) const
{
    const std::optional<DesktopListFilterSpec::TimeScope> &scope = m_definition.filters.timeScope;
    if (scope && scope->startsAtCurrentYear) {
        // The range comes from the filter itself, so what is loaded is what the filter shows.
        return controller->applyDateRange(m_filters->timeScope->begin(), m_filters->timeScope->end());
    }
    return controller->load();
}

// After the restored page is laid out and its scroll is back: its highlighted row and focus.
void DesktopListPage::restoreViewState()
{
    if (!m_controller) {
        return;
    }
    const DesktopWorkspaceContextSnapshot snapshot = m_context->snapshot();
    // After a failed load there is no telling whether the stored row still exists, so the
    // highlight is left alone. Otherwise a row that the list no longer has clears it. The focus is
    // restored in both cases.
    if (!m_controller->error()) {
        const std::optional<QString> &stored = snapshot.selectedRowId();
        m_core.highlight(stored && m_controller->hasRow(*stored) ? stored : std::nullopt);
        // Tool-bar actions on the current row follow it.
        rebuildToolbar();
    }
    if (const std::optional<QString> &focus = snapshot.focusedElementKey()) {
        DesktopListCore::restoreFocus(m_filters->bar.focusTarget(*focus), false);
    }
}

// ---- the view ----

void DesktopListPage::onControllerChanged()
{
    rebuild();
}

// Follows a select filter that the list offers or withdraws. A withdrawn one loses its draft and
// the focus, so no value stays behind that the user cannot see.
void DesktopListPage::followFilterOffer(const QString &key, bool offered, std::function<void()> reload)
{
    if (!offered) {
        setSelectDraft(key, QString());
        clearSelectFocus(key);
    }
    rebuild();
    QPointer<DesktopListPage> self(this);
    // The zero timer lets the event at hand finish, so the caller is done with its own change
    // before the page is saved. The reload comes after the save and is left out when none is
    // given.
    QTimer::singleShot(0, this, [self, reload = std::move(reload)] {
        if (!self) {
            return;
        }
        self->savePageState();
        if (reload) {
            reload();
        }
    });
}

// Draws the whole page from the definition and the controller and runs on every change, so each
// step has to bear being repeated. The access gate and the side panel do not need the controller;
// everything after them does.
void DesktopListPage::rebuild()
{
    if (m_gate) {
        m_gate->setOpen(!m_definition.noAccess->shown());
    }
    if (m_definition.sidePanel && m_definition.sidePanel->rebuild) {
        m_definition.sidePanel->rebuild();
    }
    if (!m_controller) {
        return;
    }
    // The ticks are put in order before the rows and the selection are drawn from them; false ends
    // this pass here.
    if (!m_ticks->prune()) {
        return;
    }
    rebuildColumns();
    m_table->setRows(m_tree->rows());
    // Where a tap chooses a row, the definition says which one is marked; otherwise it is the
    // highlighted one.
    m_table->setSelectedId(m_definition.rowTap == DesktopListPageDefinition::RowTap::choose &&
                                   m_definition.chosenRow
                               ? m_definition.chosenRow()
                               : m_core.highlighted());
    // Page 3 at 20 rows a page starts at (3 - 1) * 20 + 1 = 41. The product is taken in 64 bits,
    // so a high page number cannot overflow an int.
    const qint64 firstRow = qint64(m_controller->pageNum() - 1) * m_controller->pageSize() + 1;
    m_table->setRowNumberStart(m_definition.rowNumberWidth > 0 ? std::optional<qint64>(firstRow)
                                                               : std::nullopt);

    m_table->setSelection(m_ticks->selection());

    m_pagination->setVisible(!m_definition.paginated || m_definition.paginated());
    m_pagination->setState(m_controller->pageNum(), m_controller->pageSize(), m_controller->total());
    m_pagination->setLoading(m_controller->isLoading());
    // Only a hold by the definition turns the controls off; loading is told to the pagination
    // separately above.
    m_pagination->setControlsEnabled(!definitionHolds());

    m_body->setLoading(m_controller->isLoading());
    QPointer<DesktopListControllerBase> controller = m_controller;
    QString error = m_controller->error().value_or(QString());
    // A failed load has no rows to speak of: its notice says why, and no text says there is no data.
    if (!error.isEmpty() && !m_controller->isLoading()) {
        m_table->setEmptyLabel(QString());
    } else if (m_controller->isLoading() && !m_definition.loadingLabel.isEmpty() &&
               !m_definition.emptyLabel.isEmpty()) {
        // Needs both labels in the definition: a list that names no empty label keeps its usual
        // text while it loads.
        m_table->setEmptyLabel(m_definition.loadingLabel);
    } else {
        m_table->setEmptyLabel(m_emptyLabel);
    }
    syncColumnsEmpty();
    // Rows beside an error mean that an earlier load had worked and only the refresh failed, so
    // the prefix says so. Without rows the plain error stands.
    if (!error.isEmpty() && !m_controller->rowIds().isEmpty()) {
        error.prepend(m_definition.refreshFailedPrefix);
    }
    // The retry holds the guarded controller and not the page, and does nothing once the
    // controller is gone.
    m_body->setError(error, [controller] {
        if (controller) {
            ignoringFailure(controller->load());
        }
    });

    rebuildFilters();
    rebuildToolbar();
    m_detail.sync();
}

// Called by rebuild() and by the column choice itself, so the notice comes and goes at once with
// the last chosen column and does not wait for the controller.
void DesktopListPage::syncColumnsEmpty()
{
    if (m_body && m_columns && !m_definition.noColumnsText.isEmpty()) {
        m_body->setColumnsEmpty(m_columns->isEmpty(), m_definition.noColumnsText);
    }
}

void DesktopListPage::rebuildColumns()
{
    if (!m_columns || !m_controller) {
        return;
    }
    m_core.updateColumns(columnsSignature(), [this] {
        if (m_definition.columnsFollow) {
            QList<DesktopTableColumnState::Column> offered;
            for (const DesktopListColumnSpec &column : m_definition.columns()) {
                offered.append({column.key, column.title});
            }
            // Told before the definitions are made, since with `columnsFollow` the set of columns
            // may itself be another one.
            m_columns->setOfferedColumns(offered);
        }
        return columnDefinitions();
    });
}

// Stands for everything the columns depend on: sorted by "name" in "asc" with a definition that
// follows "x" it reads "name asc x". A new thing that changes the columns has to go in here, or
// they would be taken as unchanged.
QString DesktopListPage::columnsSignature() const
{
    // The sort state changes the columns, and what the definition says they follow.
    QString signature = m_controller->sortColumn() + QLatin1Char(' ') + m_controller->sortDirection();
    if (m_definition.columnsFollow) {
        signature += QLatin1Char(' ') + m_definition.columnsFollow();
    }
    return signature;
}

QList<DesktopTableColumn> DesktopListPage::columnDefinitions() const
{
    return DesktopListPageColumns::of(m_definition, m_controller->sortColumn(), m_controller->sortDirection(),
                                      m_columnCalls);
}

void DesktopListPage::rebuildFilters()
{
    m_filters->sync(m_controller->isLoading(), definitionHolds(), busy(),
                    [this](const QString &query) { return currentValue(query); });
}

void DesktopListPage::rebuildToolbar()
{
    // The slots and the export run may ask for this at any time, so it leaves when there is no bar
    // yet, or when the bar has neither buttons nor header to show.
    if (!m_controller || !m_bar || (!m_bar->toolbar && !m_bar->header)) {
        return;
    }
    const bool locked = busy();
    const QSet<QString> &selected = m_controller->selectedIds();
    // Export is held both while one runs and while the definition is not ready. Editing the ticked
    // row needs an idle list and exactly one tick, on a row the controller has: two ticks, or one
    // on a row it lacks, turn it off. The slots set their own buttons here and answer whether any
    // of them is shown.
    m_bar->sync({locked, definitionHolds(), bool(m_actions.create), bool(m_actions.edit), m_actions.mayDelete,
                 m_actions.mayExport, selectionEnabled(), m_filtersShown, m_controller->isLoading(),
                 m_exportRun->isRunning() || !exportReady(), selected.size(),
                 selected.size() == 1 && !locked && m_controller->hasRow(*selected.cbegin()),
                 m_actionSlots.sync(locked)});
}

// ---- saving ----

void DesktopListPage::save()
{
    // Without the column state the page is still being built, and a save then would write a half
    // restored view over the stored one.
    if (!m_context || !m_controller || !m_columns ||
        (m_definition.kept.keeps && !m_definition.kept.keeps())) {
        return;
    }
    if (m_definition.kept.filters == DesktopListPageDefinition::ContextKept::Filters::listed) {
        Filters kept;
        // Keeps the values of the listed keys that are not empty and names only the filters as
        // changed, so page, sort and columns are not written this way.
        for (const QString &key : std::as_const(m_definition.kept.keys)) {
            const QString value = m_controller->filterValue(key);
            if (!value.isEmpty()) {
                kept.insert(key, value);
            }
        }
        DesktopWorkspaceContextSnapshot::Changes changes;
        changes.filters = kept;
        m_context->update(m_context->snapshot().copyWith(changes));
        return;
    }
    if (m_definition.kept.filters == DesktopListPageDefinition::ContextKept::Filters::drafts) {
        // Keeps what stands in the filters and the tree; of the query only the page number goes
        // along, with an empty sort.
        Filters drafts;
        m_tree->saveInto(drafts);
        m_filters->bar.saveInto(drafts);
        m_core.keepQuery(drafts, m_controller->pageNum(), QString(), QString());
        return;
    }
    Filters filters;
    const Filters applied = appliedFilters();
    // Prefix and name together make the stored key, which the constructor takes apart again. The
    // parts below write into the same map, where a later insert replaces an equal key, so their
    // keys must not meet.
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
        filters.insert(m_definition.kept.appliedPrefix + m_definition.kept.nameOf(it.key()), it.value());
    }
    if (!m_definition.kept.appliedMark.isEmpty()) {
        // Lets the constructor and draftsKept() tell a state kept as a whole from one that lacks
        // the mark.
        filters.insert(m_definition.kept.appliedMark, QStringLiteral("true"));
    }
    m_ticks->saveInto(filters);
    m_tree->saveInto(filters);
    if (m_definition.kept.filters == DesktopListPageDefinition::ContextKept::Filters::draftsAndApplied) {
        m_filters->bar.saveInto(filters);
    }
    filters.insert(m_definition.kept.pageSizeKey, QString::number(m_controller->pageSize()));
    if (m_definition.kept.filtersShown) {
        filters.insert(QStringLiteral("showFilters"),
                       m_filtersShown ? QStringLiteral("true") : QStringLiteral("false"));
    }
    m_columns->writeInto(filters);
    m_core.keepQuery(filters, m_controller->pageNum(), m_controller->sortColumn(),
                     m_controller->sortDirection());
}

// What the filters restore their drafts from, by the list's rule for a draft the context lacks.
DesktopListPage::Filters DesktopListPage::draftsKept(const Filters &stored) const
{
    using Drafts = DesktopListPageDefinition::ContextKept::Drafts;
    const DesktopListPageDefinition::ContextKept &kept = m_definition.kept;
    // This rule hands on everything, so an applied value can stand in for a draft that is missing.
    if (kept.drafts == Drafts::draftThenApplied) {
        return stored;
    }
    // Without the mark nothing in the context counts as a draft, not even a key that looks like
    // one.
    if (kept.drafts == Drafts::markedOnly && !kept.marked(stored)) {
        return {};
    }
    Filters drafts = stored;
    // The applied value is taken out so that it cannot pass for a draft. Under the marked rule a
    // missing draft is set to empty: a filter stored with the applied value "x" and no draft comes
    // back empty, not as "x".
    for (const DesktopListFilterKeys &keys : m_filters->bar.keys()) {
        drafts.remove(keys.applied);
        if (kept.drafts == Drafts::markedOnly && !drafts.contains(keys.draft)) {
            drafts.insert(keys.draft, QString());
        }
    }
    return drafts;
}

// Each filter key goes in even when its value is empty, and the two range keys follow for a list
// with a date range. The constructor relies on this full set to blank whatever the kept state
// lacks.
DesktopListPage::Filters DesktopListPage::appliedFilters() const
{
    Filters filters;
    for (const QString &key : m_controller->filterKeys()) {
        filters.insert(key, m_controller->filterValue(key));
    }
    if (m_controller->hasDateRange()) {
        filters.insert(DesktopListRangeFilter::beginKey, m_controller->rangeBegin().value_or(QString()));
        filters.insert(DesktopListRangeFilter::endKey, m_controller->rangeEnd().value_or(QString()));
    }
    return filters;
}

void DesktopListPage::clearHighlight()
{
    m_core.highlight(std::nullopt);
}

void DesktopListPage::clearSelectFocus(const QString &key)
{
    QWidget *focused = QApplication::focusWidget();
    const DesktopListSelectFilter *select = m_filters->selectOf(key);
    // The focus may sit on the filter or on a widget inside it; a focus anywhere else is left
    // where it is.
    if (select && focused && (focused == select->filter() || select->filter()->isAncestorOf(focused))) {
        focused->clearFocus();
    }
}

// ---- actions ----

void DesktopListPage::applyRange()
{
    // The definition decides what a new range does: it waits for the next search and is only
    // saved, it is searched together with all drafts, or it is queried alone while the other
    // drafts stay unapplied.
    switch (m_definition.filters.rangeApplies) {
    case DesktopListFilterSpec::RangeApplies::onSearch:
        save();
        return;
    case DesktopListFilterSpec::RangeApplies::withDrafts:
        search();
        return;
    case DesktopListFilterSpec::RangeApplies::alone:
        break;
    }
    clearHighlight();
    ignoringFailure(m_controller->applyDateRange(m_filters->range->begin(), m_filters->range->end()));
    save();
}

void DesktopListPage::search()
{
    // A side panel whose choice a search drops: only a choice in the panel applies it.
    if (m_definition.sidePanel && m_definition.sidePanel->searchDrops && m_filters->sideChoice) {
        m_filters->sideChoice->setDraft(QString());
    }
    // A choice in the side panel comes through chooseSide(), which calls this step directly, so
    // its draft is not dropped.
    applyDrafts();
}

void DesktopListPage::applyDrafts()
{
    m_filters->clearFocus();
    // A refused search leaves the page as it was: the drafts on screen, nothing written.
    if (m_filters->refusesSearch()) {
        return;
    }
    clearHighlight();
    m_filters->search(*m_controller);
    save();
}

void DesktopListPage::reset()
{
    m_filters->clearFocus();
    m_core.highlight(std::nullopt);
    m_filters->reset(*m_controller, m_openingBegin, m_openingEnd);
    save();
}

void DesktopListPage::changePage(int page, int pageSize)
{
    clearHighlight();
    // The ticks hear of the paging before the controller starts, so they know of it when its
    // notices reach rebuild().
    m_ticks->pagingStarted();
    // The load is not waited for; its rows or its error show when the controller tells of a
    // change.
    ignoringFailure(m_controller->changePage(page, pageSize));
    save();
}

void DesktopListPage::sortBy(const QString &key)
{
    clearHighlight();
    ignoringFailure(m_controller->setOrderBy(key));
    save();
}

void DesktopListPage::expandAllRows()
{
    m_tree->expandAll();
}

void DesktopListPage::collapseAllRows()
{
    m_tree->collapseAll();
}

void DesktopListPage::flipTreeStart()
{
    m_tree->flipStart();
}

bool DesktopListPage::treeStartsExpanded() const
{
    return m_tree->startsExpanded();
}

bool DesktopListPage::anyRowExpanded() const
{
    return m_tree->anyExpanded();
}

bool DesktopListPage::anyRowCollapsed() const
{
    return m_tree->anyCollapsed();
}

void DesktopListPage::toggleFilters()
{
    m_filtersShown = !m_filtersShown;
    m_workspace->setFiltersShown(m_filtersShown);
    rebuildToolbar();
    // Written only for a list that keeps whether its filters show.
    if (m_definition.kept.filtersShown) {
        save();
    }
}

// Opens the filters if they are hidden and puts the focus into the text filter that `findTextKey`
// names. Without such an input the filters are opened all the same.
void DesktopListPage::find()
{
    QPointer<QWidget> target = m_filters->textInput(m_definition.findTextKey);
    if (!m_filtersShown) {
        m_filtersShown = true;
        m_workspace->setFiltersShown(true);
        rebuildToolbar();
    }
    if (target) {
        target->setFocus(Qt::ShortcutFocusReason);
        // Again once the shown filters are laid out.
        QTimer::singleShot(0, target, [target] {
            if (target) {
                target->setFocus(Qt::ShortcutFocusReason);
            }
        });
    }
    save();
}

void DesktopListPage::togglePage()
{
    m_ticks->togglePage();
}

void DesktopListPage::toggleRow(const QString &id)
{
    m_ticks->toggleRow(id);
}

QString DesktopListPage::sideChoice() const
{
    return m_filters->sideChoice ? m_filters->sideChoice->draft() : QString();
}

// Changes only the draft of the side panel, then saves and redraws; no search runs, unlike in
// chooseSide().
void DesktopListPage::setSideDraft(const QString &id)
{
    if (m_filters->sideChoice) {
        m_filters->sideChoice->setDraft(id);
        save();
        rebuild();
    }
}

void DesktopListPage::chooseSide(const QString &id)
{
    if (m_filters->sideChoice) {
        m_filters->sideChoice->setDraft(id);
        applyDrafts();
    }
}

bool DesktopListPage::exportReady() const
{
    return !m_definition.exportReady || m_definition.exportReady();
}

void DesktopListPage::startExport()
{
    // Asked again at the press, as the right or the definition's readiness may have changed since
    // the tool bar was drawn. One of the two runners must be given, which runExport() relies on.
    if (m_exportRun->isRunning() || !mayExport() || !exportReady() ||
        (!m_definition.runExport && !m_definition.runPageExport)) {
        return;
    }
    runExport(this);
}

// Starts the export and returns the task that tells its outcome. The runner that takes the page
// goes first when both are given. The right is passed as a function over a guarded page, so it can
// be asked anew during the run and is false once the page is gone.
QCoro::Task<void> DesktopListPage::runExport(QPointer<DesktopListPage> self)
{
    QPointer<DesktopListExportRun> run = self->m_exportRun;
    const DesktopSaveLocationChooser chooser = self->m_chooser;
    const auto runner = self->m_definition.runExport;
    const std::function<bool()> mayExport = [self] { return self && self->mayExport(); };
    const auto pageRunner = self->m_definition.runPageExport;
    QCoro::Task<DesktopListExportOutcome> exported =
        pageRunner ? pageRunner(*self, run, mayExport, chooser) : runner(run, mayExport, chooser);
    const DesktopListPageDefinition &definition = self->m_definition;
    // The shared wording serves a definition that has neither a saved text nor a failure prefix;
    // one of them is enough to take the other way.
    if (!definition.exportSavedText && definition.exportFailurePrefix.isEmpty()) {
        return DesktopListCore::tellExport(self.data(), std::move(exported), DesktopListExportOutcome::saved,
                                           definition.exportName);
    }
    // With only a failure prefix given, the saved text is made from the export's name.
    return tellOwnExport(
        self.data(), std::move(exported),
        definition.exportSavedText.value_or(definition.exportName + QStringLiteral("已导出")),
        definition.exportFailurePrefix);
}

bool DesktopListPage::mayExport() const
{
    return m_definition.exportAllowed ? m_definition.exportAllowed() : m_actions.mayExport;
}

// Waits for the export and shows at most one toast: success when it was saved and there is a text,
// an error when it failed. Any other outcome, or a saved one with an empty text, is passed over in
// silence.
QCoro::Task<void> DesktopListPage::tellOwnExport(QPointer<QWidget> page,
                                                 QCoro::Task<DesktopListExportOutcome> exported,
                                                 QString savedText, QString failurePrefix)
{
    bool saved = false;
    std::optional<QString> failure;
    try {
        saved = co_await std::move(exported) == DesktopListExportOutcome::saved;
    } catch (...) {
        // The text is made here, where the failure is still the current exception, and shown only
        // after the page has been tested.
        failure = failurePrefix + failureListText(std::current_exception());
    }
    if (!page) {
        co_return;
    }
    if (saved && !savedText.isEmpty()) {
        DesktopToast::showSuccess(page, savedText);
    } else if (failure) {
        DesktopToast::showError(page, *failure);
    }
}

// ---- the detail dialog ----

void DesktopListPage::tapRow(const QString &id)
{
    using RowTap = DesktopListPageDefinition::RowTap;
    if (m_definition.rowTap == RowTap::openDetail) {
        openDetail(id);
        return;
    }
    if (m_definition.rowTap == RowTap::choose) {
        if (m_definition.chooseRow && !id.isEmpty()) {
            m_definition.chooseRow(id);
        }
        return;
    }
    if (id.isEmpty()) {
        return;
    }
    // A second tap on the highlighted row takes the highlight off only in this mode; otherwise the
    // row stays highlighted.
    if (m_definition.rowTap == RowTap::toggleHighlight && m_core.highlighted() == id) {
        clearHighlight();
    } else {
        m_core.highlight(id);
    }
    // Tool-bar actions may depend on the current row, so the bar follows the new highlight at
    // once.
    rebuildToolbar();
}

// A highlight can outlast its row when a refresh no longer brings it, so it counts only while the
// controller has the row.
std::optional<QString> DesktopListPage::currentRow() const
{
    const std::optional<QString> &highlighted = m_core.highlighted();
    if (highlighted && m_controller && m_controller->hasRow(*highlighted)) {
        return highlighted;
    }
    return std::nullopt;
}

void DesktopListPage::runRowLink(const QString &id, const QString &key)
{
    if (busy()) {
        return;
    }
    // The detail link is the page's own and is taken out here; every other key belongs to the
    // action slots.
    if (key == detailLinkKey) {
        openDetail(id);
        return;
    }
    m_actionSlots.runLink(id, key);
}

void DesktopListPage::openDetail(const QString &id)
{
    // A second press while a dialog is open or held is dropped, as is a row without an id.
    if (!m_definition.opensDetail || m_core.isDetailOpen() || id.isEmpty() || m_detail.held()) {
        return;
    }
    // A callback given here takes the place of the page's own dialog.
    if (m_definition.detail.open) {
        // The callback may rebuild the page; it runs on its own copy.
        const auto open = m_definition.detail.open;
        open(id);
        return;
    }
    m_detail.open(id);
}

// ---- the user's callbacks ----

void DesktopListPage::create()
{
    if (m_actions.create) {
        // The callback may rebuild the page; it runs on its own copy.
        const auto create = m_actions.create;
        create();
    }
}

void DesktopListPage::edit(const QString &id, DesktopListEditSource source)
{
    if (!m_actions.edit) {
        return;
    }
    // The callback may rebuild the page; it runs on its own copy.
    const auto edit = m_actions.edit;
    // Only an edit asked from the dialog has to close it, and does so before the callback, which
    // may leave no page to close it from.
    if (source == DesktopListEditSource::detail) {
        closeDetail();
    }
    edit(id, source);
}

void DesktopListPage::editTicked()
{
    // The same condition as the one rebuildToolbar() passes on for the button, tested on the ticks
    // as they are at the press.
    if (m_controller && m_controller->selectedIds().size() == 1 &&
        m_controller->hasRow(*m_controller->selectedIds().cbegin())) {
        edit(*m_controller->selectedIds().cbegin(), DesktopListEditSource::row);
    }
}

// Does nothing when no dialog is open, so a delete, an edit and the destructor can all call it
// without asking first.
void DesktopListPage::closeDetail()
{
    if (DesktopModalRoute *route = m_core.detailRoute()) {
        route->close();
    }
}

// ---- delete ----

void DesktopListPage::deleted()
{
    m_core.setHighlighted(std::nullopt);
    if (m_controller) {
        m_controller->clearTicks();
    }
    save();
    // The stored row is cleared too, so a later page does not look for the deleted one in
    // restoreViewState().
    m_context->setSelectedRow(std::nullopt);
    rebuild();
}

void DesktopListPage::askDelete(QStringList ids, bool single, QString name)
{
    m_delete.ask(std::move(ids), single, std::move(name));
}

void DesktopListPage::deleteSelected()
{
    if (!m_controller) {
        return;
    }
    QStringList ids;
    // The ticks are a hash set without a fixed order, so the ids are sorted to come out the same
    // each time; they sort as text, with "10" before "9". The other way keeps the order in which
    // the rows were ticked.
    if (m_definition.remove.order == DesktopListPageDefinition::Delete::Order::ticked) {
        ids = checkOrder();
    } else {
        const QSet<QString> &selected = m_controller->selectedIds();
        ids = QStringList(selected.cbegin(), selected.cend());
        ids.sort();
    }
    m_delete.ask(ids, false, QString());
}
