#pragma once

#include "service/auth_routes.h"
#include "service/base_data_routes.h"
#include "service/local_service.h"
#include "service/tenant_routes.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One account of the demo service.
struct DemoAccount
{
    std::string username;
    std::string password;
    // "factory" or "av".
    std::string businessType;
    std::string openid;
};

// The accounts the README lists.
const std::vector<DemoAccount> &demoAccounts();

// A menu entry of the demo tenants' routers: a page by its component, or a section ("Layout").
nlohmann::ordered_json demoMenu(const std::string &path, const std::string &title,
                                const std::string &component);
// A section of the routers ("Layout") holding the given entries.
nlohmann::ordered_json demoMenuSection(const std::string &path, const std::string &title,
                                       nlohmann::ordered_json children);
// Adds the entries to the routers' section of that path, which is made (last) when there is none yet,
// so that modules sharing a section ("基础设置") each bring their own pages.
void addDemoMenuEntries(nlohmann::ordered_json &routers, const std::string &path, const std::string &title,
                        const nlohmann::ordered_json &entries);
// One entry of a tenant dictionary.
nlohmann::ordered_json demoDictEntry(const std::string &label, const std::string &value, int sort);

// The factory invoice application returned to its applicant: its flow among the factory approvals;
// its record is the invoice module's (demo_invoice_routes.cpp).
struct WorkflowSeed;
void addDemoReturnedInvoiceApply(WorkflowSeed &seed);
// The factory settlement returned to its applicant: its flow among the factory approvals; its record is
// the settlement module's (demo_settlement_routes.cpp).
void addDemoReturnedSettlement(WorkflowSeed &seed);
// The factory expense application returned to its applicant: its flow among the factory approvals;
// its record is the expense module's (demo_expense_routes.cpp).
void addDemoReturnedReimbursement(WorkflowSeed &seed);
// The av expense application waiting for the demo user's approval (8302): its flow among the av
// approvals; its record is the expense module's.
void addDemoReimbursementUnderApproval(WorkflowSeed &seed);
// The factory labour report returned to its applicant: its flow among the factory approvals; its record
// is the labour module's (demo_labor_routes.cpp).
void addDemoReturnedLaborReport(WorkflowSeed &seed);
// The labour report of the tenant waiting for the demo user's approval: its flow among the tenant's
// approvals; its record is the labour module's.
void addDemoLaborReportUnderApproval(WorkflowSeed &seed, bool av);
// The workflow histories of the tenant's stock ledger rows under approval; the rows themselves are the
// inventory module's (demo_inventory_routes.cpp).
void addDemoInventoryHistories(WorkflowSeed &seed, bool av);

// The finished performance payment of the tenant (factory 6951, av 8902) that paid bonuses of the
// finance reports: its flow among the tenant's approvals, its record with the bonuses it paid; the
// bonuses are the finance reports module's (demo_finance_report_routes.cpp).
void addDemoPerformancePayments(WorkflowSeed &seed, bool av);

// Sets the approval status of the seed's business records to what their flows show in the task lists
// (returned, approved, in approval), so that the lists and the details agree.
void alignDemoRecordsWithFlows(WorkflowSeed &seed);

// The standard price of a material of either tenant (its id is the tenant's own) with two places, as
// every record that prices the material names it; `otherwise` for a material no tenant lists.
std::string demoMaterialPrice(const std::string &materialId, const std::string &otherwise);

// The moment as the service writes times ("2026-12-18 09:30:05", local time): what a request creates
// or changes carries it.
std::string demoNow();

// What a route module of the demo gets: the service, the path prefix and the shared route states.
class WorkflowRoutesState;
class InventoryRouteState;
class SystemAccessRouteState;
class SystemDirectoryRouteState;
class ProjectRoutesState;
class LaborRuleRouteState;
class FileRoutesState;
class FinanceDetailRouteState;
class InvoiceApplyRouteState;
class ExpenseApplyRoutesState;
struct WorkflowFlow;

// What one module lends the others, filled as the modules run; read it when a request comes, not
// while the modules are installed.
class PayableRouteState;
class ProjectPaymentRoutesState;
class GeneralPaymentRoutesState;
class CostEntryRoutesState;
class LaborReportRouteState;
class MaterialIssueRouteState;
class SettlementRoutesState;
class ReceivableRouteState;

