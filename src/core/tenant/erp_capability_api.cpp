/*
 * Reads a tenant's capability codes. The API object picks the route from the domain fixed at its
 * construction and starts a free coroutine, which first checks the envelope and then lets
 * ErpCapabilitySet parse the data.
 */
#include "core/tenant/erp_capability_api.h"

#include "core/errors.h"

namespace {

// Takes copies, so nothing of the API object is touched after the wait.
QCoro::Task<ErpCapabilitySet> fetchCapabilities(ApiGetOperation get, QString path)
{
    const ApiResponse response = co_await get(std::move(path));
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? QStringLiteral("获取租户能力失败") : response.message,
                           std::nullopt, response.code);
    }
    // Only a FormatError is translated, into an ApiException that keeps the reply's code, so
    // callers need not know the parser's own exception type.
    try {
        co_return ErpCapabilitySet::fromResponseData(response.data);
    } catch (const FormatError &) {
        throw ApiException(QStringLiteral("租户能力响应格式错误"), std::nullopt, response.code);
    }
}

} // namespace

ErpCapabilityApi::ErpCapabilityApi(ApiGetOperation get, ManagementBusinessDomain domain)
    : m_get(std::move(get))
    , m_domain(domain)
{}

// Only av has its own route here; any other domain value reads the ERP one.
QCoro::Task<ErpCapabilitySet> ErpCapabilityApi::getCurrentTenantCapabilities() const
{
    const QString path = m_domain == ManagementBusinessDomain::av ? QStringLiteral("/av/tenant/features")
                                                                  : QStringLiteral("/erp/tenant/features");
    return fetchCapabilities(m_get, path);
}

ErpCapabilityRepository::ErpCapabilityRepository(ErpCapabilityApi api)
    : m_api(std::move(api))
{}

QCoro::Task<ErpCapabilitySet> ErpCapabilityRepository::getCurrentTenantCapabilities() const
{
    return m_api.getCurrentTenantCapabilities();
}
