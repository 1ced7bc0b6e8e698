#pragma once

#include "features/payments/erp_project_payment_bo.h"
#include "features/payments/payment_form_repository.h"
#include "features/payments/supplier_vo.h"
#include "features/projects/project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The factory-domain routes of the project payment form over "/erp/project/payment", with the
// project selector and the departments.
class ProjectPaymentApi final : public PaymentFormApiOf<ErpProjectPaymentBo>
{
public:
    // Over the management realm's client, read at each call.
    ProjectPaymentApi();
    // Uses the get, post and put.
    explicit ProjectPaymentApi(ApiOperations operations);

    // The first 50 selectable projects; a non-blank keyword is sent trimmed as "projectName".
    QCoro::Task<QList<ProjectVo>> listProjects(QString keyword = {}) const;
    QCoro::Task<QList<DictOptionVo>> listDepartments() const;
};
