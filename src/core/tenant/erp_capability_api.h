#pragma once

#include "core/session/session_realm.h"
#include "core/tenant/api_get_operation.h"
#include "core/tenant/erp_capability_set.h"

// Reads the current tenant's capabilities from the route of its business domain.
class ErpCapabilityApi final
{
public:
    ErpCapabilityApi(ApiGetOperation get, ManagementBusinessDomain domain);

    ManagementBusinessDomain domain() const { return m_domain; }
    // ApiException "租户能力响应格式错误" for a malformed reply, the server's message (or
    // "获取租户能力失败") for a failed envelope; transport failures pass unchanged.
    QCoro::Task<ErpCapabilitySet> getCurrentTenantCapabilities() const;

private:
    ApiGetOperation m_get;
    ManagementBusinessDomain m_domain;
};

class ErpCapabilityRepository final
{
public:
    explicit ErpCapabilityRepository(ErpCapabilityApi api);

    QCoro::Task<ErpCapabilitySet> getCurrentTenantCapabilities() const;

private:
    ErpCapabilityApi m_api;
};
