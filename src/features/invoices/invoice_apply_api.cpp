/*
 * Turns the form's reads and saves into HTTP calls and hands back typed values. The list reads
 * pass a GET operation, a path, a query and a failure text to the shared envelope helpers, which
 * do the awaiting and parsing. The edit read checks its own reply, because it must also match the
 * record against the id asked for. Both saves send the request's JSON to one path and differ in
 * verb and failure text. The operations held by the object are its only state.
 */
#include "features/invoices/invoice_apply_api.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/envelope_rows.h"

namespace {

using namespace invoiceform;

// The edit read appends a slash and the id to this path; both saves use it bare.
const QString invoiceBase = QStringLiteral("/erp/finance/invoice");

// Shared by the profile and item selectors. No further page is requested, so entries past the
// fiftieth do not reach the form.
QueryParameters firstEnabledPage()
{
    return {{QStringLiteral("pageNum"), QStringLiteral("1")},
            {QStringLiteral("pageSize"), QStringLiteral("50")},
            {QStringLiteral("status"), QStringLiteral("enabled")}};
}

// Takes the operation and the id by value: a coroutine keeps its parameters in its own frame, so a
// running read does not depend on the InvoiceApplyApi that started it.
QCoro::Task<InvoiceApplyRequest> fetchForEdit(ApiOperations::Get get, QString invoiceApplyId)
{
    const ApiResponse response =
        co_await get(invoiceBase + QLatin1Char('/') + encodePathSegment(invoiceApplyId), {});
    // No return follows the call to fail, so the parsing below relies on it throwing. That way
    // fromJson sees nothing but an object.
    if (!response.success || !response.data.is_object()) {
        Envelope::fail(response, QStringLiteral("获取发票申请失败"));
    }
    InvoiceApplyRequest request = InvoiceApplyRequest::fromJson(response.data);
    // The optional is tested before it is dereferenced, so a record without an id is refused too.
    // Asked for " 42 ", a record with "42" passes and one with "43" throws.
    if (!request.invoiceApplyId || request.invoiceApplyId->trimmed() != invoiceApplyId.trimmed()) {
        throw ApiException(QStringLiteral("发票申请详情与当前业务单据不一致"));
    }
    co_return request;
}

} // namespace

InvoiceApplyApi::InvoiceApplyApi()
    : m_operations(ApiOperations::management())
{}

InvoiceApplyApi::InvoiceApplyApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<QList<DictOption>> InvoiceApplyApi::listDict(QString dictType) const
{
    return readDictRows<DictOption>(m_operations.get, std::move(dictType));
}

QCoro::Task<QList<InvoiceProfileVo>> InvoiceApplyApi::listInvoiceProfiles() const
{
    return readEnvelopeRows<InvoiceProfileVo>(m_operations.get,
                                              QStringLiteral("/erp/selector/invoice-profile/options"),
                                              firstEnabledPage(), QStringLiteral("获取开票抬头列表失败"));
}

QCoro::Task<QList<InvoiceItemVo>> InvoiceApplyApi::listInvoiceItems() const
{
    return readEnvelopeRows<InvoiceItemVo>(m_operations.get,
                                           QStringLiteral("/erp/selector/invoice-item/options"),
                                           firstEnabledPage(), QStringLiteral("获取开票项目列表失败"));
}

QCoro::Task<QList<InvoiceIssuerVo>> InvoiceApplyApi::listInvoiceIssuers() const
{
    // This selector gets no page keys, unlike the other lists.
    QueryParameters query = {{QStringLiteral("includeDisabled"), QStringLiteral("false")}};
    return readEnvelopeRows<InvoiceIssuerVo>(m_operations.get, QStringLiteral("/erp/selector/invoiceIssuers"),
                                             std::move(query), QStringLiteral("获取开票主体失败"));
}

QCoro::Task<QList<InvoiceProjectVo>> InvoiceApplyApi::listProjects(QString profileId, QString keyword) const
{
    QueryParameters query = {{QStringLiteral("pageNum"), QStringLiteral("1")},
                             {QStringLiteral("pageSize"), QStringLiteral("50")},
                             {QStringLiteral("selectable"), QStringLiteral("true")},
                             {QStringLiteral("allowSettled"), QStringLiteral("true")},
                             {QStringLiteral("clientProfileId"), profileId}};
    // " abc " is sent as "abc"; a keyword of blanks trims to nothing, and the key is left out,
    // which leaves the list unfiltered by name.
    const QString name = keyword.trimmed();
    if (!name.isEmpty()) {
        query.append({QStringLiteral("projectName"), name});
    }
    return readEnvelopeRows<InvoiceProjectVo>(m_operations.get,
                                              QStringLiteral("/erp/selector/project/options"),
                                              std::move(query), QStringLiteral("获取项目列表失败"));
}

QCoro::Task<InvoiceApplyRequest> InvoiceApplyApi::getForEdit(QString invoiceApplyId) const
{
    return fetchForEdit(m_operations.get, std::move(invoiceApplyId));
}

QCoro::Task<void> InvoiceApplyApi::submit(InvoiceApplyRequest request) const
{
    return writeEnvelopeRecord(m_operations.post, invoiceBase, request.toJson(), QStringLiteral("提交失败"));
}

QCoro::Task<void> InvoiceApplyApi::update(InvoiceApplyRequest request) const
{
    // The path names no record, so the target is known from "invoiceApplyId" in the body alone.
    // toJson drops that key when the id is unset or empty, so the caller must have it filled.
    return writeEnvelopeRecord(m_operations.put, invoiceBase, request.toJson(),
                               QStringLiteral("保存发票申请失败"));
}
