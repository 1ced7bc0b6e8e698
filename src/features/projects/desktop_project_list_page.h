#pragma once

#include "core/files/desktop_file_savers.h"
#include "core/time/desktop_time_scope.h"
#include "features/projects/desktop_project_list_query.h"
#include "features/projects/desktop_project_record.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

struct DesktopTableColumn;
class DesktopApprovalDetailController;
class DesktopButton;
class DesktopColumnSettings;
class DesktopDataTable;
class DesktopDetailDialog;
class DesktopFilterActions;
class DesktopListExportRun;
class DesktopListTableBody;
class DesktopListToolButton;
class DesktopListToolbar;
class DesktopListWorkspace;
class DesktopModalDialog;
class DesktopModalRoute;
class DesktopProjectListController;
class DesktopSelectFilter;
class DesktopTableColumnState;
class DesktopTablePagination;
class DesktopTextFilter;
class DesktopTimeScopeFilter;
class DesktopWorkspaceContextController;
class QLabel;
struct DesktopProjectManagementReadPolicy;

// What the shell hands the project list page; it pushes a new set on each of its updates.
struct DesktopProjectListPageInputs
{
    // Shell-owned, outlives the page.
    DesktopProjectListController *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    DesktopApprovalDetailController *approvalDetail = nullptr;
    // One constant per domain, compared by identity.
    const DesktopProjectManagementReadPolicy *readPolicy = nullptr;
    bool mayDelete = false;
    bool mayExport = false;
    // Empty when the user may not create.
    std::function<void()> create;
    // Empty when the user may not edit.
    std::function<void(const DesktopProjectListRow &)> edit;
};

// The established projects of the workspace's domain: filters, tool bar, the sortable table of the
// current page with multi-selection and pagination, the detail dialog with the approval section, the
// delete confirmation and the export. It keeps only view state and mirrors it into its page context,
// so a reopened tab comes back with the same filters, page, sort, columns, scroll, row and focus.
class DesktopProjectListPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectListPage)

