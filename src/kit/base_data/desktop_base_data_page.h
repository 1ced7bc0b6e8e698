#pragma once

#include "core/files/desktop_file_choosers.h"
#include "kit/base_data/desktop_base_data_access_flow.h"
#include "kit/base_data/desktop_base_data_action_bar.h"
#include "kit/base_data/desktop_base_data_body.h"
#include "kit/base_data/desktop_base_data_columns.h"
#include "kit/base_data/desktop_base_data_detail_flow.h"
#include "kit/base_data/desktop_base_data_filters.h"
#include "kit/base_data/desktop_base_data_form_flow.h"
#include "kit/base_data/desktop_base_data_page_definition.h"
#include "kit/base_data/desktop_base_data_removal.h"
#include "kit/list/desktop_list_core.h"
#include "kit/list/desktop_list_filter_bar.h"
#include "kit/table/desktop_table_column.h"

#include <QCoro/QCoroTask>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopBaseDataControllerBase;
class DesktopBaseDataExport;
class DesktopColumnSettings;
class DesktopDataTable;
class DesktopDetailDialog;
class DesktopListFilterVisibility;
class DesktopListTableBody;
class DesktopListToolbar;
class DesktopListWorkspace;
class DesktopModalRoute;
class DesktopStateView;
class DesktopTableColumnState;
class DesktopTablePagination;
struct DesktopTableSelection;
class DesktopWorkspaceContextController;
class OwnedNotifier;
class QStackedWidget;

// The one base-data page: header actions (refresh, export with its progress and retry, create, edit,
// delete), the filter bar whose drafts apply on search, the sortable table of the current page with
// its page-wide selection and pagination, the detail dialog, the delete question and the form dialog,
// over a base-data controller and configured by a feature's definition. Without read access it shows
// only its access message. It mirrors its view state into its page context, so a reopened tab comes
// back with the same filters, page, sort, selection, scroll positions and focus. The definition's
// layout puts the actions into a list tool bar instead (see DesktopBaseDataLayout).
class DesktopBaseDataPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopBaseDataPage)

public:
    using BusyCallback = std::function<void(bool busy)>;

    ~DesktopBaseDataPage() override;

    // A new set of access flags and checks from the shell.
    void setAccess(DesktopBaseDataAccess access);
    const DesktopBaseDataAccess &access() const { return m_accessFlow->access(); }
    // Where the export's save dialog asks for a place; the system dialog unless replaced.
    void setSaveLocationChooser(DesktopSaveLocationChooser chooser);

    bool canRead() const { return access().canRead(); }
    bool canCreate() const { return access().canCreate(); }
    bool canEdit() const { return access().canEdit(); }
    bool canDelete() const { return access().canDelete(); }
    bool canExport() const { return access().canExport(); }

    const QSet<QString> &selectedIds() const { return m_selectedIds; }
    const std::optional<QString> &highlightedRow() const { return m_core.highlighted(); }
    // True once the first apply after the page was built has finished and its view state is back.
    bool isRestored() const { return m_core.isRestored(); }
    bool isDialogOpen() const;
    DesktopBaseDataExport *exportRun() const { return m_export; }
    DesktopDataTable *table() const { return m_table; }
    DesktopDetailDialog *detailDialog() const;
    // List tool bar layout only (else nullptr).
    DesktopListToolbar *toolbar() const { return m_bar.toolbar; }
    DesktopListFilterVisibility *filterVisibility() const { return m_bar.filterVisibility; }
    DesktopTableColumnState *columnState() const { return m_columnState; }
    DesktopColumnSettings *columnSettings() const { return m_bar.columnSettings; }
    // An edit is waiting for the record's fresh detail.
    bool isEditOpening() const { return m_form->isEditOpening(); }
    // The notifier open dialogs hear when the rights may have changed.
    ChangeNotifier *permissionRevision() const;
    // How the page tells the shell it is busy (empty: it tells nobody).
    const BusyCallback &busyReport() const { return m_busy; }

    void refresh();
    void search();
    void reset();
    void toggleRow(const QString &id);
    void toggleAllOnPage();
    void openDetail(const QString &id);
    // A new record without an id, else the record of the id.
    void openForm(const QString &id = QString());
    // Edits a row: in the list tool bar layout once its fresh detail is read (a failed read shows its
    // text as an error toast), one opening edit at a time; else openForm.
    void edit(const QString &id);
    // A batch (the tool bar's checked rows) asks with the count in the list tool bar layout.
    void deleteRows(QStringList ids, bool batch = false);
    void startExport();
    void retryExport();
    void cancelExport();
    // Runs the feature's own tool-bar button of that key while the list is ready, no export runs and
    // its right holds.
    void runToolbarAction(const QString &key);

