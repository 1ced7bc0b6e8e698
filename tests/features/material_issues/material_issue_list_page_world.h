/*
 * Serves the material issue list page from seeded routes and owns the controllers the page
 * borrows. The constructor installs the workflow, material issue and tenant routes, signs in, and
 * then builds the dictionaries, list controller, context and approval controller. open() turns
 * these into page inputs, shows the page and waits for its reads, while the page's create and edit
 * callbacks land in the counters for the test to check. The destructor takes the parts down in the
 * opposite direction, page first.
 */
#pragma once

#include "features/material_issues/desktop_material_issue_list_api.h"
#include "features/material_issues/desktop_material_issue_list_controller.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"
#include "features/material_issues/pages/desktop_material_issue_list_page.h"
#include "material_issue_seed.h"
#include "service/tenant_routes.h"
#include "support/list_page_world.h"

#include <QtCore/QDateTime>

// The material issue list page over the factory routes of the local service, with the approval
// section over the workflow routes: ten applications of 2026 (drafts, returned and approved ones of
// both directions), the stored outbound 5 and inbound 6 with their lines among them.
struct MaterialIssueListPageWorld : ListPageWorldSupport<DesktopMaterialIssueListPage>
{
    // Declared first among these members and so destroyed last: the controllers below work through
    // its client and service.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<MaterialIssueRouteState> routes;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopMaterialIssueListController> controller;
    std::unique_ptr<DesktopWorkspaceContextController> context;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    int creates = 0;
    int inboundCreates = 0;
    QStringList edits;

    MaterialIssueListPageWorld()
    {
        installWorkflowRoutes(fixture.service,
                              waitingApprovalsSeed({"5", "101"}, "仓库审核", "李四", "请核对数量"));
        MaterialIssueRoutesSeed seed = materialIssueSeed();
        seed.factory.applications[0]["createTime"] = "2026-12-29 09:00:00";
        seed.factory.applications[1]["createTime"] = "2026-12-29 08:00:00";
        // Eight generated rows join the two stored applications, which makes ten. They are changed
        // before being copied into the seed, because a later change to rows would not reach the
        // routes.
        std::vector<nlohmann::ordered_json> rows = materialIssueListRows(8);
        rows[1]["approveStatus"] = "rejected";
        // A decided or running approval goes with a submitted application, so both fields are set
        // together here and for the next row.
        rows[2]["status"] = "submitted";
        rows[2]["approveStatus"] = "approved";
        rows[3]["status"] = "submitted";
        rows[3]["approveStatus"] = "approving";
        for (const auto &row : rows) {
            seed.factory.applications.push_back(row);
        }
        routes = installMaterialIssueRoutes(fixture.service, std::move(seed));
        // The dictionaries the approval section's business detail reads.
        TenantSeed tenant;
        tenant.dictionaries["erp_approve_status"] = approveStatusDictionary(false);
        tenant.dictionaries["erp_bill_status"] = nlohmann::ordered_json::array(
            {listDictEntry("草稿", "draft", 1), listDictEntry("已提交", "submitted", 2)});
        tenant.dictionaries["erp_material_operation_type"] = nlohmann::ordered_json::array(
            {listDictEntry("出库", "outbound", 1), listDictEntry("入库", "inbound", 2)});
        installTenantRoutes(fixture.service, tenant);
        fixture.signIn();
        // Built after the sign-in, and kept as a member because the approval controller is given a
        // reference to it.
        dictionaries = listPageDictionaries(fixture);
        auto repository = std::make_shared<DesktopMaterialIssueListRepository>(
            DesktopMaterialIssueListApi(ApiOperations::of(*fixture.client, *fixture.scope())));
        controller = std::make_unique<DesktopMaterialIssueListController>(
            repository, [] { return QDateTime(QDate(2026, 12, 30), QTime(10, 0)); });
        context = std::make_unique<DesktopWorkspaceContextController>();
        approval.reset(buildListPageApproval(fixture, *dictionaries));
    }

    ~MaterialIssueListPageWorld()
    {
        // The page belongs to the base class, which is destroyed after this struct's own members.
        // Without this reset it would outlive the controllers it holds as raw pointers.
        page.reset();
        approval.reset();
        controller->dispose();
    }

    // Without rights the three callbacks stay empty and the delete and export flags are false. The
    // callbacks capture this world, so it has to stay at its address while the page lives.
    DesktopMaterialIssueListPageInputs inputs(bool rights = true, bool approvalsVisible = true)
    {
        DesktopMaterialIssueListPageInputs made;
        made.controller = controller.get();
        made.context = context.get();
        made.approvalDetail = approval.get();
        made.approvalsVisible = approvalsVisible;
        made.mayDelete = rights;
        made.mayExport = rights;
        if (rights) {
            made.create = [this] { ++creates; };
            made.createInbound = [this] { ++inboundCreates; };
            made.edit = [this](const DesktopMaterialIssueListRow &row) { edits.append(row.issueId); };
        }
        return made;
    }

    bool open(bool rights = true, bool approvalsVisible = true)
    {
        return showPage(inputs(rights, approvalsVisible), [this] { return settled(); });
    }

    // Detail reads count too, so a test that opens a row can use idle() to wait for the detail as
    // well as the list.
    bool settled() const { return !controller->isLoading() && !controller->isDetailLoading(); }
    // Waits until no list or detail read runs.
    bool idle() const
    {
        return waitUntil([this] { return settled(); });
    }
};
