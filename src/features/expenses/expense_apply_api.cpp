#include "features/expenses/expense_apply_api.h"

#include "core/net/envelope_rows.h"

ExpenseApplyApi::ExpenseApplyApi()
    : m_operations(ApiOperations::management())
{}

ExpenseApplyApi::ExpenseApplyApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

ExpenseApplyApi::~ExpenseApplyApi() = default;

QueryParameters ExpenseApplyApi::projectOptionsQuery(const QString &keyword)
{
    QueryParameters query = {{QStringLiteral("pageNum"), QStringLiteral("1")},
                             {QStringLiteral("pageSize"), QStringLiteral("50")},
                             {QStringLiteral("selectable"), QStringLiteral("true")}};
    const QString name = keyword.trimmed();
    if (!name.isEmpty()) {
        query.append({QStringLiteral("projectName"), name});
    }
    return query;
}

QCoro::Task<QList<ExpenseProjectVo>> ExpenseApplyApi::listProjectOptions(QString keyword) const
{
    return readEnvelopeRows<ExpenseProjectVo>(
        m_operations.get, QStringLiteral("/erp/selector/project/options"), projectOptionsQuery(keyword),
        QStringLiteral("获取项目列表失败"), QStringLiteral("项目选项响应格式异常"));
}
