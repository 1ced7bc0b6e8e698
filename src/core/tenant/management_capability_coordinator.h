#pragma once

#include "core/holders.h"
#include "core/tenant/capability_context.h"
#include "core/tenant/erp_capability_api.h"
#include "core/tenant/scope_bound_loader.h"

#include <exception>
#include <memory>

// Thrown to the callers of a capability load that is no longer current.
class CapabilityLoadCancelled final : public std::exception
{
public:
    const char *what() const noexcept override { return "CapabilityLoadCancelled"; }
};

struct CapabilityLoadPolicy
{
    using Value = ErpCapabilitySet;
    using Snapshot = CapabilitySnapshot;
    using Cancelled = CapabilityLoadCancelled;

    static QString inactiveMessage();
    static Snapshot snapshotOf(const Value &value, const ManagementDomainScope &scope);
    // A new set of the snapshot's codes (the empty set without one).
    static Value heldValue(const std::optional<Snapshot> &snapshot);
};

// Loads the tenant's capabilities for the active scope from the route of its business domain.
class ManagementCapabilityCoordinator final : public ScopeBoundLoader<CapabilityLoadPolicy>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManagementCapabilityCoordinator)

public:
    // The APIs read through `get`; the management realm's client by default.
    ManagementCapabilityCoordinator(CapabilityContext *context, PortalController *portal,
                                    SessionRegistry *registry, ApiGetOperation get = managementApiGet(),
                                    QObject *parent = nullptr);
    ~ManagementCapabilityCoordinator() override;

private:
    static Fetch fetchFor(std::shared_ptr<const ErpCapabilityRepository> factory,
                          std::shared_ptr<const ErpCapabilityRepository> av);
};

struct ManagementCapabilityCoordinatorHolder
    : Holder<ManagementCapabilityCoordinatorHolder, ManagementCapabilityCoordinator>
{
    static QString typeName() { return QStringLiteral("ManagementCapabilityCoordinator"); }
};
