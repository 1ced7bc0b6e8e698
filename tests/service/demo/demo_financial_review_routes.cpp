#include "demo_routes.h"

#include "service/expense_apply_routes.h"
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
        const std::weak_ptr<ExpenseApplyRoutesState> kept = expenses;
        seed.onPaid = [kept](const std::string &type, const std::vector<std::string> &ids) {
            if (const auto store = kept.lock(); store && type == "reimbursement") {
                store->markPaid(false, ids);
            }
        };
        installFinancialBatchPaymentRoutes(context.service, std::move(seed), context.prefix,
                                           context.shared->payableBatchPayment);
    },
    DemoRouteStage::Overrides);

} // namespace
