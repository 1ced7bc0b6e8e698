#pragma once

#include "shell/company/desktop_company_api.h"

// The company name as the top bar reads it; a pass-through to the API.
class DesktopCompanyRepository final
{
public:
    explicit DesktopCompanyRepository(DesktopCompanyApi api = DesktopCompanyApi());

    QCoro::Task<std::optional<QString>> getCompanyName(QString tenantId) const;

private:
    DesktopCompanyApi m_api;
};
