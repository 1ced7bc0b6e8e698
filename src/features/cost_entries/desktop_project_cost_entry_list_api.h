#pragma once

#include "core/decimal.h"
#include "core/net/api_operations.h"
#include "features/cost_entries/cost_entry_type_option.h"
#include "features/cost_entries/desktop_project_cost_entry_list_query.h"
#include "features/cost_entries/desktop_project_cost_entry_list_record.h"
#include "features/cost_entries/project_cost_entry_business_detail_vo.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QStringList>

// The cost entry list's reads and deletes over "/erp/project/cost-entry". Both domains use the
// factory paths; the av adapter's operations map them to its routes. Every failure is thrown.
class DesktopProjectCostEntryListApi final
{
public:
    // Uses the raw get and the delete; by default the management realm's client, read at each call.
    explicit DesktopProjectCostEntryListApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<DesktopProjectCostEntryListResult> list(DesktopProjectCostEntryListQuery query) const;
    // The amount total of the query (the user's own in the factory domain, every visible entry in
    // av); "个人成本录入汇总响应格式异常" unless the data reads as a finite decimal.
    QCoro::Task<Decimal> personalSummary(DesktopProjectCostEntryListQuery query) const;
    // Throws ArgumentError on a blank id before anything is sent.
    QCoro::Task<ProjectCostEntryBusinessDetailVo> detail(QString costEntryId) const;
    // The enabled cost types.
    QCoro::Task<QList<CostEntryTypeOption>> costTypeOptions() const;
    QCoro::Task<void> remove(QString costEntryId) const;
    // One request for the distinct trimmed ids; ArgumentError "成本录入身份无效" when there is none,
    // or one is blank or holds ",", and nothing is sent.
    QCoro::Task<void> removeMany(QStringList costEntryIds) const;

private:
    ApiOperations m_operations;
};
