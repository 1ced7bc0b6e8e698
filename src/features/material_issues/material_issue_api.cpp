/*
 * Turns each material issue operation into one HTTP call and its reply into records or an
 * ApiException. The public methods only assemble path, query and body; the free coroutines and
 * shared envelope helpers do the waiting and checking. Reading for an edit also verifies that the
 * right record came back, and the stock preview reduces its reply to the rows that fall short.
 */
#include "features/material_issues/material_issue_api.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/envelope_rows.h"

namespace {

const QString materialIssueBase = QStringLiteral("/erp/production/material-issue");

// The operation and the id are taken by value, so they stay valid in the coroutine frame while the
// request is pending.
QCoro::Task<MaterialIssueBo> fetchIssueForEdit(ApiOperations::Get get, QString issueId)
{
    const ApiResponse response =
        co_await get(materialIssueBase + QLatin1Char('/') + encodePathSegment(issueId), {});
    if (!response.success || !response.data.is_object()) {
        Envelope::fail(response, QStringLiteral("获取出入库申请失败"));
    }
    MaterialIssueBo bo = MaterialIssueBo::fromJson(response.data);
    // Guards against editing a record other than the one asked for. Both sides are trimmed, so "
    // 12" matches "12", while a record without an id is refused.
    if (!bo.issueId || bo.issueId->trimmed() != issueId.trimmed()) {
        throw ApiException(QStringLiteral("出入库申请详情与当前业务单据不一致"));
    }
    co_return bo;
}

// A successful reply's verdict: a list of rows, or one row as an object, whose rows without enough
// stock are the failures.
StockPreviewResult stockPreviewOutcome(const Json &data, int code)
{
    // Only builds the exception; each place that uses it has to throw the result.
    const auto malformed = [code] {
        return ApiException(QStringLiteral("库存预检返回格式异常"), std::nullopt, code);
    };
    StockPreviewResult result;
    if (data.is_array()) {
        QList<MaterialStockPreviewItemVo> rows;
        // Elements that are not objects are skipped, so [null, 3] ends up as an empty list and is
        // reported as such, not as a pass.
        for (const Json &element : data) {
            if (element.is_object()) {
                rows.append(MaterialStockPreviewItemVo::fromJson(element));
            }
        }
        if (rows.isEmpty()) {
            throw ApiException(QStringLiteral("库存预检返回为空"), std::nullopt, code);
        }
        // Only rows that fall short are kept, so an empty failures list means there is enough
        // stock for every row read.
        for (const MaterialStockPreviewItemVo &row : rows) {
            if (!row.stockEnough) {
                result.failures.append(row);
            }
        }
        return result;
    }
    if (!data.is_object()) {
        throw malformed();
    }
    // A single object must carry a boolean verdict under "stockEnough" or, failing that, under
    // "success". {"stockEnough": "yes"} alone is therefore malformed and is not read as a result.
    const auto flag = data.find("stockEnough");
    if (flag == data.end() || !flag->is_boolean()) {
        const auto success = data.find("success");
        if (success == data.end() || !success->is_boolean()) {
            throw malformed();
        }
    }
    const MaterialStockPreviewItemVo row = MaterialStockPreviewItemVo::fromJson(data);
    if (!row.stockEnough) {
        result.failures.append(row);
    }
    return result;
}

QCoro::Task<StockPreviewResult> sendStockPreview(ApiOperations::Write post, Json body)
{
    const ApiResponse response =
        co_await post(materialIssueBase + QStringLiteral("/stock-preview"), std::move(body));
    // Has to come before the verdict is read, since the data of a failed envelope is no stock
    // result.
    Envelope::ensureSuccess(response, QStringLiteral("库存预检失败"));
    co_return stockPreviewOutcome(response.data, response.code);
}

} // namespace

MaterialIssueApi::MaterialIssueApi()
    : m_operations(ApiOperations::management())
{}

MaterialIssueApi::MaterialIssueApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<MaterialIssueBo> MaterialIssueApi::getForEdit(QString issueId) const
{
    return fetchIssueForEdit(m_operations.get, std::move(issueId));
}

QCoro::Task<QList<MaterialOptionVo>> MaterialIssueApi::listMaterialOptions() const
{
    // Only page 1 is requested, so with 51 enabled materials the last one is not offered.
    QueryParameters query = {{QStringLiteral("pageNum"), QStringLiteral("1")},
                             {QStringLiteral("pageSize"), QStringLiteral("50")},
                             {QStringLiteral("status"), QStringLiteral("enabled")}};
    return readEnvelopeRows<MaterialOptionVo>(
        m_operations.get, QStringLiteral("/erp/selector/material/options"), std::move(query),
        QStringLiteral("获取物料下拉失败"), QStringLiteral("物料下拉响应格式异常"));
}

QCoro::Task<QList<MaterialReturnableItemVo>> MaterialIssueApi::listReturnableItems(QString projectId) const
{
    QueryParameters query = {{QStringLiteral("includeConsumable"), QStringLiteral("true")},
                             {QStringLiteral("reservePendingInbound"), QStringLiteral("true")}};
    // The id is encoded before it is joined, so a slash in it cannot split the path into further
    // segments.
    return readEnvelopeRows<MaterialReturnableItemVo>(
        m_operations.get,
        materialIssueBase + QStringLiteral("/project/") + encodePathSegment(projectId) +
            QStringLiteral("/returnable-items"),
        std::move(query), QStringLiteral("获取可回库物料失败"), QStringLiteral("可回库物料响应格式异常"));
}

QCoro::Task<StockPreviewResult> MaterialIssueApi::previewStock(MaterialIssueBo bo) const
{
    return sendStockPreview(m_operations.post, bo.toJson());
}

QCoro::Task<void> MaterialIssueApi::submit(MaterialIssueBo bo) const
{
    return writeEnvelopeRecord(m_operations.post, materialIssueBase, bo.toJson(), QStringLiteral("提交失败"));
}

QCoro::Task<void> MaterialIssueApi::update(MaterialIssueBo bo) const
{
    // The path names no record, so bo needs a non-empty issueId: toJson() leaves an empty one out,
    // and nothing here checks for it.
    return writeEnvelopeRecord(m_operations.put, materialIssueBase, bo.toJson(),
                               QStringLiteral("保存出入库申请失败"));
}
