/*
 * Sends reimbursement queries to the service and turns the JSON answers into typed results, with
 * one delete beside the reads. A query travels from the repository through the API into a
 * coroutine that builds the parameters, awaits the answer and parses it. The list and the delete
 * run on two route sets with different prefixes and texts, while the summary uses the raw get and
 * checks its envelope by hand. The repository holds one API and forwards to it.
 */
#include "features/expenses/desktop_financial_reimbursement_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"

#include <exception>

namespace {

const QString readFailed = QStringLiteral("读取财务报销明细失败");

// Only the texts for reading pages are filled in, because deletes go through the detail routes
// below.
PagedListRouteTexts financialReimbursementListTexts()
{
    PagedListRouteTexts texts;
    texts.prefix = QStringLiteral("/erp/reimbursement/");
    texts.idKey = QStringLiteral("reimbursementId");
    texts.listFailed = readFailed;
    texts.listMalformed = QStringLiteral("报销明细列表响应格式异常");
    texts.rowMalformed = QStringLiteral("报销明细行格式异常");
    return texts;
}

// The delete needs its own route set because its prefix ends in "detail/", so the id "7" is
// addressed as "/erp/reimbursement/detail/7".
PagedListRouteTexts financialReimbursementDetailTexts()
{
    PagedListRouteTexts texts;
    texts.prefix = QStringLiteral("/erp/reimbursement/detail/");
    texts.idKey = QStringLiteral("reimbursementId");
    texts.idsInvalid = QStringLiteral("请选择一条报销明细");
    texts.removeFailed = QStringLiteral("删除综合报销明细失败");
    return texts;
}

// The query's refusal is the task's failure, so a caller meets it where it awaits, before any request.
QCoro::Task<DesktopFinancialReimbursementListResult>
financialReimbursementPage(PagedListRoutes routes, DesktopFinancialReimbursementQuery query)
{
    // Routes and query are by-value parameters, so the coroutine frame owns them across the await
    // even if the API object is gone by then.
    QCoro::Task<PagedListAnswer> load = routes.listAnswer(query.toQueryParameters());
    const PagedListAnswer answer = co_await std::move(load);
    co_return pagedListPageOf<DesktopFinancialReimbursementListResult, DesktopFinancialReimbursementRow>(
        answer);
}

QCoro::Task<DesktopFinancialReimbursementSummary>
financialReimbursementSummary(ApiOperations::RawGet get, DesktopFinancialReimbursementQuery query)
{
    QueryParameters parameters = query.toQueryParameters();
    const Json body = co_await get(QStringLiteral("/erp/reimbursement/summary"), std::move(parameters));
    // Checked before the data is looked at, so a refusal by the service is not reported as a
    // malformed summary.
    Envelope::ensureSuccess(body, readFailed);
    // Read ahead of the parsing so that a format failure can still carry the envelope's code.
    const int code = Envelope::code(JsonFields::member(body, "code"));
    const Json &data = JsonFields::member(body, "data");
    try {
        // Thrown inside the try on purpose: an array or a text in place of the object then takes
        // the same conversion as a bad figure.
        if (!data.is_object()) {
            throw FormatError(QStringLiteral("报销明细汇总响应格式异常"));
        }
        co_return DesktopFinancialReimbursementSummary::fromJson(data);
    } catch (const FormatError &error) {
        // The message stays the same and the caught FormatError travels along as the cause;
        // current_exception() has to be called within this handler to find it.
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
}

} // namespace

// `operations` is copied rather than moved because three members are built from it; m_operations
// is kept for the raw get of the summary.
DesktopFinancialReimbursementApi::DesktopFinancialReimbursementApi(ApiOperations operations)
    : m_operations(operations)
    , m_list(operations, financialReimbursementListTexts())
    , m_details(operations, financialReimbursementDetailTexts())
{}

QCoro::Task<DesktopFinancialReimbursementListResult>
DesktopFinancialReimbursementApi::list(DesktopFinancialReimbursementQuery query) const
{
    return financialReimbursementPage(m_list, std::move(query));
}

QCoro::Task<DesktopFinancialReimbursementSummary>
DesktopFinancialReimbursementApi::summary(DesktopFinancialReimbursementQuery query) const
{
    return financialReimbursementSummary(m_operations.rawGet, std::move(query));
}

QCoro::Task<void> DesktopFinancialReimbursementApi::removeDetail(QString id) const
{
    return m_details.remove(std::move(id));
}

DesktopFinancialReimbursementRepository::DesktopFinancialReimbursementRepository(
    std::optional<DesktopFinancialReimbursementApi> api)
    : m_api(api ? std::move(*api) : DesktopFinancialReimbursementApi())
{}

DesktopFinancialReimbursementRepository::~DesktopFinancialReimbursementRepository() = default;

QCoro::Task<DesktopFinancialReimbursementListResult>
DesktopFinancialReimbursementRepository::loadPage(DesktopFinancialReimbursementQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<DesktopFinancialReimbursementSummary>
DesktopFinancialReimbursementRepository::loadSummary(DesktopFinancialReimbursementQuery query) const
{
    return m_api.summary(std::move(query));
}

QCoro::Task<void> DesktopFinancialReimbursementRepository::removeDetail(QString id) const
{
    return m_api.removeDetail(std::move(id));
}
