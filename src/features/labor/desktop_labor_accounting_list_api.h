#pragma once

#include "core/list/paged_list_routes.h"
#include "core/net/api_operations.h"
#include "features/labor/desktop_labor_accounting_list_query.h"
#include "features/labor/desktop_labor_accounting_list_record.h"
#include "features/labor/production_report_vo.h"

#include <QCoro/QCoroTask>

#include <QtCore/QStringList>

// The labour accounting list's reads and deletes over "/erp/production/report": the factory routes
// through the management client, or the av adapter's mapped operations. Every failure is thrown with
// the list's own texts.
class DesktopLaborAccountingListApi final
{
public:
    // Uses the raw get and the delete; by default the management realm's client, read at each call.
    explicit DesktopLaborAccountingListApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<DesktopLaborAccountingListResult> list(DesktopLaborAccountingListQuery query) const;
    // The id travels as one path segment. ArgumentError "reportId" on a blank id before anything is
    // sent; "用工核算详情与当前记录不一致" for another report's.
    QCoro::Task<ProductionReportVo> detail(QString reportId) const;
    // One request for the distinct trimmed ids, each as a path segment; ArgumentError "用工核算身份
    // 无效" when there is none, or one is blank or holds ",", and nothing is sent.
    QCoro::Task<void> removeMany(QStringList reportIds) const;
    QCoro::Task<void> remove(QString reportId) const;

private:
    PagedListRoutes m_routes;
};
