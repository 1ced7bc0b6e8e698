/*
 * Joins a base-data controller, a workspace context and a page definition into one list page with
 * filters, table, pagination, dialogs and export. User actions run through guards into the
 * controller or one of the flows; the controller's `changed` then comes back to
 * `onControllerChanged`, which prunes the selection and calls `rebuild`. The flows and the page
 * share `m_dialog`, which keeps them to one dialog at a time. The constructor builds the widgets,
 * draws once and then restores the stored view, and the destructor saves it. `listLayout()` splits
 * much of the code between the tool bar and the header layout.
 */
#include "kit/base_data/desktop_base_data_page.h"

#include "core/async/ignoring_failure.h"
#include "core/base_data/desktop_base_data_controller_base.h"
#include "core/base_data/desktop_base_data_export.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/base_data/desktop_base_data_action_bar.h"
#include "kit/base_data/desktop_base_data_body.h"
#include "kit/base_data/desktop_base_data_columns.h"
#include "kit/base_data/desktop_base_data_filters.h"
#include "kit/base_data/desktop_base_data_form_flow.h"
#include "kit/base_data/desktop_base_data_removal.h"
#include "kit/export/desktop_save_retry.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_filter_visibility.h"
#include "kit/list/desktop_list_table_body.h"
#include "kit/list/desktop_list_toolbar.h"
#include "kit/list/desktop_list_workspace.h"
#include "kit/list/desktop_workspace_header.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_column_state.h"
#include "kit/table/desktop_table_pagination.h"

#include <QtCore/QTimer>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// These keys lie in the same stored map as the filter values. Changing one loses what was stored
// under the old name.
const QString detailIdKey = QStringLiteral("detailId");
const QString pageSizeKey = QStringLiteral("pageSize");
const QString selectedIdsKey = QStringLiteral("selectedIds");
const QString showFiltersKey = QStringLiteral("showFilters");
const QString visibleColumnsKey = QStringLiteral("visibleColumns");
const QString refreshFailedPrefix = QStringLiteral("列表刷新失败：");

} // namespace

