#pragma once

#include "core/net/api_operations.h"
#include "features/dashboards/desktop_customer_ranking_query.h"
#include "features/dashboards/desktop_customer_ranking_row.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

// The factory domain's customer ranking ("/erp/dashboard/customer-rank/list"). A query whose period is
// not valid fails with its FormatError before any request. A code other than 0 or 200 (a missing one
// counts as -1) throws ApiException with "msg" or "获取客户排名失败"; missing data is no rows; a row
// that cannot be read throws ApiException carrying the row's message; other data throws ApiException
// "客户排名响应格式异常".
class DesktopCustomerRankingApi final
{
public:
    // Uses the operations' raw get; by default the management realm's client.
    explicit DesktopCustomerRankingApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<QList<DesktopCustomerRankingRow>> list(DesktopCustomerRankingQuery query) const;

private:
    ApiOperations m_operations;
};

// Where the ranking's rows come from: the factory API here, the av domain's scoped reads in
// AvCustomerRankingRepository.
class DesktopCustomerRankingRepository
{
public:
    explicit DesktopCustomerRankingRepository(DesktopCustomerRankingApi api = DesktopCustomerRankingApi());
    virtual ~DesktopCustomerRankingRepository();

    virtual QCoro::Task<QList<DesktopCustomerRankingRow>> list(DesktopCustomerRankingQuery query) const;

private:
    DesktopCustomerRankingApi m_api;
};
