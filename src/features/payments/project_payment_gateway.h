#pragma once

#include "core/files/oss_upload_api.h"
#include "core/files/upload_result.h"
#include "features/payments/dict_option_vo.h"
#include "features/payments/erp_project_payment_bo.h"
#include "features/payments/project_vo.h"
#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// What the project payment form reads and writes, in either domain. Every operation throws on
// failure and keeps no state between calls; a call may outlive the gateway object that started it.
class ProjectPaymentGateway
{
public:
    virtual ~ProjectPaymentGateway() = default;

    virtual QCoro::Task<QList<ProjectVo>> loadProjects(QString keyword, int pageNum, int pageSize) = 0;
    virtual QCoro::Task<QList<SupplierVo>> loadSuppliers(QString keyword, int pageNum, int pageSize) = 0;
    virtual QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) = 0;
    // The departments the payment may be booked to, flattened from the tree.
    virtual QCoro::Task<QList<DictOptionVo>> loadDepartments() = 0;
    virtual QCoro::Task<void> submit(ErpProjectPaymentBo payment) = 0;
    virtual QCoro::Task<void> update(ErpProjectPaymentBo payment) = 0;
    virtual QCoro::Task<ErpProjectPaymentBo> loadForEdit(QString paymentId) = 0;
    // The stored attachments of comma-separated object-storage ids.
    virtual QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) = 0;
    virtual QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) = 0;

protected:
    ProjectPaymentGateway() = default;
    ProjectPaymentGateway(const ProjectPaymentGateway &) = default;
    ProjectPaymentGateway &operator=(const ProjectPaymentGateway &) = default;
};
