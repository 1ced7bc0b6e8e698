#pragma once

#include "core/change_notifier.h"
#include "features/inventory/desktop_inventory_ledger_list_controller.h"
#include "features/inventory/desktop_inventory_summary_list_controller.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <memory>
#include <optional>

// What an applied filter of the inventory lists holds, as the service takes it: the trimmed material
// name, the operation and approval codes (empty: any) and the time range.
struct InventoryPageFilter
{
    QString approveStatus;
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    QString materialName;
    QString operationType;
};

// The two inventory lists behind one destination: the stock summary and the stock ledger, each a
// shared list controller (stamped loads, stale replies dropped, the move to the last page of a
// smaller total). It announces every change of either list.
class InventoryPageController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InventoryPageController)

public:
    // A default repository (the factory routes) when none is given; both lists read through it.
    explicit InventoryPageController(std::shared_ptr<InventoryRepository> repository = nullptr,
                                     QObject *parent = nullptr);
    ~InventoryPageController() override;

    const std::shared_ptr<InventoryRepository> &repository() const { return m_repository; }
    // The lists themselves, for the list pages.
    DesktopInventorySummaryListController *summaryList() const { return m_summary; }
    DesktopInventoryLedgerListController *ledgerList() const { return m_ledger; }

    QList<InventorySummaryVo> summaries() const;
    QList<InventoryLedgerVo> ledgers() const;
    bool isLoadingSummary() const;
    bool isLoadingLedgers() const;
    std::optional<QString> summaryError() const;
    std::optional<QString> ledgerError() const;
    int stockPage() const;
    int stockSize() const;
    qint64 summaryTotal() const;
    int ledgerPage() const;
    int ledgerSize() const;
    qint64 ledgerTotal() const;
    QString materialName() const;
    QString operationType() const;
    QString approveStatus() const;
    std::optional<QString> beginTime() const;
    std::optional<QString> endTime() const;
    QString sortColumn() const;
    QString sortDirection() const;

    // Both lists at once; completes when both have.
    QCoro::Task<void> load();
    QCoro::Task<void> loadSummary();
    QCoro::Task<void> loadLedgers();
    // The summary at this page and size (a restored page state).
    QCoro::Task<void> loadSummary(int page, int pageSize);
    // The ledger at this page, size and sort (a restored page state).
    QCoro::Task<void> loadLedgers(int page, int pageSize, QString sortColumn, QString sortDirection);
    // Both lists take the filter at page 1 (the summary its material name alone); their rows and
    // totals go and every reply in flight no longer counts. With `reload`, both lists load.
    QCoro::Task<void> applyFilter(InventoryPageFilter filter, bool reload = true);
    // The page, or page 1 when the size changes.
    QCoro::Task<void> changeSummaryPage(int page, int pageSize);
    QCoro::Task<void> changeLedgerPage(int page, int pageSize);
    // The ledger sorted so (the direction as the screens hold it), from page 1.
    QCoro::Task<void> sortLedgers(QString column, QString direction);
    // The ledger's sort for the next apply, without loading.
    void setLedgerSort(const QString &column, const QString &direction);

    void dispose() override;

private:
    static QCoro::Task<void> loadBoth(QPointer<InventoryPageController> self);

    std::shared_ptr<InventoryRepository> m_repository;
    DesktopInventorySummaryListController *m_summary = nullptr;
    DesktopInventoryLedgerListController *m_ledger = nullptr;
};
