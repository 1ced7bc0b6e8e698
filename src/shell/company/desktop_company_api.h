#pragma once

#include "core/tenant/api_get_operation.h"

#include <QtCore/QString>

#include <optional>

// Reads the name of the signed-in user's company from the service's tenant list.
class DesktopCompanyApi final
{
public:
    explicit DesktopCompanyApi(ApiGetOperation get = managementApiGet());

    // The trimmed name of the company with that tenant id, or none when the service runs without
    // tenants. ApiException with the envelope's message (or "获取公司信息失败，请重试"),
    // "公司信息格式错误，请重试", "未找到当前公司，请重试" or "当前公司名称为空，请重试".
    QCoro::Task<std::optional<QString>> getCompanyName(QString tenantId) const;

private:
    static std::optional<QString> companyNameIn(const ApiResponse &response, const QString &tenantId);

    ApiGetOperation m_get;
};
