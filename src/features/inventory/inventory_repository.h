#pragma once

#include "features/inventory/inventory_api.h"

#include <memory>

// How every inventory controller reaches the service: each operation forwards to the API and returns
// its result unchanged. The av domain replaces the operations it serves otherwise.
class InventoryRepository
{
public:
    // A default API (the management realm's client) when none is given.
    explicit InventoryRepository(std::shared_ptr<const InventoryApi> api = nullptr);
    virtual ~InventoryRepository();
    InventoryRepository(const InventoryRepository &) = delete;
    InventoryRepository &operator=(const InventoryRepository &) = delete;

    // The API itself: the ledger export reads its pages through it.
    const std::shared_ptr<const InventoryApi> &api() const { return m_api; }

    virtual QCoro::Task<InventoryPageResult<InventoryLedgerVo>>
    loadLedgerPage(InventoryLedgerQuery query) const;
    virtual QCoro::Task<InventoryPageResult<InventorySummaryVo>>
    loadSummaryPage(InventorySummaryQuery query) const;
    virtual QCoro::Task<InventoryLedgerVo> loadLedgerDetail(QString ledgerId) const;
    virtual QCoro::Task<QList<InventoryMaterialOptionVo>> loadMaterialOptions() const;
    virtual QCoro::Task<void> submit(InventoryConsumeSubmitBo bo) const;

private:
    std::shared_ptr<const InventoryApi> m_api;
};
