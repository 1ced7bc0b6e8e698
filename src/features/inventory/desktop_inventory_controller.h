#pragma once

#include "core/change_notifier.h"
#include "features/inventory/desktop_inventory_filter.h"
#include "features/inventory/desktop_inventory_ledger.h"
#include "features/inventory/desktop_inventory_summary.h"
#include "features/inventory/inventory_page_controller.h"

#include <QCoro/QCoroTask>

#include <memory>

// The inventory lists as one destination's screen holds them: the filter the screen shows (the
// current year until another is applied; held, not applied, when the controller is made), the rows
// as the screens' mirrors, and every operation the page and the shell start. It announces every
// change of its lists. The loads end when their reads have ended and never throw: failures become
// the lists' error texts.
class DesktopInventoryController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInventoryController)

public:
    // Over a default repository (the factory routes) when none is given.
    explicit DesktopInventoryController(std::shared_ptr<InventoryRepository> repository = nullptr,
                                        QObject *parent = nullptr);
    ~DesktopInventoryController() override;

    InventoryPageController *inner() const { return m_inner; }
    DesktopInventorySummaryListController *summaryList() const { return m_inner->summaryList(); }
    DesktopInventoryLedgerListController *ledgerList() const { return m_inner->ledgerList(); }

    const DesktopInventoryFilter &filter() const { return m_filter; }
    // Made anew on each call.
    QList<DesktopInventorySummary> summaries() const;
    QList<DesktopInventoryLedger> ledgers() const;
    bool isLoadingSummary() const { return m_inner->isLoadingSummary(); }
    bool isLoadingLedgers() const { return m_inner->isLoadingLedgers(); }
    std::optional<QString> summaryError() const { return m_inner->summaryError(); }
    std::optional<QString> ledgerError() const { return m_inner->ledgerError(); }
    int stockPage() const { return m_inner->stockPage(); }
    int stockPageSize() const { return m_inner->stockSize(); }
    qint64 summaryTotal() const { return m_inner->summaryTotal(); }
    int ledgerPage() const { return m_inner->ledgerPage(); }
    int ledgerPageSize() const { return m_inner->ledgerSize(); }
    qint64 ledgerTotal() const { return m_inner->ledgerTotal(); }
    QString sortColumn() const { return m_inner->sortColumn(); }
    QString sortDirection() const { return m_inner->sortDirection(); }

    // Keeps the filter (its material name trimmed) and applies it to both lists at page 1; with
    // `reload`, both lists load.
    QCoro::Task<void> applyFilter(DesktopInventoryFilter filter, bool reload = true);
    // Applies the filter to both lists, then loads the ledger alone.
    QCoro::Task<void> applyLedgerFilter(DesktopInventoryFilter filter);
    // The current year sorted by "createTime" "descending": both lists load.
    QCoro::Task<void> resetFilter();
    // The same, and the ledger alone loads.
    QCoro::Task<void> resetLedgerFilter();
    QCoro::Task<void> loadSummary(int page, int pageSize);
    QCoro::Task<void> loadLedgers(int page, int pageSize, QString sortColumn, QString sortDirection);
    QCoro::Task<void> changeStockPage(int page, int pageSize);
    QCoro::Task<void> changeLedgerPage(int page, int pageSize);
    QCoro::Task<void> sortLedgers(QString column, QString direction);
    // Both lists.
    QCoro::Task<void> refresh();
    QCoro::Task<void> refreshSummary();
    QCoro::Task<void> retrySummary() { return refreshSummary(); }
    QCoro::Task<void> refreshLedgers();
    QCoro::Task<void> retryLedgers() { return refreshLedgers(); }

    // Whether either list holds anything a page shows: rows, a load in flight or an error.
    bool holdsState() const;
    // Both lists let go of their rows, totals, errors and marks, and every reply in flight no longer
    // counts; the applied filters stay for the next load. Nothing after dispose.
    void suspend();

    // Stops listening and disposes the lists, then itself.
    void dispose() override;

private:
    static QCoro::Task<void> applyThenLoadLedgers(QPointer<DesktopInventoryController> self,
                                                  DesktopInventoryFilter filter);

    InventoryPageController *m_inner = nullptr;
    DesktopInventoryFilter m_filter;
};
