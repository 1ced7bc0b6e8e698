#pragma once

#include "core/api_response.h"
#include "core/net/http_types.h"
#include "features/projects/desktop_project_list_query.h"
#include "features/projects/desktop_project_record.h"

#include <QCoro/QCoroTask>

#include <QtCore/QStringList>

#include <functional>

// The request functions the project list API is given. Both domains use the factory paths; the av
// adapter maps them to its routes.
using DesktopProjectListDelete = std::function<QCoro::Task<ApiResponse>(QString path)>;
using DesktopProjectListGet = std::function<QCoro::Task<Json>(QString path, QueryParameters query)>;

// One page of projects, one project's detail and the deletion of projects, over "/erp/project".
class DesktopProjectListApi final
{
public:
    // The management realm's client, without a management scope.
    DesktopProjectListApi();
    DesktopProjectListApi(DesktopProjectListDelete remove, DesktopProjectListGet get);

    QCoro::Task<DesktopProjectListResult> list(DesktopProjectListQuery query) const;
    // Throws ArgumentError on a blank id before anything is sent.
    QCoro::Task<DesktopProjectDetail> detail(QString projectId) const;
    QCoro::Task<void> remove(QString projectId) const;
    // Sends one request for the distinct trimmed ids; "项目身份无效" when there is none, or one is
    // blank or holds ",".
    QCoro::Task<void> removeMany(QStringList projectIds) const;

private:
    DesktopProjectListDelete m_delete;
    DesktopProjectListGet m_get;
};
