#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the factory project payment form's routes hold.
struct ProjectPaymentRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // Stored payments in the service's own order (new ones go first): whole records with the keys of
    // the form ("paymentId", "projectId", "paymentAmount", ... "approveStatus") and of the detail
    // ("createByName", "paymentStatus", "paymentTime").
    std::vector<OrderedJson> payments;
    // The av domain's payments, read and deleted under "/av/project/payment".
    std::vector<OrderedJson> avPayments;
    // Project selector rows: {"projectId","projectName","projectNo","clientName","clientPrincipal",
    // "projectManagerId","projectManagerName","selectable"}; a row without "selectable" counts as
    // selectable.
    std::vector<OrderedJson> projects;
    // {"partnerId","partnerName","bankName","bankAccount","status"}; no "status" counts as enabled.
    std::vector<OrderedJson> suppliers;
    // The department tree as "/system/selector/dept/tree" answers it.
    OrderedJson departments = OrderedJson::array();
    // Dictionary rows by type ("erp_payment_method", "erp_project_payment_stage", "erp_invoice_type",
    // "erp_tax_rate"); an unknown type answers an empty list.
    std::map<std::string, OrderedJson> dictionaries;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;
    // As the service: a record in approval or approved is neither changed nor deleted (the local
    // tests' seeds leave it off to delete and edit records of any status).
    bool refusesHeldRecords = false;
    // New payments are theirs.
    std::string userName = "管理员";
    long long nextId = 770001;
};

struct ProjectPaymentRoutesOptions
{
    // Put before every path (the demo's "/prod-api").
    std::string prefix;
    // The supplier selector, the dictionaries and the department tree are read by other forms too;
    // leave each to those forms' routes when they are installed on the same service.
    bool installSuppliers = true;
    bool installDictionaries = true;
    bool installDepartments = true;
};

// The factory project payment form's routes over one store; changeable while the service runs.
// The project selector filters by "projectName" (contained) and "selectable", the supplier selector
// by "status"; both page by "pageNum"/"pageSize" and answer {"rows","total"} as their data.
class ProjectPaymentRoutesState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit ProjectPaymentRoutesState(ProjectPaymentRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    ProjectPaymentRoutesSeed seed() const;
    std::optional<OrderedJson> payment(const std::string &paymentId) const;

    // The bodies of the creates (POST) and updates (PUT) received, oldest first.
    std::vector<OrderedJson> created() const;
    std::vector<OrderedJson> updated() const;

    ServiceReply create(const ServiceRequest &request);
    // Refuses an unknown "paymentId"; the body's keys replace the stored ones.
    ServiceReply update(const ServiceRequest &request);
    ServiceReply detail(const std::string &paymentId) const;
    // The list reads of either domain: "projectNameSnapshot" and "payeeName" contained, the codes
    // equal, "params[beginTime]"/"params[endTime]" bounding "submitDate"; paged as the lists page.
    ServiceReply list(bool av, const ServiceRequest &request) const;
    // The filtered amounts' sum, a number in the factory domain, a two-place text in av.
    ServiceReply amountSummary(bool av, const ServiceRequest &request) const;
    ServiceReply avDetail(const std::string &paymentId) const;
    // The comma-separated ids; refuses when one is unknown, and then deletes none.
    ServiceReply remove(bool av, const std::string &ids);
    ServiceReply projectOptions(const ServiceRequest &request) const;
    ServiceReply supplierOptions(const ServiceRequest &request) const;
    ServiceReply dictionary(const std::string &dictType) const;
    ServiceReply departments() const;
    // The seeded reply for the request, if any.
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    mutable std::mutex m_mutex;
    ProjectPaymentRoutesSeed m_seed;
    std::vector<OrderedJson> m_created;
    std::vector<OrderedJson> m_updated;
};

// POST and PUT "/erp/project/payment", GET "/erp/project/payment/{id}", and in both domains
// ("/erp/project/payment", "/av/project/payment") GET "/list", "/amount-summary", "/{id}" and
// DELETE "/{ids}"; "/erp/selector/project/options",
// and, as the options say, "/erp/selector/supplier/options", "/system/dict/data/type/{type}" and
// "/system/selector/dept/tree".
std::shared_ptr<ProjectPaymentRoutesState>
installProjectPaymentRoutes(LocalService &service, ProjectPaymentRoutesSeed seed = {},
                            ProjectPaymentRoutesOptions options = {});