protected:
    // Builds the page; the first apply starts after the frame. The controller and the context outlive
    // the page.
    DesktopBaseDataPage(DesktopBaseDataPageDefinition definition, DesktopBaseDataControllerBase *controller,
                        DesktopWorkspaceContextController *context, DesktopBaseDataAccess access,
                        BusyCallback busy, QWidget *parent = nullptr);

private:
    using Filters = QMap<QString, QString>;

    void buildFilters();
    void buildBody();
    void buildListBody();
    void restoreView();

    void onControllerChanged();
    // Tells the shell when the page's work (a save or delete, an export where it counts) starts or ends.
    void reportBusy();
    void rebuild();
    void rebuildHeader();
    void rebuildToolbar();
    void rebuildFilters();
    void rebuildTable();
    // The page's check boxes; open: the rows take a click.
    DesktopTableSelection pageSelection(bool open);
    QString columnsSignature() const;
    QList<DesktopTableColumn> columnDefinitions() const;
    bool listLayout() const { return m_definition.layout == DesktopBaseDataLayout::listToolbar; }
    void closeDialogAfterFrame();
    QString partName(const char *part) const;
    // The checked rows' ids in the order the page shows them (the controller must be there).
    QStringList checkedInPageOrder() const;

    void save();
    void clearSelectionAndHighlight();
    std::optional<QString> focusKeyOf(QWidget *now) const;
    QWidget *focusTarget(const QString &key) const;
    void applyFromPage(std::function<QCoro::Task<void>()> apply);
    void sortBy(const QString &column);

    static QCoro::Task<bool> restoreList(QPointer<DesktopBaseDataPage> self, int page, int pageSize,
                                         Filters filters, QString sortColumn, QString sortDirection);
    static QCoro::Task<void> runExport(QPointer<DesktopBaseDataPage> self, bool retrySave);
    static QCoro::Task<bool> askSaveRetry(QPointer<DesktopBaseDataPage> self, QString failure);
    static QCoro::Task<void> runOwnAction(QPointer<DesktopBaseDataPage> self, int index);

    DesktopBaseDataPageDefinition m_definition;
    QPointer<DesktopBaseDataControllerBase> m_controller;
    QPointer<DesktopWorkspaceContextController> m_context;
    DesktopListCore m_core;
    std::unique_ptr<DesktopBaseDataAccessFlow> m_accessFlow;
    BusyCallback m_busy;
    DesktopSaveLocationChooser m_chooser;
    DesktopBaseDataActionBar m_bar;
    std::shared_ptr<const DesktopBaseDataColumns::Calls> m_columnCalls;
    DesktopBaseDataExport *m_export = nullptr;
    OwnedNotifier *m_permissions = nullptr;
    std::unique_ptr<DesktopBaseDataFormFlow> m_form;
    std::unique_ptr<DesktopBaseDataDetailFlow> m_detail;
    std::unique_ptr<DesktopBaseDataRemoval> m_removal;

    // View state.
    QSet<QString> m_selectedIds;
    QPointer<DesktopModalRoute> m_dialog;
    bool m_reportedBusy = false;
    std::optional<QString> m_focusToRestore;
    bool m_sawLoading = false;

    // Widgets.
    QStackedWidget *m_pages = nullptr;
    DesktopStateView *m_noAccess = nullptr;
    DesktopListWorkspace *m_workspace = nullptr;
    std::unique_ptr<DesktopBaseDataFilters> m_filters;
    std::unique_ptr<DesktopBaseDataBody> m_body;
    DesktopDataTable *m_table = nullptr;
    DesktopTablePagination *m_pagination = nullptr;

    // List tool bar layout.
    DesktopListTableBody *m_listBody = nullptr;
    DesktopTableColumnState *m_columnState = nullptr;
};