DesktopBaseDataPage::DesktopBaseDataPage(DesktopBaseDataPageDefinition definition,
                                         DesktopBaseDataControllerBase *controller,
                                         DesktopWorkspaceContextController *context,
                                         DesktopBaseDataAccess access, BusyCallback busy, QWidget *parent)
    : QWidget(parent)
    , m_definition(std::move(definition))
    , m_controller(controller)
    , m_context(context)
    , m_core(this, context, m_definition.name)
    , m_busy(std::move(busy))
    , m_chooser(systemSaveLocationChooser())
    , m_bar(m_definition, {[this] { refresh(); }, [this] { startExport(); }, [this] { cancelExport(); },
                           [this] { retryExport(); }, [this] { openForm(); },
                           [this] {
                               // An edit needs exactly one checked row; with none or several the
                               // press does nothing.
                               if (m_selectedIds.size() == 1) {
                                   listLayout() ? edit(*m_selectedIds.cbegin())
                                                : openForm(*m_selectedIds.cbegin());
                               }
                           },
                           [this] {
                               // The controller is tested before `checkedInPageOrder` runs,
                               // because that method reads its row ids without a check.
                               if (m_controller) {
                                   deleteRows(checkedInPageOrder(), listLayout());
                               }
                           },
                           [this](int index) { runOwnAction(this, index); }})
    , m_columnCalls(std::make_shared<const DesktopBaseDataColumns::Calls>(
          DesktopBaseDataColumns::Calls{this, [this](const QString &column) { sortBy(column); },
                                        [this](const QString &id) { openDetail(id); },
                                        [this](const QString &id) { listLayout() ? edit(id) : openForm(id); },
                                        [this](const QString &id) { deleteRows({id}); }}))
{
    setObjectName(partName("-page"));
    m_export = new DesktopBaseDataExport(m_definition.texts.noun, this);
    if (listLayout() || m_definition.exportAsksSaveRetry) {
        m_export->setFailureText(failureListText);
    }
    // With this option the export can ask for another save place. The page is passed guarded, as
    // the question may come after it is gone.
    if (m_definition.exportAsksSaveRetry) {
        QPointer<DesktopBaseDataPage> self(this);
        m_export->setSaveRetry([self](QString failure) { return askSaveRetry(self, std::move(failure)); });
    }
    m_permissions = new OwnedNotifier(this);
    // The flows below are given the export and the permission notifier, so both have to exist by
    // now.
    m_accessFlow = std::make_unique<DesktopBaseDataAccessFlow>(
        this, m_definition, m_controller, m_export, m_permissions, std::move(access),
        DesktopBaseDataAccessFlow::Calls{[this] { return m_dialog.data(); }, [this] { rebuild(); }});
    m_form = std::make_unique<DesktopBaseDataFormFlow>(
        this, m_definition, m_controller, m_permissions,
        DesktopBaseDataFormFlow::Calls{
            [this] { return canCreate(); }, [this] { return canEdit(); },
            [this] { return !m_dialog.isNull(); }, [this](DesktopModalRoute *route) { m_dialog = route; },
            [this](const QString &id) { m_core.setHighlighted(id); }, [this] { rebuild(); }});
    m_detail = std::make_unique<DesktopBaseDataDetailFlow>(
        this, m_definition, m_controller, m_core, m_context, m_permissions,
        DesktopBaseDataDetailFlow::Calls{[this] { return canRead(); },
                                         [this](DesktopModalRoute *route) { m_dialog = route; },
                                         [this] { rebuild(); }});
    m_removal = std::make_unique<DesktopBaseDataRemoval>(
        this, m_definition, m_controller, m_permissions,
        DesktopBaseDataRemoval::Calls{[this] { return canDelete(); },
                                      [this](DesktopModalRoute *route) {
                                          m_dialog = route;
                                          // A null route means the removal dialog is gone, and the
                                          // page is drawn again without it.
                                          if (!route) {
                                              rebuild();
                                          }
                                      }});
    // An export changes the busy report and the header, not the rows, so the table is not rebuilt
    // for it.
    connect(m_export, &ChangeNotifier::changed, this, [this] {
        reportBusy();
        rebuildHeader();
    });

    // The order matters from here on: the header layout puts the body's stack into its workspace,
    // and the list body needs both the body and the tool bar, so `buildBody` comes first and
    // `buildListBody` last.
    restoreView();
    buildBody();
    if (listLayout()) {
        m_workspace = new DesktopListWorkspace(nullptr, QMargins(15, 15, 15, 15), 15);
        m_bar.buildToolbar(m_workspace, m_context, this);
    } else {
        DesktopWorkspaceHeader *header = m_bar.buildHeader();
        m_workspace = new DesktopListWorkspace(m_body->stack(), QMargins(15, 15, 15, 15), 15);
        m_workspace->setHeader(header);
    }
    buildFilters();
    if (listLayout()) {
        buildListBody();
    }

    m_noAccess = new DesktopStateView;
    m_noAccess->setObjectName(partName("-no-access"));
    m_noAccess->setMessage(m_definition.texts.noAccess);
    m_pages = new QStackedWidget;
    m_pages->addWidget(m_noAccess);
    m_pages->addWidget(m_workspace);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    // Connected only now because the handler redraws the filters, the table and the detail, which
    // must all exist.
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopBaseDataPage::onControllerChanged);
    m_core.trackFocus([this](QWidget *now) { return focusKeyOf(now); });

    // A first drawing of the controller's present state, before anything stored is loaded.
    rebuild();

    const DesktopWorkspaceContextSnapshot snapshot = m_context->snapshot();
    // A focus the window gives on its own before the view is back is stored as it comes: the focus to
    // restore is the one stored when the page opened.
    m_focusToRestore = snapshot.focusedElementKey();
    // The applied values come from the stored snapshot, not from the drafts, so a filter that was
    // typed but not searched is not applied by reopening the page.
    const Filters applied = m_filters->bar.appliedFrom(snapshot.filters());
    bool sized = false;
    const int pageSize = snapshot.filters().value(pageSizeKey).toInt(&sized);
    // Without a stored page size the list tool bar layout only reloads the applied query.
    const int restoredSize =
        sized ? pageSize : (listLayout() && !snapshot.filters().contains(pageSizeKey) ? -1 : 0);
    QPointer<DesktopBaseDataPage> self(this);
    // The stored values are captured as copies, so whatever is written to the context before the
    // restore runs does not change them.
    m_core.restoreAfterFrame(
        [self, snapshot, applied, restoredSize] {
            return restoreList(self, snapshot.page(), restoredSize, applied, snapshot.sortColumn(),
                               snapshot.sortDirection());
        },
        [this] {
            if (const std::optional<QString> key = m_focusToRestore) {
                DesktopListCore::restoreFocus(focusTarget(*key), true);
            }
        },
        [this] { return canRead(); });
}

DesktopBaseDataPage::~DesktopBaseDataPage()
{
    // Saved first, while the filters, the table and the controller can still be read.
    save();
    // The dialogs stand in the window's overlay, not in the page.
    if (listLayout()) {
        closeDialogAfterFrame();
    } else if (m_dialog) {
        // The header layout closes its dialog at once, the list tool bar layout from the event
        // loop.
        m_dialog->close();
    }
    if (m_controller) {
        // Cut off before `closeForm`, so that a notification it causes does not redraw a page that
        // is being taken apart.
        disconnect(m_controller, nullptr, this, nullptr);
        // The list tool bar layout leaves the selected record to the controller, which outlives it.
        if (!listLayout()) {
            m_controller->closeForm();
        }
    }
    m_core.stopTrackingFocus();
    // The same order as with the controller: first no more notifications, then the export is
    // dropped.
    disconnect(m_export, nullptr, this, nullptr);
    m_export->drop();
}

void DesktopBaseDataPage::setAccess(DesktopBaseDataAccess access)
{
    m_accessFlow->set(std::move(access));
}

