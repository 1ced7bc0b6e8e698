/*
 * Forwards each name request to the API object it holds, without caching or checks.
 */
#include "shell/company/desktop_company_repository.h"

DesktopCompanyRepository::DesktopCompanyRepository(DesktopCompanyApi api)
    : m_api(std::move(api))
{}

QCoro::Task<std::optional<QString>> DesktopCompanyRepository::getCompanyName(QString tenantId) const
{
    return m_api.getCompanyName(std::move(tenantId));
}
