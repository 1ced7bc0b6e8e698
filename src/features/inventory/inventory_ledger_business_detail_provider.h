#pragma once

#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/inventory/inventory_ledger_vo.h"

#include <memory>

// The ledger row alone; its labels are the inventory's own.
class InventoryLedgerBusinessDetailDataSource final : public BusinessDetailDataSource<InventoryLedgerVo>
{
public:
    explicit InventoryLedgerBusinessDetailDataSource(TodoApi api);

    QCoro::Task<InventoryLedgerVo> fetch(QString businessId) const override;

private:
    static QCoro::Task<InventoryLedgerVo> run(TodoApi api, QString businessId);

    TodoApi m_api;
};

// The inventory's own ledger detail view, carried over field by field.
class InventoryLedgerBusinessDetailPresenter final : public BusinessDetailPresenter<InventoryLedgerVo>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const InventoryLedgerBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const InventoryLedgerVo &entry) const override;
};

class InventoryLedgerBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit InventoryLedgerBusinessDetailProvider(TodoApi api);

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<InventoryLedgerVo> m_provider;
};
