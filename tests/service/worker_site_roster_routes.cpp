// The clock-in site, worker-app settings and av roster answers of the worker routes.
#include "worker_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <QtCore/QDateTime>

#include <algorithm>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

OrderedJson rosterRefusal(const std::string &msg)
{
    return ServiceBody::envelope(500, msg);
}

// Local time at whole seconds, in a fixed-width form, so two of these texts compare in time order
// as plain strings.
std::string rosterNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// An empty `part` means the filter was not sent: it lets a row through before the field is read,
// so rows without the key pass as well.
bool rosterMatches(const OrderedJson &row, const char *key, const std::string &part)
{
    return part.empty() || RouteFields::contains(fieldText(row, key), part);
}

// The first row with the id, or null. The pointer goes into the vector itself, so callers edit the
// stored row through it; a later push_back or erase on the same vector invalidates it.
OrderedJson *rosterFind(std::vector<OrderedJson> &rows, const char *key, const std::string &id)
{
    for (OrderedJson &row : rows) {
        if (RouteFields::hasTrimmedId(row, key, id)) {
            return &row;
        }
    }
    return nullptr;
}

// Looks the project up by "projectId", despite the name; null when none has it. The caller copies
// the project's name into the site.
const OrderedJson *siteProjectNamed(const std::vector<OrderedJson> &projects, const std::string &id)
{
    for (const OrderedJson &project : projects) {
        if (RouteFields::hasTrimmedId(project, "projectId", id)) {
            return &project;
        }
    }
    return nullptr;
}