// One of a tenant's own users as the users and roles module keeps them (added in 用户管理, or given a
// password there): its record, password included, and the records of its enabled roles and of the
// tenant's menu table, which its session's menu and rights are made of.
struct DemoTenantUser
{
    bool av = false;
    nlohmann::ordered_json user;
    std::vector<nlohmann::ordered_json> roles;
    std::vector<nlohmann::ordered_json> menuRecords;
    // The records of its posts.
    std::vector<nlohmann::ordered_json> posts;
};

// The sessions of the tenants' own users, by their tokens: whose they are. A refresh keeps the session.
class DemoTenantSessions final
{
public:
    struct Session
    {
        bool av = false;
        std::string userName;
    };
    // By its access or its refresh token.
    void add(const std::string &token, Session session);
    std::optional<Session> of(const ServiceRequest &request) const;
    std::optional<Session> ofToken(const std::string &token) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Session> m_sessions;
};

struct DemoShared
{
    // The approvals of each tenant, which the work notices act on.
    std::shared_ptr<WorkflowRoutesState> factoryWorkflow;
    std::shared_ptr<WorkflowRoutesState> avWorkflow;
    // Both tenants' projects, which the project list, the forms and the dashboards' counts read.
    std::shared_ptr<ProjectRoutesState> projects;

