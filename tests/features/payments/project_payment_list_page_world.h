#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/payments/av_project_payment_list_repository.h"
#include "features/payments/desktop_project_payment_list_controller.h"
#include "features/payments/pages/desktop_project_payment_list_page.h"

#include "service/file_routes.h"
#include "service/project_payment_routes.h"
#include "service/tenant_routes.h"
#include "support/list_page_world.h"
#include "support/test_support.h"

#include <QtCore/QDate>

#include <memory>
#include <string>
#include <vector>

// The project payment list page over the local service's payment routes of one domain, signed in to
// that domain, with the shared approval detail over the workflow routes and the stored files.
struct ProjectPaymentListPageWorld : ListPageWorldSupport<DesktopProjectPaymentListPage>
{
    using Json = nlohmann::ordered_json;

    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ProjectPaymentRoutesState> routes;
    std::shared_ptr<WorkflowRoutesState> workflow;
    std::unique_ptr<DesktopProjectPaymentListController> controller;
    DesktopWorkspaceContextController context;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    QList<DesktopProjectPaymentListRow> edited;
    int created = 0;
    bool av = false;
    // The av API's rights.
    bool mayRead = true;
    bool mayDelete = true;

    explicit ProjectPaymentListPageWorld(bool inAv = false, std::optional<std::vector<Json>> payments = {})
        : av(inAv)
    {
        workflow = installWorkflowRoutes(fixture.service, paymentWorkflowSeed());
        ProjectPaymentRoutesSeed seed;
        (av ? seed.avPayments : seed.payments) = payments ? std::move(*payments) : generatePayments(23);
        routes = installProjectPaymentRoutes(fixture.service, std::move(seed));
        FileSeed files;
        files.files = {{"501", "付款合同.pdf"}, {"502", "发票照片.png"}};
        installFileRoutes(fixture.service, std::move(files));
        TenantSeed tenant;
        tenant.dictionaries["erp_approve_status"] = Json::array(
            {dictEntry("未提交", "not_submitted", 1), dictEntry("审批中", av ? "pending" : "approving", 2),
             dictEntry("已通过", "approved", 3), dictEntry("已驳回", "rejected", 4)});
        installTenantRoutes(fixture.service, tenant);
        fixture.signIn(QStringLiteral("access-1"),
                       av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        dictionaries = listPageDictionaries(fixture);
        approval.reset(buildListPageApproval(fixture, *dictionaries));
        controller = std::make_unique<DesktopProjectPaymentListController>(repository());
    }

    ~ProjectPaymentListPageWorld() { page.reset(); }

    std::shared_ptr<DesktopProjectPaymentListRepository> repository()
    {
        ApiClient *client = fixture.client.get();
        if (av) {
            return std::make_shared<AvProjectPaymentListRepository>(
                AvProjectPaymentApi([this] { return mayRead; }, *fixture.scope(), *fixture.registry,
                                    [this] { return mayDelete; }, client));
        }
        return std::make_shared<DesktopProjectPaymentListRepository>(
            DesktopProjectPaymentListApi(ApiOperations::of(*client)), client);
    }

    static Json dictEntry(const char *label, const char *value, int sort)
    {
        return Json{{"dictCode", sort}, {"dictSort", sort}, {"dictLabel", label}, {"dictValue", value}};
    }

    static std::string year() { return std::to_string(QDate::currentDate().year()); }

    // Payments 880001 on, newest first, each of the current year, with rotating codes; the first
    // names two stored files.
    static std::vector<Json> generatePayments(int count)
    {
        static const char *const projects[] = {"滨江花园二期景观改造", "城南学校", "高新园区管网"};
        static const char *const methods[] = {"bank_transfer", "cash", "credit"};
        static const char *const stages[] = {"advance", "middle", "final", "all_issued"};
        static const char *const invoices[] = {"unissued", "issued", "not_required"};
        static const char *const approvals[] = {"approved", "approving", "rejected", "not_submitted"};
        std::vector<Json> payments;
        for (int i = 0; i < count; ++i) {
            const int day = 28 - i % 28;
            const int month = 12 - i / 28;
            Json payment{{"paymentId", std::to_string(880001 + i)},
                         {"projectNameSnapshot", projects[i % 3]},
                         {"projectManagerNameSnapshot", i % 2 ? "李工" : "王经理"},
                         {"clientNameSnapshot", "滨江置业"},
                         {"payeeName", i % 2 ? "张三" : "华东建材有限公司"},
                         {"submitDate", year() + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-" +
                                            (day < 10 ? "0" : "") + std::to_string(day) + " 09:30:00"},
                         {"paymentAmount", std::to_string(1000 + i * 25) + ".50"},
                         {"paymentMethod", methods[i % 3]},
                         {"paymentStage", stages[i % 4]},
                         {"invoiceStatus", invoices[i % 3]},
                         {"invoiceType", "special"},
                         {"taxRate", "13"},
                         {"deptName", "工程部"},
                         {"bankName", "招商银行"},
                         {"bankAccount", "6225 8800 1234 5678"},
                         {"createByName", "管理员"},
                         {"approveStatus", approvals[i % 4]},
                         {"paymentStatus", "unpaid"},
                         {"remark", "按合同约定支付"}};
            if (i == 0) {
                payment["attachmentUrl"] = "501,502";
            }
            payments.push_back(std::move(payment));
        }
        return payments;
    }

    static WorkflowSeed paymentWorkflowSeed()
    {
        std::vector<std::string> ids;
        for (long long id = 880001; id < 880030; ++id) {
            ids.push_back(std::to_string(id));
        }
        return waitingApprovalsSeed(ids, "财务审批", "李四", "请补充发票");
    }

    DesktopProjectPaymentListPageInputs inputs(bool canDelete = true, bool canEdit = true,
                                               bool canCreate = true, bool canExport = true)
    {
        DesktopProjectPaymentListPageInputs result;
        result.policy = av ? DesktopPaymentListPolicy::avReadOnly(true) : DesktopPaymentListPolicy::factory();
        result.approvalDetail = approval.get();
        result.controller = controller.get();
        result.context = &context;
        result.canDelete = canDelete;
        result.canExport = canExport;
        if (av) {
            result.exporter = DesktopProjectPaymentExport(controller->repository());
        }
        if (canCreate) {
            result.onCreate = [this] { ++created; };
        }
        if (canEdit) {
            result.onEdit = [this](const DesktopProjectPaymentListRow &row) { edited.append(row); };
        }
        return result;
    }

    // Builds and shows the page and waits until its first load and restore are done.
    bool open(DesktopProjectPaymentListPageInputs pageInputs)
    {
        page = std::make_unique<DesktopProjectPaymentListPage>(std::move(pageInputs));
        page->resize(1600, 1000);
        page->show();
        return waitUntil([this] {
            return page->isRestored() && !controller->isLoading() && !controller->isSummaryLoading();
        });
    }
    bool open() { return open(inputs()); }

    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isDeleting() && !controller->isDetailLoading() &&
                   !controller->isSummaryLoading() && !controller->isAttachmentsLoading();
        });
    }

    std::string base() const { return av ? "/av/project/payment" : "/erp/project/payment"; }
    std::vector<ServiceRequest> listRequests() const
    {
        return fixture.service.requests("GET", base() + "/list");
    }
    std::size_t historyReads(const QString &id) const { return approvalHistoryReads(fixture, id); }
};
