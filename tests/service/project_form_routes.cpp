/*
 * Answers the requests of two kinds of project form, under "/erp" and "/av", from a seed held in
 * memory, including the selectors for profiles, users and departments. Each save is logged as it
 * came and, unless the seed or a missing id prevents it, written into the seed's project maps,
 * where the next GET finds it. Both kinds draw new ids from one counter, and the maps are keyed by
 * the id as text. A mutex guards the seed and the logs, and reads of them return copies.
 */
#include "project_form_routes.h"

#include "service_reply.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

// Gives the fallback for an absent, empty, non-numeric or out-of-range value. `std::stoi` stops at
// the first character that is no digit, so "12abc" counts as 12, and negative numbers come through
// as they are.
int intQuery(const ServiceRequest &request, const char *name, int fallback)
{
    const auto value = request.queryValue(name);
    if (!value || value->empty()) {
        return fallback;
    }
    try {
        return std::stoi(*value);
    } catch (...) {
        return fallback;
    }
}

// Gives the number 501 and the text "501" the same map key. Plain `dump` would leave the quotes
// around a string and the lookup would miss.
std::string textOf(const OrderedJson &value)
{
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return value.dump();
}

} // namespace

ProjectFormSeed ProjectFormSeed::standard()
{
    ProjectFormSeed seed;
    // The two rows differ in form on purpose of coverage: one id is a number, the other a text,
    // and the second has a null short name and no "taxNo".
    seed.invoiceProfiles = {
        {{"profileId", 11},
         {"invoiceTitle", "华东建设集团有限公司"},
         {"customerShortName", "华东建设"},
         {"taxNo", "9131"}},
        {{"profileId", "12"}, {"invoiceTitle", "远航科技有限公司"}, {"customerShortName", nullptr}},
    };
    // The map key is text although "projectId" is a number here, while the linked profile id "11"
    // is text against the number 11 above.
    seed.erpProjects["501"] = {{"projectId", 501},
                               {"projectName", "滨江改造"},
                               {"clientName", "华东建设集团有限公司"},
                               {"clientProfileId", "11"},
                               {"clientPrincipal", "王经理"},
                               {"projectManagerId", "7"},
                               {"projectManagerName", "李工"},
                               {"establishDate", "2024-05-01 00:00:00"},
                               {"entryDate", "2024-05-02 08:30:00"},
                               {"exitDate", "2024-12-31 18:00:00"},
                               {"initialProjectAmount", 100},
                               {"attachmentUrl", "f1"},
                               {"projectStatus", "processing"},
                               {"approveStatus", "rejected"},
                               {"invoiceStatus", "unissued"},
                               {"receiptStatus", "unreceived"},
                               {"flowInstanceId", "fi-9"}};
    // The second customer has no "status" at all, unlike the first, which is marked enabled.
    seed.avCustomers = {{{"profileId", 18},
                         {"customerShortName", "甲方一"},
                         {"companyType", "customer"},
                         {"status", "enabled"}},
                        {{"profileId", 19}, {"customerShortName", "甲方二"}, {"companyType", "customer"}}};
    // Holds one enabled and one disabled peer; `avOptions` returns both, so telling them apart is
    // left to the client.
    seed.avPeers = {
        {{"profileId", 28}, {"customerShortName", "同行一"}, {"companyType", "peer"}, {"status", "enabled"}},
        {{"profileId", 29},
         {"customerShortName", "停用同行"},
         {"companyType", "peer"},
         {"status", "disabled"}}};
    // Here the ids are text, the amount is a text with three places, and the remark is null, in
    // contrast to the number amount of project 501.
    seed.avProjects["700"] = {{"projectId", "700"},
                              {"projectName", "AV 项目"},
                              {"clientProfileId", "18"},
                              {"clientName", "甲方一"},
                              {"clientPrincipal", "赵"},
                              {"projectManagerId", "7"},
                              {"projectManagerName", "李工"},
                              {"establishDate", "2025-01-05 00:00:00"},
                              {"entryDate", "2025-01-06 00:00:00"},
                              {"exitDate", "2025-06-30 00:00:00"},
                              {"initialProjectAmount", "12.350"},
                              {"attachmentUrl", "f1"},
                              {"remark", nullptr}};
    // The second user has an empty "nickName" and the department name nested under "dept" instead
    // of in "deptName", so both shapes reach the client.
    seed.users = {{{"userId", 7},
                   {"userName", "ligong"},
                   {"nickName", "李工"},
                   {"deptName", "工程部"},
                   {"phonenumber", "13800000007"},
                   {"status", "0"},
                   {"createTime", "2024-01-01 00:00:00"}},
                  {{"userId", 8},
                   {"userName", "zhang"},
                   {"nickName", ""},
                   {"dept", {{"deptName", "财务部"}}},
                   {"status", "1"}}};
    // `array` is called by name because the JSON library reads a bare brace list of text-keyed
    // pairs as an object; each level of the tree must stay a list even with a single entry.
    seed.departments =
        OrderedJson::array({{{"id", 100},
                             {"label", "总部"},
                             {"children", OrderedJson::array({{{"id", 101}, {"label", "工程部"}}})}}});
    return seed;
}