    // Starts the approval of a record the request's session user just submitted, as the service does
    // on submission: the flow waits at its first node and shows among the user's own applications
    // (我发起的), its applicant and time the user's and the moment's. Fills the flow's ids.
    // With `applicantApproves` the flow waits for the user too (a payment the tenant's finance
    // approver applied for), so that it can be approved in 我的待办.
    void startFlow(bool av, WorkflowFlow flow, const ServiceRequest &request,
                   bool applicantApproves = false) const;
    // The business record kinds ("project/cost-entry/") whose records a module of their own serves,
    // so the approvals read them there; filled before the workflow module runs.
    std::vector<std::string> recordKindsServedElsewhere;
    // Flows a module adds to a tenant's approvals as they are built (a record of its own waiting for
    // approval when the demo starts): (av, the tenant's approvals); filled before the workflow module
    // runs.
    std::vector<std::function<void(bool av, WorkflowSeed &seed)>> seededFlows;
    // Each tenant's users, roles, departments and posts: the users and roles module's, which the
    // directory module edits too.
    std::shared_ptr<SystemAccessRouteState> factoryAccess;
    std::shared_ptr<SystemAccessRouteState> avAccess;
    // The tenant's menu table (菜单管理's records): the menu its sessions are sent is made of it, so an
    // edit there reaches the sidebar once the menu is loaded again. The users and roles module sets it.
    std::function<std::vector<nlohmann::ordered_json>(bool av)> menuTable;
    // Each tenant's dictionaries and notices (通知公告), whose published notices the message centre
    // lists as announcements.
    std::shared_ptr<SystemDirectoryRouteState> factoryDirectory;
    std::shared_ptr<SystemDirectoryRouteState> avDirectory;
    // Whether the tenant's parameters (参数设置) ask for a captcha at sign-in; the parameter module sets
    // it, none asks for one always.
    std::function<bool(bool av)> captchaEnabled;
    // The tenant user of the login name, none when no tenant has one; the users and roles module sets it.
    std::function<std::optional<DemoTenantUser>(const std::string &userName)> tenantUserNamed;
    // Writes the members given into the tenant user's record (个人中心 editing one's own profile).
    std::function<void(bool av, const std::string &userName, const nlohmann::ordered_json &members)>
        changeTenantUser;
    // Who signed in as a tenant user; a demo account's session is none of them.
    std::shared_ptr<DemoTenantSessions> tenantSessions = std::make_shared<DemoTenantSessions>();
    // Each tenant's base data, which several modules fill and the base-data routes answer from.
    std::shared_ptr<BaseDataRouteState> factoryBaseData =
        std::make_shared<BaseDataRouteState>(BaseDataRoutesSeed());
    std::shared_ptr<BaseDataRouteState> avBaseData =
        std::make_shared<BaseDataRouteState>(BaseDataRoutesSeed());
    // Each tenant's stock, which the material issues' stock pre-check reads.
    std::shared_ptr<InventoryRouteState> factoryInventory;
    std::shared_ptr<InventoryRouteState> avInventory;
    // Both tenants' invoice applications, which the receivable board lists once approved.
    std::shared_ptr<InvoiceApplyRouteState> invoiceApplications;
    // Each tenant's one labour calculation rule: the rule page edits it, the attendance previews and
    // the av report form reckon with it.
    std::shared_ptr<LaborRuleRouteState> factoryLaborRule;
    std::shared_ptr<LaborRuleRouteState> avLaborRule;
    // Stores a report made from attendance in the tenant's labour report list and starts its
    // approval; gives the report as stored.
    std::function<nlohmann::ordered_json(bool av, const nlohmann::ordered_json &report,
                                         const ServiceRequest &request)>
        storeLaborReport;
    // Tells the module that keeps a business record that its approval ended: the flow's
    // "businessKey" ("material_issue"), the record's id and its new approval status ("approved",
    // "rejected"). A module may refuse the ending with the service's text (an issue beyond the stock),
    // and then nothing changes.
    using RecordSettler = std::function<std::optional<std::string>(bool av, const std::string &businessId,
                                                                   const std::string &approveStatus)>;
    std::map<std::string, RecordSettler> recordSettlers;
    // Each kind of business record that goes through approval, by its flow's business key
    // ("project"), so that every record the demo starts with in approval or returned has its flow
    // (demo_record_flows.cpp): the id key of its records, the key naming its applicant, the tenant's
    // stored records and the flow a record goes into.
    struct ApprovalKind
    {
        std::string idKey;
        std::string applicantKey;
        std::function<std::vector<nlohmann::ordered_json>(bool av)> records;
        std::function<WorkflowFlow(bool av, const nlohmann::ordered_json &record)> flowOf;
    };
    std::map<std::string, ApprovalKind> approvalKinds;
    // The object storage both tenants upload to and download from.
    std::shared_ptr<FileRoutesState> files;
    // Both tenants' wage and performance items, which the batch payment of details pays.
    std::shared_ptr<FinanceDetailRouteState> financeDetails;
    // Both tenants' reimbursements: the expense form saves them, the reimbursement list and the
    // financial review list them, the batch payment pays them.
    std::shared_ptr<ExpenseApplyRoutesState> expenses;
    // The payable ledger's answer to a batch payment preview or payment of its own business type
    // ("payable"), which shares the paths of the detail pages' batch payment: (av, save, request).
    std::function<ServiceReply(bool av, bool save, const ServiceRequest &request)> payableBatchPayment;
    // Each tenant's payable ledger, whose invoice statuses the expenditure board shows.
    std::shared_ptr<PayableRouteState> factoryPayables;
    std::shared_ptr<PayableRouteState> avPayables;
    // Both tenants' project and general payments, which the expenditure board lists once submitted.
    std::shared_ptr<ProjectPaymentRoutesState> projectPayments;
    std::shared_ptr<GeneralPaymentRoutesState> generalPayments;
    // Both tenants' cost entries, which the settlements and the payable ledger reckon with.
    std::shared_ptr<CostEntryRoutesState> costEntries;
    // Both tenants' labour reports and material issues, whose approved ones are their projects' labour
    // and material costs.
    std::shared_ptr<LaborReportRouteState> laborReports;
    std::shared_ptr<MaterialIssueRouteState> materialIssues;
    // Both tenants' settlements, whose approved ones give their projects' figures in 项目立项.
    std::shared_ptr<SettlementRoutesState> settlements;
    // Both tenants' receivable board, whose receipts the dashboards count as received.
    std::shared_ptr<ReceivableRouteState> receivables;
    // Writes a sign-in of an account into its tenant's login log: who, whether it was let in, the
    // service's answer and the address it came from.
    std::function<void(bool av, const std::string &userName, bool succeeded, const std::string &message,
                       const std::string &address)>
        recordSignIn;
    // The service's refusal of a new flow of the tenant named so (its definition suspended in 流程定义),
    // none when it may start; the workflow administration module sets it.
    std::function<std::optional<std::string>(bool av, const std::string &flowName)> flowStartRefusal;
    std::optional<std::string> refusalToStart(bool av, const std::string &flowName) const;
};

