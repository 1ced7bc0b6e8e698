/*
 * Reads and deletes invoice applications through two injected functions, a raw GET and a DELETE.
 * The list and both deletes go through shared paged routes that are built anew for each call.
 * Totals, detail and issuers are read by local coroutines, which check the envelope first, then
 * the shape of "data", and only then parse it. Those coroutines take the GET function by value, so
 * their tasks do not depend on the API object staying alive.
 */
#include "features/invoices/desktop_invoice_apply_list_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "core/list/paged_list_routes.h"

namespace {

// Ends with a slash because the encoded id is appended directly: the id "42" gives
// "/erp/finance/invoice/42".
const QString invoicePrefix = QStringLiteral("/erp/finance/invoice/");
const QString summaryPath = QStringLiteral("/erp/finance/invoice/summary");
const QString issuersPath = QStringLiteral("/erp/selector/invoiceIssuers");

// The list and delete rules are those every paged business list of the service follows.
PagedListRoutes invoiceRoutes(ApiOperations::RawGet rawGet, ApiOperations::Delete remove)
{
    // Only the GET and the DELETE are filled in; the other operations stay as default construction
    // leaves them.
    ApiOperations operations;
    operations.rawGet = std::move(rawGet);
    operations.del = std::move(remove);
    PagedListRouteTexts texts;
    texts.prefix = invoicePrefix;
    // The same key that detailWith reads to verify the record it received.
    texts.idKey = QStringLiteral("invoiceApplyId");
    texts.listFailed = QStringLiteral("获取发票申请列表失败");
    texts.listMalformed = QStringLiteral("发票申请列表响应格式异常");
    texts.rowMalformed = QStringLiteral("发票申请列表行格式异常");
    texts.idsInvalid = QStringLiteral("发票申请身份无效");
    texts.removeFailed = QStringLiteral("删除发票申请失败");
    texts.removeManyFailed = QStringLiteral("批量删除发票申请失败");
    return PagedListRoutes(std::move(operations), std::move(texts));
}

// The body's "data" once its code is 0 or 200; otherwise ApiException with "msg", else the fallback.
Json checkedData(const Json &body, const QString &fallback)
{
    Envelope::ensureSuccess(body, fallback);
    return JsonFields::member(body, "data");
}

// A "data" that is not an object fails with its own message instead of being parsed as totals.
QCoro::Task<DesktopInvoiceApplyTotals> summaryWith(ApiOperations::RawGet get,
                                                   DesktopInvoiceApplyListQuery query)
{
    const Json body = co_await get(summaryPath, query.toSummaryParameters());
    const Json data = checkedData(body, QStringLiteral("获取发票数据失败"));
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("发票汇总响应格式异常"));
    }
    co_return DesktopInvoiceApplyTotals::fromJson(data);
}

// Since this is a coroutine, the error for a blank id is also delivered through the task and
// surfaces when it is awaited, not at the call.
QCoro::Task<Json> detailWith(ApiOperations::RawGet get, QString invoiceApplyId)
{
    const QString id = invoiceApplyId.trimmed();
    if (id.isEmpty()) {
        throw ArgumentError(QStringLiteral("invoiceApplyId"), QStringLiteral("发票申请身份不能为空"));
    }
    // The trimmed id is encoded before it joins the path, so a "/" inside it cannot change the
    // route.
    const Json body = co_await get(invoicePrefix + encodePathSegment(id), {});
    const Json data = checkedData(body, QStringLiteral("获取发票申请详情失败"));
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("发票申请详情响应格式异常"));
    }
    // Both sides are compared trimmed: a request for " 42 " accepts an answer with "42", while
    // "43" is refused so that one application is not shown as another.
    if (JsonFields(data).text("invoiceApplyId").trimmed() != id) {
        throw ApiException(QStringLiteral("发票申请详情与当前记录不一致"));
    }
    co_return data;
}

// The issuers keep the order of the response, and an empty array is a valid answer that gives an
// empty list.
QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> issuersWith(ApiOperations::RawGet get)
{
    QueryParameters parameters;
    parameters.append({QStringLiteral("includeDisabled"), QStringLiteral("true")});
    const Json body = co_await get(issuersPath, std::move(parameters));
    const Json data = checkedData(body, QStringLiteral("获取发票数据失败"));
    if (!data.is_array()) {
        throw ApiException(QStringLiteral("开票主体响应格式异常"));
    }
    QList<invoicelist::DesktopInvoiceIssuer> issuers;
    issuers.reserve(qsizetype(data.size()));
    // An exception from one entry leaves the loop and the coroutine, so no partial list is
    // returned.
    for (const Json &issuer : data) {
        issuers.append(invoicelist::DesktopInvoiceIssuer::fromJson(issuer));
    }
    co_return issuers;
}

} // namespace

DesktopInvoiceApplyListApi::DesktopInvoiceApplyListApi(ApiOperations::RawGet rawGet,
                                                       ApiOperations::Delete remove)
    : m_rawGet(std::move(rawGet))
    , m_remove(std::move(remove))
{}

DesktopInvoiceApplyListApi DesktopInvoiceApplyListApi::management()
{
    ApiOperations operations = ApiOperations::management();
    return DesktopInvoiceApplyListApi(std::move(operations.rawGet), std::move(operations.del));
}

// Passes copies of the stored functions, so the object is unchanged and can serve further calls.
QCoro::Task<DesktopInvoiceApplyListResult>
DesktopInvoiceApplyListApi::list(DesktopInvoiceApplyListQuery query) const
{
    return pagedListPage<DesktopInvoiceApplyListResult, DesktopInvoiceApplyListRow>(
        invoiceRoutes(m_rawGet, m_remove), query.toQueryParameters());
}

QCoro::Task<DesktopInvoiceApplyTotals>
DesktopInvoiceApplyListApi::summary(DesktopInvoiceApplyListQuery query) const
{
    return summaryWith(m_rawGet, std::move(query));
}

QCoro::Task<Json> DesktopInvoiceApplyListApi::detail(QString invoiceApplyId) const
{
    return detailWith(m_rawGet, std::move(invoiceApplyId));
}

// No check of the id is made here; the shared routes receive it as given, together with the texts
// set in invoiceRoutes.
QCoro::Task<void> DesktopInvoiceApplyListApi::remove(QString id) const
{
    return invoiceRoutes(m_rawGet, m_remove).remove(std::move(id));
}

// Uses the same routes as remove, but a failed batch has its own message there.
QCoro::Task<void> DesktopInvoiceApplyListApi::removeMany(QStringList ids) const
{
    return invoiceRoutes(m_rawGet, m_remove).removeMany(std::move(ids));
}

QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> DesktopInvoiceApplyListApi::issuers() const
{
    return issuersWith(m_rawGet);
}
