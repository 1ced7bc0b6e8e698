#pragma once

#include "core/net/api_operations.h"
#include "features/inventory/inventory_consume_submit_bo.h"
#include "features/inventory/inventory_ledger_query.h"
#include "features/inventory/inventory_ledger_vo.h"
#include "features/inventory/inventory_material_option_vo.h"
#include "features/inventory/inventory_summary_query.h"
#include "features/inventory/inventory_summary_vo.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

// One page of rows in the service's order and the service's count over all pages (never negative).
template <typename Row>
struct InventoryPageResult
{
    QList<Row> items;
    qint64 total = 0;
};

// The inventory routes of the factory domain: the stock ledger and summary pages (through the raw
// get, which the av adapter hands in its own of), a ledger row, the material options of the stock
// entry form and the entry or consumption itself. Every failure is thrown.
class InventoryApi final
{
public:
    // By default the management realm's client, read at each call.
    explicit InventoryApi(ApiOperations operations = ApiOperations::management());

    // "/erp/purchase/inventory/list". A code other than 0 or 200 fails with the body's "msg" (else
    // "获取库存列表失败") and that code; rows that are no list, a total that is unreadable or negative,
    // or a row that is no object fail with "库存列表响应格式异常" and code -1; a row whose text holds
    // another JSON type throws TypeError.
    QCoro::Task<InventoryPageResult<InventoryLedgerVo>> ledgerPage(InventoryLedgerQuery query) const;
    // "/erp/purchase/inventory/summary", checked as the ledger page.
    QCoro::Task<InventoryPageResult<InventorySummaryVo>> summaryPage(InventorySummaryQuery query) const;
    // "/erp/purchase/inventory/<id>", the id one path segment. A failed envelope fails with its
    // message (else "获取库存详情失败") and code, a "data" that is no object with "库存详情响应格式异常"
    // and code -1; a blank id is an ArgumentError and nothing is sent.
    QCoro::Task<InventoryLedgerVo> getLedgerDetail(QString ledgerId) const;
    // "/erp/selector/material/options": one read of 200 enabled materials. Null "data" is no
    // material; in a list, elements that are no object are skipped; any other "data" fails with
    // "物料选项响应格式异常" and code -1; a failed envelope with its message (else "获取物料选项失败").
    QCoro::Task<QList<InventoryMaterialOptionVo>> listMaterialOptions() const;
    // POST "/erp/purchase/inventory"; a failed envelope fails with its message (else "提交失败").
    QCoro::Task<void> submit(InventoryConsumeSubmitBo bo) const;

private:
    ApiOperations m_operations;
};
