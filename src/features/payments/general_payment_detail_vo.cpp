/*
 * Reads a general payment's detail from JSON: the shared payment fields through readShared, then
 * its own two.
 */
#include "features/payments/general_payment_detail_vo.h"

GeneralPaymentDetailVo GeneralPaymentDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    GeneralPaymentDetailVo payment;
    payment.readShared(fields);
    payment.feeType = fields.text("feeType");
    payment.createTime = fields.text("createTime");
    return payment;
}
