/*
 * Serves the list, detail and delete requests for projects of the factory and av domains, and
 * builds the demo tenants' projects. A seed holds stored records plus a number of generated ones,
 * which are made from their index when needed and take no memory. Positions run through the stored
 * records first and the generated ones after them. list filters and sorts these positions and
 * caches the order for each domain, so another page under the same filters reuses it until remove
 * raises the domain's version. Both domains sit behind one mutex. demoProject starts from a
 * generated record and overwrites the fields a reader of the demo would find artificial.
 */
#include "project_routes.h"

#include "route_fields.h"
#include "sample_names.h"
#include "service_reply.h"

#include <QtCore/QDate>

#include <algorithm>
#include <cstdio>
#include <variant>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

// The leading zero matters beyond looks: list compares and sorts dates as text, and "2026-4-17"
// would sort after "2026-10-01".
std::string twoDigits(int value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// Gives read access in place for count and detail. list and remove choose their domain themselves
// because they write to its cache or its version.
const ProjectRoutesState::Domain &domainOf(bool av, const ProjectRoutesState::Domain &factory,
                                           const ProjectRoutesState::Domain &avDomain)
{
    return av ? avDomain : factory;
}

// Deleted generated records are still counted here, because a position must keep leading to the
// same generated index; list skips them one by one instead.
std::size_t sizeOf(const ProjectRoutesSeed &seed)
{
    return seed.projects.size() + seed.generated;
}

// Maps a position to its record. With 2 stored and 5 generated projects, position 1 is the second
// stored record and position 4 is generated index 2. The position must be below sizeOf(seed),
// which is not checked here.
OrderedJson recordAt(const ProjectRoutesSeed &seed, std::size_t position, bool av)
{
    if (position < seed.projects.size()) {
        return seed.projects[position];
    }
    return generatedProject(position - seed.projects.size(), av);
}

// Stored records are erased from the vector when removed, so only generated positions need the
// look into the deleted ids. The caller passes the record it already has, which saves generating
// it again.
bool isDeleted(const ProjectRoutesSeed &seed, std::size_t position, const OrderedJson &record)
{
    return position >= seed.projects.size() && seed.deleted.count(fieldText(record, "projectId")) > 0;
}

} // namespace

// Depends on nothing but its arguments, so the list, the detail and a repeated request give the
// same record for an index, and it can run without the lock. A key whose value does not apply is
// present with null instead of being left out.
OrderedJson generatedProject(std::size_t index, bool av, long long firstId)
{
    const long long id = firstId + static_cast<long long>(index);
    // Index 100 gives month 100 / 30 + 1 = 4 and day 100 % 28 + 1 = 17, so "2026-04-17". Months
    // stay within 1 to 12 and days within 1 to 28, which makes the date valid in February too.
    // From index 360 on the dates repeat.
    const int dayOfYear = static_cast<int>(index % 360);
    const int month = dayOfYear / 30 + 1;
    const int day = dayOfYear % 28 + 1;
    const std::string date = "2026-" + twoDigits(month) + "-" + twoDigits(day);
    // Index 100 gives "04:40:01": 100 % 24, 100 % 60 and 100 / 60.
    const std::string time = twoDigits(static_cast<int>(index % 24)) + ":" +
                             twoDigits(static_cast<int>(index % 60)) + ":" +
                             twoDigits(static_cast<int>((index / 60) % 60));
    static const char *statuses[] = {"processing", "settled", "closed"};
    const char *approvals[] = {"approved", "not_submitted", av ? "pending" : "approving", "rejected"};
    static const char *invoices[] = {"unissued", "issued", "not_required", "all_issued"};
    static const char *receipts[] = {"unreceived", "all_received"};
    // Every third av record comes from a peer branch. It carries a peer profile and a null client
    // profile, the others the reverse: av index 2 has peerProfileId "7002", index 3 has
    // clientProfileId "5003".
    const bool peer = av && index % 3 == 2;
    OrderedJson record;
    record["projectId"] = id;
    record["projectNo"] = "XM" + std::to_string(id);
    record["projectName"] = "项目 " + std::to_string(id);
    record["clientName"] = "客户公司 " + std::to_string(index % 97);
    record["clientProfileId"] = peer ? OrderedJson() : OrderedJson(std::to_string(5000 + index % 97));
    record["peerProfileId"] = peer ? OrderedJson(std::to_string(7000 + index % 13)) : OrderedJson();
    record["peerName"] = peer ? OrderedJson("同行公司 " + std::to_string(index % 13)) : OrderedJson();
    record["clientPrincipal"] = "负责人 " + std::to_string(index % 50);
    record["projectManagerId"] = 1 + static_cast<long long>(index % 7);
    record["projectManagerName"] = "经理 " + std::to_string(index % 7);
    // Amounts come partly as numbers and partly as text, so whoever reads these records has to
    // accept both forms.
    record["laborCost"] = 1200.0 + static_cast<double>(index % 10);
    record["materialCost"] = "350.50";
    record["paymentAmount"] = 0;
    record["reimbursementAmount"] = "0.00";
    record["costEntryAmount"] = 10.25;
    record["establishDate"] = date + " " + time;
    record["initialProjectAmount"] = std::to_string(10000 + index % 1000) + ".00";
    record["entryDate"] = date + " 08:00:00";
    record["exitDate"] = index % 4 == 0 ? OrderedJson(date + " 18:00:00") : OrderedJson();
    record["contractFinalPaymentTime"] = index % 5 == 0 ? OrderedJson() : OrderedJson(date + " 00:00:00");
    record["projectStatus"] = statuses[index % 3];
    record["approveStatus"] = approvals[index % 4];
    // Null for the same indexes that get "not_submitted" above (1, 5, 9 and so on), so a project
    // that was not submitted has no approval flow. Changing the order of the approvals array would
    // break this pairing.
    record["flowInstanceId"] = index % 4 == 1 ? OrderedJson() : OrderedJson(std::to_string(900000 + index));
    record["attachmentUrl"] = index % 6 == 0 ? "" : std::to_string(300 + index % 9);
    record["finalReceivableAmount"] = "12000.00";
    record["totalCostAmount"] = "1550.50";
    record["profitAmount"] = "10449.50";
    record["invoiceStatus"] = invoices[index % 4];
    record["receiptStatus"] = receipts[index % 2];
    record["remark"] = index % 7 == 0 ? OrderedJson("备注 " + std::to_string(id)) : OrderedJson();
    record["createTime"] = date + " 07:30:00";
    return record;
}