void DesktopBaseDataPage::closeDialogAfterFrame()
{
    // A copy of the guarded pointer, since the page and its member may be gone when the timer
    // fires. The route is also the timer's context, so a route deleted earlier cancels the call.
    QPointer<DesktopModalRoute> route = m_dialog;
    if (!route) {
        return;
    }
    QTimer::singleShot(0, route, [route] {
        if (route) {
            route->close();
        }
    });
}

void DesktopBaseDataPage::setSaveLocationChooser(DesktopSaveLocationChooser chooser)
{
    m_chooser = std::move(chooser);
}

bool DesktopBaseDataPage::isDialogOpen() const
{
    // The guarded pointer becomes null by itself when the route is deleted, even if nobody reset
    // it.
    return !m_dialog.isNull();
}

DesktopDetailDialog *DesktopBaseDataPage::detailDialog() const
{
    return m_core.detailDialog();
}

ChangeNotifier *DesktopBaseDataPage::permissionRevision() const
{
    return m_permissions;
}

// For a definition named "unit" the part "-page" gives "unit-page".
QString DesktopBaseDataPage::partName(const char *part) const
{
    return m_definition.name + QLatin1String(part);
}

// Reads the controller without a check: callers make sure that it is still there.
QStringList DesktopBaseDataPage::checkedInPageOrder() const
{
    // In page order, as the user sees them.
    return DesktopListCore::inPageOrder(m_selectedIds, m_controller->rowIds());
}

// ---- construction ----

void DesktopBaseDataPage::restoreView()
{
    const DesktopWorkspaceContextSnapshot &snapshot = m_context->snapshot();
    const Filters &filters = snapshot.filters();
    m_core.setHighlighted(snapshot.selectedRowId());
    if (listLayout()) {
        // Checked rows are not kept: every load clears them.
        return;
    }
    // Only the id of the last detail is taken over here; the dialog is not opened.
    const QString detailId = filters.value(detailIdKey);
    if (!detailId.isEmpty()) {
        m_detail->setLastId(detailId);
    }
    m_selectedIds = DesktopListCore::storedSelection(filters.value(selectedIdsKey));
}

void DesktopBaseDataPage::buildFilters()
{
    m_filters = std::make_unique<DesktopBaseDataFilters>(
        m_definition, DesktopBaseDataFilters::Calls{[this] { search(); }, [this] { reset(); },
                                                    [this] { rebuildFilters(); }});
    // The lookup hands the bar the value the controller has for a query field. It is called while
    // the bar restores, so the controller has to be alive here.
    QPointer<DesktopBaseDataControllerBase> controller = m_controller;
    m_filters->bar.restore(m_context->snapshot().filters(),
                           [controller](const QString &query) { return controller->filterValue(query); });
    m_workspace->setFilters(m_filters->toolbar);
}

void DesktopBaseDataPage::buildBody()
{
    QPointer<DesktopBaseDataPage> self(this);
    m_core.buildTable();
    m_table = m_core.table();
    m_table->setFixedTrailingColumn(true);
    m_table->setMinimumTableWidth(m_definition.minimumTableWidth);
    // Three cases: the click opens the detail, or it highlights the row in the header layout, or,
    // in the list tool bar layout without a detail, no click handler is set.
    if (m_definition.rowClickOpensDetail) {
        m_table->setOnSelect([self](const DesktopTableRowData &row) {
            if (self) {
                self->openDetail(row.id);
            }
        });
    } else if (!listLayout()) {
        // Without a detail a click only highlights its row.
        m_table->setOnSelect([self](const DesktopTableRowData &row) {
            if (self) {
                self->m_core.highlight(row.id);
            }
        });
    }
    if (!m_definition.texts.empty.isEmpty()) {
        m_table->setEmptyLabel(m_definition.texts.empty);
    }
    if (listLayout()) {
        m_table->setRowNumberWidth(70);
    }
    m_table->setColumns(columnDefinitions());

    m_pagination = m_core.pagination();
    m_pagination->setOnChanged([self](int page, int pageSize) {
        if (!self || !self->m_controller) {
            return;
        }
        // The lambda takes the controller itself, not the page, because it needs nothing else to
        // change the page of the list.
        QPointer<DesktopBaseDataControllerBase> controller = self->m_controller;
        self->applyFromPage([controller, page, pageSize] { return controller->changePage(page, pageSize); });
    });

    // The header layout and the list tool bar layout differ in the second argument; the table and
    // the pagination are the ones `m_core` built above.
    m_body = std::make_unique<DesktopBaseDataBody>(m_definition.name, !listLayout(), m_table, m_pagination,
                                                   [self] {
                                                       if (self) {
                                                           self->toggleAllOnPage();
                                                       }
                                                   });
}