ProjectFormRoutesState::ProjectFormRoutesState(ProjectFormSeed seed)
    : m_seed(std::move(seed))
{}

// A snapshot that includes the projects saved so far and the advanced `nextId`, not just the
// values the state started with.
ProjectFormSeed ProjectFormRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

// Bodies in order of arrival, without the id the state assigned, as they are logged before it is
// set.
std::vector<OrderedJson> ProjectFormRoutesState::created() const
{
    std::lock_guard lock(m_mutex);
    return m_created;
}

std::vector<OrderedJson> ProjectFormRoutesState::updated() const
{
    std::lock_guard lock(m_mutex);
    return m_updated;
}

std::vector<OrderedJson> ProjectFormRoutesState::avCreated() const
{
    std::lock_guard lock(m_mutex);
    return m_avCreated;
}

std::vector<OrderedJson> ProjectFormRoutesState::avUpdated() const
{
    std::lock_guard lock(m_mutex);
    return m_avUpdated;
}

ServiceReply ProjectFormRoutesState::invoiceProfiles(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    // Only the size is read, so the answer is always a first page. With two profiles and a size of
    // 1 it has one row and a total of 2; a size of 0 or less gives no rows.
    const int size = intQuery(request, "pageSize", 10);
    OrderedJson rows = OrderedJson::array();
    for (const OrderedJson &profile : m_seed.invoiceProfiles) {
        if (int(rows.size()) >= size) {
            break;
        }
        rows.push_back(profile);
    }
    return ServiceBody::ok({{"rows", rows}, {"total", m_seed.invoiceProfiles.size()}});
}

ServiceReply ProjectFormRoutesState::erpProject(const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_seed.erpProjects.find(id);
    if (found == m_seed.erpProjects.end()) {
        return ServiceBody::envelope(500, "项目不存在");
    }
    return ServiceBody::ok(found->second);
}

ServiceReply ProjectFormRoutesState::createErp(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    OrderedJson body = request.json();
    // Logged before the id is written, so tests can check that the client sent none.
    m_created.push_back(body);
    // The new id overwrites one sent in the body and is stored as text. The reply carries only a
    // message, so the id has to be learned in another way, for example from `seed`.
    const std::string id = std::to_string(m_seed.nextId++);
    body["projectId"] = id;
    m_seed.erpProjects[id] = body;
    return ServiceBody::envelope(200, "操作成功");
}

ServiceReply ProjectFormRoutesState::updateErp(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    const OrderedJson body = request.json();
    m_updated.push_back(body);
    // The body replaces the stored project whole, so fields it leaves out are gone afterwards. An
    // id not yet known adds a project. Without "projectId" the update is logged and answered with
    // 200 but stored nowhere.
    if (body.contains("projectId")) {
        m_seed.erpProjects[textOf(body.at("projectId"))] = body;
    }
    return ServiceBody::envelope(200, "操作成功");
}

ServiceReply ProjectFormRoutesState::profile() const
{
    std::lock_guard lock(m_mutex);
    return ServiceBody::ok({{"user", m_seed.profileUser}, {"roleGroup", "管理员"}, {"postGroup", ""}});
}

ServiceReply ProjectFormRoutesState::users(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    const int page = intQuery(request, "pageNum", 1);
    const int size = intQuery(request, "pageSize", 10);
    const std::string name = request.queryValue("userName").value_or("");
    OrderedJson matching = OrderedJson::array();
    for (const OrderedJson &user : m_seed.users) {
        // A case-sensitive search for part of the name: "gong" finds "ligong". A user without
        // "userName" counts as having an empty one and shows only when no name is asked.
        if (name.empty() || textOf(user.value("userName", OrderedJson(""))).find(name) != std::string::npos) {
            matching.push_back(user);
        }
    }
    OrderedJson rows = OrderedJson::array();
    // Pages count from 1: page 2 of size 10 covers indexes 10 to 19. A page past the end is empty,
    // while the total still counts all matching users.
    for (int i = (page - 1) * size; i < int(matching.size()) && i < page * size; ++i) {
        rows.push_back(matching.at(i));
    }
    return ServiceBody::page(rows, static_cast<long long>(matching.size()));
}

