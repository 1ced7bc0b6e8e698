#pragma once

#include "features/expenses/expense_apply_gateway.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <memory>

class AvProjectFormTransport;

// The av gateway of the expense application form. It trusts no body the form built: for the life of
// one form it remembers the dictionary values, the projects and the cash loans it loaded itself, and a
// save is checked against them and rebuilt from them (snapshot, loan and reimbursement amount) before
// anything is sent. Its refusals are StateErrors with the form's texts; the transport's own come
// through unchanged.
class AvExpenseApplyRepository final : public ExpenseApplyGateway
{
public:
    explicit AvExpenseApplyRepository(std::shared_ptr<AvProjectFormTransport> transport);
    ~AvExpenseApplyRepository() override;

    QCoro::Task<QList<ExpenseProjectVo>> loadProjectOptions(QString keyword = {}) override;
    // StateError "借款金额响应无效" for an answer that is no finite amount of at most 15 significant digits.
    QCoro::Task<Decimal> loadCashLoanAmount(QString projectId, QString reimbursementUserName) override;
    QCoro::Task<QList<DictOptionVo>> loadTaxRateDict() override;
    QCoro::Task<QList<DictOptionVo>> loadInvoiceTypeDict() override;
    QCoro::Task<void> submit(ExpenseApplyRequest request) override;
    QCoro::Task<void> update(ExpenseApplyRequest request) override;
    // StateError "报销申请详情响应格式异常" for data that is no object, "报销申请详情与当前单据不一致"
    // for another record's.
    QCoro::Task<ExpenseApplyEditData> loadForEdit(QString reimbursementId) override;
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override;
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override;

    // The cache key of a loan: the project id, ":", the reimbursee's name as the request carries it.
    static QString loanKey(const QString &projectId, const QString &reimbursementUserName);

private:
    // Shared with running calls, which may outlive the repository.
    struct State
    {
        std::shared_ptr<AvProjectFormTransport> transport;
        QHash<QString, QSet<QString>> dictionaries;
        QHash<QString, ExpenseProjectVo> projects;
        QHash<QString, Decimal> loans;
    };

    static QCoro::Task<Decimal> runLoan(std::shared_ptr<State> state, QString projectId, QString name);
    static QCoro::Task<QList<DictOptionVo>> runDict(std::shared_ptr<State> state, QString dictType);
    static QCoro::Task<ExpenseApplyEditData> runLoadForEdit(std::shared_ptr<State> state, QString id);
    static QCoro::Task<void> save(std::shared_ptr<State> state, ExpenseApplyRequest request, bool isUpdate);
    // Steps 2 to 8 of a save: the body to send, or a StateError naming the first failed check.
    static Json checkedBody(const State &state, const ExpenseApplyRequest &request, bool isUpdate);

    std::shared_ptr<State> m_state;
};