void DesktopBaseDataPage::buildListBody()
{
    m_listBody = new DesktopListTableBody(m_definition.texts.noun, m_bar.toolbar, m_body->stack(), nullptr);
    m_listBody->setObjectName(partName("-body"));
    m_listBody->loadingMask()->setLabel(QStringLiteral("加载中"));
    m_workspace->setBody(m_listBody);

    // With tool bar tools the definition's columns are listed as optional and as shown. Without
    // them both lists stay empty, which `rebuildTable` allows for when it fixes the last column.
    QList<DesktopTableColumnState::Column> optional;
    QStringList shown;
    if (m_definition.toolbarTools) {
        for (const DesktopBaseDataColumnSpec &spec : std::as_const(m_definition.columns)) {
            optional.append({spec.key, spec.title});
            shown.append(spec.key);
        }
    }
    DesktopTableColumnState::Options options;
    // Any finite width above 0 comes back; the table raises it to the column's floor.
    options.minimumStoredWidth = 0;
    m_columnState = m_core.buildColumnState(columnDefinitions(), optional, shown, options, true,
                                            m_bar.columnSettings, columnsSignature());
}

// ---- restoring ----

QCoro::Task<bool> DesktopBaseDataPage::restoreList(QPointer<DesktopBaseDataPage> self, int page, int pageSize,
                                                   Filters filters, QString sortColumn, QString sortDirection)
{
    QPointer<DesktopBaseDataControllerBase> controller = self->m_controller;
    if (!controller) {
        co_return false;
    }
    // A negative page size is the constructor's sign for "nothing stored": `restore` is skipped
    // and the list is loaded as it stands.
    bool refused = pageSize < 0;
    if (!refused) {
        try {
            // The call is inside the `try` as well, so a query refused at once and one refused
            // later both fall back to the plain load.
            QCoro::Task<void> restored = controller->restore(page, pageSize, std::move(filters),
                                                             std::move(sortColumn), std::move(sortDirection));
            co_await std::move(restored);
        } catch (...) {
            refused = true;
        }
    }
    // A stored query the rules refuse leaves the applied one.
    if (refused && controller) {
        // The result is not looked at here: a failed load shows through the controller's
        // `error()`, which `rebuildTable` reads. The controller is tested because it may have gone
        // during the wait above.
        co_await ignoringFailure(controller->load());
    }
    if (!self) {
        co_return false;
    }
    // After a failed load there are no fresh rows to compare with, so the stored selection is left
    // as it is.
    if (self->listLayout() && self->m_controller && !self->m_controller->error()) {
        // The stored selected row comes back only when it is on the restored page.
        const std::optional<QString> selected = self->m_context->snapshot().selectedRowId();
        if (selected && self->m_controller->rowIds().contains(*selected)) {
            self->m_core.setHighlighted(selected);
            // Not awaited: the list is restored already, and the record's detail follows by
            // itself.
            ignoringFailure(self->m_controller->prepareForm(*selected));
        } else {
            // The row is dropped in three places: the highlight, the controller's selection and
            // the stored context. Leaving one out would let the old record come back.
            self->m_core.setHighlighted(std::nullopt);
            self->m_controller->clearSelection(true);
            self->m_context->setSelectedRow(std::nullopt);
        }
    }
    co_return true;
}

// ---- the view ----

void DesktopBaseDataPage::onControllerChanged()
{
    if (!m_controller) {
        return;
    }
    // Comes before the selection work, so the busy callback hears of a change before the page is
    // redrawn.
    reportBusy();
    // In the list tool bar layout every load starts with no row checked.
    if (listLayout() && m_controller->isLoading() && !m_sawLoading) {
        m_selectedIds.clear();
    }
    m_sawLoading = m_controller->isLoading();
    // While loading or after an error the row ids say nothing reliable about the selection, so it
    // is pruned only after a good load. The highlight goes too when its row is no longer on the
    // page.
    if (!m_controller->isLoading() && !m_controller->error()) {
        const QStringList onPage = m_controller->rowIds();
        const QStringList kept = DesktopListCore::inPageOrder(m_selectedIds, onPage);
        m_selectedIds = QSet<QString>(kept.cbegin(), kept.cend());
        if (m_core.highlighted() && !onPage.contains(*m_core.highlighted())) {
            m_core.setHighlighted(std::nullopt);
        }
    }
    rebuild();
}

void DesktopBaseDataPage::reportBusy()
{
    // A change in the controller makes the page busy; an export does so only if the definition
    // asks for it.
    const bool busy = (m_controller && m_controller->isMutating()) ||
                      (m_definition.busyWhileExporting && m_export->isRunning());
    // The callback hears changes only: two notifications in a row with the same state lead to one
    // call.
    if (busy != m_reportedBusy) {
        m_reportedBusy = busy;
        if (m_busy) {
            m_busy(busy);
        }
    }
}

// Draws the whole page from the present state and can be called as often as needed. The filters
// and the detail flow must exist, so nothing may call it before the constructor has built them.
void DesktopBaseDataPage::rebuild()
{
    if (!m_controller) {
        return;
    }
    const bool readable = canRead();
    // The cast gives both branches of the condition the same pointer type.
    m_pages->setCurrentWidget(readable ? m_workspace : static_cast<QWidget *>(m_noAccess));
    rebuildHeader();
    rebuildFilters();
    rebuildTable();
    m_detail->sync();
}

