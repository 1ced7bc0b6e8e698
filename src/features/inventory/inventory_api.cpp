/*
 * Sends the inventory requests and turns the replies into typed values. The public methods are
 * plain functions that hand a copy of the needed operation to a coroutine in the unnamed
 * namespace, so a suspended request does not use the InventoryApi object. The two page reads take
 * the raw body and check code, rows and total here, while the other calls receive an ApiResponse
 * and leave its verdict to Envelope::ensureSuccess(). Replies of the wrong shape are reported with
 * code -1.
 */
#include "features/inventory/inventory_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"

#include <algorithm>

namespace {

// The av path map in inventory_av_routes.cpp lists this path and the summary path literally and
// compares them whole, so a change to either must be made there too.
const QString ledgerListPath = QStringLiteral("/erp/purchase/inventory/list");
const QString summaryPath = QStringLiteral("/erp/purchase/inventory/summary");
// The trailing slash is needed because the ledger id is appended directly; the submit path below
// goes without it.
const QString ledgerPrefix = QStringLiteral("/erp/purchase/inventory/");
const QString submitPath = QStringLiteral("/erp/purchase/inventory");
const QString materialOptionsPath = QStringLiteral("/erp/selector/material/options");

// Both pages share one reading: the code through its text, then the rows and the total.
template <typename Row>
QCoro::Task<InventoryPageResult<Row>> readInventoryPage(ApiOperations::RawGet get, QString path,
                                                        QueryParameters query)
{
    const Json body = co_await get(std::move(path), std::move(query));
    const int code = Envelope::code(JsonFields::member(body, "code"));
    if (code != 0 && code != 200) {
        throw ApiException(
            Envelope::message(JsonFields::member(body, "msg"), QStringLiteral("获取库存列表失败")),
            std::nullopt, code);
    }
    const Json &rows = JsonFields::member(body, "rows");
    const std::optional<qint64> total = Envelope::total(JsonFields::member(body, "total"));
    // The order matters: the rows are walked only once they are known to be a list. An empty list
    // passes, as all_of holds for no elements.
    const bool accepted =
        rows.is_array() && total &&
        std::all_of(rows.begin(), rows.end(), [](const Json &row) { return row.is_object(); });
    // All rows are checked before the first is converted, so one element that is no object refuses
    // the whole page.
    if (!accepted) {
        throw ApiException(QStringLiteral("库存列表响应格式异常"), std::nullopt, -1);
    }
    InventoryPageResult<Row> page;
    page.total = *total;
    page.items.reserve(qsizetype(rows.size()));
    for (const Json &row : rows) {
        page.items.append(Row::fromJson(row));
    }
    co_return page;
}

QCoro::Task<InventoryLedgerVo> readLedgerDetail(ApiOperations::Get get, QString ledgerId)
{
    // A blank id would leave little more than the bare prefix as the address. Trimming is only for
    // this test; the id is encoded below exactly as it was given.
    if (ledgerId.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("ledgerId"), QStringLiteral("库存流水身份不能为空"));
    }
    // One segment, so a crafted id cannot address another route.
    const ApiResponse response = co_await get(ledgerPrefix + encodePathSegment(ledgerId), {});
    Envelope::ensureSuccess(response, QStringLiteral("获取库存详情失败"));
    if (!response.data.is_object()) {
        throw ApiException(QStringLiteral("库存详情响应格式异常"), std::nullopt, -1);
    }
    co_return InventoryLedgerVo::fromJson(response.data);
}

QCoro::Task<QList<InventoryMaterialOptionVo>> readMaterialOptions(ApiOperations::Get get)
{
    // Only page 1 is requested, so the page size is also the upper limit of the options offered.
    QueryParameters query;
    query.append({QStringLiteral("pageNum"), QStringLiteral("1")});
    query.append({QStringLiteral("pageSize"), QStringLiteral("200")});
    query.append({QStringLiteral("status"), QStringLiteral("enabled")});
    const ApiResponse response = co_await get(materialOptionsPath, std::move(query));
    Envelope::ensureSuccess(response, QStringLiteral("获取物料选项失败"));
    QList<InventoryMaterialOptionVo> options;
    if (response.data.is_null()) {
        co_return options;
    }
    // Any other shape is a malformed reply, never "no material".
    if (!response.data.is_array()) {
        throw ApiException(QStringLiteral("物料选项响应格式异常"), std::nullopt, -1);
    }
    for (const Json &element : response.data) {
        // Unlike a page read, an odd element costs only itself here, and the remaining materials
        // stay selectable.
        if (element.is_object()) {
            options.append(InventoryMaterialOptionVo::fromJson(element));
        }
    }
    co_return options;
}

QCoro::Task<void> sendSubmit(ApiOperations::Write post, Json body)
{
    const ApiResponse response = co_await post(submitPath, std::move(body));
    // Success is judged by the envelope alone; nothing is read from the reply's data.
    Envelope::ensureSuccess(response, QStringLiteral("提交失败"));
}

} // namespace

InventoryApi::InventoryApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<InventoryPageResult<InventoryLedgerVo>> InventoryApi::ledgerPage(InventoryLedgerQuery query) const
{
    // The query is turned into parameters before the coroutine is entered, so the task holds no
    // reference to the query object.
    return readInventoryPage<InventoryLedgerVo>(m_operations.rawGet, ledgerListPath,
                                                query.toQueryParameters());
}

QCoro::Task<InventoryPageResult<InventorySummaryVo>>
InventoryApi::summaryPage(InventorySummaryQuery query) const
{
    return readInventoryPage<InventorySummaryVo>(m_operations.rawGet, summaryPath, query.toQueryParameters());
}

QCoro::Task<InventoryLedgerVo> InventoryApi::getLedgerDetail(QString ledgerId) const
{
    return readLedgerDetail(m_operations.get, std::move(ledgerId));
}

QCoro::Task<QList<InventoryMaterialOptionVo>> InventoryApi::listMaterialOptions() const
{
    return readMaterialOptions(m_operations.get);
}

QCoro::Task<void> InventoryApi::submit(InventoryConsumeSubmitBo bo) const
{
    // The body is built before the coroutine starts, so an error raised by toJson() leaves
    // submit() directly and not through the task.
    return sendSubmit(m_operations.post, bo.toJson());
}
