/*
 * Seeds the demo server with project and general payments for two tenants, the factory one and the
 * av one, and installs the routes that list, create and edit them. Sample records are computed
 * from an index, so every start gives the same lists, and records already under approval are
 * placed ahead of them. Each kind of payment has one shared state holding a factory list and an av
 * list; the routes, the approval lists and the settlers all work on that state. A create request
 * first asks whether the flow may start, then stores the payment, then starts the flow on a copy
 * of it. The registration at the end ties this together: it seeds the tenant first, installs each
 * state next, and only then adds the handlers and callbacks that need the returned state.
 */
#include "demo_people.h"
#include "demo_routes.h"

#include "service/cost_entry_routes.h"
#include "service/general_payment_routes.h"
#include "service/payment_route_store.h"
#include "service/project_payment_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/service_reply.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

// The choices of both payment forms that no other module serves; the fee types and methods are the
// tenant's own dictionaries already.
void addPaymentDictionaries(TenantSeed &seed)
{
    // These values must stay in step with the codes the sample payments use: demoProjectPayment
    // cycles through the same four stages, and the vocabularies draw their invoice types and tax
    // rates from the two lists below.
    seed.dictionaries["erp_project_payment_stage"] =
        OrderedJson::array({demoDictEntry("预付款", "advance", 1), demoDictEntry("中期款", "middle", 2),
                            demoDictEntry("尾款", "final", 3), demoDictEntry("全款", "all_issued", 4)});
    seed.dictionaries["erp_invoice_type"] =
        OrderedJson::array({demoDictEntry("专票", "special", 1), demoDictEntry("普票", "normal", 2),
                            demoDictEntry("无需发票", "not_required", 3)});
    seed.dictionaries["erp_tax_rate"] = OrderedJson::array(
        {demoDictEntry("1%", "1", 1), demoDictEntry("3%", "3", 2), demoDictEntry("6%", "6", 3),
         demoDictEntry("9%", "9", 4), demoDictEntry("13%", "13", 5), demoDictEntry("无", "none", 6)});
    // Unlike the three lists above, which are replaced whole, this one is extended by reference.
    // The check for "travel" keeps a second call from adding the entry twice, and the sort number
    // is the current size plus one, so a list of five gets the new entry at 6.
    OrderedJson &feeTypes = seed.dictionaries["erp_admin_fee_type"];
    if (std::none_of(feeTypes.begin(), feeTypes.end(),
                     [](const OrderedJson &entry) { return fieldText(entry, "dictValue") == "travel"; })) {
        feeTypes.push_back(demoDictEntry("差旅费", "travel", static_cast<int>(feeTypes.size()) + 1));
    }
}

// Reduces a full project record to the fields that the payment forms' picker and
// demoProjectPayment read. Each value goes through fieldText, so the option holds texts only.
OrderedJson projectOption(const OrderedJson &project)
{
    return {{"projectId", fieldText(project, "projectId")},
            {"projectName", fieldText(project, "projectName")},
            {"projectNo", fieldText(project, "projectNo")},
            {"clientName", fieldText(project, "clientName")},
            {"clientPrincipal", fieldText(project, "clientPrincipal")},
            {"projectManagerId", fieldText(project, "projectManagerId")},
            {"projectManagerName", fieldText(project, "projectManagerName")}};
}

// Keeps the order of the seed, which matters because demoProjectPayment picks its project by
// position in this list.
std::vector<OrderedJson> projectOptionsOf(const ProjectRoutesSeed &projects)
{
    std::vector<OrderedJson> options;
    for (const OrderedJson &project : projects.projects) {
        options.push_back(projectOption(project));
    }
    return options;
}