void DesktopBaseDataPage::rebuildHeader()
{
    if (listLayout()) {
        rebuildToolbar();
    } else if (m_controller && m_bar.refreshButton) {
        m_bar.syncHeader(*m_controller, access(), *m_export, m_selectedIds.size(), canExport());
    }
}

void DesktopBaseDataPage::rebuildToolbar()
{
    if (m_controller && m_bar.toolbar) {
        m_bar.syncToolbar(*m_controller, access(), *m_export, m_selectedIds.size());
    }
}

void DesktopBaseDataPage::rebuildFilters()
{
    // The list tool bar layout goes by the loading flag, the header layout by the mutating flag,
    // so both are passed.
    m_filters->sync(listLayout(), m_controller->isLoading(), m_controller->isMutating());
}

QString DesktopBaseDataPage::columnsSignature() const
{
    // An empty signature stands for a controller that is gone.
    if (!m_controller) {
        return {};
    }
    // Sorted ascending by "name", a ready list could give "name asc r", and one that is not ready
    // "name asc -".
    if (!listLayout()) {
        return m_controller->sortColumn() + QLatin1Char(' ') + m_controller->sortDirection() +
               QLatin1Char(' ') + (m_controller->isReady() ? QLatin1Char('r') : QLatin1Char('-'));
    }
    // One place per flag, with "-" for false: with an idle detail, the edit right and no delete
    // right the text ends in "-e-". The fixed places keep different states from giving the same
    // text.
    return m_controller->sortColumn() + QLatin1Char(' ') + m_controller->sortDirection() + QLatin1Char(' ') +
           (m_controller->isDetailLoading() ? QLatin1Char('d') : QLatin1Char('-')) +
           (access().edit ? QLatin1Char('e') : QLatin1Char('-')) +
           (access().remove ? QLatin1Char('x') : QLatin1Char('-'));
}

DesktopTableSelection DesktopBaseDataPage::pageSelection(bool open)
{
    // The boxes live in the table and may be clicked later, so their callback holds a guarded
    // pointer.
    QPointer<DesktopBaseDataPage> self(this);
    return DesktopListCore::checkBoxes(m_selectedIds, open, [self](const QString &id) {
        if (self) {
            self->toggleRow(id);
        }
    });
}

void DesktopBaseDataPage::rebuildTable()
{
    DesktopBaseDataControllerBase *controller = m_controller;
    const bool list = listLayout();
    // A definition without a `rows` function gives an empty table.
    const QList<DesktopTableRowData> rows =
        m_definition.rows ? m_definition.rows() : QList<DesktopTableRowData>();
    const bool loading = controller->isLoading();
    const bool ready = controller->isReady();
    const std::optional<QString> &error = controller->error();
    // The list tool bar layout keeps the rows of a reload in view, its failure above them.
    const bool stands = !list || rows.isEmpty();
    QPointer<DesktopBaseDataPage> self(this);
    QPointer<DesktopBaseDataControllerBase> guarded = controller;
    const bool tableShown =
        m_body->show(stands && loading, stands ? error : std::nullopt,
                     list ? m_definition.texts.loading : QStringLiteral("加载中"), [self, guarded] {
                         // The retry goes through `refresh` in the list tool bar layout. In the
                         // header layout `refresh` returns unless the controller is ready, so the
                         // load is called directly.
                         if (self && self->listLayout()) {
                             self->refresh();
                         } else if (guarded) {
                             ignoringFailure(guarded->load());
                         }
                     });
    if (list) {
        // Mask and notice belong to a visible table. If the state view stands in its place, it
        // already tells the loading or the error.
        m_listBody->setLoading(tableShown && loading);
        if (tableShown && error) {
            m_listBody->setError(refreshFailedPrefix + *error, [self] {
                if (self) {
                    self->refresh();
                }
            });
            // The button is looked up after `setError`, and stays inactive while a retry is
            // already loading.
            if (auto *retry = m_listBody->errorNotice()->findChild<DesktopButton *>()) {
                retry->setActive(!loading);
            }
        } else {
            // An empty text takes away the notice of an earlier failure.
            m_listBody->setError(QString());
        }
    }

    // The signature goes along with a function, not with finished columns, so that the definitions
    // are made only if `updateColumns` asks for them.
    m_core.updateColumns(columnsSignature(), [this] { return columnDefinitions(); });
    if (list) {
        // 操作 stays at the right edge only beside a data column.
        m_table->setFixedTrailingColumn(!m_definition.toolbarTools ||
                                        !m_columnState->visibleKeys().isEmpty());
    }
    m_table->setRows(rows);
    m_table->setSelectedId(m_core.highlighted());
    // Page 3 with 20 rows a page starts at (3 - 1) * 20 + 1 = 41. The product is taken in 64 bits,
    // so a high page number does not overflow an int.
    m_table->setRowNumberStart(list && m_definition.rowNumbersPerPage
                                   ? qint64(1)
                                   : qint64(controller->pageNum() - 1) * controller->pageSize() + 1);
    // The header layout has check boxes whatever the definition's selection says.
    const bool checks = !list || m_definition.selection != DesktopBaseDataSelection::none;
    const bool tickable = access().mayTick(m_definition.checkRights, false);
    // Boxes open when the user may tick and the list can take it: not loading in one layout, ready
    // in the other. `toggleRow` checks the same state again on a click.
    m_table->setSelection(checks ? pageSelection((list ? !loading : ready) && tickable)
                                 : DesktopTableSelection());

    if (list) {
        // With this option a total of 0 hides the pagination; without it the pagination stays.
        m_pagination->setVisible(!m_definition.paginationOnlyWithRows || controller->total() > 0);
    }
    m_pagination->setState(controller->pageNum(), controller->pageSize(), controller->total());
    // A running change blocks paging in the header layout only, as in `applyFromPage`.
    m_pagination->setLoading(loading || (!list && controller->isMutating()));
    // "All selected" compares counts, not ids: 20 checked of 20 rows. This holds because the
    // checked ids are cut down to the page after a load. The test for rows keeps 0 of 0 from
    // counting as all.
    m_body->syncSelectAll(
        tickable && (!list || m_definition.selection == DesktopBaseDataSelection::pageMultiWithSelectAll),
        !rows.isEmpty() && m_selectedIds.size() == rows.size(), (list ? !loading : ready) && !rows.isEmpty());
}

