#pragma once

#include "core/list/paged_list_routes.h"
#include "core/net/api_operations.h"
#include "features/material_issues/desktop_material_issue_list_query.h"
#include "features/material_issues/desktop_material_issue_list_record.h"
#include "features/material_issues/material_issue_detail_vo.h"

#include <QCoro/QCoroTask>

#include <QtCore/QStringList>

// The material issue list's reads and deletes over "/erp/production/material-issue": the factory
// routes through the management client, or the operations the av adapter hands in. Every failure is
// thrown with the list's own texts.
class DesktopMaterialIssueListApi final
{
public:
    // Uses the raw get and the delete; by default the management realm's client, read at each call.
    explicit DesktopMaterialIssueListApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<DesktopMaterialIssueListResult> list(DesktopMaterialIssueListQuery query) const;
    // The id travels as one path segment. ArgumentError "issueId" on a blank id before anything is
    // sent; "出入库申请详情与当前记录不一致" for another application's.
    QCoro::Task<MaterialIssueDetailVo> detail(QString issueId) const;
    // One request for the distinct trimmed ids, each as a path segment, joined by ","; ArgumentError
    // "出入库申请身份无效" when there is none, or one is blank or holds ",", and nothing is sent.
    QCoro::Task<void> removeMany(QStringList issueIds) const;
    QCoro::Task<void> remove(QString issueId) const;

private:
    PagedListRoutes m_routes;
};
