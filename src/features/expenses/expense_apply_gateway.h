#pragma once

#include "core/decimal.h"
#include "core/dict/dict_option_vo.h"
#include "core/files/oss_upload_api.h"
#include "core/files/upload_result.h"
#include "features/expenses/expense_apply_request.h"
#include "features/expenses/expense_project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// What the expense application form asks of its domain: the factory routes
// (ExpenseApplyRepository) or the av form transport with its own checks (AvExpenseApplyRepository).
class ExpenseApplyGateway
{
public:
    virtual ~ExpenseApplyGateway() = default;

    virtual QCoro::Task<QList<ExpenseProjectVo>> loadProjectOptions(QString keyword = {}) = 0;
    virtual QCoro::Task<Decimal> loadCashLoanAmount(QString projectId, QString reimbursementUserName) = 0;
    // "erp_tax_rate" and "erp_invoice_type".
    virtual QCoro::Task<QList<DictOptionVo>> loadTaxRateDict() = 0;
    virtual QCoro::Task<QList<DictOptionVo>> loadInvoiceTypeDict() = 0;
    virtual QCoro::Task<void> submit(ExpenseApplyRequest request) = 0;
    virtual QCoro::Task<void> update(ExpenseApplyRequest request) = 0;
    // The stored application of the id; another record's answer is refused.
    virtual QCoro::Task<ExpenseApplyEditData> loadForEdit(QString reimbursementId) = 0;
    virtual QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) = 0;
    // The stored files of the comma-separated ids, each uploaded; none for blank ids.
    virtual QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) = 0;
};

inline const QString expenseTaxRateDict = QStringLiteral("erp_tax_rate");
inline const QString expenseInvoiceTypeDict = QStringLiteral("erp_invoice_type");
