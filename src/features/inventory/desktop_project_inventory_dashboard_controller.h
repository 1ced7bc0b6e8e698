#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "features/inventory/desktop_project_inventory_dashboard_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <memory>
#include <optional>

// The in/out dashboard of an av workspace: the last dashboard query with its result, and the ledger
// rows of one project under that query. Each load is stamped: a newer dashboard load makes every
// reply in flight of either kind stale, a newer ledger load the older ledger reply, and dispose every
// reply. Failures never escape: they are kept in their text form. The shell owns it.
class DesktopProjectInventoryDashboardController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectInventoryDashboardController)

public:
    explicit DesktopProjectInventoryDashboardController(
        std::shared_ptr<const DesktopProjectInventoryDashboardRepository> repository,
        QObject *parent = nullptr);
    ~DesktopProjectInventoryDashboardController() override;

    const std::optional<DesktopProjectInventoryDashboardResult> &result() const { return m_result.value(); }
    const QList<DesktopProjectInventoryDashboardRow> &ledgers() const;
    // The query of the last dashboard load, as it was sent (page keys included).
    const QueryParameters &query() const { return m_query; }
    bool isLoading() const { return m_result.isLoading(); }
    bool isLoadingLedgers() const { return m_ledgers.isLoading(); }
    const std::optional<QString> &error() const { return m_result.error(); }
    const std::optional<QString> &ledgersError() const { return m_ledgers.error(); }

    // The dashboard under the query: the result and the project ledgers go at once.
    QCoro::Task<void> load(QueryParameters query);
    // The project's ledger rows under the last dashboard query.
    QCoro::Task<void> loadLedgers(QString projectId);

private:
    static QCoro::Task<void>
    loadFor(QPointer<DesktopProjectInventoryDashboardController> self,
            std::shared_ptr<const DesktopProjectInventoryDashboardRepository> repository,
            QueryParameters query, quint64 stamp);
    static QCoro::Task<void>
    loadLedgersFor(QPointer<DesktopProjectInventoryDashboardController> self,
                   std::shared_ptr<const DesktopProjectInventoryDashboardRepository> repository,
                   QString projectId, QueryParameters query, quint64 stamp);

    std::shared_ptr<const DesktopProjectInventoryDashboardRepository> m_repository;
    DesktopLatestLoad<DesktopProjectInventoryDashboardResult> m_result;
    DesktopLatestLoad<QList<DesktopProjectInventoryDashboardRow>> m_ledgers;
    QueryParameters m_query;
};
