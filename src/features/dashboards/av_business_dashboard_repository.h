#pragma once

#include "core/session/management_domain_scope.h"
#include "features/dashboards/av_dashboard_summary.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class AvScopedReader;
class SessionRegistry;

// The av domain's business summary ("/av/dashboard/summary"), bound to one av management session: the
// session and the read check are checked before and after every request (StateError
// "经营数据会话或权限已变化，请重新进入"), and the answer is read strictly.
class AvBusinessDashboardRepository final
{
public:
    using Check = std::function<bool()>;

    // Throws ArgumentError "经营数据 AV 读取需要 AV 管理会话" unless the scope is of the av domain and
    // the client (the management realm's by default) serves the management realm.
    static std::shared_ptr<AvBusinessDashboardRepository> scoped(Check canRead, ManagementDomainScope scope,
                                                                 SessionRegistry &registry,
                                                                 ApiClient *client = nullptr);
    ~AvBusinessDashboardRepository();

    // Both dates absent read the whole period; exactly one, or an end before the beginning, fails with
    // ArgumentError "请选择有效的日期范围" before anything is sent.
    QCoro::Task<AvDashboardSummary> summary(std::optional<QDateTime> beginDate,
                                            std::optional<QDateTime> endDate) const;
    bool readable() const;

    // "经营数据会话或权限已变化，请重新进入"
    static QString changedText();

private:
    explicit AvBusinessDashboardRepository(std::shared_ptr<AvScopedReader> reader);

    std::shared_ptr<AvScopedReader> m_reader;
};