public:
    // The keys of the three filter inputs in the page context's focused element.
    static inline const QString establishDateFocusKey = QStringLiteral("project-establish-date");
    static inline const QString projectNameFocusKey = QStringLiteral("project-name");
    static inline const QString clientNameFocusKey = QStringLiteral("client-name");

    explicit DesktopProjectListPage(DesktopProjectListPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopProjectListPage() override;

    void setInputs(DesktopProjectListPageInputs inputs);
    const DesktopProjectListPageInputs &inputs() const { return m_inputs; }

    // Where the export's save dialog asks for a place; the system dialog unless replaced.
    void setSaveLocationChooser(DesktopSaveLocationChooser chooser);

    const DesktopTimeScope &timeScope() const { return m_timeScope; }
    const QStringList &visibleColumns() const;
    const std::optional<QString> &highlightedRow() const { return m_highlighted; }
    const QSet<QString> &selectedIds() const { return m_selectedIds; }
    bool filtersShown() const { return m_filtersShown; }
    bool isDetailOpen() const { return m_detailOpen; }
    bool isExporting() const;
    // True once the first load after the page was built has finished and its view state is back.
    bool isRestored() const { return m_restored; }

    DesktopDataTable *table() const { return m_table; }
    DesktopDetailDialog *detailDialog() const;

    // What a click on a row or its eye action does.
    void openDetail(const QString &projectId);
    void search();
    void reset();
    void deleteSelected();

private:
    // Construction.
    void buildFilters();
    void buildToolbar();
    void buildTable();
    void restoreView();

    // The view, from the controllers.
    void onControllerChanged();
    void pruneSelection();
    void rebuild();
    void rebuildColumns();
    QList<DesktopTableColumn> columnDefinitions() const;
    void rebuildToolbar();
    void rebuildFilters();
    bool selectionEnabled() const;
    bool busy() const;
    bool partyKinds() const;

    // Saving to the context.
    void save();
    void clearHighlight();
    void trackFocus(QWidget *now);

    // Actions.
    void applyTimeScope(const DesktopTimeScope &scope);
    void changePage(int page, int pageSize);
    void sortBy(const QString &key);
    void startExport();
    void toggleFilters();
    void startDetailLoad(const QString &projectId);
    void loadApprovalSection(const QString &projectId);
    void syncDetailDialog();
    void confirmDelete(QStringList ids, bool single, QString projectName);

    static QCoro::Task<void> restoreList(QPointer<DesktopProjectListPage> self, bool heldAnything,
                                         DesktopProjectListQuery query);
    static QCoro::Task<void> runDetail(QPointer<DesktopProjectListPage> self, QString projectId);
    static QCoro::Task<void> runDetailLoad(QPointer<DesktopProjectListPage> self, QString projectId,
                                           quint64 generation);
    static QCoro::Task<void> runExport(QPointer<DesktopProjectListPage> self);
    static QCoro::Task<void> runDeleteConfirmation(QPointer<DesktopProjectListPage> self, QStringList ids,
                                                   bool single, QString projectName);
    static QCoro::Task<void> runDelete(QPointer<DesktopProjectListPage> self,
                                       QPointer<DesktopModalDialog> dialog, QPointer<DesktopModalRoute> route,
                                       QStringList ids, bool single);

    DesktopProjectListPageInputs m_inputs;
    QPointer<DesktopProjectListController> m_controller;
    QPointer<DesktopWorkspaceContextController> m_context;
    QPointer<DesktopApprovalDetailController> m_approval;
    DesktopSaveLocationChooser m_chooser;

    // View state.
    bool m_filtersShown = true;
    DesktopTimeScope m_timeScope;
    QString m_approveDraft;
    QString m_invoiceDraft;
    QString m_receiptDraft;
    std::optional<QString> m_highlighted;
    QSet<QString> m_selectedIds;
    bool m_detailOpen = false;
    quint64 m_detailGeneration = 0;
    double m_detailScrollTarget = 0;
    bool m_recordDetailScroll = false;
    bool m_recordTableScroll = false;
    bool m_restored = false;
    bool m_deleteRunning = false;
    bool m_deleteDialogOpen = false;

    // Widgets.
    DesktopListWorkspace *m_workspace = nullptr;
    QWidget *m_filterPanel = nullptr;
    DesktopTimeScopeFilter *m_timeScopeFilter = nullptr;
    DesktopTextFilter *m_projectName = nullptr;
    DesktopTextFilter *m_clientName = nullptr;
    DesktopSelectFilter *m_approveSelect = nullptr;
    DesktopSelectFilter *m_invoiceSelect = nullptr;
    DesktopSelectFilter *m_receiptSelect = nullptr;
    DesktopFilterActions *m_filterActions = nullptr;
    QLabel *m_invoiceLoading = nullptr;
    QLabel *m_receiptLoading = nullptr;
    DesktopButton *m_receiptRetry = nullptr;
    DesktopButton *m_invoiceRetry = nullptr;
    DesktopListToolbar *m_toolbar = nullptr;
    DesktopButton *m_createButton = nullptr;
    DesktopButton *m_editButton = nullptr;
    DesktopButton *m_batchDeleteButton = nullptr;
    DesktopListToolButton *m_filterToggle = nullptr;
    DesktopListToolButton *m_refreshButton = nullptr;
    DesktopListToolButton *m_exportButton = nullptr;
    DesktopColumnSettings *m_columnSettings = nullptr;
    DesktopListExportRun *m_exportRun = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopTableColumnState *m_columns = nullptr;
    DesktopTablePagination *m_pagination = nullptr;
    DesktopListTableBody *m_body = nullptr;
    QPointer<DesktopDetailDialog> m_detailDialog;
    QPointer<DesktopModalRoute> m_detailRoute;
    QPointer<DesktopModalRoute> m_deleteRoute;
    QPointer<DesktopButton> m_detailEditButton;
    QPointer<DesktopButton> m_detailDeleteButton;
    std::optional<QString> m_detailContentId;
    QString m_columnsSignature;
};
