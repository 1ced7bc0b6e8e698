#pragma once

#include "features/av/av_route_adapter.h"

#include <functional>
#include <memory>

class DesktopInvoiceApplyListRepository;
class DesktopProjectCostEntryListRepository;
class DesktopProjectListRepository;

// The live delete rights of the av project-management lists, asked at every delete.
struct AvProjectManagementRights
{
    std::function<bool()> canDeleteProjects;
    std::function<bool()> canDeleteSettlements;
    std::function<bool()> canDeleteInvoices;
    std::function<bool()> canDeleteReimbursements;
    std::function<bool()> canDeleteCostEntries;
};

// The av adapter of the project-management area: its lists' paths and delete rights as the projects
// module registered them, the project delete (its right checked again after the request) and the
// project list repository over the adapter's operations.
class AvProjectManagementRepositories final : public AvRouteAdapter
{
public:
    // Throws ArgumentError "项目管理 AV 适配需要 AV 管理会话" unless the scope is of the av domain and
    // the client (the management realm's by default) serves that realm.
    AvProjectManagementRepositories(AvProjectManagementRights rights, ManagementDomainScope scope,
                                    SessionRegistry &registry, ApiClient *client = nullptr);
    ~AvProjectManagementRepositories() override;

    // The av path a list's GET path is sent to; StateError "AV 项目管理未适配此操作：" + path when
    // none is mapped.
    static QString readPath(const QString &path);

    // The av cost entry save: POST to create, PUT to replace a stored entry, both under the scope
    // checked before and after; the reply is given unchecked.
    QCoro::Task<ApiResponse> createCost(Json body) const;
    QCoro::Task<ApiResponse> updateCost(Json body) const;

    // The raw GET of the lists: mapped paths under the scope checked before and after.
    ApiOperations::RawGet rawGetFunction() const;
    // The delete of the settlement, invoice, cost entry and reimbursement lists.
    ApiOperations::Delete generalDeleteFunction() const;
    ApiOperations::Delete projectDeleteFunction() const;
    // The adapter's operations with the project delete.
    ApiOperations projectOperations() const;

    // Built on first use, the same object afterwards.
    const std::shared_ptr<DesktopProjectListRepository> &projects();
    // The cost entry list's repository over the adapter's mapped raw GET and its delete through the
    // registered routes under the cost entry delete right; built on first use, the same afterwards.
    const std::shared_ptr<DesktopProjectCostEntryListRepository> &costs();
    // The invoice application list's repository over the mapped raw GET and the registered delete
    // under the invoice delete right; built on first use, the same afterwards.
    const std::shared_ptr<DesktopInvoiceApplyListRepository> &invoices();

private:
    std::shared_ptr<DesktopProjectListRepository> m_projects;
    std::shared_ptr<DesktopProjectCostEntryListRepository> m_costs;
    std::shared_ptr<DesktopInvoiceApplyListRepository> m_invoices;
};
