/*
 * Supplies the capability-specific parts of the generic scope-bound loader. It prepares one
 * repository for each of the two business domains and lets the scope passed to each fetch decide
 * which is read, so one coordinator serves both.
 */
#include "core/tenant/management_capability_coordinator.h"

QString CapabilityLoadPolicy::inactiveMessage()
{
    return QStringLiteral("Management capability scope is not active.");
}

// Passes the codes on as a plain list in first-occurrence order, with the tenant read from the
// same scope that is stored.
CapabilitySnapshot CapabilityLoadPolicy::snapshotOf(const ErpCapabilitySet &value,
                                                    const ManagementDomainScope &scope)
{
    return CapabilitySnapshot(value.codes().values(), scope, scope.tenantId());
}

// Goes through the set's constructor again, which leaves codes that are already trimmed and unique
// unchanged.
ErpCapabilitySet CapabilityLoadPolicy::heldValue(const std::optional<CapabilitySnapshot> &snapshot)
{
    return snapshot ? ErpCapabilitySet(snapshot->codes().values()) : ErpCapabilitySet();
}

// The operation is copied into both APIs on purpose: moving it into one could leave the other with
// an emptied operation, as the order in which the arguments are evaluated is not specified.
ManagementCapabilityCoordinator::ManagementCapabilityCoordinator(CapabilityContext *context,
                                                                 PortalController *portal,
                                                                 SessionRegistry *registry,
                                                                 ApiGetOperation get, QObject *parent)
    : ScopeBoundLoader<CapabilityLoadPolicy>(
          context, portal, registry,
          fetchFor(std::make_shared<const ErpCapabilityRepository>(
                       ErpCapabilityApi(get, ManagementBusinessDomain::factory)),
                   std::make_shared<const ErpCapabilityRepository>(
                       ErpCapabilityApi(get, ManagementBusinessDomain::av))),
          parent)
{}

ManagementCapabilityCoordinator::~ManagementCapabilityCoordinator() = default;

ScopeBoundLoader<CapabilityLoadPolicy>::Fetch
ManagementCapabilityCoordinator::fetchFor(std::shared_ptr<const ErpCapabilityRepository> factory,
                                          std::shared_ptr<const ErpCapabilityRepository> av)
{
    // The repositories live as long as the fetch: the coordinator owns them through it.
    return [factory, av](ManagementDomainScope scope) {
        // The choice is made at each call, not at construction, so a change of domain needs no new
        // coordinator. Any domain but av uses the factory repository.
        return (scope.businessDomain() == ManagementBusinessDomain::av ? av : factory)
            ->getCurrentTenantCapabilities();
    };
}
