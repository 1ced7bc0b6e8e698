#pragma once

#include "core/list/paged_list_routes.h"
#include "core/net/api_operations.h"
#include "features/expenses/desktop_financial_reimbursement_models.h"

#include <QCoro/QCoroTask>

#include <optional>

// The reads of the reimbursements under review and the delete of one general reimbursement detail,
// over a raw get and a delete. A failed envelope fails with "msg" (else "读取财务报销明细失败") and
// its code; a malformed body with "报销明细列表响应格式异常", "报销明细行格式异常",
// "报销明细汇总响应格式异常" or the records' own texts, as an ApiException carrying the format failure.
class DesktopFinancialReimbursementApi final
{
public:
    // The management realm's client by default, read at each call.
    explicit DesktopFinancialReimbursementApi(ApiOperations operations = ApiOperations::management());

    // GET "/erp/reimbursement/list": only "rows" and "total" beside "code" and "msg" are read.
    QCoro::Task<DesktopFinancialReimbursementListResult> list(DesktopFinancialReimbursementQuery query) const;
    // GET "/erp/reimbursement/summary" with the list's parameters, paging and sort included.
    QCoro::Task<DesktopFinancialReimbursementSummary> summary(DesktopFinancialReimbursementQuery query) const;
    // DELETE "/erp/reimbursement/detail/<id>", the trimmed id one encoded path segment. ArgumentError
    // "请选择一条报销明细" for a blank id or one holding "," and nothing is sent; a refusal fails with
    // the service's text, else "删除综合报销明细失败".
    QCoro::Task<void> removeDetail(QString id) const;

private:
    ApiOperations m_operations;
    PagedListRoutes m_list;
    PagedListRoutes m_details;
};

// The review's operations over the API of the active domain: the factory routes by default. It only
// forwards; the select-all walk and the export read `api().list` directly.
class DesktopFinancialReimbursementRepository
{
public:
    explicit DesktopFinancialReimbursementRepository(
        std::optional<DesktopFinancialReimbursementApi> api = std::nullopt);
    virtual ~DesktopFinancialReimbursementRepository();
    DesktopFinancialReimbursementRepository(const DesktopFinancialReimbursementRepository &) = delete;
    DesktopFinancialReimbursementRepository &
    operator=(const DesktopFinancialReimbursementRepository &) = delete;

    const DesktopFinancialReimbursementApi &api() const { return m_api; }

    QCoro::Task<DesktopFinancialReimbursementListResult>
    loadPage(DesktopFinancialReimbursementQuery query) const;
    QCoro::Task<DesktopFinancialReimbursementSummary>
    loadSummary(DesktopFinancialReimbursementQuery query) const;
    QCoro::Task<void> removeDetail(QString id) const;

private:
    DesktopFinancialReimbursementApi m_api;
};