QList<DesktopTableColumn> DesktopBaseDataPage::columnDefinitions() const
{
    // The columns count as idle in the list tool bar layout while no detail is being read, even
    // without a controller; the header layout needs a controller that is ready.
    const bool idle = listLayout() ? !(m_controller && m_controller->isDetailLoading())
                                   : m_controller && m_controller->isReady();
    // The column calls are shared, not built here, so renewed columns keep using the same
    // callbacks.
    return DesktopBaseDataColumns::of(m_definition, m_controller ? m_controller->sortColumn() : QString(),
                                      m_controller ? m_controller->sortDirection() : QString(), idle,
                                      access().edit, access().remove, m_columnCalls);
}

// ---- saving ----

void DesktopBaseDataPage::save()
{
    // Without the context there is no place to save to, and without the controller no query to
    // save.
    if (!m_context || !m_controller) {
        return;
    }
    // Starts from an empty map, not from the stored one, so a key that nothing below writes is not
    // carried over from here.
    Filters filters;
    QPointer<DesktopBaseDataControllerBase> controller = m_controller;
    m_filters->bar.saveInto(filters);
    // Drafts and applied values are saved side by side: the drafts come from the bar, the applied
    // ones from the controller.
    m_filters->bar.appliedInto(filters,
                               [controller](const QString &query) { return controller->filterValue(query); });
    filters.insert(pageSizeKey, QString::number(m_controller->pageSize()));
    if (listLayout()) {
        m_columnState->writeInto(filters);
        // The filter toggle's state is saved only where there is a toggle. Otherwise the key of
        // the visible columns is taken out again, which has to come after `writeInto`.
        if (m_bar.filterVisibility) {
            filters.insert(showFiltersKey, m_bar.filterVisibility->isShown() ? QStringLiteral("true")
                                                                             : QStringLiteral("false"));
        } else {
            filters.remove(visibleColumnsKey);
        }
    } else {
        if (m_detail->lastId()) {
            filters.insert(detailIdKey, *m_detail->lastId());
        }
        filters.insert(selectedIdsKey, DesktopListCore::selectionText(m_selectedIds));
    }
    const DesktopWorkspaceContextSnapshot snapshot = m_context->snapshot();
    // The table's offset counts only while the table is really in view. Behind a loading, error or
    // no-access view the stored offset is kept, so leaving the page then does not lose the place.
    const bool tableShown = m_core.recordsTableScroll() && canRead() && m_body->isTableShown();
    DesktopWorkspaceContextSnapshot::Changes changes;
    // A failed list leaves the stored selection as it was.
    changes.selectedRowId =
        listLayout() && m_controller->error() ? snapshot.selectedRowId() : m_core.highlighted();
    changes.tableScrollOffset = tableShown ? double(m_table->scrollOffset()) : snapshot.tableScrollOffset();
    m_core.keepQuery(filters, m_controller->pageNum(), m_controller->sortColumn(),
                     m_controller->sortDirection(), changes);
}

void DesktopBaseDataPage::clearSelectionAndHighlight()
{
    // Used when the list is about to show other rows or another order, for which the old selection
    // no longer stands.
    m_selectedIds.clear();
    m_core.highlight(std::nullopt, false);
}

QWidget *DesktopBaseDataPage::focusTarget(const QString &key) const
{
    // Filters come first, so a filter's key wins over a button's key of the same name. An unknown
    // key gives null.
    if (QWidget *filter = m_filters->bar.focusTarget(key)) {
        return filter;
    }
    for (const auto &[name, widget] : m_bar.focusAreas() + m_filters->focusAreas()) {
        if (name == key) {
            return widget;
        }
    }
    return nullptr;
}

