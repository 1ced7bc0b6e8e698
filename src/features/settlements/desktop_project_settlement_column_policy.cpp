/*
 * Reduces a tenant's capability codes to three column flags. fromContext guards the way in and
 * yields the all-off value until a snapshot can be used; fromCapabilities then derives the flags
 * through SettlementCapability.
 */
#include "features/settlements/desktop_project_settlement_column_policy.h"

#include "core/tenant/capability_context.h"
#include "core/tenant/erp_capability_set.h"
#include "features/settlements/settlement_capability.h"

DesktopProjectSettlementColumnPolicy
DesktopProjectSettlementColumnPolicy::fromContext(const CapabilityContext &context)
{
    if (context.portal() != AppPortal::management || context.status() != CapabilityLoadStatus::ready ||
        !context.snapshot()) {
        return {};
    }
    return fromCapabilities(ErpCapabilitySet(context.snapshot()->codes().values()));
}

DesktopProjectSettlementColumnPolicy
DesktopProjectSettlementColumnPolicy::fromCapabilities(const ErpCapabilitySet &codes)
{
    const SettlementCapability capability = SettlementCapability::from(codes);
    // The order follows the struct's fields: payment, reimbursement, bonus. An automatic or manual
    // kind shows its column.
    return {capability.paymentAmount != SettlementCostMode::hidden,
            capability.reimbursementAmount != SettlementCostMode::hidden, capability.performanceBonus};
}

size_t qHash(const DesktopProjectSettlementColumnPolicy &policy, size_t seed) noexcept
{
    // Has to cover the same fields as the defaulted equality.
    return qHashMulti(seed, policy.showPaymentAmount, policy.showReimbursementAmount, policy.showBonusAmount);
}