// Pads to two places for the month and day of demoDate: 7 gives "07" and 12 gives "12". A value of
// 100 or more would come out longer, but demoDate passes at most 28.
std::string twoDigits(std::size_t value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// A date of the demo year, spread over the months before December.
std::string demoDate(std::size_t index, const char *time)
{
    // The month runs from 1 to 11 and the day steps through 1, 8, 15 and 22, so the date is valid
    // in every month. Index 5 at "10:30:00" gives "2026-06-08 10:30:00": month 1 + 5, day 1 + 35 %
    // 28.
    return "2026-" + twoDigits(1 + index % 11) + "-" + twoDigits(1 + (index * 7) % 28) + " " + time;
}

// Spreads the amounts from 800 up to 48799 without randomness, with fifty cents on every third
// one. Index 1 gives "2173.50" and index 2 gives "3546.00".
std::string demoAmount(std::size_t index)
{
    return std::to_string(800 + (index * 1373) % 48000) + (index % 3 == 1 ? ".50" : ".00");
}

// One tenant's ways of paying: the methods, approvals and invoice states its lists show.
struct DemoVocabulary
{
    // Each list is indexed with a remainder of its own size, so none may be empty. The entries are
    // string literals, which is why plain pointers can be kept.
    std::vector<const char *> methods;
    // Lists of different lengths vary the combinations: five approvals against three methods
    // repeat only after fifteen payments.
    std::vector<const char *> approvals;
    // This list and the two after it are read with the same index and have three entries each, so
    // entries at one position always appear together. The last of each belongs together: no
    // invoice required, no invoice type and no tax rate.
    std::vector<const char *> invoiceStates;
    std::vector<const char *> invoiceTypes;
    std::vector<const char *> taxRates;
    // The applicants, people of `tenant`.
    std::vector<const char *> people;
    // Not owned: it points at the object demoPeople returns by reference. demoProjectPayment
    // dereferences it unchecked, so every vocabulary has to set it.
    const DemoTenantPeople *tenant = nullptr;
    // Who is paid in cash or by transfer: subcontractors, carriers and people of the sites.
    std::vector<const char *> payees;
};

// The factory's running approval is coded "approving" and it has a "back" state as well, while the
// av tenant uses "pending" and has no "back"; the two lists can't be swapped.
DemoVocabulary factoryVocabulary()
{
    return {{"bank_transfer", "cash", "credit"},
            {"approved", "approving", "not_submitted", "rejected", "back"},
            {"unissued", "issued", "not_required"},
            {"special", "normal", "not_required"},
            {"13", "6", "none"},
            {"演示管理员", "张伟", "李娜", "王芳"},
            &demoPeople(false),
            {"上海安泰劳务有限公司", "赵德明", "江苏顺达运输有限公司", "钱晓燕", "南京宏远劳务有限公司",
             "上海宏途吊装有限公司", "周婷", "上海浦联电力工程有限公司", "王磊", "上海捷运机械租赁有限公司",
             "刘强", "上海申城环卫服务有限公司"}};
}

// With four approvals, "approved" falls on indexes 0, 4, 8 and so on, which are all even. By the
// rule in fillStates, each approved av sample is therefore also paid, whereas the factory's five
// states leave some approved ones unpaid.
DemoVocabulary avVocabulary()
{
    return {{"bank_transfer", "cash", "credit"},
            {"approved", "pending", "not_submitted", "rejected"},
            {"unissued", "issued", "not_required"},
            {"special", "normal", "not_required"},
            {"13", "6", "none"},
            {"演示管理员", "周敏", "吴静", "黄涛"},
            &demoPeople(true),
            {"深圳声联音响科技有限公司", "何俊", "深圳市速达物流有限公司", "林悦", "广州舞美搭建服务有限公司",
             "唐明", "深圳市鸿运发电机租赁有限公司", "韩雪", "马超", "东莞市创意展览工程有限公司",
             "深圳市安保卫士服务有限公司", "谭晓东"}};
}

// Who is paid: the supplier on credit (its bank details), else a payee of its own.
void payTo(OrderedJson &record, const OrderedJson &supplier, const std::string &method, std::size_t index,
           const DemoVocabulary &words)
{
    // Three cases follow from the method: credit takes name and bank details from the supplier, a
    // bank transfer takes a payee from the vocabulary and a fixed account, and cash takes a payee
    // with both bank fields empty.
    const bool credit = method == "credit";
    record["centralSupplierFlag"] = credit ? "Y" : "N";
    // Without a supplier the id is null while the name below is an empty text. The OrderedJson
    // wrappers give both branches of the conditional one type.
    record["supplierId"] = credit ? OrderedJson(fieldText(supplier, "partnerId")) : OrderedJson();
    record["supplierName"] = credit ? fieldText(supplier, "partnerName") : "";
    record["payeeName"] =
        credit ? fieldText(supplier, "partnerName") : std::string(words.payees[index % words.payees.size()]);
    // True for credit too, but the conditionals below test credit first, so this decides only
    // between a transfer and cash.
    const bool bank = method != "cash";
    record["bankName"] = credit ? fieldText(supplier, "bankName") : bank ? "中国建设银行上海分行" : "";
    record["bankAccount"] = credit ? fieldText(supplier, "bankAccount")
                            : bank ? "6217 0010 3000 5566 821"
                                   : "";
}

// Sets the invoice, approval and payment states from one index, so that they agree with each
// other. The caller chooses the index and can shift it to break the link with its other fields, as
// demoGeneralPayment does.
void fillStates(OrderedJson &record, const DemoVocabulary &words, std::size_t index)
{
    record["invoiceStatus"] = words.invoiceStates[index % words.invoiceStates.size()];
    record["invoiceType"] = words.invoiceTypes[index % words.invoiceTypes.size()];
    record["taxRate"] = words.taxRates[index % words.taxRates.size()];
    // Held as a std::string so that the comparisons below look at the text; two const char
    // pointers would be compared by address.
    const std::string approval = words.approvals[index % words.approvals.size()];
    // Only a payment never submitted is a draft. Rejected and returned ones keep "submitted" and
    // differ in approveStatus alone.
    record["status"] = approval == "not_submitted" ? "draft" : "submitted";
    record["approveStatus"] = approval;
    // Payment needs approval first, so no unapproved record reads as paid. In the factory list
    // index 0 is approved and paid, index 5 is approved but unpaid, and index 10 is paid again.
    const bool paid = approval == "approved" && index % 2 == 0;
    record["paymentStatus"] = paid ? "paid" : "unpaid";
    // The time is null unless the payment is paid, so paymentStatus and paymentTime always agree.
    record["paymentTime"] = paid ? OrderedJson(demoDate(index + 1, "15:00:00")) : OrderedJson();
    record["attachmentUrl"] = "";
    record["createByName"] = words.people[index % words.people.size()];
}

// Builds one stored project payment wholly from its index; only the id comes from outside. The
// project and supplier lists must not be empty, since the index is reduced by their sizes.
OrderedJson demoProjectPayment(long long id, std::size_t index, const std::vector<OrderedJson> &projects,
                               const std::vector<OrderedJson> &suppliers, const DemoVocabulary &words)
{
    static const char *stages[] = {"advance", "middle", "final", "all_issued"};
    const OrderedJson &project = projects[index % projects.size()];
    const std::string method = words.methods[index % words.methods.size()];
    OrderedJson record;
    record["paymentId"] = std::to_string(id);
    // The project's fields are copied into the payment, names under "Snapshot" keys, so the record
    // can be shown without looking the project up again.
    record["projectId"] = fieldText(project, "projectId");
    record["projectNo"] = fieldText(project, "projectNo");
    record["projectNameSnapshot"] = fieldText(project, "projectName");
    record["clientNameSnapshot"] = fieldText(project, "clientName");
    record["clientPrincipalSnapshot"] = fieldText(project, "clientPrincipal");
    record["projectManagerId"] = fieldText(project, "projectManagerId");
    record["projectManagerNameSnapshot"] = fieldText(project, "projectManagerName");
    // The applicant's department.
    const DemoPerson &applicant = words.tenant->named(words.people[index % words.people.size()]);
    // The person is picked with the same index that fillStates uses for createByName, so the
    // department is that of the named applicant. Changing one of the two indexes alone would part
    // them.
    record["deptName"] = words.tenant->departmentName(applicant.deptId);
    record["submitDate"] = demoDate(index, "10:30:00");
    record["paymentAmount"] = demoAmount(index);
    record["paymentMethod"] = method;
    // The 4 is the length of the stages array above and has to change with it.
    record["paymentStage"] = stages[index % 4];
    payTo(record, suppliers[index % suppliers.size()], method, index, words);
    fillStates(record, words, index);
    // Every third payment gets a remark, numbered from one: index 0 is instalment 1, index 3 is
    // instalment 2. The others carry null, not an empty text.
    record["remark"] =
        index % 3 == 0 ? OrderedJson("第 " + std::to_string(index / 3 + 1) + " 期款项") : OrderedJson();
    record["createTime"] = demoDate(index, "10:30:00");
    return record;
}

// Follows demoProjectPayment but has no project, stage or department, and carries a fee type
// instead. The supplier list must not be empty here either.
OrderedJson demoGeneralPayment(long long id, std::size_t index, const std::vector<OrderedJson> &suppliers,
                               const DemoVocabulary &words)
{
    static const char *feeTypes[] = {"office", "daily", "rent", "travel"};
    // Parallel to feeTypes: both are read with index % 4, so a remark describes the fee type at
    // the same position.
    static const char *remarks[] = {"办公耗材", "日常杂费", "场地租金", "出差差旅"};
    const std::string method = words.methods[index % words.methods.size()];
    OrderedJson record;
    record["paymentId"] = std::to_string(id);
    record["feeType"] = feeTypes[index % 4];
    // The offset of 5 keeps the amounts from running level with those of the project payments:
    // index 0 gives "7665.00" where a project payment has "800.00".
    record["paymentAmount"] = demoAmount(index + 5);
    record["paymentMethod"] = method;
    payTo(record, suppliers[index % suppliers.size()], method, index, words);
    // Shifted by one, so the states pair with other methods than in the project list. A paid
    // record gets a payment time of 15:00 on the date that createTime below gives, since both end
    // up calling demoDate with index + 2.
    fillStates(record, words, index + 1);
    record["remark"] = remarks[index % 4];
    record["createTime"] = demoDate(index + 2, "09:15:00");
    return record;
}

// The records the demo approvals open, then `count` more numbered down from `firstId`.
template <typename Make>
std::vector<OrderedJson> demoPayments(const std::vector<OrderedJson> &underApproval, std::size_t count,
                                      long long firstId, Make make)
{
    // The records under approval come first, ahead of the generated ones. With a firstId of 5099
    // and a count of 24 the generated ids run from 5099 down to 5076, so an earlier place in the
    // list means a higher id.
    std::vector<OrderedJson> payments = underApproval;
    for (std::size_t index = 0; index < count; ++index) {
        payments.push_back(make(firstId - static_cast<long long>(index), index));
    }
    return payments;
}

// The stored records of one kind ("/erp/project/payment/") that the approvals name.
std::vector<OrderedJson> approvalRecords(const WorkflowSeed &seed, const std::string &kind)
{
    std::vector<OrderedJson> records;
    for (const auto &[path, record] : seed.records) {
        // rfind from position 0 can match only at the start, which makes this a prefix test: a
        // path that merely contains the kind further on is not taken.
        if (path.rfind(kind, 0) == 0) {
            // The workflow seed is const and keeps its own wording; only the copy for the payment
            // list is changed.
            OrderedJson copy = record;
            // The sample approvals name the middle instalment "progress"; the demo's stages call it "middle".
            if (copy.contains("paymentStage") && copy["paymentStage"] == "progress") {
                copy["paymentStage"] = "middle";
            }
            records.push_back(std::move(copy));
        }
    }
    return records;
}

// The av tenant's payments under approval in the demo workflow, so their approvals open the records
// the lists show.
OrderedJson avProjectPaymentUnderApproval()
{
    // Id 8101 lies above the generated av ids, which start at 8099, so the two can't collide. Its
    // states are those installAvSave gives a new payment: submitted, pending and unpaid.
    return {{"paymentId", "8101"},
            {"billNo", "AVFK202612-0012"},
            {"projectId", "2002"},
            {"projectNo", "XM2002"},
            {"projectNameSnapshot", "华影颁奖盛典扩声"},
            {"clientNameSnapshot", "华影传媒"},
            {"clientPrincipalSnapshot", "陈嘉欣"},
            {"projectManagerNameSnapshot", "林晓峰"},
            {"createByName", "周敏"},
            {"submitDate", "2026-12-10 09:30:00"},
            {"deptName", "工程部"},
            {"paymentAmount", "1200.00"},
            {"paymentMethod", "bank_transfer"},
            {"paymentStage", "advance"},
            {"centralSupplierFlag", "N"},
            {"supplierName", "深圳声联音响科技有限公司"},
            {"payeeName", "深圳声联音响科技有限公司"},
            {"bankName", "平安银行深圳分行"},
            {"bankAccount", "15000098765432"},
            {"invoiceStatus", "issued"},
            {"invoiceType", "special"},
            {"taxRate", "13"},
            {"status", "submitted"},
            {"approveStatus", "pending"},
            {"paymentStatus", "unpaid"},
            {"attachmentUrl", "2862200000000000001"},
            {"remark", "音响设备租赁预付款"},
            {"createTime", "2026-12-10 09:30:00"}};
}

OrderedJson avGeneralPaymentUnderApproval()
{
    // Id 8401 likewise stays clear of the generated run starting at 8399. The fee type is stored
    // as the code "rent"; feeTypeLabel turns it into words when a flow card is made.
    return {{"paymentId", "8401"},
            {"createByName", "演示管理员"},
            {"feeType", "rent"},
            {"paymentAmount", "9800.00"},
            {"paymentMethod", "bank_transfer"},
            {"supplierName", "广州光影舞台设备有限公司"},
            {"payeeName", "广州光影舞台设备有限公司"},
            {"bankName", "招商银行广州分行"},
            {"bankAccount", "6214850200112233"},
            {"invoiceStatus", "unissued"},
            {"invoiceType", "normal"},
            {"taxRate", "6"},
            {"status", "submitted"},
            {"approveStatus", "pending"},
            {"paymentStatus", "unpaid"},
            {"attachmentUrl", ""},
            {"remark", "仓库场地十二月租金"},
            {"createTime", "2026-12-08 09:05:00"}};
}

// A general payment's fee type as its dictionary names it ("office" is 办公费); a code the dictionary
// lacks stays as it came.
std::string feeTypeLabel(const std::string &code)
{
    // Looks the code up in a freshly built set of default dictionaries plus the payment entries,
    // so it needs no tenant at hand. Labels changed in a running tenant's dictionaries are not
    // seen here.
    TenantSeed seed;
    seed.dictionaries = TenantSeed::defaultDictionaries();
    addPaymentDictionaries(seed);
    for (const OrderedJson &entry : seed.dictionaries["erp_admin_fee_type"]) {
        if (fieldText(entry, "dictValue") == code) {
            return fieldText(entry, "dictLabel");
        }
    }
    return code;
}

// The av forms save new and edited payments through one path: an edit names its stored id and
// keeps its states; a new one is numbered on and waits for approval.
// The approval a submitted payment starts: the project payment's or the general payment's flow of the
// tenant, waiting at the finance node among the user's own applications.
WorkflowFlow paymentFlow(bool av, bool project, const OrderedJson &payment)
{
    // Builds the flow only; starting it is left to the caller. The businessKey must equal the keys
    // under which the registration stores recordSettlers and approvalKinds, and businessId is the
    // paymentId they find the record by.
    WorkflowFlow flow;
    flow.businessId = fieldText(payment, "paymentId");
    flow.flowCode = project ? (av ? "av_project_payment" : "erp_project_payment_add")
                            : (av ? "av_admin_payment" : "erp_admin_payment_add");
    // The registration passes these same two names to refusalToStart, so a renamed flow has to be
    // renamed there as well.
    flow.flowName = project ? "项目付款审批" : "综合付款审批";
    flow.businessKey = project ? "project_payment" : "admin_payment";
    flow.type = av ? flow.businessKey : "";
    flow.nodeName = "财务审批";
    flow.approverName = av ? "黄涛" : "李娜";
    // The card's title and first row share this subject: the project's name for a project payment,
    // the label of the fee type for a general one.
    const std::string subject =
        project ? fieldText(payment, "projectNameSnapshot") : feeTypeLabel(fieldText(payment, "feeType"));
    flow.card = workflowCard(std::string(project ? "项目付款-" : "综合付款-") + subject, "", "",
                             project ? "项目付款" : "综合付款", flow.flowCode,
                             {{project ? "项目名称" : "费用类型", subject},
                              {"收款人", fieldText(payment, "payeeName")},
                              {"付款金额", payment.value("paymentAmount", OrderedJson())}});
    return flow;
}

// The payments of one kind as the approvals see them: the tenant's stored payments, each applied for by
// the person it names, and the flow one goes into.
template <typename State>
DemoShared::ApprovalKind paymentApprovalKind(std::weak_ptr<State> kept, bool project)
{
    // The first two entries name the fields holding a payment's id and its applicant. The
    // callbacks that follow list the payments and build the flow for one of them.
    return {"paymentId", "createByName",
            [kept](bool av) {
                // The weak pointer keeps this callback from holding the state alive. Once the
                // state is gone, the list is simply empty.
                const auto store = kept.lock();
                if (!store) {
                    return std::vector<OrderedJson>();
                }
                // Held by value, so the list returned is a snapshot and later edits to the state
                // don't reach it.
                const auto stored = store->seed();
                return av ? stored.avPayments : stored.payments;
            },
            [project](bool av, const OrderedJson &payment) { return paymentFlow(av, project, payment); }};
}

using CreatedPayment = std::function<void(const ServiceRequest &request, const OrderedJson &payment)>;
// The service's refusal to start the payment's flow (its definition suspended), none when it may.
using StartRefusal = std::function<std::optional<std::string>()>;

// The factory create route of a payment state again, telling `created` of the payment it stored;
// a refused start stores nothing.
template <typename State>
void tellCreatedPayments(LocalService &service, const std::string &path, std::shared_ptr<State> state,
                         CreatedPayment created, StartRefusal refusal)
{
    service.on("POST", path, [state, created, refusal](const ServiceRequest &request) -> ServiceReply {
        // Asked before anything is touched, so a refusal leaves both the list and the stamp as
        // they were.
        if (const std::optional<std::string> text = refusal()) {
            return ServiceBody::envelope(500, *text);
        }
        std::size_t before = 0;
        state->change([&](auto &seed) {
            // The create handler answers with a reply, not with the record, so the length
            // beforehand is what shows later whether a payment was really stored.
            before = seed.payments.size();
            // A general payment is stamped with the moment it was made.
            if constexpr (requires { seed.createTime; }) {
                // Set before create runs, because the payment is made there. The requires test
                // lets the same template serve the project state, whose seed need not have this
                // field.
                seed.createTime = demoNow();
            }
        });
        const ServiceReply reply = state->create(request);
        std::optional<OrderedJson> stored;
        state->change([&](auto &seed) {
            // A longer list means create succeeded, and the new payment is taken from the front. A
            // rejected request leaves the length alone, so nothing is rewritten and no flow is
            // started.
            if (seed.payments.size() > before) {
                RouteFields::keepServiceMoney(seed.payments.front(), "paymentAmount");
                stored = seed.payments.front();
            }
        });
        if (stored) {
            // Called with a copy and outside the change callback, so the flow never works on a
            // reference into the list. The client still gets the reply of create unchanged.
            created(request, *stored);
        }
        return reply;
    });
    // An edit stores its amount as money too.
    service.on("PUT", path, [state](const ServiceRequest &request) -> ServiceReply {
        const ServiceReply reply = state->update(request);
        const std::string id = fieldText(request.json(), "paymentId");
        // The amount is brought to its stored form after the update has written it. An id that
        // matches no payment changes nothing here, and the reply of update goes back as it is.
        state->change([&](auto &seed) {
            for (OrderedJson &payment : seed.payments) {
                if (hasTrimmedId(payment, "paymentId", id)) {
                    RouteFields::keepServiceMoney(payment, "paymentAmount");
                }
            }
        });
        return reply;
    });
}

template <typename State>
void installAvSave(LocalService &service, const std::string &path, std::shared_ptr<State> state,
                   std::string createdBy, CreatedPayment onCreated, StartRefusal refusal)
{
    // One handler serves both verbs: whether a request creates or edits is decided by the
    // paymentId in the body, not by POST or PUT.
    const auto save = [state, createdBy, onCreated, refusal](const ServiceRequest &request) -> ServiceReply {
        const OrderedJson body = request.json();
        if (!body.is_object()) {
            return ServiceBody::envelope(400, "请求体格式错误");
        }
        // A new payment starts its flow; an edit keeps the one it has.
        if (fieldText(body, "paymentId").empty()) {
            if (const std::optional<std::string> text = refusal()) {
                return ServiceBody::envelope(500, *text);
            }
        }
        // The change callback can't return a reply itself, so these three carry its outcome out:
        // unknown id, payment held by its approval, or a copy of the payment added.
        bool known = true;
        bool held = false;
        std::optional<OrderedJson> added;
        state->change([&](auto &seed) {
            const std::string id = fieldText(body, "paymentId");
            auto &payments = seed.avPayments;
            const auto stored =
                std::find_if(payments.begin(), payments.end(), [&id](const OrderedJson &payment) {
                    return hasTrimmedId(payment, "paymentId", id);
                });
            // An id that is given but not stored is an error. Without this check the request would
            // fall through and create a new payment under another number.
            if (!id.empty() && stored == payments.end()) {
                known = false;
                return;
            }
            // Checked before the merge, so a payment held by its approval keeps every field as it
            // was.
            if (stored != payments.end() && isHeldByApproval(*stored)) {
                held = true;
                return;
            }
            if (stored != payments.end()) {
                // A merge, not a replacement: keys in the body overwrite the stored ones, and keys
                // it leaves out keep their values. Dates and amount are then brought to their
                // stored form, as for a new payment.
                for (const auto &[key, value] : body.items()) {
                    (*stored)[key] = value;
                }
                PaymentRouteStore::keepServiceDates(*stored);
                RouteFields::keepServiceMoney(*stored, "paymentAmount");
                return;
            }
            OrderedJson created = body;
            PaymentRouteStore::keepServiceDates(created);
            RouteFields::keepServiceMoney(created, "paymentAmount");
            // Assigned after the body is copied, so the server's number, applicant and states win
            // over whatever the form sent. The counter advances inside change; a project seed
            // starting at 9101 hands out 9101, then 9102.
            created["paymentId"] = std::to_string(seed.nextId++);
            created["createByName"] = request.sessionNickName(createdBy);
            // Read after keepServiceDates has run, so both dates have the same form. A body
            // without a submitDate gets the present moment instead.
            created["createTime"] =
                fieldText(created, "submitDate").empty() ? demoNow() : fieldText(created, "submitDate");
            created["status"] = "submitted";
            created["approveStatus"] = "pending";
            created["paymentStatus"] = "unpaid";
            // Copied before the move on the next line empties the record.
            added = created;
            payments.insert(payments.begin(), std::move(created));
        });
        if (held) {
            return ServiceBody::envelope(500, heldByApprovalUpdateText);
        }
        // Only a new payment sets this, so an edit never starts a second flow. An empty callback
        // is allowed and skipped.
        if (added && onCreated) {
            onCreated(request, *added);
        }
        return known ? ServiceBody::ok(nullptr) : ServiceBody::envelope(500, "付款单不存在");
    };
    service.on("POST", path, save);
    service.on("PUT", path, save);
}

// The project and general payments of both demo tenants with their menus, over the demo's projects,
// suppliers (the cost entry module's selectors), departments (the project forms') and dictionaries
// (the tenant's).
const DemoRouteRegistration paymentRoutesRegistration("payments", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        for (const char *feature : {"project_payment", "admin_payment"}) {
            // Adds the feature only when the tenant lacks it, so the list gets no duplicates.
            if (std::find(seed.avFeatures.begin(), seed.avFeatures.end(), feature) == seed.avFeatures.end()) {
                seed.avFeatures.push_back(feature);
            }
        }
        // The av tenant's menu names the av payment pages.
        seed.avComponents["erp/project/payment/index"] = "av/project/payment/index";
        seed.avComponents["erp/admin/payment/index"] = "av/admin/payment/index";
        seed.routers.push_back(demoMenuSection(
            "/payment", "付款",
            OrderedJson::array({demoMenu("project", "项目付款", "erp/project/payment/index"),
                                demoMenu("general", "综合付款", "erp/admin/payment/index")})));
        addPaymentDictionaries(seed);
    });

    // These lists feed both the pickers and the sample payments, so each generated payment names a
    // project or supplier that the forms can offer as well.
    const std::vector<OrderedJson> factoryProjects = projectOptionsOf(demoFactoryProjects());
    const std::vector<OrderedJson> avProjects = projectOptionsOf(demoAvProjects());
    const std::vector<OrderedJson> factorySuppliers = demoFactoryCostEntries().suppliers;
    const std::vector<OrderedJson> avSuppliers = demoAvCostEntries().suppliers;
    WorkflowSeed factoryApprovals = sampleWorkflowSeed();
    // Has to run before approvalRecords reads the seed for either kind of payment, so that the
    // copied records already agree with their flows.
    alignDemoRecordsWithFlows(factoryApprovals);
    const DemoVocabulary factoryWords = factoryVocabulary();
    const DemoVocabulary avWords = avVocabulary();

    ProjectPaymentRoutesSeed projectSeed;
    projectSeed.projects = factoryProjects;
    projectSeed.userName = "演示管理员";
    projectSeed.payments =
        demoPayments(approvalRecords(factoryApprovals, "/erp/project/payment/"), 24, 5099,
                     [&](long long id, std::size_t i) {
                         // Capturing by reference is fine here because demoPayments calls this
                         // before it returns; nothing keeps the lambda.
                         return demoProjectPayment(id, i, factoryProjects, factorySuppliers, factoryWords);
                     });
    projectSeed.avPayments =
        demoPayments({avProjectPaymentUnderApproval()}, 16, 8099, [&](long long id, std::size_t i) {
            return demoProjectPayment(id, i, avProjects, avSuppliers, avWords);
        });
    // Above the fixed id 8101 and the generated runs that start at 5099 and 8099, so a payment
    // saved later can't take one of their numbers.
    projectSeed.nextId = 9101;
    projectSeed.refusesHeldRecords = true;
    ProjectPaymentRoutesOptions projectOptions;
    projectOptions.prefix = context.prefix;
    // Turned off because the demo serves suppliers, dictionaries and departments from other
    // modules.
    projectOptions.installSuppliers = false;
    projectOptions.installDictionaries = false;
    projectOptions.installDepartments = false;
    auto projectPayments =
        installProjectPaymentRoutes(context.service, std::move(projectSeed), projectOptions);

    // The av project picker reads the av tenant's projects on its own path.
    ProjectPaymentRoutesSeed avPickerSeed;
    avPickerSeed.projects = avProjects;
    // A state of its own is needed since projectOptions answers from the projects of its state,
    // and the main one holds the factory's. The route's lambda keeps it alive.
    auto avPicker = std::make_shared<ProjectPaymentRoutesState>(std::move(avPickerSeed));
    context.service.on(
        "GET", context.prefix + "/av/selector/project/options",
        [avPicker](const ServiceRequest &request) { return avPicker->projectOptions(request); });
    const std::shared_ptr<const DemoShared> shared = context.shared;
    // Fixes the tenant and the kind now and leaves the request and payment for later. The inner
    // lambda copies the shared pointer because the routes outlive this registration call.
    const auto starts = [shared](bool av, bool project) {
        return [shared, av, project](const ServiceRequest &request, const OrderedJson &payment) {
            shared->startFlow(av, paymentFlow(av, project, payment), request);
        };
    };
    const auto refuses = [shared](bool av, bool project) {
        return StartRefusal([shared, av, project] {
            return shared->refusalToStart(av, project ? "项目付款审批" : "综合付款审批");
        });
    };
    // Needs the state that installProjectPaymentRoutes returned, so it can only follow that call.
    // Factory payments go through here and av ones through installAvSave, both on the same state.
    tellCreatedPayments(context.service, context.prefix + "/erp/project/payment", projectPayments,
                        starts(false, true), refuses(false, true));
    installAvSave(context.service, context.prefix + "/av/project/payment/save", projectPayments, "演示管理员",
                  starts(true, true), refuses(true, true));

    GeneralPaymentRoutesSeed generalSeed;
    generalSeed.userName = "演示管理员";
    // Only a starting value: tellCreatedPayments overwrites it with the present moment at each
    // factory create.
    generalSeed.createTime = "2026-12-16 09:00:00";
    generalSeed.payments = demoPayments(approvalRecords(factoryApprovals, "/erp/admin/payment/"), 18, 6699,
                                        [&](long long id, std::size_t i) {
                                            return demoGeneralPayment(id, i, factorySuppliers, factoryWords);
                                        });
    generalSeed.avPayments =
        demoPayments({avGeneralPaymentUnderApproval()}, 12, 8399, [&](long long id, std::size_t i) {
            return demoGeneralPayment(id, i, avSuppliers, avWords);
        });
    // Clear of the fixed id 8401 and the generated runs starting at 6699 and 8399, as with the
    // project payments.
    generalSeed.nextId = 9401;
    generalSeed.refusesHeldRecords = true;
    GeneralPaymentRoutesOptions generalOptions;
    generalOptions.prefix = context.prefix;
    generalOptions.installSuppliers = false;
    generalOptions.installDictionaries = false;
    auto generalPayments =
        installGeneralPaymentRoutes(context.service, std::move(generalSeed), generalOptions);
    tellCreatedPayments(context.service, context.prefix + "/erp/admin/payment", generalPayments,
                        starts(false, false), refuses(false, false));
    installAvSave(context.service, context.prefix + "/av/admin/payment/save", generalPayments, "演示管理员",
                  starts(true, false), refuses(true, false));

    context.shared->projectPayments = projectPayments;
    context.shared->generalPayments = generalPayments;
    // A payment's approval settles its record: approved, returned, or withdrawn to a draft (before,
    // a withdrawn payment still read 已提交 and 审批中 in its detail).
    const std::weak_ptr<ProjectPaymentRoutesState> keptProject = projectPayments;
    // The key is the businessKey that paymentFlow sets. The settler is handed a way to edit the
    // right tenant's list inside change, so a settled approval alters the very records the routes
    // show; if the state is gone, the edit is skipped.
    context.shared->recordSettlers["project_payment"] = demoListSettler(
        [keptProject](bool av, std::function<void(std::vector<OrderedJson> &)> edit) {
            if (const auto store = keptProject.lock()) {
                store->change([&](ProjectPaymentRoutesSeed &stored) {
                    edit(av ? stored.avPayments : stored.payments);
                });
            }
        },
        "paymentId", false);
    const std::weak_ptr<GeneralPaymentRoutesState> keptGeneral = generalPayments;
    context.shared->recordSettlers["admin_payment"] = demoListSettler(
        [keptGeneral](bool av, std::function<void(std::vector<OrderedJson> &)> edit) {
            if (const auto store = keptGeneral.lock()) {
                store->change([&](GeneralPaymentRoutesSeed &stored) {
                    edit(av ? stored.avPayments : stored.payments);
                });
            }
        },
        "paymentId", false);
    // The approvals of payments read the records this module keeps.
    context.shared->recordKindsServedElsewhere.push_back("project/payment/");
    // These entries leave out the leading "/erp/" that the paths given to approvalRecords have.
    context.shared->recordKindsServedElsewhere.push_back("admin/payment/");
    // The flag must fit the state: true builds project flows from the project store, false general
    // ones. Swapped, the flows would carry the wrong codes and card texts.
    context.shared->approvalKinds["project_payment"] = paymentApprovalKind(keptProject, true);
    context.shared->approvalKinds["admin_payment"] = paymentApprovalKind(keptGeneral, false);
});

} // namespace
