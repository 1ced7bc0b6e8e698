#pragma once

#include "core/decimal.h"
#include "core/dict/dict_option_vo.h"
#include "core/json.h"
#include "core/net/api_operations.h"
#include "features/expenses/expense_project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The factory routes of the expense application form. A failed envelope throws ApiException with the
// server's message, or the operation's own text when that is blank, and the body code. Ids travel in
// paths as one encoded segment.
class ExpenseApplyApi
{
public:
    static inline const QString loanMalformedText = QStringLiteral("借款金额数据格式异常");

    // Over the management realm's client, read at each call.
    ExpenseApplyApi();
    explicit ExpenseApplyApi(ApiOperations operations);
    virtual ~ExpenseApplyApi();
    ExpenseApplyApi(const ExpenseApplyApi &) = delete;
    ExpenseApplyApi &operator=(const ExpenseApplyApi &) = delete;

    // The first 50 selectable projects, in the service's order; a non-blank keyword is sent trimmed as
    // "projectName" (readSelectorProjects).
    QCoro::Task<QList<ExpenseProjectVo>> listProjectOptions(QString keyword = {}) const;
    // The reimbursee's cash loan for the project: a JSON number or a number's text, finite, with at
    // most 15 significant digits (what the service's double holds), else ApiException
    // "借款金额数据格式异常". "获取借款金额失败".
    QCoro::Task<Decimal> getCashLoanAmount(QString projectId, QString reimbursementUserName) const;
    // "获取字典失败"; data that is no list throws TypeError.
    QCoro::Task<QList<DictOptionVo>> listDict(QString dictType) const;
    // The stored application's data; "获取报销申请失败", also for data that is no object.
    QCoro::Task<Json> getDetail(QString reimbursementId) const;
    // POST "/erp/reimbursement": "提交报销申请失败".
    QCoro::Task<void> submit(Json body) const;
    // PUT "/erp/reimbursement": "保存报销申请失败".
    QCoro::Task<void> update(Json body) const;

    // The path of a project's cash loan under "/erp" or "/av".
    static QString cashLoanPath(const QString &root, const QString &projectId);
    // A loan amount the form may reckon with: finite and within 15 significant digits.
    static bool isExactLoan(const Decimal &amount);

private:
    ApiOperations m_operations;
};
