#pragma once

#include "core/api_response.h"
#include "core/net/api_operations.h"
#include "features/projects/establish/erp_project_bo.h"

#include <QCoro/QCoroTask>

// The factory-domain project routes of the establishment form.
class ProjectEstablishApi final
{
public:
    // Uses the get, post and put.
    explicit ProjectEstablishApi(ApiOperations operations);

    // The first page of 50 enabled invoice profiles; "获取客户列表失败" without a message.
    QCoro::Task<QList<InvoiceProfileVo>> listInvoiceProfiles() const;
    // "项目立项详情与当前业务单据不一致" when the service answers with another project.
    QCoro::Task<ErpProjectBo> getProject(QString id) const;
    QCoro::Task<void> createProject(ErpProjectBo record) const;
    // PUT on the collection path; the id travels in the body.
    QCoro::Task<void> updateProject(ErpProjectBo record) const;

private:
    ApiOperations m_operations;
};
