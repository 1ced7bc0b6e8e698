/*
 * Builds the two variants of the policy: one shared constant for the factory domain, and one made
 * per call for av, where the caller decides whether the approval status shows.
 */
#include "features/payments/desktop_payment_list_policy.h"

#include "features/approvals/shared/approval_status_vocabulary.h"

namespace {

QList<DesktopPaymentListPolicy::Label> labelsWith(const QString &approvingCode)
{
    return ApprovalStatusVocabulary::filterOptions(approvingCode);
}

} // namespace

const DesktopPaymentListPolicy &DesktopPaymentListPolicy::factory()
{
    // The braces fill the fields in declaration order.
    static const DesktopPaymentListPolicy policy{true, false, labelsWith(QStringLiteral("approving"))};
    return policy;
}

DesktopPaymentListPolicy DesktopPaymentListPolicy::avReadOnly(bool showsApprovalStatus)
{
    return DesktopPaymentListPolicy{showsApprovalStatus, true, labelsWith(QStringLiteral("pending"))};
}
