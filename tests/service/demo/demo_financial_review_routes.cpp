#include "demo_routes.h"

#include "service/expense_apply_routes.h"
#include "service/finance_detail_routes.h"
#include "service/receivable_routes.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The financial review of the factory tenant's reimbursements (报销明细 under 财务管理) and the batch
// payment of detail rows: the details are the tenant's completed, approved reimbursements, and a payment
// marks them paid in the expense module's records, so the review's totals move. The payable ledger's own
// batch payments keep going to the ledger. Runs after the feature modules, since it installs the batch
// payment paths again over the ledger's.
const DemoRouteRegistration financialReviewRoutesRegistration(
    "financial_review",
    [](DemoContext &context) {
        context.tenant->change([](TenantSeed &seed) {
            seed.avComponents["erp/finance/reimbursement/index"] = "av/finance/reimbursement/index";
            addDemoMenuEntries(seed.routers, "/finance", "财务",
                               nlohmann::ordered_json::array({demoMenu("reimbursement", "报销明细",
                                                                       "erp/finance/reimbursement/index")}));
        });
        const std::shared_ptr<ExpenseApplyRoutesState> expenses = context.shared->expenses;
        if (!expenses) {
            return;
        }
        FinancialBatchPaymentSeed seed;
        seed.details = expenses->payableDetails(false);
        seed.businessNames["reimbursement"] = "报销付款";
        // The av tenant's reimbursements and both tenants' wage and performance items are paid here
        // too; their ids differ between the tenants, so a payment marks the tenant that holds them.
        for (nlohmann::ordered_json &detail : expenses->payableDetails(true)) {
            seed.details.push_back(std::move(detail));
        }
        const std::shared_ptr<FinanceDetailRouteState> financeDetails = context.shared->financeDetails;
        if (financeDetails) {
            for (const bool av : {false, true}) {
                for (nlohmann::ordered_json &detail : financeDetails->payableDetails(av)) {
                    seed.details.push_back(std::move(detail));
                }
            }
            seed.businessNames["wage"] = "工资付款";
            seed.businessNames["performance"] = "绩效付款";
        }
        const std::weak_ptr<ExpenseApplyRoutesState> kept = expenses;
        const std::weak_ptr<FinanceDetailRouteState> keptDetails = financeDetails;
        seed.onPaid = [kept, keptDetails](const std::string &type, const std::vector<std::string> &ids) {
            if (const auto store = kept.lock(); store && type == "reimbursement") {
                store->markPaid(false, ids);
                store->markPaid(true, ids);
            }
            if (const auto details = keptDetails.lock()) {
                details->markPaid(false, type, ids);
                details->markPaid(true, type, ids);
            }
        };
        // Records approved since (a settlement's bonus lines, a reimbursement) become payable too.
        seed.currentDetails = [kept, keptDetails] {
            std::vector<nlohmann::ordered_json> details;
            for (const bool av : {false, true}) {
                if (const auto store = kept.lock()) {
                    for (nlohmann::ordered_json &detail : store->payableDetails(av)) {
                        details.push_back(std::move(detail));
                    }
                }
                if (const auto held = keptDetails.lock()) {
                    for (nlohmann::ordered_json &detail : held->payableDetails(av)) {
                        details.push_back(std::move(detail));
                    }
                }
            }
            return details;
        };
        installFinancialBatchPaymentRoutes(context.service, std::move(seed), context.prefix,
                                           context.shared->payableBatchPayment);
    },
    DemoRouteStage::Overrides);

} // namespace