ServiceReply ProjectFormRoutesState::departments() const
{
    std::lock_guard lock(m_mutex);
    return ServiceBody::ok(m_seed.departments);
}

ServiceReply ProjectFormRoutesState::avOptions(bool peer) const
{
    std::lock_guard lock(m_mutex);
    // Neither status nor paging is applied, so the total equals the number of rows.
    OrderedJson rows = OrderedJson::array();
    for (const OrderedJson &option : peer ? m_seed.avPeers : m_seed.avCustomers) {
        rows.push_back(option);
    }
    return ServiceBody::page(rows, static_cast<long long>(rows.size()));
}

ServiceReply ProjectFormRoutesState::avProject(const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_seed.avProjects.find(id);
    if (found == m_seed.avProjects.end()) {
        return ServiceBody::envelope(500, "项目不存在");
    }
    return ServiceBody::ok(found->second);
}

// `put` only picks the log; whether a project is added or replaced depends on "projectId" in the
// body. A POST that carries the id 700 therefore replaces project 700, and a PUT without an id
// adds a new one.
ServiceReply ProjectFormRoutesState::avSave(const ServiceRequest &request, bool put)
{
    std::lock_guard lock(m_mutex);
    OrderedJson body = request.json();
    if (put) {
        m_avUpdated.push_back(body);
    } else {
        m_avCreated.push_back(body);
    }
    // With the flag set the save is logged and answered with 200, yet a later GET still returns
    // the old project, and no id is used up.
    if (!m_seed.avSaveKeepsStoredRecord) {
        std::string id =
            body.contains("projectId") ? textOf(body.at("projectId")) : std::to_string(m_seed.nextId++);
        // Writes the id back as text, so a project sent with the number 700 is stored with "700",
        // the same as its map key.
        body["projectId"] = id;
        m_seed.avProjects[id] = body;
    }
    return ServiceBody::envelope(200, "操作成功");
}

std::shared_ptr<ProjectFormRoutesState> installProjectFormRoutes(LocalService &service, ProjectFormSeed seed)
{
    auto state = std::make_shared<ProjectFormRoutesState>(std::move(seed));
    service.on("GET", "/erp/selector/invoice-profile/options",
               [state](const ServiceRequest &request) { return state->invoiceProfiles(request); });
    // The id is all that follows the prefix. Saves use the address without a trailing part, so
    // they do not meet this pattern.
    service.on("GET", "/erp/project/*", [state](const ServiceRequest &request) {
        return state->erpProject(request.path.substr(std::string("/erp/project/").size()));
    });
    service.on("POST", "/erp/project",
               [state](const ServiceRequest &request) { return state->createErp(request); });
    service.on("PUT", "/erp/project",
               [state](const ServiceRequest &request) { return state->updateErp(request); });
    service.on("GET", "/system/user/profile", [state](const ServiceRequest &) { return state->profile(); });
    service.on("GET", "/system/selector/user/list",
               [state](const ServiceRequest &request) { return state->users(request); });
    service.on("GET", "/system/selector/dept/tree",
               [state](const ServiceRequest &) { return state->departments(); });
    // The two selectors differ only in the address: "client-invoice-profile" lists the customers
    // and "invoice-profile" the peers. Swapping the flags would offer the wrong companies in both.
    service.on("GET", "/av/selector/client-invoice-profile/options",
               [state](const ServiceRequest &) { return state->avOptions(false); });
    service.on("GET", "/av/selector/invoice-profile/options",
               [state](const ServiceRequest &) { return state->avOptions(true); });
    service.on("GET", "/av/project/*", [state](const ServiceRequest &request) {
        return state->avProject(request.path.substr(std::string("/av/project/").size()));
    });
    service.on("POST", "/av/project/save",
               [state](const ServiceRequest &request) { return state->avSave(request, false); });
    service.on("PUT", "/av/project/save",
               [state](const ServiceRequest &request) { return state->avSave(request, true); });
    return state;
}