// An empty text fails too. The plain range check accepts ASCII digits only and does not depend on
// the locale.
bool rosterDigitsOnly(const std::string &text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

OrderedJson WorkerRoutesSeed::defaultFactoryConfig()
{
    return {{"factoryName", "城东建设有限公司"},
            {"enabled", false},
            {"requireAudit", true},
            {"requireProject", true},
            {"status", "0"},
            {"remark", ""}};
}

// The filters combine, and a missing one does not narrow the list. Takes no lock itself, like the
// other members here that touch `m_seed`: the caller has to hold `m_mutex`, which is not
// recursive.
OrderedJson WorkerRoutesState::siteList(const ServiceRequest &request) const
{
    const std::string projectId = RouteFields::trimmed(queryText(request, "projectId"));
    const std::string status = queryText(request, "status");
    std::vector<OrderedJson> rows;
    for (const OrderedJson &site : m_seed.sites) {
        if ((projectId.empty() || RouteFields::hasTrimmedId(site, "projectId", projectId)) &&
            (status.empty() || fieldText(site, "status") == status) &&
            rosterMatches(site, "siteName", queryText(request, "siteName"))) {
            rows.push_back(site);
        }
    }
    // Paging comes after filtering, so pages are cut from the matching rows and not from the whole
    // seed.
    const OrderedJson page = RouteFields::pagedRows(rows, request);
    return ServiceBody::page(page.at("rows"), page.at("total").get<long long>());
}

// Create and update share the checks and the field copy. Each refusal returns before the seed is
// touched, so a refused save adds no site and uses up no id.
OrderedJson WorkerRoutesState::saveSite(const OrderedJson &body, bool create)
{
    if (!m_seed.attendanceEnabled) {
        return rosterRefusal("租户未开通工人端打卡能力");
    }
    if (!body.is_object() || RouteFields::trimmed(fieldText(body, "siteName")).empty()) {
        return rosterRefusal("请输入打卡点名称");
    }
    const OrderedJson *project =
        siteProjectNamed(m_seed.projects, RouteFields::trimmed(fieldText(body, "projectId")));
    if (!project) {
        return rosterRefusal("项目不存在或不可选");
    }
    OrderedJson *site = nullptr;
    if (create) {
        if (body.contains("siteId")) {
            return rosterRefusal("新增打卡点不能指定编号");
        }
        // The id is taken before the counter moves: with the default seed the first site gets
        // "9001" and the next "9002". "createTime" is set here alone, so an update keeps it.
        OrderedJson added = {{"siteId", std::to_string(m_seed.nextSiteId++)}, {"createTime", rosterNow()}};
        m_seed.sites.push_back(std::move(added));
        // Taken after the push_back, which may have moved the rows. `project` stays valid, since
        // it points into another vector.
        site = &m_seed.sites.back();
    } else {
        site = rosterFind(m_seed.sites, "siteId", fieldText(body, "siteId"));
        if (!site) {
            return rosterRefusal("打卡点不存在");
        }
    }
    // A full replacement: a key the body leaves out is stored as null, so an update has to send
    // the whole site. "siteId" and "createTime" are not in the list and survive it; "projectName"
    // comes from the seeded project, not from the body.
    for (const char *key :
         {"projectId", "siteName", "address", "latitude", "longitude", "radiusMeter", "status", "remark"}) {
        (*site)[key] = body.value(key, OrderedJson(nullptr));
    }
    (*site)["projectName"] = project->value("projectName", OrderedJson(nullptr));
    return ServiceBody::ok(nullptr);
}

// Unlike a site save this one merges: keys left out of the body keep their stored values.
OrderedJson WorkerRoutesState::saveConfig(const OrderedJson &body)
{
    if (!m_seed.attendanceEnabled) {
        return rosterRefusal("租户未开通工人端打卡能力");
    }
    if (!body.is_object()) {
        return rosterRefusal("请求体格式错误");
    }
    // A test may seed null so that a read has no data. Starting from the defaults gives the first
    // save a complete config, with "factoryName" and the keys not sent, instead of only the sent
    // ones.
    if (!m_seed.factoryConfig.is_object()) {
        m_seed.factoryConfig = WorkerRoutesSeed::defaultFactoryConfig();
    }
    for (const char *key : {"enabled", "requireAudit", "requireProject", "status", "remark"}) {
        if (body.contains(key)) {
            m_seed.factoryConfig[key] = body.at(key);
        }
    }
    return ServiceBody::ok(nullptr);
}

// Routes by what follows "/av/worker/roster/": "/av/worker/roster/8001/enter" leaves "8001/enter",
// and the bare path leaves an empty rest, which means a save. The order matters: reads, deletes
// and entering are answered before the body is parsed, as they use none.
ServiceReply WorkerRoutesState::rosterAnswer(const ServiceRequest &request, const std::string &path)
{
    const std::string rest =
        path.size() > rosterPathSize() ? path.substr(rosterPathSize() + 1) : std::string();
    if (request.method == "GET") {
        if (rest == "list") {
            return rosterList(request);
        }
        const OrderedJson *member = rosterFind(m_seed.members, "memberId", rest);
        return member ? ServiceBody::ok(*member) : rosterRefusal("工人预录不存在");
    }
    if (request.method == "DELETE") {
        return removeRosters(rest);
    }
    // "/enter" is 6 characters; asking for more than 6 ensures that an id stands before it.
    // "8001/enter" has 10, so the first 4 are the id.
    if (request.method == "POST" && rest.size() > 6 && rest.substr(rest.size() - 6) == "/enter") {
        return enterRoster(rest.substr(0, rest.size() - 6));
    }
    OrderedJson body;
    // Malformed JSON becomes an ordinary refusal instead of an exception leaving the handler.
    try {
        body = request.json();
    } catch (const std::exception &) {
        return rosterRefusal("请求体格式错误");
    }
    if (rest == "restriction") {
        return restrictRoster(body);
    }
    if (!rest.empty()) {
        return rosterRefusal("未知的工人预录操作");
    }
    return saveRoster(body, request.method == "POST");
}

// Without "auditStatus" the list holds members of every status, those who left or are blacklisted
// included.
OrderedJson WorkerRoutesState::rosterList(const ServiceRequest &request) const
{
    const std::string status = queryText(request, "auditStatus");
    std::vector<OrderedJson> rows;
    for (const OrderedJson &member : m_seed.members) {
        if ((status.empty() || fieldText(member, "auditStatus") == status) &&
            rosterMatches(member, "workerNameSnapshot", queryText(request, "workerNameSnapshot")) &&
            rosterMatches(member, "phoneSnapshot", queryText(request, "phoneSnapshot"))) {
            rows.push_back(member);
        }
    }
    const OrderedJson page = RouteFields::pagedRows(rows, request);
    return ServiceBody::page(page.at("rows"), page.at("total").get<long long>());
}

// The form's "workerName" and "phone" are stored as "workerNameSnapshot" and "phoneSnapshot", the
// keys the member lists filter by. All checks come before the first write. The password is only
// checked; it is not stored in the member.
OrderedJson WorkerRoutesState::saveRoster(const OrderedJson &body, bool create)
{
    const std::string name = RouteFields::trimmed(fieldText(body, "workerName"));
    const std::string phone = RouteFields::trimmed(fieldText(body, "phone"));
    if (name.empty() || phone.size() != 11 || !rosterDigitsOnly(phone)) {
        return rosterRefusal("请填写姓名和正确的手机号");
    }
    // On an update the member's own id is known, so keeping its phone is no duplicate. On a create
    // the id stays empty, so a phone held by an existing member is refused, even if that member
    // has left.
    const std::string memberId = create ? std::string() : fieldText(body, "memberId");
    for (const OrderedJson &other : m_seed.members) {
        if (fieldText(other, "phoneSnapshot") == phone && fieldText(other, "memberId") != memberId) {
            return rosterRefusal("该手机号已登记");
        }
    }
    // Only a create requires a password. An update may leave both password fields empty, which
    // then match below.
    if (create && fieldText(body, "password").size() < 6) {
        return rosterRefusal("请设置工人端登录密码");
    }
    if (fieldText(body, "password") != fieldText(body, "confirmPassword")) {
        return rosterRefusal("两次输入的密码不一致");
    }
    OrderedJson *member = nullptr;
    if (create) {
        // A new entry starts as "pending" and waits for enterRoster; its card number is null until
        // the body brings one.
        m_seed.members.push_back(workerRosterEntry(
            workerMember(std::to_string(m_seed.nextMemberId++), name, phone, "pending", rosterNow()), ""));
        member = &m_seed.members.back();
    } else {
        member = rosterFind(m_seed.members, "memberId", memberId);
        if (!member || fieldText(*member, "auditStatus") == "left") {
            return rosterRefusal("工人预录不存在或已离场");
        }
    }
    (*member)["workerNameSnapshot"] = name;
    (*member)["phoneSnapshot"] = phone;
    // Left alone when the key is not sent. A form that sends back the masked number it was shown
    // changes nothing, as masking it again gives the same text.
    if (body.contains("idCardNo")) {
        (*member)["idCardNo"] = maskedIdCard(RouteFields::trimmed(fieldText(body, "idCardNo")));
    }
    // An empty text is stored as null, the way a pending member shows terms not yet agreed, so
    // clearing a form field clears the stored term.
    for (const char *key : {"workType", "employmentType", "skillLevel"}) {
        const std::string value = fieldText(body, key);
        (*member)[key] = value.empty() ? OrderedJson(nullptr) : OrderedJson(value);
    }
    (*member)["normalUnitPrice"] =
        RouteFields::centsText(RouteFields::centsOf(fieldText(body, "normalUnitPrice")));
    (*member)["projectScopeType"] = fieldText(body, "projectScopeType");
    (*member)["projectIds"] = body.value("projectIds", OrderedJson::array());
    const std::string remark = fieldText(body, "auditRemark");
    (*member)["auditRemark"] = remark.empty() ? OrderedJson(nullptr) : OrderedJson(remark);
    return ServiceBody::ok(nullptr);
}

// Restricting remembers the status the member had and lifting restores it: "approved" becomes
// "blacklisted" with "restrictedFrom" "approved", then "approved" again. "accountStatus" follows,
// "1" while restricted and "0" after.
OrderedJson WorkerRoutesState::restrictRoster(const OrderedJson &body)
{
    OrderedJson *member = rosterFind(m_seed.members, "memberId", fieldText(body, "memberId"));
    if (!member || fieldText(*member, "auditStatus") == "left") {
        return rosterRefusal("工人预录不存在或已离场");
    }
    // Only the JSON boolean true restricts. A missing key, the text "true" or the number 1 counts
    // as lifting.
    const bool restricted = body.value("restricted", OrderedJson(nullptr)) == OrderedJson(true);
    const bool blacklisted = fieldText(*member, "auditStatus") == "blacklisted";
    // Refusing a repeat also protects "restrictedFrom": a second restriction would save
    // "blacklisted" there, and lifting could no longer bring the earlier status back.
    if (restricted == blacklisted) {
        return rosterRefusal(restricted ? "该工人已被限制" : "该工人未被限制");
    }
    if (restricted) {
        (*member)["restrictedFrom"] = (*member)["auditStatus"];
        (*member)["auditStatus"] = "blacklisted";
        (*member)["accountStatus"] = "1";
    } else {
        // Empty for a member seeded as blacklisted without a remembered status; such a member goes
        // back to "pending".
        const std::string before = fieldText(*member, "restrictedFrom");
        (*member)["auditStatus"] = before.empty() ? "pending" : before;
        (*member)["accountStatus"] = "0";
        member->erase("restrictedFrom");
    }
    // The reason is the restriction's own record, kept beside the worker's remark ("auditRemark"),
    // which only the form changes; an empty reason leaves the last one.
    const std::string reason = RouteFields::trimmed(fieldText(body, "reason"));
    if (!reason.empty()) {
        (*member)["restrictionReason"] = reason;
    }
    return ServiceBody::ok(nullptr);
}

OrderedJson WorkerRoutesState::enterRoster(const std::string &memberId)
{
    OrderedJson *member = rosterFind(m_seed.members, "memberId", memberId);
    // An unknown id gives an empty status, which fails the test below like any wrong status, so
    // `member` is not null past it.
    const std::string status = member ? fieldText(*member, "auditStatus") : std::string();
    if (status != "pending" && status != "rejected") {
        return rosterRefusal("只有待进场或已驳回的工人可以进场");
    }
    (*member)["auditStatus"] = "approved";
    (*member)["auditTime"] = rosterNow();
    return ServiceBody::ok(nullptr);
}

// Takes a comma-separated list such as "8001,8002" and works in two passes: all ids are checked
// before the first row goes, so one unknown or approved member leaves the whole list undeleted.
OrderedJson WorkerRoutesState::removeRosters(const std::string &ids)
{
    const std::vector<std::string> wanted = RouteFields::split(ids, ',');
    for (const std::string &id : wanted) {
        const OrderedJson *member = rosterFind(m_seed.members, "memberId", id);
        if (!member) {
            return rosterRefusal("工人预录不存在");
        }
        if (fieldText(*member, "auditStatus") == "approved") {
            return rosterRefusal("已进场工人不能删除");
        }
    }
    for (const std::string &id : wanted) {
        m_seed.members.erase(std::remove_if(m_seed.members.begin(), m_seed.members.end(),
                                            [&id](const OrderedJson &member) {
                                                return RouteFields::hasTrimmedId(member, "memberId", id);
                                            }),
                             m_seed.members.end());
    }
    return ServiceBody::ok(nullptr);
}

// The address is made from the project's name; a project without one gives just the suffix, and a
// null "projectName". The fixed "createTime" keeps seeded sites the same on every run.
OrderedJson workerClockSite(const std::string &siteId, const OrderedJson &project,
                            const std::string &siteName, double latitude, double longitude, long long radius,
                            const std::string &status)
{
    return {{"siteId", siteId},
            {"projectId", project.value("projectId", OrderedJson(nullptr))},
            {"projectName", project.value("projectName", OrderedJson(nullptr))},
            {"siteName", siteName},
            {"address", project.value("projectName", std::string()) + "现场"},
            {"latitude", latitude},
            {"longitude", longitude},
            {"radiusMeter", radius},
            {"status", status},
            {"remark", ""},
            {"createTime", "2026-03-01 09:00:00"}};
}

// Works on its own copy of the member, so the caller's row stays as it was. An empty number is
// stored as null, not as an empty text.
OrderedJson workerRosterEntry(OrderedJson member, const std::string &idCardNo)
{
    member["idCardNo"] = idCardNo.empty() ? OrderedJson(nullptr) : OrderedJson(maskedIdCard(idCardNo));
    member["accountStatus"] = "0";
    return member;
}

std::string maskedIdCard(const std::string &number)
{
    // Below 10 characters the kept six and four would overlap and the unsigned `size() - 10` would
    // wrap around, so a short text is returned as it is.
    if (number.size() < 10) {
        return number;
    }
    // The length is kept: "123456789012345678" has 18 characters, so 8 stars give
    // "123456********5678". With exactly 10 there is nothing between the two ends and the number
    // stays readable.
    return number.substr(0, 6) + std::string(number.size() - 10, '*') + number.substr(number.size() - 4);
}
