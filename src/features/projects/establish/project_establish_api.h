#pragma once

#include "core/api_response.h"
#include "core/net/http_types.h"
#include "features/projects/establish/erp_project_bo.h"

#include <QCoro/QCoroTask>

#include <functional>

class ApiClient;

// The factory-domain project routes of the establishment form.
class ProjectEstablishApi final
{
public:
    using GetWithQuery = std::function<QCoro::Task<ApiResponse>(QString path, QueryParameters query)>;

    // The get-with-query function defaults to the client's get.
    explicit ProjectEstablishApi(ApiClient &client, GetWithQuery getWithQuery = {});

    // The first page of 50 enabled invoice profiles; "获取客户列表失败" without a message.
    QCoro::Task<QList<InvoiceProfileVo>> listInvoiceProfiles() const;
    // "项目立项详情与当前业务单据不一致" when the service answers with another project.
    QCoro::Task<ErpProjectBo> getProject(QString id) const;
    QCoro::Task<void> createProject(ErpProjectBo record) const;
    // PUT on the collection path; the id travels in the body.
    QCoro::Task<void> updateProject(ErpProjectBo record) const;

private:
    ApiClient *m_client;
    GetWithQuery m_getWithQuery;
};
