#pragma once

#include "features/payments/payment_form_repository.h"
#include "features/payments/project_payment_api.h"
#include "features/payments/project_payment_gateway.h"

// The factory-domain gateway of the project payment form: the form routes and the object storage,
// all on one client. The selectors always read their first page of 50; the supplier keyword is not
// sent.
class ProjectPaymentRepository final
    : public PaymentFormRepositoryOf<ProjectPaymentGateway, ProjectPaymentApi>
{
public:
    using PaymentFormRepositoryOf::PaymentFormRepositoryOf;

    QCoro::Task<QList<ProjectVo>> loadProjects(QString keyword, int, int) override
    {
        return m_api.listProjects(std::move(keyword));
    }
    QCoro::Task<QList<SupplierVo>> loadSuppliers(QString, int, int) override { return m_api.listSuppliers(); }
    QCoro::Task<QList<DictOptionVo>> loadDepartments() override { return m_api.listDepartments(); }
};
