#pragma once

#include "core/session/management_domain_scope.h"
#include "core/tenant/api_get_operation.h"
#include "features/projects/desktop_project_list_api.h"

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class DesktopProjectListRepository;
class SessionRegistry;

// The live delete rights of the av project-management lists, asked at every delete.
struct AvProjectManagementRights
{
    std::function<bool()> canDeleteProjects;
    std::function<bool()> canDeleteSettlements;
    std::function<bool()> canDeleteInvoices;
    std::function<bool()> canDeleteReimbursements;
    std::function<bool()> canDeleteCostEntries;
};

// Lets the project-management lists, written against the factory routes, serve an av management
// session: every path a list may use is mapped to its av route (or refused), the session scope is
// checked before and after each request, and the delete right before (and for projects after) a
// delete.
class AvProjectManagementRepositories final
{
public:
    // Throws ArgumentError "项目管理 AV 适配需要 AV 管理会话" unless the scope is of the av domain and
    // the client (the management realm's by default) serves that realm.
    AvProjectManagementRepositories(AvProjectManagementRights rights, ManagementDomainScope scope,
                                    SessionRegistry &registry, ApiClient *client = nullptr);
    ~AvProjectManagementRepositories();
    AvProjectManagementRepositories(const AvProjectManagementRepositories &) = delete;
    AvProjectManagementRepositories &operator=(const AvProjectManagementRepositories &) = delete;

    const ManagementDomainScope &scope() const;
    ApiClient &client() const;
    SessionRegistry *registry() const;

    // StateError "登录状态已变化，请重新进入项目管理" once the registry's scope is another.
    void ensureCurrent() const;

    // The av path a list's GET path is sent to; StateError "AV 项目管理未适配此操作：" + path when
    // none is mapped.
    static QString readPath(const QString &path);

    QCoro::Task<Json> rawGet(QString path, QueryParameters query = {}) const;
    QCoro::Task<ApiResponse> get(QString path, QueryParameters query = {}) const;
    QCoro::Task<ApiResponse> createCost(Json body) const;

    // Function values for the list APIs; they keep what they need alive on their own.
    DesktopProjectListGet rawGetFunction() const;
    std::function<QCoro::Task<ApiResponse>(QString path, QueryParameters query)> getFunction() const;
    // The delete of the settlement, invoice, cost entry and reimbursement lists.
    DesktopProjectListDelete generalDeleteFunction() const;
    DesktopProjectListDelete projectDeleteFunction() const;

    // Built on first use, the same object afterwards.
    const std::shared_ptr<DesktopProjectListRepository> &projects();

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<DesktopProjectListRepository> m_projects;
};
