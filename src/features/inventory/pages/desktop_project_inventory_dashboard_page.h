#pragma once

#include "features/inventory/desktop_project_inventory_dashboard_search.h"
#include "kit/detail/desktop_detail_dialog.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopDataTable;
class DesktopFilterActions;
class DesktopIconButton;
class DesktopModalRoute;
class DesktopProjectInventoryDashboardController;
class DesktopSelectFilter;
class DesktopStateStack;
class DesktopSummaryCard;
class DesktopTablePagination;
class DesktopTextFilter;
class DesktopTimeScopeFilter;
class DesktopWorkspaceContextController;

// The av in/out dashboard: "出入库看板" with refresh and close, the filters (the time scope searches at
// once, Enter in a text input and the search action search with the inputs, the operation type waits
// for the next search), the four cards, the project table with its paging, and one project's ledger in
// "<项目名称> - 出入库明细" (1100 × 720). The controller belongs to the shell; with the destination's page
// context a reopened page comes back to the filters, page and size of its last search.
class DesktopProjectInventoryDashboardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectInventoryDashboardPage)

public:
    DesktopProjectInventoryDashboardPage(DesktopProjectInventoryDashboardController *controller,
                                         std::function<void()> onClose,
                                         DesktopWorkspaceContextController *context = nullptr,
                                         QWidget *parent = nullptr);
    ~DesktopProjectInventoryDashboardPage() override;

    const DesktopProjectInventoryDashboardSearch &search() const { return m_search; }
    DesktopDataTable *table() const { return m_table; }
    DesktopDetailDialog *ledgerDialog() const { return m_dialog; }

    // With a page reset the inputs apply; without, the applied filters stay.
    void runSearch(bool resetPage = true);
    void resetFilters();
    void changePage(int page, int pageSize);
    void openProject(const QString &projectId);

private:
    void load(const QueryParameters &query);
    void restoreContext();
    void refresh();
    void syncDialog();
    static QCoro::Task<void> runProject(QPointer<DesktopProjectInventoryDashboardPage> self,
                                        QString projectId);

    QPointer<DesktopProjectInventoryDashboardController> m_controller;
    std::function<void()> m_onClose;
    QPointer<DesktopWorkspaceContextController> m_context;
    bool m_restored = false;
    DesktopProjectInventoryDashboardSearch m_search;
    DesktopIconButton *m_refresh = nullptr;
    DesktopTimeScopeFilter *m_timeScope = nullptr;
    QList<DesktopTextFilter *> m_texts;
    DesktopSelectFilter *m_operation = nullptr;
    DesktopFilterActions *m_actions = nullptr;
    QList<DesktopSummaryCard *> m_cards;
    // The table, or the loading view or the failure in its place.
    DesktopStateStack *m_body = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopTablePagination *m_pagination = nullptr;
    QPointer<DesktopDetailDialog> m_dialog;
    QPointer<DesktopModalRoute> m_route;
    QPointer<DesktopDataTable> m_ledgerTable;
    QString m_projectId;
    bool m_dialogOpen = false;
};
