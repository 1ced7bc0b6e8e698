#pragma once

#include "core/api_response.h"
#include "core/net/api_operations.h"
#include "features/cost_entries/cost_entry_project_option.h"
#include "features/cost_entries/cost_entry_supplier_option.h"
#include "features/cost_entries/cost_entry_type.h"
#include "features/cost_entries/cost_entry_type_option.h"
#include "features/cost_entries/project_cost_entry_submit_bo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The factory-domain routes of the cost entry form. Option lists are read leniently: absent data is
// an empty list and elements that are not objects are skipped.
class ProjectCostEntryApi final
{
public:
    // Over the management realm's client, read at each call.
    ProjectCostEntryApi();
    // Uses the get, post and put.
    explicit ProjectCostEntryApi(ApiOperations operations);

    // Enabled types of the entry type; "获取成本类型失败" without a message.
    QCoro::Task<QList<CostEntryTypeOption>> listCostTypes(CostEntryType entryType) const;
    // A non-blank keyword is sent trimmed as "projectName".
    QCoro::Task<QList<CostEntryProjectOption>> listProjects(QString keyword = {}) const;
    // "项目详情响应格式错误" when the data is not an object.
    QCoro::Task<CostEntryProjectOption> getProject(QString projectId) const;
    // Enabled suppliers; a non-blank keyword is sent trimmed as "partnerName".
    QCoro::Task<QList<CostEntrySupplierOption>> listSuppliers(QString keyword = {}) const;
    // "成本录入详情与当前业务单据不一致" when the service answers with another entry.
    QCoro::Task<ProjectCostEntrySubmitBo> getDetail(QString costEntryId) const;
    QCoro::Task<void> create(ProjectCostEntrySubmitBo entry) const;
    // PUT on the collection path; the id travels in the body.
    QCoro::Task<void> update(ProjectCostEntrySubmitBo entry) const;

private:
    ApiOperations m_operations;
};
