#pragma once

#include "core/api_response.h"
#include "core/net/api_operations.h"
#include "features/projects/desktop_project_list_query.h"
#include "features/projects/desktop_project_record.h"

#include <QCoro/QCoroTask>

#include <QtCore/QStringList>

// One page of projects, one project's detail and the deletion of projects, over "/erp/project".
// Both domains use the factory paths; the av adapter's operations map them to its routes.
class DesktopProjectListApi final
{
public:
    // Uses the raw get and the delete; by default the management realm's client, without a scope.
    explicit DesktopProjectListApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<DesktopProjectListResult> list(DesktopProjectListQuery query) const;
    // Throws ArgumentError on a blank id before anything is sent.
    QCoro::Task<DesktopProjectDetail> detail(QString projectId) const;
    QCoro::Task<void> remove(QString projectId) const;
    // Sends one request for the distinct trimmed ids; "项目身份无效" when there is none, or one is
    // blank or holds ",".
    QCoro::Task<void> removeMany(QStringList projectIds) const;

private:
    ApiOperations m_operations;
};
