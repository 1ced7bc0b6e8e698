#pragma once

#include <QtCore/QHashFunctions>

class CapabilityContext;
class ErpCapabilitySet;

// Which optional money columns the settlement list and its export have for the tenant, decided by
// its settlement rules alone; all three off stands for capabilities not known yet.
struct DesktopProjectSettlementColumnPolicy
{
    bool showPaymentAmount = false;
    bool showReimbursementAmount = false;
    bool showBonusAmount = false;

    // All off unless the context is the management portal's and ready; else by its codes.
    static DesktopProjectSettlementColumnPolicy fromContext(const CapabilityContext &context);
    // The payment and reimbursement columns while their kinds are not hidden, the bonus column with the
    // bonus part; the factory rules in either domain.
    static DesktopProjectSettlementColumnPolicy fromCapabilities(const ErpCapabilitySet &codes);

    friend bool operator==(const DesktopProjectSettlementColumnPolicy &,
                           const DesktopProjectSettlementColumnPolicy &) = default;
};

size_t qHash(const DesktopProjectSettlementColumnPolicy &policy, size_t seed = 0) noexcept;
