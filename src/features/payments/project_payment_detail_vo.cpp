/*
 * Builds a project payment from its JSON object: readShared fills the inherited payment fields,
 * then the project's own fields are read as text, each under a key spelled like its member.
 */
#include "features/payments/project_payment_detail_vo.h"

ProjectPaymentDetailVo ProjectPaymentDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProjectPaymentDetailVo payment;
    payment.readShared(fields);
    payment.projectNameSnapshot = fields.text("projectNameSnapshot");
    payment.clientNameSnapshot = fields.text("clientNameSnapshot");
    payment.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    payment.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    payment.submitDate = fields.text("submitDate");
    payment.deptName = fields.text("deptName");
    payment.paymentStage = fields.text("paymentStage");
    return payment;
}
