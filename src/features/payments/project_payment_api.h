#pragma once

#include "features/payments/erp_project_payment_bo.h"
#include "features/payments/payment_form_repository.h"
#include "features/payments/supplier_vo.h"
#include "features/projects/project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The project payment form's factory-domain routes.
struct ProjectPaymentRoutes
{
    static constexpr const char *base = "/erp/project/payment";
    static constexpr const char *noun = "项目付款";
};

// The factory-domain routes of the project payment form, with the project selector and the
// departments.
class ProjectPaymentApi final : public PaymentFormApiOf<ErpProjectPaymentBo, ProjectPaymentRoutes>
{
public:
    using PaymentFormApiOf::PaymentFormApiOf;

    // The first 50 selectable projects; a non-blank keyword is sent trimmed as "projectName".
    QCoro::Task<QList<ProjectVo>> listProjects(QString keyword = {}) const;
    QCoro::Task<QList<DictOptionVo>> listDepartments() const;
};
