#pragma once

#include "core/session/management_domain_scope.h"
#include "features/dashboards/offset/av_offset_dashboard_api.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ApiClient;
class SessionRegistry;

// The offset dashboard's data access, bound to one av management session and to the user's view and
// submit rights: before and after every read the registry's scope must still be the bound one and the
// view check must hold (else StateError "当前无权查看同行看板，请重新进入"), every write needs the
// submit check besides ("当前无权提交同行冲账"); a reply after such a change is dropped. The project
// and payable lists are read whole, in pages of 200.
class AvOffsetDashboardRepository final
{
public:
    using Check = std::function<bool()>;
    static constexpr int listPageSize = 200;

    // Throws ArgumentError "同行看板需要 AV 管理会话" unless the scope is of the av domain and the client
    // (the management realm's by default) serves the management realm.
    static AvOffsetDashboardRepository scoped(Check canView, Check canSubmit, ManagementDomainScope scope,
                                              SessionRegistry &registry, ApiClient *client = nullptr);
    // Over operations that do their own checks (tests, adapters).
    explicit AvOffsetDashboardRepository(ApiOperations operations);

    QCoro::Task<AvOffsetSummary> summary(AvOffsetQuery query) const;
    // Every row of the filter; a total that changes between pages fails with "查询期间数据已变化，请重试",
    // a row without identity or seen before with FormatError "同行看板数据身份异常", missing or surplus
    // rows with "同行看板数据不完整，请重试".
    QCoro::Task<QList<AvOffsetProject>> projects(AvOffsetQuery query) const;
    QCoro::Task<QList<AvOffsetPayable>> payables(AvOffsetQuery query) const;
    QCoro::Task<AvOffsetPage<AvOffsetRecord>> records(int page) const;
    QCoro::Task<AvOffsetRecord> detail(QString offsetId) const;
    QCoro::Task<QString> update(AvOffsetUpdateCommand command) const;
    QCoro::Task<QString> submit(AvOffsetSubmitCommand command) const;

private:
    std::shared_ptr<const AvOffsetDashboardApi> m_api;
};
