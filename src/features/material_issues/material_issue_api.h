#pragma once

#include "core/net/api_operations.h"
#include "features/material_issues/material_issue_bo.h"
#include "features/material_issues/material_option_vo.h"
#include "features/material_issues/material_returnable_item_vo.h"
#include "features/material_issues/material_stock_preview_item_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The factory routes of the material issue forms. A failed envelope throws ApiException with the
// server's message, or the operation's own text when that is blank, and the body code. Ids travel as
// one path segment each.
class MaterialIssueApi final
{
public:
    // Over the management realm's client, read at each call.
    MaterialIssueApi();
    // Uses the get, post and put.
    explicit MaterialIssueApi(ApiOperations operations);

    // Data that is no object counts as a failed envelope ("获取出入库申请失败"); a record whose trimmed
    // id is not the trimmed id asked for (or has none) throws "出入库申请详情与当前业务单据不一致".
    QCoro::Task<MaterialIssueBo> getForEdit(QString issueId) const;
    // The first page of 50 enabled materials only. Null data is none, object elements are options, any
    // other data throws TypeError; "获取物料下拉失败".
    QCoro::Task<QList<MaterialOptionVo>> listMaterialOptions() const;
    // Consumables included, pending returns reserved; read as the options are; "获取可回库物料失败".
    QCoro::Task<QList<MaterialReturnableItemVo>> listReturnableItems(QString projectId) const;
    // The failing rows of the verdict; "库存预检失败", and "库存预检返回为空" or "库存预检返回格式异常"
    // with the body code for a verdict without rows or of another shape.
    QCoro::Task<StockPreviewResult> previewStock(MaterialIssueBo bo) const;
    // POST; "提交失败".
    QCoro::Task<void> submit(MaterialIssueBo bo) const;
    // PUT on the same path, the id in the body; "保存出入库申请失败".
    QCoro::Task<void> update(MaterialIssueBo bo) const;

private:
    ApiOperations m_operations;
};
