/*
 * Reads the ledger's totals and payment records through one raw read and turns the JSON bodies
 * into models. The public methods are plain functions that hand copies of the read and its
 * arguments to free coroutines, so a waiting task does not refer back to the API object. Each
 * coroutine awaits the body, checks its code, then the shape of "data", and only then builds the
 * result. The accepted code travels on into the ApiException of a later format failure.
 */
#include "features/payables_receivables/desktop_project_payable_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/list/paged_list_bodies.h"

// These instantiations pair with the extern template declarations in the header: other sources
// that include it rely on the code generated here, so removing one breaks linking.
template class PagedListApi<DesktopProjectPayableTraits>;
template class PagedListRepository<DesktopProjectPayableApi>;

namespace {

const QString payableRecordsRoute = QStringLiteral("/erp/purchase/payable/payment-records");
const QString payableSummaryRoute = QStringLiteral("/erp/purchase/payable/summary");
const QString payableRecordKeyName = QStringLiteral("recordKey");
const QString payableRecordKeyMissing = QStringLiteral("挂账记录不能为空");

// The body's code when it is 0 or 200; otherwise ApiException with the trimmed "msg" or the fallback.
int payableCheckedCode(const Json &body, const QString &fallback)
{
    const int code = Envelope::code(JsonFields::member(body, "code"));
    if (code != 0 && code != 200) {
        throw ApiException(Envelope::message(JsonFields::member(body, "msg"), fallback), std::nullopt, code);
    }
    return code;
}

// The parameters are taken by value because a coroutine's frame stores references as references,
// and the caller's objects may be gone once the read suspends.
QCoro::Task<DesktopProjectPayableSummary> readPayableSummary(ApiOperations::RawGet read,
                                                             QueryParameters parameters)
{
    const Json body = co_await read(payableSummaryRoute, std::move(parameters));
    const int code = payableCheckedCode(body, QStringLiteral("获取挂账明细汇总失败"));
    // The data is held by reference, so the body has to stay a named local for as long as it is
    // read.
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("挂账明细汇总响应格式异常"), std::nullopt, code);
    }
    // One unreadable amount fails the whole summary. The FormatError is rethrown as an
    // ApiException with its own message, the body code (0 or 200 at this point) and the original
    // exception attached, so callers handle one type for a bad reply.
    try {
        co_return DesktopProjectPayableSummary::fromJson(data);
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
}

QCoro::Task<QList<DesktopProjectPayablePaymentRecord>> readPayablePaymentRecords(ApiOperations::RawGet read,
                                                                                 QString recordKey)
{
    QueryParameters query{{payableRecordKeyName, recordKey}};
    const Json body = co_await read(payableRecordsRoute, std::move(query));
    const int code = payableCheckedCode(body, QStringLiteral("获取挂账付款记录失败"));
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_array()) {
        throw ApiException(QStringLiteral("挂账付款记录响应格式异常"), std::nullopt, code);
    }
    QList<DesktopProjectPayablePaymentRecord> records;
    records.reserve(qsizetype(data.size()));
    // One element that is not an object fails the whole call, so a partial list is not returned;
    // an empty array gives an empty list.
    for (const Json &element : data) {
        if (!element.is_object()) {
            throw ApiException(QStringLiteral("挂账付款记录项格式异常"), std::nullopt, code);
        }
        records.append(DesktopProjectPayablePaymentRecord::fromJson(element));
    }
    co_return records;
}

} // namespace

// The base is initialised before the member and gets the operations as an lvalue, so rawGet is
// moved out only after the base has had its turn.
DesktopProjectPayableApi::DesktopProjectPayableApi(ApiOperations operations)
    : PagedListApi(operations)
    , m_read(std::move(operations.rawGet))
{}

QCoro::Task<DesktopProjectPayableSummary>
DesktopProjectPayableApi::summary(DesktopProjectPayableQuery query) const
{
    return readPayableSummary(m_read, query.toQueryParameters());
}

namespace {

// Checked inside the call, so a refusal fails the task like any other failure.
QCoro::Task<QList<DesktopProjectPayablePaymentRecord>> paymentRecordsChecked(ApiOperations::RawGet read,
                                                                             QString recordKey)
{
    // The trimmed key is both what is tested and what is sent: " A1 " asks for "A1", and blanks
    // alone stop here.
    const QString key = recordKey.trimmed();
    if (key.isEmpty()) {
        throw ArgumentError(payableRecordKeyName, payableRecordKeyMissing);
    }
    co_return co_await readPayablePaymentRecords(std::move(read), key);
}

} // namespace

QCoro::Task<QList<DesktopProjectPayablePaymentRecord>>
DesktopProjectPayableApi::paymentRecords(QString recordKey) const
{
    return paymentRecordsChecked(m_read, std::move(recordKey));
}

QCoro::Task<DesktopProjectPayableSummary>
DesktopProjectPayableRepository::loadSummary(DesktopProjectPayableQuery query) const
{
    return api().summary(std::move(query));
}

QCoro::Task<QList<DesktopProjectPayablePaymentRecord>>
DesktopProjectPayableRepository::loadPaymentRecords(QString recordKey) const
{
    return api().paymentRecords(std::move(recordKey));
}
