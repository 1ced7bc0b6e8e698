#pragma once

#include "features/payments/general_payment_api.h"
#include "features/payments/general_payment_gateway.h"
#include "features/payments/payment_form_repository.h"

// The factory-domain gateway of the general payment form: the form routes and the object storage,
// all on one client.
class GeneralPaymentRepository final
    : public PaymentFormRepositoryOf<GeneralPaymentGateway, GeneralPaymentApi>
{
public:
    using PaymentFormRepositoryOf::PaymentFormRepositoryOf;

    QCoro::Task<QList<SupplierVo>> loadSupplierOptions() override { return m_api.listSuppliers(); }
};
