/*
 * Builds everything a general payment list page needs to run against the local service, in the erp
 * or the av domain. The constructor installs the payment, file and dictionary routes, signs in,
 * and then creates the controller over the repository that fits the domain. Tests go on working
 * through the kept route state, the permission flags and the count of dictionary reads.
 */
#pragma once

#include "features/payments/av_admin_payment_repository.h"
#include "features/payments/desktop_general_payment_list_controller.h"
#include "features/payments/pages/desktop_general_payment_list_page.h"
#include "payment_list_page_world.h"

#include "service/file_routes.h"
#include "service/general_payment_routes.h"
#include "service/tenant_routes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The general payment list page over the local service's general payment routes of one domain,
// signed in to that domain, with the shared approval detail over the workflow routes, the stored
// files and the fee type dictionary ("daily" relabelled, "travel" added).
struct GeneralPaymentListPageWorld
    : PaymentListPageWorldSupport<DesktopGeneralPaymentListPage, DesktopGeneralPaymentListPageInputs,
                                  DesktopGeneralPaymentListController, DesktopGeneralPaymentListRow>
{
    // The state returned by the route installer, kept so that tests can reach the routes after
    // construction.
    std::shared_ptr<GeneralPaymentRoutesState> routes;

    explicit GeneralPaymentListPageWorld(bool inAv = false, std::optional<std::vector<Json>> payments = {})
        : PaymentListPageWorldSupport(inAv, inAv ? "/av/admin/payment" : "/erp/admin/payment", 890001)
    {
        // Only the list of the chosen domain is filled. Without an argument it gets 23 generated
        // payments; a vector passed in replaces them even when it is empty.
        GeneralPaymentRoutesSeed seed;
        (av ? seed.avPayments : seed.payments) = payments ? std::move(*payments) : generatePayments(23);
        const Json feeTypes = Json::array({{{"dictValue", "daily"}, {"dictLabel", "日常开销"}},
                                           {{"dictValue", "travel"}, {"dictLabel", "差旅"}}});
        GeneralPaymentRoutesOptions options;
        // The tenant's dictionary route serves them.
        options.installDictionaries = false;
        routes = installGeneralPaymentRoutes(fixture.service, std::move(seed), options);
        FileSeed files;
        files.files = {{"601", "报销单.pdf"}, {"602", "收据照片.png"}};
        installFileRoutes(fixture.service, std::move(files));
        TenantSeed tenant;
        tenant.dictionaries["erp_admin_fee_type"] = feeTypes;
        installTenantRoutes(fixture.service, tenant);
        signIn();
        // Comes last because repository() dereferences the fixture's client and, for av, its
        // scope.
        controller = std::make_unique<DesktopGeneralPaymentListController>(repository());
    }

    std::shared_ptr<DesktopGeneralPaymentListRepository> repository()
    {
        ApiClient *client = fixture.client.get();
        if (av) {
            // The callbacks read the flags at each call, so a test can flip mayRead or mayDelete
            // after the page is built. They capture this, so the world must outlive the
            // repository.
            return std::make_shared<AvAdminPaymentRepository>(
                AvAdminPaymentApi([this] { return mayRead; }, *fixture.scope(), *fixture.registry,
                                  [this] { return mayDelete; }, client));
        }
        // The erp repository takes no permission callbacks, so the two flags have no effect
        // through it.
        return std::make_shared<DesktopGeneralPaymentListRepository>(
            DesktopGeneralPaymentListApi(ApiOperations::of(*client)), client);
    }

    bool othersLoading() const override { return controller->isFeeTypeLabelsLoading(); }

    // Payments 890001 on, newest first, each of the current year, with rotating codes; the first
    // names two stored files.
    static std::vector<Json> generatePayments(int count)
    {
        // The dictionary seeded above has labels for "daily" and "travel" only, so "office" and
        // "rent" rows arrive without one. Each modulus below must match the length of its array.
        static const char *const feeTypes[] = {"daily", "office", "rent", "travel", "office"};
        static const char *const payees[] = {"王五", "华东办公用品有限公司", "李娜"};
        static const char *const methods[] = {"bank_transfer", "cash", "credit"};
        static const char *const invoices[] = {"issued", "unissued", "not_required"};
        static const char *const approvals[] = {"approved", "approving", "rejected", "not_submitted"};
        std::vector<Json> payments;
        for (int i = 0; i < count; ++i) {
            // Days run from 28 down to 1, then the month steps back: row 0 is 12-28, row 27 is
            // 12-01, row 28 is 11-28. Stopping at day 28 keeps each date valid in February too,
            // and the month stays at 1 or above for up to 336 rows.
            const int day = 28 - i % 28;
            const int month = 12 - i / 28;
            Json payment{{"paymentId", std::to_string(890001 + i)},
                         {"feeType", feeTypes[i % 5]},
                         {"paymentAmount", std::to_string(800 + i * 20) + ".50"},
                         {"paymentMethod", methods[i % 3]},
                         {"supplierName", i % 3 == 2 ? "华东办公用品有限公司" : ""},
                         {"payeeName", payees[i % 3]},
                         {"bankName", "招商银行"},
                         {"bankAccount", "6225 8800 1234 5678"},
                         {"invoiceStatus", invoices[i % 3]},
                         {"invoiceType", "special"},
                         {"taxRate", "6"},
                         {"createTime", year() + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-" +
                                            (day < 10 ? "0" : "") + std::to_string(day) + " 10:15:00"},
                         {"createByName", "管理员"},
                         {"approveStatus", approvals[i % 4]},
                         {"remark", "季度办公支出"}};
            // These ids must match the files the constructor seeds.
            if (i == 0) {
                payment["attachmentUrl"] = "601,602";
            }
            payments.push_back(std::move(payment));
        }
        return payments;
    }

    std::size_t labelReads() const
    {
        // Comparing the count before and after an action shows whether the labels were read again.
        return fixture.service.requestCount("GET", "/system/dict/data/type/erp_admin_fee_type");
    }
};
