/*
 * Passes each inventory read and the submit on to the API in m_api, moving the argument into the
 * call. None of the methods is a coroutine itself: each hands back the API's task, and the caller
 * awaits it.
 */
#include "features/inventory/inventory_repository.h"

// A null api is replaced here, so the methods below use m_api without a check.
InventoryRepository::InventoryRepository(std::shared_ptr<const InventoryApi> api)
    : m_api(api ? std::move(api) : std::make_shared<const InventoryApi>())
{}

InventoryRepository::~InventoryRepository() = default;

QCoro::Task<InventoryPageResult<InventoryLedgerVo>>
InventoryRepository::loadLedgerPage(InventoryLedgerQuery query) const
{
    return m_api->ledgerPage(std::move(query));
}

QCoro::Task<InventoryPageResult<InventorySummaryVo>>
InventoryRepository::loadSummaryPage(InventorySummaryQuery query) const
{
    return m_api->summaryPage(std::move(query));
}

QCoro::Task<InventoryLedgerVo> InventoryRepository::loadLedgerDetail(QString ledgerId) const
{
    return m_api->getLedgerDetail(std::move(ledgerId));
}

QCoro::Task<QList<InventoryMaterialOptionVo>> InventoryRepository::loadMaterialOptions() const
{
    return m_api->listMaterialOptions();
}

QCoro::Task<void> InventoryRepository::submit(InventoryConsumeSubmitBo bo) const
{
    return m_api->submit(std::move(bo));
}
