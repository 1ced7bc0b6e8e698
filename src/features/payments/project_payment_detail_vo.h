#pragma once

#include "features/payments/payment_detail_vo.h"

// A project payment as the approval detail shows it.
struct ProjectPaymentDetailVo : PaymentDetailVo
{
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    QString submitDate;
    QString deptName;
    // Code of "erp_project_payment_stage".
    QString paymentStage;

    static ProjectPaymentDetailVo fromJson(const Json &map);

    friend bool operator==(const ProjectPaymentDetailVo &, const ProjectPaymentDetailVo &) = default;
};
