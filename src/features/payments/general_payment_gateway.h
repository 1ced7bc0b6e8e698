#pragma once

#include "features/payments/erp_general_payment_bo.h"
#include "features/payments/payment_form_gateway.h"
#include "features/payments/supplier_vo.h"

// What the general payment form reads and writes, in either domain, with its suppliers.
class GeneralPaymentGateway : public PaymentFormGatewayOf<ErpGeneralPaymentBo>
{
public:
    virtual QCoro::Task<QList<SupplierVo>> loadSupplierOptions() = 0;
};
