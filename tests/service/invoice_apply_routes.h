#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What one business domain's invoice application routes hold.
struct InvoiceApplyDomainSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // Stored applications in the service's own order (new ones go first), matched by their trimmed
    // "invoiceApplyId": whole records with the form's keys ("invoiceApplyId", "billNo", "applyType",
    // "profileId", ... "items", "relationItems") and the list's ("createByName", "createTime",
    // "status", "approveStatus").
    std::vector<OrderedJson> applications;
    // {"profileId","invoiceTitle","customerShortName","taxNo","bankName","bankAccount","phone",
    // "status"}; no "status" counts as enabled.
    std::vector<OrderedJson> profiles;
    // {"itemId","itemName","status"}; no "status" counts as enabled.
    std::vector<OrderedJson> invoiceItems;
    // {"issuerId","issuerName","status"}; no "status" counts as enabled.
    std::vector<OrderedJson> issuers;
    // {"projectId","projectNo","projectName","clientName",...,"clientProfileId","selectable"}; the av
    // rows also "invoiceStatus" and "projectReceivableAmount". A row without "clientProfileId" belongs
    // to every profile, one without "selectable" counts as selectable.
    std::vector<OrderedJson> projects;
};

// What the invoice application routes of both domains hold.
struct InvoiceApplyRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    InvoiceApplyDomainSeed factory;
    InvoiceApplyDomainSeed av;
    // Dictionary rows by type ("erp_invoice_apply_type", "erp_invoice_type", "erp_invoice_stage",
    // "erp_invoice_status", "erp_tax_rate"), the same in both domains; an unknown type answers an
    // empty list.
    std::map<std::string, OrderedJson> dictionaries;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;
    // New applications are theirs, created at this time, and numbered from `nextId`.
    std::string userName = "管理员";
    std::string createTime = "2026-03-09 10:00:00";
    long long nextId = 990001;
    // Whether an application in approval or approved is refused changes and deletes, as the service
    // refuses them.
    bool refusesHeldRecords = false;

    InvoiceApplyDomainSeed &domain(bool isAv) { return isAv ? av : factory; }
    const InvoiceApplyDomainSeed &domain(bool isAv) const { return isAv ? av : factory; }
};

struct InvoiceApplyRoutesOptions
{
    // Put before every path (the demo's "/prod-api").
    std::string prefix;
    // The dictionaries are read by other forms too; leave them to those forms' routes when they are
    // installed on the same service.
    bool installDictionaries = true;
};

// The invoice application routes of both domains over one store; changeable while the service runs.
// Other route files (the list, summary and delete routes) work on the same store through `change`,
// `read` and the public functions below.
class InvoiceApplyRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    // `prefix`: the one the routes are installed under, left out of the recorded reads.
    explicit InvoiceApplyRouteState(InvoiceApplyRoutesSeed seed, std::string prefix = {});

    // Runs `change` on the seed under the lock.
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    // Runs `reader` on the seed under the lock and gives its result.
    template <typename Reader>
    auto read(Reader reader) const
    {
        std::lock_guard lock(m_mutex);
        return reader(m_seed);
    }
    InvoiceApplyRoutesSeed seed() const;
    std::optional<OrderedJson> application(bool av, const std::string &invoiceApplyId) const;

    // The bodies of the creates (POST) and updates (PUT) received in the domain, oldest first.
    std::vector<OrderedJson> created(bool av) const;
    std::vector<OrderedJson> updated(bool av) const;
    // The targets (path and raw query, prefix left out) of the option, dictionary and detail reads
    // received, oldest first.
    std::vector<std::string> reads() const;

    // Stores the body first with a new "invoiceApplyId", a "billNo", the applicant and the time, status
    // "submitted" and the domain's approval status in review ("approving", av "pending").
    ServiceReply create(bool av, const ServiceRequest &request);
    // Refuses an unknown "invoiceApplyId"; the body's keys replace the stored ones.
    ServiceReply update(bool av, const ServiceRequest &request);
    ServiceReply detail(bool av, const std::string &invoiceApplyId, const ServiceRequest &request);
    // Enabled rows only when "status" asks for them, paged by "pageNum"/"pageSize" as {"rows","total"}.
    ServiceReply profileOptions(bool av, const ServiceRequest &request);
    ServiceReply invoiceItemOptions(bool av, const ServiceRequest &request);
    // A bare list; disabled issuers only with "includeDisabled" true.
    ServiceReply issuerOptions(bool av, const ServiceRequest &request);
    // The profile's projects ("clientProfileId", av "referenceProfileId"), "projectName" contained,
    // "selectable" equal; one page as the data list in both domains.
    ServiceReply projectOptions(bool av, const ServiceRequest &request);
    ServiceReply dictionary(const std::string &dictType, const ServiceRequest &request);
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    void recordRead(const ServiceRequest &request);

    mutable std::mutex m_mutex;
    InvoiceApplyRoutesSeed m_seed;
    const std::string m_prefix;
    std::vector<OrderedJson> m_created[2];
    std::vector<OrderedJson> m_updated[2];
    std::vector<std::string> m_reads;
};

// Factory: POST and PUT "/erp/finance/invoice", GET "/erp/finance/invoice/{id}", the selectors
// "/erp/selector/invoice-profile/options", "/erp/selector/invoice-item/options",
// "/erp/selector/invoiceIssuers", "/erp/selector/project/options". Av: POST and PUT
// "/av/finance/invoice/save", GET "/av/finance/invoice/{id}", "/av/selector/all-invoice-profile/options",
// "/av/selector/invoice-item/options", "/av/selector/invoiceIssuers", "/av/selector/project/options".
// As the options say, "/system/dict/data/type/{type}".
//
// The detail routes are also the approval detail's business records: with the workflow routes on the
// same service, install these after them (the pattern installed last answers), or leave
// "finance/invoice/" out of installWorkflowRoutesPerRequest.
std::shared_ptr<InvoiceApplyRouteState> installInvoiceApplyRoutes(LocalService &service,
                                                                  InvoiceApplyRoutesSeed seed = {},
                                                                  InvoiceApplyRoutesOptions options = {});