// Installs `create` again on the method and path (a route installed again replaces the earlier one)
// and tells `created` of the record it stored: the domain's newest record (`newest`, told apart by
// `idKey`) before and after the request shows whether it stored one. `created` runs after the
// request, outside the store's lock. A text `refusal` gives refuses the request with it (code 500)
// before anything is stored.
void installDemoCreateTelling(
    LocalService &service, const std::string &method, const std::string &path,
    std::function<ServiceReply(const ServiceRequest &request)> create,
    std::function<std::optional<nlohmann::ordered_json>()> newest, std::string idKey,
    std::function<void(const ServiceRequest &request, const nlohmann::ordered_json &record)> created,
    std::function<std::optional<std::string>(const ServiceRequest &request)> refusal = {});

// What a record's "status" and "approveStatus" become as its approval ends the way the workflow tells
// ("approved", "returned", "cancelled", "resubmitted"): approved and completed; returned to the
// applicant, rejected and still submitted; withdrawn, a draft never submitted; sent again, submitted
// and in approval (the domain's word for it).
std::pair<std::string, std::string> demoSettledStatus(const std::string &ending, bool av);
// A settler of records kept as a list of JSON records under `idKey`: the record of the id, if any,
// takes the settled approval status (demoSettledStatus), and its bill status too when `billStatus`
// (records whose "status" stays "submitted" once approved have none). `change(av, records)` runs the
// edit under the store's lock.
DemoShared::RecordSettler demoListSettler(
    std::function<void(bool av, std::function<void(std::vector<nlohmann::ordered_json> &)>)> change,
    std::string idKey, bool billStatus);
// `settle`, then, when it did not refuse the ending, `then(av, ending)`: what the ending moves in
// another module's records (a project an approved record settles).
DemoShared::RecordSettler demoSettlerThen(DemoShared::RecordSettler settle,
                                          std::function<void(bool av, const std::string &ending)> then);

class EncryptedRequestDecoder;

struct DemoContext
{
    LocalService &service;
    std::string prefix;
    std::shared_ptr<AuthRoutesState> auth;
    std::shared_ptr<TenantRoutesState> tenant;
    // The run's key, which every encrypted request (sign-in, password reset) is decrypted with.
    std::shared_ptr<const EncryptedRequestDecoder> decoder;
    std::shared_ptr<DemoShared> shared = std::make_shared<DemoShared>();
    // See DemoOptions::publicAddress.
    std::string publicAddress = {};
};

using DemoRouteModule = std::function<void(DemoContext &context)>;

// When a route module runs: stage by stage, and within a stage in the order of the modules' names.
enum class DemoRouteStage
{
    // Modules serving routes of their own.
    Features,
    // Modules replacing routes a feature module installed (a route installed again replaces the earlier one).
    Overrides,
    // The approvals, which read DemoShared::recordKindsServedElsewhere as they are installed.
    Workflow,
};

// Route modules add themselves with a static DemoRouteRegistration in their own file under
// tests/service/demo/; installDemoRoutes runs them after the sign-in and tenant routes, by stage.
// Both demo tenants share the service's paths, so an answer depends on who signed in: a token belongs
// to the account that was signed in when it was first seen.
class DemoTokenAccounts final
{
public:
    explicit DemoTokenAccounts(std::shared_ptr<AuthRoutesState> auth);

    // Whether the request's token is the av account's.
    bool isAv(const ServiceRequest &request);

private:
    std::shared_ptr<AuthRoutesState> m_auth;
    std::mutex m_mutex;
    std::map<std::string, bool> m_avByToken;
};

struct DemoRouteRegistration
{
    DemoRouteRegistration(std::string name, DemoRouteModule module,
                          DemoRouteStage stage = DemoRouteStage::Features);
};

struct DemoOptions
{
    std::string prefix = "/prod-api";
    // The RSA private key (PEM) the sign-in bodies are decrypted with; the repository's demo key when empty.
    std::string rsaPrivateKeyPem;
    // The address the clients reach the service at ("https://127.0.0.1:18443"), for the addresses it
    // hands out (its files' downloads); the service's own when empty. A proxy in front names its own.
    std::string publicAddress;
};

struct DemoRoutes
{
    std::shared_ptr<AuthRoutesState> auth;
    std::shared_ptr<TenantRoutesState> tenant;
    // What the modules lend one another: a test reads the world's records through it.
    std::shared_ptr<DemoShared> shared;
};

// The sign-in routes for every demo account, the tenant routes with their seed, and every
// registered module.
DemoRoutes installDemoRoutes(LocalService &service, const DemoOptions &options = {});