std::vector<OrderedJson> generateProjects(std::size_t count, bool av, long long firstId)
{
    std::vector<OrderedJson> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        records.push_back(generatedProject(i, av, firstId));
    }
    return records;
}

ProjectRoutesState::ProjectRoutesState(ProjectRoutesSeed factory, ProjectRoutesSeed av)
{
    m_factory.seed = std::move(factory);
    m_av.seed = std::move(av);
}

std::size_t ProjectRoutesState::count(bool av) const
{
    std::lock_guard lock(m_mutex);
    const ProjectRoutesSeed &seed = domainOf(av, m_factory, m_av).seed;
    return sizeOf(seed) - seed.deleted.size();
}

OrderedJson ProjectRoutesState::list(bool av, const ServiceRequest &request)
{
    // The page numbers stay out of the cache key below, so that turning the page does not filter
    // and sort again.
    const long long pageNum = pageQuery(request, "pageNum");
    const long long pageSize = pageQuery(request, "pageSize");
    const std::string name = queryText(request, "projectName");
    const std::string client = queryText(request, "clientName");
    const std::string approve = queryText(request, "approveStatus");
    const std::string invoice = queryText(request, "invoiceStatus");
    const std::string receipt = queryText(request, "receiptStatus");
    const std::string projectStatus = queryText(request, "projectStatus");
    const std::string begin = queryText(request, "params[beginTime]");
    const std::string end = queryText(request, "params[endTime]");
    const std::string column = queryText(request, "orderByColumn");
    const bool ascending = queryText(request, "isAsc") == "ascending";
    // The separator keeps neighbouring values apart: name "ab" with no client and name "a" with
    // client "b" would otherwise give the same key and answer each other's rows. A new filter has
    // to be added here as well, or a change of it alone would return the old order.
    const std::string key = name + '\x1f' + client + '\x1f' + approve + '\x1f' + invoice + '\x1f' + receipt +
                            '\x1f' + projectStatus + '\x1f' + begin + '\x1f' + end + '\x1f' + column +
                            '\x1f' + (ascending ? "a" : "d");

    std::unique_lock lock(m_mutex);
    Domain &domain = av ? m_av : m_factory;
    const ProjectRoutesSeed &seed = domain.seed;
    // A rebuild generates every generated record once to test it. The version catches removals,
    // which leave the key as it was.
    if (domain.cachedKey != key || domain.cachedVersion != domain.version) {
        std::vector<std::pair<std::string, std::size_t>> matching;
        for (std::size_t position = 0; position < sizeOf(seed); ++position) {
            const OrderedJson record = recordAt(seed, position, av);
            if (isDeleted(seed, position, record)) {
                continue;
            }
            const std::string established = fieldText(record, "establishDate");
            // An empty filter passes every record. The time bounds are inclusive and compared as
            // text, which follows time order because the fields have fixed widths. An end of
            // "2026-04-17" without a time leaves out "2026-04-17 04:40:01", since the longer text
            // is the greater one.
            const bool keep =
                (name.empty() || fieldText(record, "projectName").find(name) != std::string::npos) &&
                (client.empty() || fieldText(record, "clientName").find(client) != std::string::npos) &&
                (approve.empty() || fieldText(record, "approveStatus") == approve) &&
                (invoice.empty() || fieldText(record, "invoiceStatus") == invoice) &&
                (receipt.empty() || fieldText(record, "receiptStatus") == receipt) &&
                (projectStatus.empty() || fieldText(record, "projectStatus") == projectStatus) &&
                (begin.empty() || established >= begin) && (end.empty() || established <= end);
            if (keep) {
                // The sort key is the field's text, so numbers order by characters: "1200.0" comes
                // before "350.50". Without a column all keys are empty and the stable sort keeps
                // the order of positions.
                matching.emplace_back(column.empty() ? std::string() : fieldText(record, column.c_str()),
                                      position);
            }
        }
        // Descending swaps the operands instead of negating the comparison. Equal keys then still
        // compare as false both ways, as the sort requires, and ties keep their order of
        // positions.
        std::stable_sort(matching.begin(), matching.end(), [ascending](const auto &a, const auto &b) {
            return ascending ? a.first < b.first : b.first < a.first;
        });
        domain.cachedOrder.clear();
        domain.cachedOrder.reserve(matching.size());
        for (const auto &entry : matching) {
            domain.cachedOrder.push_back(entry.second);
        }
        domain.cachedKey = key;
        domain.cachedVersion = domain.version;
    }
    // Stored records are copied under the lock; generated ones are made after it, so that several
    // page requests in flight are answered side by side, as a real service would.
    const std::size_t total = domain.cachedOrder.size();
    const PageSpan span = pageSpan(pageNum, pageSize, total);
    // Each entry is either a copy of a stored record or the index of a generated one, so nothing
    // in it refers to the seed once the lock is released.
    std::vector<std::variant<OrderedJson, std::size_t>> picked;
    for (std::size_t i = span.first; i < span.last; ++i) {
        const std::size_t position = domain.cachedOrder[i];
        if (position < seed.projects.size()) {
            picked.emplace_back(seed.projects[position]);
        } else {
            picked.emplace_back(position - seed.projects.size());
        }
    }
    // From here on neither the seed nor the cached order may be touched, as another request can
    // change both; total and picked already hold what the answer needs.
    lock.unlock();
    OrderedJson rows = OrderedJson::array();
    for (auto &entry : picked) {
        if (auto *record = std::get_if<OrderedJson>(&entry)) {
            rows.push_back(std::move(*record));
        } else {
            rows.push_back(generatedProject(std::get<std::size_t>(entry), av));
        }
    }
    return ServiceBody::page(std::move(rows), static_cast<long long>(total));
}

