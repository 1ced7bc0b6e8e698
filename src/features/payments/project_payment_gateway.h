#pragma once

#include "features/payments/erp_project_payment_bo.h"
#include "features/payments/payment_form_gateway.h"
#include "features/payments/supplier_vo.h"
#include "features/projects/project_vo.h"

// What the project payment form reads and writes, in either domain, with its project, supplier and
// department selectors.
class ProjectPaymentGateway : public PaymentFormGatewayOf<ErpProjectPaymentBo>
{
public:
    virtual QCoro::Task<QList<ProjectVo>> loadProjects(QString keyword, int pageNum, int pageSize) = 0;
    virtual QCoro::Task<QList<SupplierVo>> loadSuppliers(QString keyword, int pageNum, int pageSize) = 0;
    // The departments the payment may be booked to, flattened from the tree.
    virtual QCoro::Task<QList<DictOptionVo>> loadDepartments() = 0;
};
