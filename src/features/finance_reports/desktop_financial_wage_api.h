#pragma once

#include "core/net/api_operations.h"
#include "features/finance_reports/desktop_financial_wage_models.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

// The wage routes over one injected raw read: the factory routes of a shell, or the av adapter's read
// of the wage feature. Every answer's "code" must be 0 or 200, else ApiException with its "msg" (else
// the operation's fallback) and the code.
class DesktopFinancialWageApi final
{
public:
    // The management realm's raw read by default.
    explicit DesktopFinancialWageApi(ApiOperations::RawGet read = {});

    // GET "/erp/finance/query/worker-wage/list" with the query's parameters; the lenient page of the
    // answer, each item a row. ApiException "财务工资列表响应格式异常" without a page,
    // "财务工资列表行格式异常" for an item that is no object, the row's own message for a row that fails.
    QCoro::Task<DesktopFinancialWageListResult> list(DesktopFinancialWageQuery query) const;
    // GET "/erp/finance/query/worker-wage/summary"; ApiException "财务工资汇总响应格式异常" for "data"
    // that is no object.
    QCoro::Task<DesktopFinancialWageSummary> summary(DesktopFinancialWageQuery query) const;
    // GET "/system/dict/data/type/" followed by the key's type; the entries in the service's order.
    // ArgumentError "未知工资字典" for another key, before any request; FormatError "工资字典响应格式异常"
    // for "data" that is no list, "工资字典格式异常" for an entry without "dictValue" or a text
    // "dictLabel".
    QCoro::Task<QList<DesktopWageDictionaryOption>> dictionary(QString key) const;

private:
    ApiOperations::RawGet m_read;
};

// The page, summary and dictionary reads of the wage details; the av domain hands its own.
class DesktopFinancialWageRepository final
{
public:
    explicit DesktopFinancialWageRepository(DesktopFinancialWageApi api = DesktopFinancialWageApi());

    const DesktopFinancialWageApi &api() const { return m_api; }
    QCoro::Task<DesktopFinancialWageListResult> loadPage(DesktopFinancialWageQuery query) const;
    QCoro::Task<DesktopFinancialWageSummary> loadSummary(DesktopFinancialWageQuery query) const;
    QCoro::Task<QList<DesktopWageDictionaryOption>> loadDictionary(QString key) const;

private:
    DesktopFinancialWageApi m_api;
};