OrderedJson ProjectRoutesState::detail(bool av, const std::string &id)
{
    std::lock_guard lock(m_mutex);
    const ProjectRoutesSeed &seed = domainOf(av, m_factory, m_av).seed;
    // Stored records are searched first, so one of them wins over a generated record with the same
    // id.
    for (std::size_t position = 0; position < seed.projects.size(); ++position) {
        if (fieldText(seed.projects[position], "projectId") == id) {
            return ServiceBody::ok(seed.projects[position]);
        }
    }
    // Generated ids count up from their first id.
    if (seed.generated > 0 && !id.empty() && std::all_of(id.begin(), id.end(), ::isdigit) && id.size() < 18) {
        // The first id is taken from index 0, so the offset follows the generator's default
        // instead of repeating it here. The limit of 17 digits keeps the conversion within long
        // long.
        const OrderedJson first = generatedProject(0, av);
        const long long offset = std::atoll(id.c_str()) - first["projectId"].get<long long>();
        // The offset is the generated index: with 100 generated projects, the first id gives 0 and
        // the last one 99. The sign is tested before the cast, because a negative offset would
        // turn into a huge unsigned number.
        if (offset >= 0 && static_cast<std::size_t>(offset) < seed.generated && seed.deleted.count(id) == 0) {
            return ServiceBody::ok(generatedProject(static_cast<std::size_t>(offset), av));
        }
    }
    return ServiceBody::envelope(500, "项目不存在");
}

