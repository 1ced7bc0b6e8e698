/*
 * Turns the receivable board's requests into HTTP paths and their JSON replies into typed results.
 * The API class only picks an operation and a path, then hands both to a file-local coroutine,
 * which awaits the reply and passes the body to a plain checking function. Those functions check
 * in a fixed order: the response code, the outer shape of the body, then the single records. The
 * repository on top forwards to the API and refuses deletes itself.
 */
#include "features/payables_receivables/desktop_receivable_api.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "core/net/page_payload.h"
#include "features/payables_receivables/desktop_receivable_receipt_request.h"

namespace {

const QString receivableListPath = QStringLiteral("/erp/finance/query/receivable/list");
const QString receivableSummaryPath = QStringLiteral("/erp/finance/query/receivable/summary");
const QString receivableIssuersPath = QStringLiteral("/erp/selector/invoiceIssuers");
const QString receivablePrefix = QStringLiteral("/erp/finance/query/receivable/");
const QString receivableListFailed = QStringLiteral("获取应收列表失败");
const QString receivableSummaryFailed = QStringLiteral("获取应收汇总失败");
const QString receivableIssuersFailed = QStringLiteral("获取开票主体失败");
const QString receivableDetailFailed = QStringLiteral("获取应收详情失败");
const QString receiptFailed = QStringLiteral("提交回款操作失败");

// Both "rows" and "total" must be usable, or the whole reply fails with the body's code; an empty
// "rows" array is a valid empty page. One row that is not an object fails the page too, so a
// caller never gets a list with rows silently left out.
DesktopReceivableListResult receivableListOfBody(const Json &body)
{
    const int code = checkedResponseCode(body, receivableListFailed);
    const Json &rows = JsonFields::member(body, "rows");
    const std::optional<qint64> total = Envelope::total(JsonFields::member(body, "total"));
    if (!rows.is_array() || !total) {
        throw ApiException(QStringLiteral("应收列表响应格式异常"), std::nullopt, code);
    }
    // The parsing runs inside this wrapper so that a FormatError from a row or the summary leaves
    // as an ApiException with the code read above.
    return readWithResponseCode(code, [&] {
        DesktopReceivableListResult result;
        result.total = *total;
        for (const Json &row : rows) {
            if (!row.is_object()) {
                throw FormatError(QStringLiteral("应收列表行格式异常"));
            }
            result.rows.append(DesktopReceivableRow::fromJson(row));
        }
        // The summary is optional: a null one leaves result.summary empty, which makes the
        // controller read the totals in a request of their own. Any other value that is not an
        // object is an error, not a missing summary.
        const Json &summary = JsonFields::member(body, "summary");
        if (!summary.is_null()) {
            if (!summary.is_object()) {
                throw FormatError(QStringLiteral("应收列表汇总格式异常"));
            }
            result.summary = DesktopReceivableSummary::fromJson(summary);
        }
        return result;
    });
}

// Takes the operation and the query by value, because a coroutine copies its parameters into its
// own frame. The running task therefore does not depend on the API object that started it; the
// other read and send coroutines here do the same.
QCoro::Task<DesktopReceivableListResult> readReceivableList(ApiOperations::RawGet read, QueryParameters query)
{
    const Json body = co_await read(receivableListPath, std::move(query));
    co_return receivableListOfBody(body);
}

DesktopReceivableSummary receivableSummaryOfBody(const Json &body)
{
    const int code = checkedResponseCode(body, receivableSummaryFailed);
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("应收汇总响应格式异常"), std::nullopt, code);
    }
    return readWithResponseCode(code, [&] { return DesktopReceivableSummary::fromJson(data); });
}

QCoro::Task<DesktopReceivableSummary> readReceivableSummary(ApiOperations::RawGet read, QueryParameters query)
{
    const Json body = co_await read(receivableSummaryPath, std::move(query));
    co_return receivableSummaryOfBody(body);
}

// An empty "data" array gives an empty list of options, while one element that is not an object
// fails the whole list.
QList<invoicelist::DesktopInvoiceIssuer> receivableIssuersOfBody(const Json &body)
{
    const int code = checkedResponseCode(body, receivableIssuersFailed);
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_array()) {
        throw ApiException(QStringLiteral("开票主体响应格式异常"), std::nullopt, code);
    }
    return readWithResponseCode(code, [&] {
        QList<invoicelist::DesktopInvoiceIssuer> issuers;
        for (const Json &element : data) {
            if (!element.is_object()) {
                throw FormatError(QStringLiteral("开票主体格式异常"));
            }
            issuers.append(invoicelist::DesktopInvoiceIssuer::fromJson(element));
        }
        return issuers;
    });
}

QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> readReceivableIssuers(ApiOperations::RawGet read)
{
    QueryParameters query{{QStringLiteral("includeDisabled"), QStringLiteral("true")}};
    const Json body = co_await read(receivableIssuersPath, std::move(query));
    co_return receivableIssuersOfBody(body);
}

