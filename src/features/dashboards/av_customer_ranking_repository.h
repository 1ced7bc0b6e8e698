#pragma once

#include "core/session/management_domain_scope.h"
#include "features/dashboards/desktop_customer_ranking_repository.h"

#include <functional>
#include <memory>

class ApiClient;
class AvScopedReader;
class SessionRegistry;

// The av domain's customer ranking ("/av/dashboard/customer-rank/list"), bound to one av management
// session: session and read check before and after every request (StateError
// "客户排名会话或权限已变化，请重新进入"), strict rows. Only a code of 0 or 200 succeeds (else
// ApiException with "msg" or "客户排名读取失败"); "data" must be a list of objects (FormatError
// "AV 客户排名列表格式异常" / "AV 客户排名行格式异常"); row errors stay format errors.
class AvCustomerRankingRepository final : public DesktopCustomerRankingRepository
{
public:
    using Check = std::function<bool()>;

    // Throws ArgumentError "客户排名 AV 读取需要 AV 管理会话" unless the scope is of the av domain and
    // the client (the management realm's by default) serves the management realm.
    static std::shared_ptr<AvCustomerRankingRepository> scoped(Check canRead, ManagementDomainScope scope,
                                                               SessionRegistry &registry,
                                                               ApiClient *client = nullptr);
    ~AvCustomerRankingRepository() override;

    QCoro::Task<QList<DesktopCustomerRankingRow>> list(DesktopCustomerRankingQuery query) const override;
    bool readable() const;

private:
    explicit AvCustomerRankingRepository(std::shared_ptr<AvScopedReader> reader);

    std::shared_ptr<AvScopedReader> m_reader;
};
