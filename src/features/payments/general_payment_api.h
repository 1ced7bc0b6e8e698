/*
 * Binds the shared payment form API to the general payment record and to its own base path and
 * noun.
 */
#pragma once

#include "features/payments/erp_general_payment_bo.h"
#include "features/payments/payment_form_repository.h"

// The general payment form's factory-domain routes.
struct GeneralPaymentRoutes
{
    static constexpr const char *base = "/erp/admin/payment";
    static constexpr const char *noun = "综合付款";
};
using GeneralPaymentApi = PaymentFormApiOf<ErpGeneralPaymentBo, GeneralPaymentRoutes>;