std::vector<OrderedJson> ProjectRoutesState::projects(bool av) const
{
    std::lock_guard lock(m_mutex);
    // Copies the stored records only; the generated ones are not among them.
    return (av ? m_av : m_factory).seed.projects;
}

OrderedJson ProjectRoutesState::remove(bool av, const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    Domain &domain = av ? m_av : m_factory;
    // Checks all ids before the first one is erased, so a refusal leaves every record in place. In
    // "7,8" with 8 held, 7 stays too. The check looks at stored records.
    if (domain.seed.refusesHeldRecords) {
        for (const std::string &id : split(ids, ',')) {
            for (const OrderedJson &record : domain.seed.projects) {
                if (fieldText(record, "projectId") == id && isHeldByApproval(record)) {
                    return ServiceBody::envelope(500, heldByApprovalDeleteText);
                }
            }
        }
    }
    for (const std::string &id : split(ids, ',')) {
        auto &projects = domain.seed.projects;
        const auto before = projects.size();
        projects.erase(
            std::remove_if(projects.begin(), projects.end(),
                           [&id](const OrderedJson &record) { return fieldText(record, "projectId") == id; }),
            projects.end());
        // No stored record had this id, so it is noted for list and detail to leave out the
        // generated record that carries it.
        if (projects.size() == before) {
            domain.seed.deleted.insert(id);
        }
    }
    // The cached order holds positions, and erasing shifts them. After one of 3 stored records is
    // erased, an old position 2 would lead to generated index 0 instead of the third stored
    // record.
    ++domain.version;
    return ServiceBody::envelope(200, "操作成功");
}

std::shared_ptr<ProjectRoutesState> installProjectRoutes(LocalService &service, ProjectRoutesSeed factory,
                                                         ProjectRoutesSeed av, const std::string &prefix)
{
    auto state = std::make_shared<ProjectRoutesState>(std::move(factory), std::move(av));
    for (const bool isAv : {false, true}) {
        const std::string base = prefix + (isAv ? "/av/project" : "/erp/project");
        service.on("GET", base + "/list", [state, isAv](const ServiceRequest &request) {
            return ServiceReply(state->list(isAv, request));
        });
        service.on("GET", base + "/*", [state, isAv, base](const ServiceRequest &request) {
            // Captured by value, base gives the start of the id: "/av/project" has 11 characters,
            // so without a prefix substr(12) turns "/av/project/2001" into "2001".
            return ServiceReply(state->detail(isAv, request.path.substr(base.size() + 1)));
        });
        service.on("DELETE", base + "/*", [state, isAv, base](const ServiceRequest &request) {
            return ServiceReply(state->remove(isAv, request.path.substr(base.size() + 1)));
        });
    }
    return state;
}

namespace {

// The demo projects are stored records, so the approval check in remove applies to them.
ProjectRoutesSeed demoProjectsSeed(std::size_t count, bool av)
{
    ProjectRoutesSeed seed;
    for (std::size_t i = 0; i < count; ++i) {
        seed.projects.push_back(demoProject(i, av));
    }
    return seed;
}

} // namespace

