#pragma once

#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/inventory/inventory_ledger_vo.h"

// The ledger row alone; its labels are the inventory's own.
struct InventoryLedgerBusinessDetail
{
    using Data = InventoryLedgerVo;
    static QCoro::Task<Data> fetch(TodoApi api, BusinessDetailDictionaryReader, QString businessId);
    // The inventory's own ledger detail view, carried over field by field.
    static BusinessDetailPresentation present(const Data &data);
};
