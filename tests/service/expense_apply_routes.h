#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What one domain's expense routes hold.
struct ExpenseDomainSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // Project options: {"projectId","projectName","projectNo","clientName","clientPrincipal",
    // "projectManagerId","projectManagerName"}; "selectable" "false" leaves one out of the selector.
    std::vector<OrderedJson> projects;
    // The cash loans by project id, then by reimbursee name, as the service answers them (numbers or
    // texts); a pair not listed answers 0.
    std::map<std::string, std::map<std::string, OrderedJson>> loans;
    // Stored applications with the request's keys ("reimbursementId" first), newest first.
    std::vector<OrderedJson> records;
    long long nextId = 6701;
};

struct ExpenseApplyRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    ExpenseDomainSeed factory;
    ExpenseDomainSeed av;
    // "/system/dict/data/type/<type>" of both domains: "erp_invoice_type" and "erp_tax_rate" rows
    // ({"dictLabel","dictValue"}).
    std::map<std::string, OrderedJson> dictionaries;
    // Updates of a record in approval or approved are refused, as the service does.
    bool refusesHeldRecords = false;
    // The user a create is stamped with ("createByName").
    std::string userName = "演示管理员";
    // The moment a create is stamped with; the route's clock when empty.
    std::string now;
};

struct ExpenseApplyRoutesOptions
{
    // Put before every path (the demo's "/prod-api").
    std::string prefix;
    // The project selectors and the dictionaries may be another module's on the same service.
    bool installProjects = true;
    bool installDictionaries = true;
    // When given, the cash loan of a project and reimbursee not in the seed (the demo's, worked out
    // from the ids); 0 otherwise.
    std::function<nlohmann::ordered_json(bool av, const std::string &projectId, const std::string &name)>
        loanOf;
};

// Both domains' expense application routes over their own stores; changeable while the service runs.
// A create stores the body under the next id as submitted and in approval; an update replaces the stored
// application of the body's id (code 500 "报销申请不存在" for another).
class ExpenseApplyRoutesState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit ExpenseApplyRoutesState(
        ExpenseApplyRoutesSeed seed,
        std::function<OrderedJson(bool av, const std::string &projectId, const std::string &name)> loanOf =
            {});

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    ExpenseApplyRoutesSeed seed() const;
    std::optional<OrderedJson> record(bool av, const std::string &reimbursementId) const;
    // The bodies of the creates and updates received, oldest first.
    std::vector<OrderedJson> created(bool av) const;
    std::vector<OrderedJson> updated(bool av) const;
    // Every request the routes answered ("GET /erp/..."), oldest first.
    std::vector<std::string> requests() const;
    // The domain's newest stored application.
    std::optional<OrderedJson> newest(bool av) const;

    ServiceReply projectOptions(bool av, const ServiceRequest &request);
    ServiceReply cashLoan(bool av, const ServiceRequest &request, const std::string &projectId);
    ServiceReply dictionary(const ServiceRequest &request, const std::string &type);
    ServiceReply read(bool av, const ServiceRequest &request, const std::string &reimbursementId);
    ServiceReply save(bool av, const ServiceRequest &request);
    // The reimbursements of the list's filters ("reimbursementType", "reimbursementUserName" and
    // "projectNameSnapshot" contained, "invoiceStatus", "approveStatus", "status", "paymentStatus" with
    // "unpaid" for anything not paid, the reimbursement day between "beginTime" and "endTime" or their
    // "params[…]" forms), sorted as asked and paged.
    ServiceReply list(bool av, const ServiceRequest &request);
    // The exact sums of the filtered records' "reimbursementAmount" with two places: "totalAmount",
    // "paidAmount", "unpaidAmount", and "reimbursementCount".
    ServiceReply summary(bool av, const ServiceRequest &request);
    // DELETE ".../reimbursement/detail/{id}": only an unpaid general ("admin") reimbursement not bound
    // to a payment application goes; any other is refused with code 500.
    ServiceReply removeDetail(bool av, const ServiceRequest &request, const std::string &id);
    // The completed, approved records as details of the batch payment ("paid" when paid or bound).
    std::vector<OrderedJson> payableDetails(bool av) const;
    // A batch payment paid them.
    void markPaid(bool av, const std::vector<std::string> &ids);
    // The ids joined by ","; a held record refuses the whole request when the seed says so.
    ServiceReply remove(bool av, const ServiceRequest &request, const std::string &ids);

private:
    ExpenseDomainSeed &domain(bool av) { return av ? m_seed.av : m_seed.factory; }
    const ExpenseDomainSeed &domain(bool av) const { return av ? m_seed.av : m_seed.factory; }
    void record(const ServiceRequest &request);
    // The stored project reimbursements the list's filters leave, in store order; under the lock.
    std::vector<OrderedJson> filtered(bool av, const ServiceRequest &request) const;

    mutable std::mutex m_mutex;
    ExpenseApplyRoutesSeed m_seed;
    std::vector<OrderedJson> m_created[2];
    std::vector<OrderedJson> m_updated[2];
    std::vector<std::string> m_requests;
    std::function<OrderedJson(bool av, const std::string &projectId, const std::string &name)> m_loanOf;
};

// Factory: "/erp/selector/project/options", "/erp/reimbursement/project/{id}/cash-loan-amount",
// "/erp/reimbursement/{id}", POST/PUT "/erp/reimbursement", "/erp/reimbursement/list",
// "/erp/reimbursement/summary", DELETE "/erp/reimbursement/{ids}" and
// "/erp/reimbursement/detail/{id}"; av: the same under "/av/" with
// POST/PUT "/av/reimbursement/save" and the total under "/av/reimbursement/amount-summary"; and
// "/system/dict/data/type/*".
std::shared_ptr<ExpenseApplyRoutesState> installExpenseApplyRoutes(LocalService &service,
                                                                   ExpenseApplyRoutesSeed seed = {},
                                                                   ExpenseApplyRoutesOptions options = {});

// A project option.
nlohmann::ordered_json expenseProjectOption(long long id, const std::string &name, const std::string &client,
                                            const std::string &principal, const std::string &manager);
// The two dictionaries of the form: invoice types "special", "normal", "not_required" and tax rates
// "3", "6", "13", "none".
std::map<std::string, nlohmann::ordered_json> expenseFormDictionaries();
