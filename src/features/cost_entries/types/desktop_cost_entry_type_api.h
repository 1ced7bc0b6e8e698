#pragma once

#include "core/net/api_operations.h"
#include "features/cost_entries/types/desktop_cost_entry_type.h"
#include "features/cost_entries/types/desktop_cost_entry_type_form.h"
#include "features/cost_entries/types/desktop_cost_entry_type_query.h"

#include <QCoro/QCoroTask>

#include <QtCore/QStringList>

// The cost entry type routes under "/erp/base/cost-entry-type": one page, one type, create, update
// and delete. Only factory paths; another transport takes the operations' place.
class DesktopCostEntryTypeApi final
{
public:
    // Uses the raw get, post, put and delete; by default the management realm's client.
    explicit DesktopCostEntryTypeApi(ApiOperations operations = ApiOperations::management());

    // Throws ApiException "成本录入类型分页响应格式异常" or "成本录入类型分页记录异常" for a page
    // that is malformed or inconsistent, FormatError for a bad row.
    QCoro::Task<DesktopCostEntryTypeListResult> list(DesktopCostEntryTypeQuery query) const;
    QCoro::Task<DesktopCostEntryType> detail(QString id) const;
    // A form that has a typeId is refused with "新增不能包含已有记录身份" before anything is sent.
    QCoro::Task<void> create(DesktopCostEntryTypeForm form) const;
    // The typeId travels in the body.
    QCoro::Task<void> update(DesktopCostEntryTypeForm form) const;
    // One request for all ids; none, a blank one, one holding "," or a repeated one is refused with
    // "删除记录身份无效" and nothing is sent.
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    ApiOperations m_operations;
};
