/*
 * Sets up a local service with project payments, stored files and the approval status dictionary,
 * then builds the list controller over the repository of the chosen domain. Routes go in first,
 * then the sign-in, then the controller, whose repository uses the fixture's client. The inherited
 * part supplies the approvals, the page inputs and the waits. The generated payments rotate their
 * codes so that filters and status cells have different values to show.
 */
#pragma once

#include "features/payments/av_project_payment_list_repository.h"
#include "features/payments/desktop_project_payment_list_controller.h"
#include "features/payments/pages/desktop_project_payment_list_page.h"
#include "payment_list_page_world.h"

#include "service/file_routes.h"
#include "service/project_payment_routes.h"
#include "service/tenant_routes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The project payment list page over the local service's payment routes of one domain, signed in to
// that domain, with the shared approval detail over the workflow routes and the stored files.
struct ProjectPaymentListPageWorld
    : PaymentListPageWorldSupport<DesktopProjectPaymentListPage, DesktopProjectPaymentListPageInputs,
                                  DesktopProjectPaymentListController, DesktopProjectPaymentListRow>
{
    std::shared_ptr<ProjectPaymentRoutesState> routes;

    // The base seeds approvals for ids 880001 to 880029, which covers the 23 generated payments,
    // 880001 to 880023.
    explicit ProjectPaymentListPageWorld(bool inAv = false, std::optional<std::vector<Json>> payments = {})
        : PaymentListPageWorldSupport(inAv, inAv ? "/av/project/payment" : "/erp/project/payment", 880001)
    {
        // Fills the seed of the world's own domain alone. An empty vector in `payments` gives an
        // empty list; leaving the argument out is what brings the 23 generated rows.
        ProjectPaymentRoutesSeed seed;
        (av ? seed.avPayments : seed.payments) = payments ? std::move(*payments) : generatePayments(23);
        routes = installProjectPaymentRoutes(fixture.service, std::move(seed));
        FileSeed files;
        // These ids match the "501,502" that the first generated payment names as its attachments.
        files.files = {{"501", "付款合同.pdf"}, {"502", "发票照片.png"}};
        installFileRoutes(fixture.service, std::move(files));
        TenantSeed tenant;
        tenant.dictionaries["erp_approve_status"] = approveStatusDictionary(av);
        installTenantRoutes(fixture.service, tenant);
        signIn();
        controller = std::make_unique<DesktopProjectPaymentListController>(repository());
    }

    std::shared_ptr<DesktopProjectPaymentListRepository> repository()
    {
        ApiClient *client = fixture.client.get();
        if (av) {
            // The rights are lambdas over this world, so a test can change `mayRead` or
            // `mayDelete` after the controller exists. They capture `this`, so the repository must
            // not be used once the world is gone.
            return std::make_shared<AvProjectPaymentListRepository>(
                AvProjectPaymentApi([this] { return mayRead; }, *fixture.scope(), *fixture.registry,
                                    [this] { return mayDelete; }, client));
        }
        return std::make_shared<DesktopProjectPaymentListRepository>(
            DesktopProjectPaymentListApi(ApiOperations::of(*client)), client);
    }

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
            // Days run from 28 down to 1, valid in every month, then the month steps back: row 0
            // is 12-28, row 27 is 12-01, row 28 is 11-28. Up to 336 rows keep the month at 1 or
            // above.
            const int day = 28 - i % 28;
            const int month = 12 - i / 28;
            // The lists of three, four and two values repeat together after 12 rows. Row 5, for
            // example, has the third project, stage "middle", approval "approving" and the amount
            // 1125.50.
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
};
