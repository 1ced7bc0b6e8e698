/*
 * Maps the form's requests onto one API client: option lists, loans and saves go to the form's
 * routes, files to the upload and resource services. Apart from the read for editing, the methods
 * pass their arguments on and return the API's task. That read checks the record's id before
 * handing out its data.
 */
#include "features/expenses/expense_apply_repository.h"

#include "core/errors.h"
#include "core/net/api_client.h"

ExpenseApplyRepository::ExpenseApplyRepository()
    : ExpenseApplyRepository(ApiClient::forRealm())
{}

// Members are initialised in declaration order, m_api first and m_scope last, so scope is still
// intact when m_api is built and is moved from afterwards.
ExpenseApplyRepository::ExpenseApplyRepository(ApiClient &client, std::optional<ManagementDomainScope> scope)
    : m_api(ApiOperations::of(client, scope))
    , m_upload(client)
    , m_resources(client)
    , m_scope(std::move(scope))
{}

ExpenseApplyRepository::~ExpenseApplyRepository() = default;

QCoro::Task<QList<ExpenseProjectVo>> ExpenseApplyRepository::loadProjectOptions(QString keyword)
{
    return m_api.listProjectOptions(std::move(keyword));
}

QCoro::Task<Decimal> ExpenseApplyRepository::loadCashLoanAmount(QString projectId,
                                                                QString reimbursementUserName)
{
    return m_api.getCashLoanAmount(std::move(projectId), std::move(reimbursementUserName));
}

QCoro::Task<QList<DictOptionVo>> ExpenseApplyRepository::loadTaxRateDict()
{
    return m_api.listDict(expenseTaxRateDict);
}

QCoro::Task<QList<DictOptionVo>> ExpenseApplyRepository::loadInvoiceTypeDict()
{
    return m_api.listDict(expenseInvoiceTypeDict);
}

QCoro::Task<void> ExpenseApplyRepository::submit(ExpenseApplyRequest request)
{
    return m_api.submit(request.toJson());
}

QCoro::Task<void> ExpenseApplyRepository::update(ExpenseApplyRequest request)
{
    return m_api.update(request.toJson());
}

QCoro::Task<ExpenseApplyEditData> ExpenseApplyRepository::loadForEdit(QString reimbursementId)
{
    return readForEdit(&m_api, std::move(reimbursementId));
}

// The API is held by plain pointer across the wait, so the repository must outlive the task. The
// controller's readEdit() sees to that by holding the gateway.
QCoro::Task<ExpenseApplyEditData> ExpenseApplyRepository::readForEdit(const ExpenseApplyApi *api,
                                                                      QString reimbursementId)
{
    const Json data = co_await api->getDetail(reimbursementId);
    ExpenseApplyEditData edit = ExpenseApplyEditData::fromJson(data);
    // Both ids are compared trimmed, so a record "7" answers a request for " 7 ". A blank request
    // needs its own test, since a record without an id would otherwise match it.
    if (edit.request.reimbursementId.value_or(QString()).trimmed() != reimbursementId.trimmed() ||
        reimbursementId.trimmed().isEmpty()) {
        throw ApiException(QStringLiteral("报销申请详情与当前业务单据不一致"));
    }
    co_return edit;
}

QCoro::Task<OssUploadResult> ExpenseApplyRepository::uploadAttachment(QString localPath, QString fileName)
{
    return m_upload.upload(localPath.trimmed(), std::move(fileName));
}

QCoro::Task<QList<UploadResult>> ExpenseApplyRepository::loadAttachments(QString ids)
{
    return m_resources.listByIds(std::move(ids), m_scope);
}
