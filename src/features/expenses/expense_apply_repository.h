#pragma once

#include "core/files/oss_resource_api.h"
#include "core/files/oss_upload_api.h"
#include "core/session/management_domain_scope.h"
#include "features/expenses/expense_apply_api.h"
#include "features/expenses/expense_apply_gateway.h"

#include <optional>

class ApiClient;

// The factory gateway of the expense application form: the form's routes and the object storage on
// one client. The body goes out as the form built it; the service judges it.
class ExpenseApplyRepository final : public ExpenseApplyGateway
{
public:
    // On the management realm's client.
    ExpenseApplyRepository();
    // On the client, bound to the scope when one is given (the shell's).
    explicit ExpenseApplyRepository(ApiClient &client,
                                    std::optional<ManagementDomainScope> scope = std::nullopt);
    ~ExpenseApplyRepository() override;

    QCoro::Task<QList<ExpenseProjectVo>> loadProjectOptions(QString keyword = {}) override;
    QCoro::Task<Decimal> loadCashLoanAmount(QString projectId, QString reimbursementUserName) override;
    QCoro::Task<QList<DictOptionVo>> loadTaxRateDict() override;
    QCoro::Task<QList<DictOptionVo>> loadInvoiceTypeDict() override;
    QCoro::Task<void> submit(ExpenseApplyRequest request) override;
    QCoro::Task<void> update(ExpenseApplyRequest request) override;
    // ApiException "报销申请详情与当前业务单据不一致" when the record's trimmed id is not the one asked for.
    QCoro::Task<ExpenseApplyEditData> loadForEdit(QString reimbursementId) override;
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override;
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override;

private:
    static QCoro::Task<ExpenseApplyEditData> readForEdit(const ExpenseApplyApi *api, QString reimbursementId);

    ExpenseApplyApi m_api;
    OssUploadApi m_upload;
    OssResourceApi m_resources;
    std::optional<ManagementDomainScope> m_scope;
};
