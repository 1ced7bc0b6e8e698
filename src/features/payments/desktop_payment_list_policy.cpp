#include "features/payments/desktop_payment_list_policy.h"

namespace {

QList<DesktopPaymentListPolicy::Label> labelsWith(const QString &approvingCode)
{
    return {{QStringLiteral("not_submitted"), QStringLiteral("未提交")},
            {approvingCode, QStringLiteral("审批中")},
            {QStringLiteral("approved"), QStringLiteral("已通过")},
            {QStringLiteral("rejected"), QStringLiteral("已驳回")}};
}

} // namespace

const DesktopPaymentListPolicy &DesktopPaymentListPolicy::factory()
{
    static const DesktopPaymentListPolicy policy{true, false, labelsWith(QStringLiteral("approving"))};
    return policy;
}

DesktopPaymentListPolicy DesktopPaymentListPolicy::avReadOnly(bool showsApprovalStatus)
{
    return DesktopPaymentListPolicy{showsApprovalStatus, true, labelsWith(QStringLiteral("pending"))};
}
