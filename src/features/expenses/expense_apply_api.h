#pragma once

#include "core/net/api_operations.h"
#include "features/expenses/expense_project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The factory routes of the expense application form. A failed envelope throws ApiException with the
// server's message, or the operation's own text when that is blank, and the body code.
class ExpenseApplyApi
{
public:
    // Over the management realm's client, read at each call.
    ExpenseApplyApi();
    // Uses the get.
    explicit ExpenseApplyApi(ApiOperations operations);
    virtual ~ExpenseApplyApi();
    ExpenseApplyApi(const ExpenseApplyApi &) = delete;
    ExpenseApplyApi &operator=(const ExpenseApplyApi &) = delete;

    // The first 50 selectable projects, in the service's order; a non-blank keyword is sent trimmed as
    // "projectName". Null data is no project, object elements are projects and the others skipped;
    // data of any other shape throws TypeError. "获取项目列表失败".
    virtual QCoro::Task<QList<ExpenseProjectVo>> listProjectOptions(QString keyword = {}) const;

    // The project selector's query, in either domain: page 1 of 50 selectable projects, the trimmed
    // keyword as "projectName" when it is not blank.
    static QueryParameters projectOptionsQuery(const QString &keyword);

private:
    ApiOperations m_operations;
};