// Fields that are not overwritten, such as the statuses, costs and establishment date, keep their
// generated values. Fields that are null in the generated record stay null, which keeps the rules
// about peers, exit dates and remarks.
OrderedJson demoProject(std::size_t index, bool av)
{
    // Factory ids count from 1001 and av ids from 2001, so index 3 becomes 1004 or 2004, with the
    // project number built from the same id.
    OrderedJson project = generatedProject(index, av, av ? 2001 : 1001);
    project["projectName"] = SampleNames::projectName(av, index);
    project["clientName"] = SampleNames::clientName(av, index % 97);
    if (!project["peerName"].is_null()) {
        project["peerName"] = SampleNames::peerShortName(index % 13);
    }
    project["clientPrincipal"] = SampleNames::clientPrincipal(av, index % 50);
    // Contract sums a real project of the tenant has (60000.00 to 120000.00), what it is to receive
    // once settled a little above for the changes agreed on site; so the costs its records bring and
    // the invoices made for it stay within what it is worth.
    const long long amount = 60000 + static_cast<long long>(index * 7 % 11) * 6000;
    // Index 5 gives 35 % 11 = 2 steps of 6000, so "72000.00", and one step of 1500 above it as the
    // final receivable, "73500.00". The surcharge is at most 4500.
    project["initialProjectAmount"] = std::to_string(amount) + ".00";
    project["finalReceivableAmount"] =
        std::to_string(amount + static_cast<long long>(index % 4) * 1500) + ".00";
    // A project leaves its site weeks after it entered it, and its contract's final payment falls due
    // months after that, never on the day it was established.
    const QDate entry = QDate::fromString(
        QString::fromStdString(RouteFields::fieldText(project, "entryDate").substr(0, 10)), Qt::ISODate);
    // Qt does the calendar work, so an offset that crosses the end of a month or year still gives
    // a valid ISO date.
    const auto dayAfterEntry = [&entry](qint64 days) {
        return entry.addDays(days).toString(Qt::ISODate).toStdString();
    };
    if (!project["exitDate"].is_null()) {
        // Between 45 and 73 days after entry. Index 4 enters on 2026-01-05 and leaves 45 + 4 * 7 =
        // 73 days later, on 2026-03-19.
        project["exitDate"] = dayAfterEntry(45 + static_cast<qint64>(index % 5) * 7) + " 18:00:00";
    }
    if (!project["contractFinalPaymentTime"].is_null()) {
        // Falls 90, 120 or 150 days after entry, so even the earliest comes after the latest
        // possible exit at 73 days. For index 4 it is 120 days, 2026-05-05.
        project["contractFinalPaymentTime"] =
            dayAfterEntry(90 + static_cast<qint64>(index % 3) * 30) + " 00:00:00";
    }
    // Nothing is received before an invoice of the project is marked received.
    project["receiptStatus"] = "unreceived";
    // The demo tenants' project managers are users 101 to 107, apart from the tenants' other people.
    project["projectManagerId"] = 101 + static_cast<long long>(index % 7);
    // Uses the same remainder as the id above, so one manager id goes with one name throughout a
    // domain.
    project["projectManagerName"] = SampleNames::managerName(av, index % 7);
    if (!project["remark"].is_null()) {
        static const char *factoryRemarks[] = {"甲方要求春节前完成主体封顶", "夜间施工需提前报备园区",
                                               "钢材由甲方指定供应商供货", "分两期验收，二期另行签约"};
        static const char *avRemarks[] = {"彩排前一天完成设备进场", "场馆限高 6 米，灯架需提前确认",
                                          "客户自带主持人及节目单"};
        // Remarks exist for every seventh index, so index / 7 moves on by one text each time:
        // index 14 takes the third. The divisors 3 and 4 are the array lengths and must follow
        // them when a text is added.
        project["remark"] = av ? avRemarks[index / 7 % 3] : factoryRemarks[index / 7 % 4];
    }
    return project;
}

ProjectRoutesSeed demoFactoryProjects()
{
    // Gives ids 1001 to 1023.
    return demoProjectsSeed(23, false);
}

ProjectRoutesSeed demoAvProjects()
{
    // Gives ids 2001 to 2014, apart from the factory's ids.
    return demoProjectsSeed(14, true);
}

// The values are the codes that generatedProject puts into invoiceStatus and receiptStatus; a code
// added there needs an entry here to have a label.
std::map<std::string, OrderedJson> projectStatusDictionaries()
{
    // One number serves as both code and sort position, so codes are unique within one dictionary
    // but repeat between the two.
    const auto entry = [](const char *label, const char *value, int sort) {
        return OrderedJson{
            {"dictCode", sort}, {"dictSort", sort}, {"dictLabel", label}, {"dictValue", value}};
    };
    return {
        {"erp_invoice_status",
         OrderedJson::array({entry("未开票", "unissued", 1), entry("已开票", "issued", 2),
                             entry("无需开票", "not_required", 3), entry("已全部开票", "all_issued", 4)})},
        {"erp_receipt_status",
         OrderedJson::array({entry("未回款", "unreceived", 1), entry("已全部回款", "all_received", 2)})},
    };
}
