/*
 * Gives the general payment form's API its path and noun, on the management operations unless
 * others are passed.
 */
#include "features/payments/general_payment_api.h"

GeneralPaymentApi::GeneralPaymentApi()
    : GeneralPaymentApi(ApiOperations::management())
{}

GeneralPaymentApi::GeneralPaymentApi(ApiOperations operations)
    : PaymentFormApiOf(std::move(operations), QStringLiteral("/erp/admin/payment"),
                       QStringLiteral("综合付款"))
{}