std::optional<QString> DesktopBaseDataPage::focusKeyOf(QWidget *now) const
{
    // Focus outside the page, or no focus at all, has no key.
    if (!isAncestorOf(now)) {
        return std::nullopt;
    }
    // The reverse of `focusTarget`, in the same order: filters first, then the buttons.
    if (std::optional<QString> key = m_filters->bar.focusKeyOf(now)) {
        return key;
    }
    // The list tool bar layout keeps only a filter's focus, and the filter toggle's where the list
    // names it.
    if (listLayout()) {
        const QString &toggleKey = m_definition.filterToggleFocusKey;
        QWidget *toggle = m_bar.filterVisibility ? m_bar.filterVisibility->toggleButton() : nullptr;
        return !toggleKey.isEmpty() && toggle && toggle == now ? std::optional<QString>(toggleKey)
                                                               : std::nullopt;
    }
    for (const auto &[key, area] : m_bar.focusAreas() + m_filters->focusAreas()) {
        // Focus inside a composite control counts for the whole control, so its descendants are
        // looked at too.
        if (area && (area == now || area->isAncestorOf(now))) {
            return key;
        }
    }
    return std::nullopt;
}

// ---- actions ----

void DesktopBaseDataPage::applyFromPage(std::function<QCoro::Task<void>()> apply)
{
    // `apply` is a function and not a task because a QCoro task starts as soon as it is made: the
    // request must not begin before these checks have passed.
    if (!m_controller || !canRead() || (!listLayout() && m_controller->isMutating())) {
        return;
    }
    // Cleared before the request starts, so the first redraw it causes already shows no checked
    // and no highlighted row.
    clearSelectionAndHighlight();
    ignoringFailure(apply());
}

void DesktopBaseDataPage::refresh()
{
    if (!m_controller || !canRead()) {
        return;
    }
    // The layouts ask differently: one refuses only while it loads, the other unless the
    // controller is ready.
    if (listLayout() ? m_controller->isLoading() : !m_controller->isReady()) {
        return;
    }
    // Unlike `applyFromPage`, a refresh keeps the highlight; `onControllerChanged` drops it later
    // if the row is gone.
    m_selectedIds.clear();
    ignoringFailure(m_controller->load());
}

void DesktopBaseDataPage::search()
{
    Filters values;
    // The drafts are collected now and captured as a copy, so later typing does not change the
    // query that is sent.
    m_filters->draftInto(values);
    QPointer<DesktopBaseDataControllerBase> controller = m_controller;
    applyFromPage([controller, values] { return controller->search(values); });
}

void DesktopBaseDataPage::reset()
{
    // The drafts are emptied and redrawn even if `applyFromPage` then refuses to run the query.
    m_filters->clear();
    rebuildFilters();
    QPointer<DesktopBaseDataControllerBase> controller = m_controller;
    // To keep the sort, a reset is sent as a search with the emptied drafts instead of the
    // controller's own `reset`.
    if (m_definition.resetKeepsSort) {
        Filters values;
        m_filters->draftInto(values);
        applyFromPage([controller, values] { return controller->search(values); });
        return;
    }
    applyFromPage([controller] { return controller->reset(); });
}

void DesktopBaseDataPage::sortBy(const QString &column)
{
    // Sorting is also refused while a load runs, which paging and searching here are not.
    if (!m_controller || !canRead() || (!listLayout() && m_controller->isMutating()) ||
        m_controller->isLoading()) {
        return;
    }
    clearSelectionAndHighlight();
    ignoringFailure(m_controller->toggleSort(column));
}

void DesktopBaseDataPage::toggleRow(const QString &id)
{
    // The right and the list's state are checked again here, as they may have changed since the
    // boxes were drawn.
    if (!m_controller || !access().mayTick(m_definition.checkRights, true) ||
        (listLayout() ? m_controller->isLoading() : !m_controller->isReady())) {
        return;
    }
    // `remove` returns false when the id was not checked, and then it is added: one call both
    // tests and toggles.
    if (!m_selectedIds.remove(id)) {
        m_selectedIds.insert(id);
    }
    rebuild();
}

void DesktopBaseDataPage::toggleAllOnPage()
{
    if (!m_controller || !m_controller->isReady()) {
        return;
    }
    const QStringList ids = m_controller->rowIds();
    if (ids.isEmpty()) {
        return;
    }
    // Works on the ids of the present page; an empty page has returned above and changes nothing.
    m_selectedIds = DesktopListCore::pageToggled(m_selectedIds, ids);
    rebuild();
}

// ---- the detail dialog ----

void DesktopBaseDataPage::openDetail(const QString &id)
{
    if (!m_controller || !canRead() || m_dialog || id.isEmpty()) {
        return;
    }
    // In the list tool bar layout an open detail or an edit still waiting for its record keeps a
    // second dialog away; in the header layout a running change does.
    if (listLayout() ? (m_core.isDetailOpen() || m_form->isEditOpening()) : m_controller->isMutating()) {
        return;
    }
    m_detail->open(id);
}

// ---- the form dialog ----