// The id compared here is the trimmed one that went into the path. Asked for " 42 ", the request
// reads ".../receivable/42", and a reply whose invoiceApplyId is "43" is refused, so one batch's
// detail cannot be shown under another.
DesktopReceivableDetail receivableDetailOfBody(const Json &body, const QString &id)
{
    const int code = checkedResponseCode(body, receivableDetailFailed);
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("应收详情响应格式异常"), std::nullopt, code);
    }
    return readWithResponseCode(code, [&] {
        DesktopReceivableDetail detail = DesktopReceivableDetail::fromJson(data);
        if (detail.invoiceApplyId != id) {
            throw FormatError(QStringLiteral("应收详情与当前记录不一致"));
        }
        return detail;
    });
}

const QString receivableIdName = QStringLiteral("invoiceApplyId");
const QString receivableIdMissing = QStringLiteral("应收记录不能为空");

// The blank id fails inside the task, before anything is sent.
QCoro::Task<DesktopReceivableDetail> readReceivableDetail(ApiOperations::RawGet read, QString requested)
{
    const QString id = requested.trimmed();
    if (id.isEmpty()) {
        throw ArgumentError(receivableIdName, receivableIdMissing);
    }
    const Json body = co_await read(receivablePrefix + encodePathSegment(id), {});
    co_return receivableDetailOfBody(body, id);
}

// Succeeds silently, as a receipt reply has no data that the caller needs. On a refusal the
// service's trimmed message wins; a message of blanks only trims to empty and gives way to the
// general text. The code is passed on in both cases.
void ensureReceiptReply(const ApiResponse &response)
{
    if (!response.success) {
        const QString message = response.message.trimmed();
        throw ApiException(message.isEmpty() ? receiptFailed : message, std::nullopt, response.code);
    }
}

QCoro::Task<void> sendReceivableReceipt(ApiOperations::Write write, QString path, Json body)
{
    const ApiResponse response = co_await write(std::move(path), std::move(body));
    ensureReceiptReply(response);
}

} // namespace

// Each operation falls back on its own, so a caller may replace just the GET and keep the default
// POST and PUT. The test comes before the move within each conditional, and the management client
// is asked only for an operation that was left empty.
DesktopReceivableApi::DesktopReceivableApi(ApiOperations::RawGet read, ApiOperations::Write post,
                                           ApiOperations::Write put)
    : m_read(read ? std::move(read) : ApiOperations::management().rawGet)
    , m_post(post ? std::move(post) : ApiOperations::management().post)
    , m_put(put ? std::move(put) : ApiOperations::management().put)
{}

QCoro::Task<DesktopReceivableListResult> DesktopReceivableApi::list(DesktopReceivableQuery query) const
{
    return readReceivableList(m_read, query.toQueryParameters());
}

QCoro::Task<DesktopReceivableSummary> DesktopReceivableApi::summary(DesktopReceivableQuery query) const
{
    return readReceivableSummary(m_read, query.toQueryParameters());
}

QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> DesktopReceivableApi::issuers() const
{
    return readReceivableIssuers(m_read);
}

QCoro::Task<DesktopReceivableDetail> DesktopReceivableApi::detail(QString invoiceApplyId) const
{
    return readReceivableDetail(m_read, std::move(invoiceApplyId));
}

// The mode decides both the verb and the last segment: for id "12", partial goes as POST to
// ".../receivable/12/partial-receipt", and any other mode as PUT to
// ".../receivable/12/receipt-status". The body is sent as the request holds it, so the mode and
// the body must already match.
QCoro::Task<void> DesktopReceivableApi::submitReceipt(DesktopReceivableReceiptRequest request) const
{
    const QString base = receivablePrefix + encodePathSegment(request.invoiceApplyId);
    if (request.mode == DesktopReceiptMode::partial) {
        return sendReceivableReceipt(m_post, base + QStringLiteral("/partial-receipt"), request.body);
    }
    return sendReceivableReceipt(m_put, base + QStringLiteral("/receipt-status"), request.body);
}

DesktopReceivableRepository::DesktopReceivableRepository(DesktopReceivableApi api)
    : m_api(std::move(api))
{}

QCoro::Task<DesktopReceivableListResult>
DesktopReceivableRepository::loadPage(DesktopReceivableQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<DesktopReceivableSummary>
DesktopReceivableRepository::loadSummary(DesktopReceivableQuery query) const
{
    return m_api.summary(std::move(query));
}

QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> DesktopReceivableRepository::loadIssuers() const
{
    return m_api.issuers();
}

QCoro::Task<DesktopReceivableDetail> DesktopReceivableRepository::loadDetail(QString invoiceApplyId) const
{
    return m_api.detail(std::move(invoiceApplyId));
}

QCoro::Task<void> DesktopReceivableRepository::submitReceipt(DesktopReceivableReceiptRequest request) const
{
    return m_api.submitReceipt(std::move(request));
}

// Not a coroutine, so the StateError leaves at the call itself and no task is ever returned; a
// caller has to have the call, not just the await, inside its try block. The same holds for
// removeMany.
QCoro::Task<void> DesktopReceivableRepository::remove(QString) const
{
    throw StateError(QStringLiteral("应收看板不支持删除"));
}

QCoro::Task<void> DesktopReceivableRepository::removeMany(QStringList) const
{
    throw StateError(QStringLiteral("应收看板不支持删除"));
}
