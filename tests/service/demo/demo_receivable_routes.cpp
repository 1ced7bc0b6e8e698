#include "demo_routes.h"

#include "service/invoice_apply_routes.h"
#include "service/receivable_routes.h"

#include <memory>
#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

OrderedJson demoReceipt(const std::string &amount, const std::string &date, const std::string &who,
                        const std::string &remark)
{
    return {{"receiptAmount", amount},
            {"receiptDate", date},
            {"createByName", who},
            {"remark", remark.empty() ? OrderedJson() : OrderedJson(remark)}};
}

ReceivableReceipts receipts(std::vector<OrderedJson> records, const std::string &status = "unreceived",
                            bool pending = false)
{
    ReceivableReceipts kept;
    kept.records = std::move(records);
    kept.receiptStatus = status;
    kept.markPending = pending;
    return kept;
}

// What the demo's issued invoices received: partly and fully received ones, one
// received in full but not yet marked, marks waiting for approval (the
// factory's 6401 on 6901) and ones without receipts.
ReceivableRoutesSeed demoReceivables()
{
    ReceivableRoutesSeed seed;
    seed.operatorName = "演示管理员";
    // The receipt mark 6401 of the sample approvals waits on 6901.
    seed.factory["6901"] =
        receipts({demoReceipt("10000.00", "2026-12-05 10:30:00", "王芳", "首笔回款")}, "unreceived", true);
    seed.factory["6908"] = receipts({demoReceipt("6000.00", "2026-07-20 09:00:00", "王芳", ""),
                                     demoReceipt("6000.00", "2026-08-18 14:20:00", "王芳", "尾款")},
                                    "all_received");
    seed.factory["6909"] = receipts({demoReceipt("1200.00", "2026-07-10 11:00:00", "李娜", "")});
    seed.factory["6911"] = receipts({demoReceipt("8450.50", "2026-04-30 16:00:00", "王芳", "一次付清")});
    seed.factory["6912"] = receipts({demoReceipt("2000.00", "2026-04-15 10:00:00", "张伟", "")});
    seed.av["8806"] = receipts({demoReceipt("2000.00", "2026-08-30 10:00:00", "黄涛", "预付款到账")});
    seed.av["8807"] = receipts({demoReceipt("10006.00", "2026-08-05 15:00:00", "黄涛", "")}, "all_received");
    seed.av["8808"] =
        receipts({demoReceipt("6000.00", "2026-07-15 09:40:00", "周敏", "")}, "unreceived", true);
    seed.av["8810"] = receipts({demoReceipt("1000.00", "2026-05-08 11:10:00", "吴静", "")});
    return seed;
}

// The receivable board of both tenants under 财务: the approved invoice
// applications the invoices module keeps (so a new approval shows on the board)
// with what they received; a partial receipt moves the amounts, a full one
// waits for approval. Runs after the invoices module (the same stage, a later
// name), whose store it reads.
const DemoRouteRegistration receivableRoutesRegistration(
    "receivables",
    [](DemoContext &context) {
        context.tenant->change([](TenantSeed &seed) {
            addDemoMenuEntries(
                seed.routers, "/finance", "财务",
                OrderedJson::array({demoMenu("receivable", "应收看板", "erp/finance/receivable/index")}));
            seed.avComponents["erp/finance/receivable/index"] = "av/finance/receivable/index";
        });
        if (!context.shared->invoiceApplications) {
            return;
        }
        installReceivableRoutes(context.service, context.shared->invoiceApplications, demoReceivables(),
                                context.prefix);
    },
    DemoRouteStage::Overrides);

} // namespace