// ---- delete ----

void DesktopBaseDataPage::openForm(const QString &id)
{
    m_form->open(id);
}

void DesktopBaseDataPage::edit(const QString &id)
{
    m_form->edit(id);
}

void DesktopBaseDataPage::deleteRows(QStringList ids, bool batch)
{
    // An open dialog of any kind refuses the request, so the question about deleting does not
    // stand on top of another one.
    if (!m_controller || !canDelete() || ids.isEmpty() || m_dialog) {
        return;
    }
    // An edit that is still reading has no dialog yet, so `m_dialog` alone would not notice it.
    if (listLayout() ? m_form->isEditOpening() : !m_controller->isReady()) {
        return;
    }
    m_removal->ask(std::move(ids), batch);
}

// ---- export ----

void DesktopBaseDataPage::startExport()
{
    // Checked in the page although the button may be disabled: the rights, a dialog or another
    // export can change between drawing and press.
    if (m_export->isRunning() || !canExport() || !m_controller || m_dialog ||
        (!listLayout() && m_controller->isMutating())) {
        return;
    }
    runExport(this, false);
}

void DesktopBaseDataPage::retryExport()
{
    if (m_export->isRunning() || !canExport() || !m_controller || m_controller->isMutating()) {
        return;
    }
    // If the export still has its workbook, the retry is passed on as a repeated save; otherwise
    // the export runs from the start.
    runExport(this, m_export->hasKeptWorkbook());
}

void DesktopBaseDataPage::cancelExport()
{
    m_export->cancel();
}

// Not a coroutine itself: it puts the export's task into `tellExport` and returns that task, so
// `self` is surely there while these lines run.
QCoro::Task<void> DesktopBaseDataPage::runExport(QPointer<DesktopBaseDataPage> self, bool retrySave)
{
    QPointer<DesktopBaseDataExport> run = self->m_export;
    // Passed as a function so that the right can be asked again while the export runs; a page that
    // is gone counts as no right.
    const std::function<bool()> mayExport = [self] { return self && self->canExport(); };
    QCoro::Task<DesktopBaseDataExport::Outcome> exported =
        run->run(self->m_definition.exportBuild, mayExport, self->m_chooser, retrySave);
    // The list tool bar layout tells a failed export once, as a toast.
    return DesktopListCore::tellExport(
        self.data(), std::move(exported), DesktopBaseDataExport::Outcome::saved,
        self->m_definition.texts.noun, [self, run] {
            return self && (self->listLayout() || self->m_definition.exportAsksSaveRetry) && run
                       ? run->failureText()
                       : std::nullopt;
        });
}

QCoro::Task<bool> DesktopBaseDataPage::askSaveRetry(QPointer<DesktopBaseDataPage> self, QString failure)
{
    // The page shows one dialog at a time: with another open the export ends.
    if (!self || self->m_dialog) {
        co_return false;
    }
    // The route is stored in `m_dialog`, so the question counts as the page's one dialog while it
    // is open.
    QCoro::Task<bool> asked = askDesktopSaveRetry(
        self, std::move(failure), self->partName("-save-retry-dialog"), [self](DesktopModalRoute *route) {
            if (self) {
                self->m_dialog = route;
            }
        });
    const bool again = co_await std::move(asked);
    // A yes counts only if the page still exists after the wait.
    co_return self &&again;
}

void DesktopBaseDataPage::runToolbarAction(const QString &key)
{
    for (int index = 0; index < m_definition.toolbarActions.size(); ++index) {
        // The first action with the key runs; an unknown key does nothing.
        if (m_definition.toolbarActions.at(index).key == key) {
            runOwnAction(this, index);
            return;
        }
    }
}

QCoro::Task<void> DesktopBaseDataPage::runOwnAction(QPointer<DesktopBaseDataPage> self, int index)
{
    // A copy, so the action does not depend on the page's definition during the wait. An index
    // outside the list gives a default action rather than a bad access.
    const DesktopBaseDataToolbarAction action = self->m_definition.toolbarActions.value(index);
    // Tests the page first, then the read right and the action's own rule; an action without a
    // rule needs only the read right.
    const auto allowed = [self, action] {
        return self && self->canRead() && (!action.allowed || action.allowed(self->access()));
    };
    if (!action.run || !self->m_controller || !self->m_controller->isReady() || self->m_export->isRunning() ||
        !allowed()) {
        co_return;
    }
    std::exception_ptr failure;
    try {
        // An action that throws at once and one whose task fails later are both caught here.
        QCoro::Task<void> ran = action.run();
        co_await std::move(ran);
    } catch (...) {
        failure = std::current_exception();
    }
    // Asked again after the wait: if the page is gone or the right was lost meanwhile, neither
    // success nor failure is told.
    if (!allowed()) {
        co_return;
    }
    if (failure) {
        // A failure is always told, a success only if the action has a text for it.
        DesktopToast::showError(self, failureListText(failure));
    } else if (!action.done.isEmpty()) {
        DesktopToast::showSuccess(self, action.done);
    }
}
