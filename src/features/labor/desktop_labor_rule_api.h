#pragma once

#include "core/api_response.h"
#include "core/json.h"
#include "core/session/management_domain_scope.h"
#include "features/labor/desktop_labor_rule_records.h"

#include <QCoro/QCoroTask>

#include <functional>

class ApiClient;

// The tenant's labour calculation rule: "/erp/labor-calculation-rule/current" and the publish of a new
// version. Every request passes through the two operations it was given; every failure is thrown.
class DesktopLaborRuleApi final
{
public:
    using Check = std::function<bool()>;
    // The raw body of a GET.
    using Read = std::function<QCoro::Task<Json>(QString path)>;
    // The envelope of a PUT.
    using Write = std::function<QCoro::Task<ApiResponse>(QString path, Json data)>;

    DesktopLaborRuleApi(Read read, Write write);

    // Over the management realm's client (or the one given), bound to the scope. A read needs
    // `canRead` before ("当前无权读取用工核算规则") and after the request ("用工核算规则会话已变化"); a
    // publish needs `canRead` and `canPublish` before ("当前无权发布用工核算规则") and `canRead` after.
    // The checks are asked at every request.
    static DesktopLaborRuleApi scoped(Check canPublish, Check canRead, ManagementDomainScope scope,
                                      ApiClient *client = nullptr);

    // A body whose "code" does not read as 0 or 200 throws ApiException with its "msg" (else
    // "读取用工核算规则失败") and that code; FormatError "用工核算规则响应缺少数据" when "data" is no
    // object; otherwise as DesktopLaborRule::fromJson.
    QCoro::Task<DesktopLaborRule> current() const;
    // ArgumentError with the draft's first failure text before anything is sent; a failed envelope
    // throws ApiException with its message, else "发布用工核算规则失败", and its code.
    QCoro::Task<void> publish(DesktopLaborRuleDraft draft) const;

private:
    Read m_read;
    Write m_write;
};
