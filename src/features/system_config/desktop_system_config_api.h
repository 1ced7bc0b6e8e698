#pragma once

#include "core/base_data/desktop_base_data_api.h"
#include "core/net/checked_api_operations.h"
#include "core/session/management_domain_scope.h"
#include "features/system_config/desktop_system_config_models.h"

#include <QtCore/QStringList>

class ApiClient;

// The system parameter routes under "/system/config": one page ("/list"), one record ("/<id>"),
// create (POST) and update (PUT) with the id in the body, the delete of ids joined by "," and the
// refresh of the service's parameter cache.
//
// Refusals before anything is sent: ArgumentError "缺少参数设置记录身份" (a blank id),
// "删除记录身份无效" (no id, a blank one, one holding "," or one given twice),
// "新增不能包含已有记录身份", and the query's and form's own rules. Failed envelopes fail with the
// service's "msg" or "获取参数设置失败" (reads), "参数设置操作失败" (writes).
class DesktopSystemConfigApi final
    : private DesktopBaseDataRecordApi<DesktopSystemConfig, DesktopSystemConfigQuery>
{
public:
    inline static const QString changedMessage = QStringLiteral("参数设置会话或权限已变化");

    // Over operations that are sent as they are (a test's, or checked already).
    explicit DesktopSystemConfigApi(ApiOperations operations);

    // Over the management client bound to the scope, with the rights asked around every request
    // (StateError "参数设置会话或权限已变化"). ArgumentError "参数设置需要管理端会话" when the client
    // is another realm's.
    static DesktopSystemConfigApi scoped(ApiOperationChecks checks, ManagementDomainScope scope,
                                         ApiClient &client);
    // The same over the management realm's client.
    static DesktopSystemConfigApi scoped(ApiOperationChecks checks, ManagementDomainScope scope);

    using DesktopBaseDataRecordApi::detail;
    using DesktopBaseDataRecordApi::list;

    QCoro::Task<void> create(DesktopSystemConfigForm form) const;
    QCoro::Task<void> update(DesktopSystemConfigForm form) const;
    QCoro::Task<void> removeMany(QStringList ids) const;
    QCoro::Task<void> refreshCache() const;
};
