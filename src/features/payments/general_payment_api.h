#pragma once

#include "features/payments/erp_general_payment_bo.h"
#include "features/payments/payment_form_repository.h"

// The factory-domain routes of the general payment form over "/erp/admin/payment".
class GeneralPaymentApi final : public PaymentFormApiOf<ErpGeneralPaymentBo>
{
public:
    // Over the management realm's client, read at each call.
    GeneralPaymentApi()
        : GeneralPaymentApi(ApiOperations::management())
    {}
    // Uses the get, post and put.
    explicit GeneralPaymentApi(ApiOperations operations)
        : PaymentFormApiOf(std::move(operations), QStringLiteral("/erp/admin/payment"),
                           QStringLiteral("综合付款"))
    {}
};
