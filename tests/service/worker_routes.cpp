/*
 * Plays the worker service for tests: entry audits, profiles, attendance records and the labour
 * reports made from them, all held in one seed that requests read and change. A request passes
 * through answer(), which locks once, tries the seeded replies and then dispatches on the path
 * without its prefix; the handlers take no lock of their own. An attendance record has to be
 * completed and approved before preview() accepts it, and submit() then links it to a report,
 * after which it can be neither audited nor reported again. Hours, shift counts and money are
 * computed as whole hundredths to avoid floating-point drift.
 */
#include "worker_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <set>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

// The paths as answer() compares them, without the service prefix. Requests to the av twins are
// handed over under the erp spelling, so apart from the roster no second set is needed.
const std::string menuPath = "/mobile/menu/worker-management";
const std::string projectsPath = "/erp/selector/project/options";
const std::string membersPath = "/erp/worker/members/list";
const std::string attendancePath = "/erp/worker/attendance/list";
const std::string sitePath = "/erp/worker/clock-site";
const std::string siteListPath = "/erp/worker/clock-site/list";
const std::string configPath = "/erp/worker/factory-config";
const std::string rosterPath = "/av/worker/roster";

// A business refusal travels as an envelope with code 500 and the message to show.
OrderedJson refusal(const std::string &msg)
{
    return ServiceBody::envelope(500, msg);
}

std::string currentTimeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// Keeps an empty remark as null, the same value workerMember and workerAttendance start it with.
OrderedJson textOrNull(const std::string &text)
{
    return text.empty() ? OrderedJson(nullptr) : OrderedJson(text);
}

// An empty filter matches each row, so a list request without that query field is not narrowed by
// it.
bool containsPart(const OrderedJson &row, const char *key, const std::string &part)
{
    return part.empty() || RouteFields::contains(fieldText(row, key), part);
}

// The stored text is trimmed before comparing but the wanted value is not, so callers pass it
// without surrounding blanks.
bool equalsWanted(const OrderedJson &row, const char *key, const std::string &wanted)
{
    return wanted.empty() || RouteFields::trimmed(fieldText(row, key)) == wanted;
}

// Returns a pointer into the vector, the first match if ids repeat. It stays valid only until the
// vector grows, shrinks or is replaced.
OrderedJson *findBy(std::vector<OrderedJson> &rows, const char *key, const std::string &id)
{
    for (OrderedJson &row : rows) {
        if (RouteFields::hasTrimmedId(row, key, id)) {
            return &row;
        }
    }
    return nullptr;
}

const OrderedJson *findBy(const std::vector<OrderedJson> &rows, const char *key, const std::string &id)
{
    for (const OrderedJson &row : rows) {
        if (RouteFields::hasTrimmedId(row, key, id)) {
            return &row;
        }
    }
    return nullptr;
}

// The member of a row the route may lack, null when it does.
OrderedJson valueOf(const OrderedJson *row, const char *key)
{
    // Lets callers read from a findBy result without testing it first: a null row, a row that is
    // not an object and a missing key all read as null.
    return row && row->is_object() ? row->value(key, OrderedJson(nullptr)) : OrderedJson(nullptr);
}

// Either reference is enough: a record with a report id but no bill number already counts as used.
bool isLinked(const OrderedJson &record)
{
    return !fieldText(record, "reportId").empty() || !fieldText(record, "reportBillNo").empty();
}

// The gate that preview() and submit() share. All four conditions are tested together, so a seeded
// record whose fields disagree, such as "ready" with canGenerateReport false, is not taken.
bool isReportable(const OrderedJson &record)
{
    return record.value("canGenerateReport", false) == true && fieldText(record, "reportStatus") == "ready" &&
           fieldText(record, "attendanceStatus") == "completed" && !isLinked(record);
}

// The report fields a record has once it is completed and audited, or still open.
void settleReportFields(OrderedJson &record)
{
    // Ready means completed and approved, nothing less. The audit and the seed builder both come
    // through here, so the status, label, flag and reason are derived in one place and agree with
    // each other.
    const bool ready = fieldText(record, "attendanceStatus") == "completed" &&
                       fieldText(record, "auditStatus") == "approved";
    // A linked record keeps the report fields submit() gave it; deriving them again would reopen
    // it for a second report.
    if (isLinked(record)) {
        return;
    }
    record["reportStatus"] = ready ? "ready" : "open";
    record["reportStatusLabel"] = ready ? "待生成" : "未就绪";
    record["canGenerateReport"] = ready;
    // The order picks the reason shown: a rejected record says so even if its clocking is also
    // incomplete, and "待审核" is left for completed records that are neither approved nor rejected.
    if (ready) {
        record["disabledReason"] = nullptr;
    } else if (fieldText(record, "auditStatus") == "rejected") {
        record["disabledReason"] = "打卡记录已驳回，不能生成用工核算";
    } else if (fieldText(record, "attendanceStatus") != "completed") {
        record["disabledReason"] = "打卡尚未完成，不能生成用工核算";
    } else {
        record["disabledReason"] = "打卡记录待审核";
    }
}

// Hundredths of an hour or a count, cents of an amount: "8", "8.5" and 8.5 read alike.
long long hundredthsOf(const OrderedJson &value)
{
    // Hours and counts go through the same parser as money, so 8.5 hours become 850 and can be
    // multiplied and added as integers.
    return RouteFields::centsOf(RouteFields::textOf(value));
}

// value × numerator ÷ denominator, halves away from zero.
long long scaled(long long value, long long numerator, long long denominator)
{
    // A zero denominator gives 0 instead of a division fault, which covers a rule whose shift
    // length is 0.
    if (denominator == 0) {
        return 0;
    }
    // Half the denominator is added before the truncating division. For 8.5 hours in shifts of 480
    // minutes, scaled(850, 60, 480) is (51000 + 240) / 480 = 106, or 1.06 shifts. A negative
    // product is mirrored first, so scaled(-3, 1, 2) gives -2. The denominator must not be
    // negative, and the product has to fit a long long.
    const long long product = value * numerator;
    const long long half = denominator / 2;
    return product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
}

// A figure of a report line the service reads: a non-negative number, or its text in digits with an
// optional fraction, blanks around it allowed.
bool isNonNegativeFigure(const OrderedJson &value)
{
    if (value.is_number()) {
        return value.is_number_unsigned() || (value.is_number_integer() && value.get<long long>() >= 0) ||
               (value.is_number_float() && value.get<double>() >= 0);
    }
    if (!value.is_string()) {
        return false;
    }
    const std::string text = RouteFields::trimmed(value.get<std::string>());
    // Splits at the first point; text without one gets "0" as its fraction, so "8" passes. "8."
    // and ".5" fail on an empty half, "1.2.3" on the second point left in the fraction, and "-1"
    // or "1e3" on a character that is not a digit.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string("0") : text.substr(point + 1);
    const auto digits = [](const std::string &part) {
        // The emptiness test is needed because all_of is true for an empty range.
        return !part.empty() &&
               std::all_of(part.begin(), part.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
    };
    return digits(whole) && digits(fraction);
}

// The service's refusal of the first line whose shifts, overtime hours or unit price it cannot read.
std::optional<std::string> unreadableFigureRefusal(const OrderedJson &items)
{
    // Counts from 1, because the number goes into the message as the line the user sees.
    std::size_t line = 0;
    for (const OrderedJson &item : items) {
        ++line;
        for (const char *key : {"normalShiftCount", "overtimeHours", "normalUnitPrice"}) {
            // A missing key or a line that is not an object is refused with the same message as a
            // bad figure.
            const auto value = item.is_object() ? item.find(key) : item.end();
            if (value == item.end() || !isNonNegativeFigure(*value)) {
                return "第 " + std::to_string(line) + " 条明细：班数、工时及单价必须为有效非负数";
            }
        }
    }
    return std::nullopt;
}

// Keeps order and repeats, since submit() finds duplicates by comparing this list with a set of
// it. Ids are trimmed, so "12" and " 12" count as the same. A missing or malformed list comes back
// empty, which both callers refuse.
std::vector<std::string> idsOf(const OrderedJson &body)
{
    std::vector<std::string> ids;
    const auto found = body.is_object() ? body.find("attendanceIds") : body.end();
    if (found == body.end() || !found->is_array()) {
        return ids;
    }
    for (const OrderedJson &id : *found) {
        ids.push_back(RouteFields::trimmed(RouteFields::textOf(id)));
    }
    return ids;
}

} // namespace

OrderedJson WorkerRoutesSeed::defaultMenu()
{
    return OrderedJson::array({workerMenuItem("worker-member-audit", "工人进场审核"),
                               workerMenuItem("worker-profile", "工人档案"),
                               workerMenuItem("worker-attendance", "工人打卡记录")});
}

WorkerRoutesState::WorkerRoutesState(WorkerRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// Copies the whole seed under the lock, so a test inspects one consistent moment.
WorkerRoutesSeed WorkerRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

// The lock covers the whole request, so a record that passed its check cannot change before it is
// written. The seed's callbacks also run while it is held.
ServiceReply WorkerRoutesState::answer(const ServiceRequest &request, const std::string &path,
                                       const std::string &prefix)
{
    std::lock_guard lock(m_mutex);
    // Seeded replies come before everything else, so a write answered by one changes nothing in
    // the seed.
    if (auto seeded = RouteFields::seededReply(m_seed.replies, request, prefix)) {
        return *seeded;
    }
    // A starts-with test, since roster paths may carry an id behind the base. They branch off
    // before the body parsing below.
    if (path.rfind(rosterPath, 0) == 0) {
        return rosterAnswer(request, path);
    }
    // These paths serve reads and writes alike, so they are settled here, before the general split
    // by method.
    if (path == sitePath || path == siteListPath || path == configPath) {
        if (request.method == "GET") {
            return path == configPath ? ServiceBody::ok(m_seed.factoryConfig)
                                      : ServiceReply(siteList(request));
        }
        OrderedJson body;
        try {
            body = request.json();
        } catch (const std::exception &) {
            return refusal("请求体格式错误");
        }
        // POST and PUT of a clock site share one method and are told apart by the flag.
        return path == configPath ? saveConfig(body) : saveSite(body, request.method == "POST");
    }
    if (request.method == "GET") {
        if (path == menuPath) {
            return ServiceBody::ok(m_seed.menu);
        }
        if (path == projectsPath) {
            return ServiceBody::ok(projectOptions(request));
        }
        // Any GET that has not matched by now is read as the attendance list, so a new GET route
        // needs its own branch above this line.
        const OrderedJson page = path == membersPath ? memberList(request) : attendanceList(request);
        return ServiceBody::page(page.at("rows"), page.at("total").get<long long>());
    }
    // What is left are writes, and each needs a JSON body; one that does not parse is refused
    // before a handler sees it.
    OrderedJson body;
    try {
        body = request.json();
    } catch (const std::exception &) {
        return refusal("请求体格式错误");
    }
    if (path == "/erp/worker/members/audit") {
        return auditMember(body);
    }
    if (path == "/erp/worker/members/leave") {
        return leaveMember(body);
    }
    if (path == "/erp/worker/members/profile") {
        return updateProfile(body);
    }
    if (path == "/erp/worker/attendance/audit") {
        return auditAttendance(body);
    }
    if (path == "/erp/worker/attendance/report-preview") {
        return preview(body);
    }
    // The fall-through for "report-submit", the one write path in the route table without a test
    // above. Another write route added to the table without a branch would end up here.
    return submit(body, request);
}

OrderedJson WorkerRoutesState::memberList(const ServiceRequest &request) const
{
    const std::string memberId = RouteFields::trimmed(queryText(request, "memberId"));
    const std::string status = queryText(request, "auditStatus");
    std::vector<OrderedJson> rows;
    for (const OrderedJson &member : m_seed.members) {
        // All filters have to hold. The id and the status must match whole, while name and phone
        // match on a part.
        if ((memberId.empty() || RouteFields::hasTrimmedId(member, "memberId", memberId)) &&
            equalsWanted(member, "auditStatus", status) &&
            containsPart(member, "workerNameSnapshot", queryText(request, "workerNameSnapshot")) &&
            containsPart(member, "phoneSnapshot", queryText(request, "phoneSnapshot"))) {
            rows.push_back(member);
        }
    }
    // Sorting has to come before paging, otherwise each page would be ordered only within itself.
    RouteFields::sortRowsAsAsked(rows, request);
    return RouteFields::pagedRows(rows, request);
}

OrderedJson WorkerRoutesState::attendanceList(const ServiceRequest &request) const
{
    // Cut to the date part, so "2026-01-05 00:00:00" becomes "2026-01-05". Dates in this form sort
    // as text in calendar order, which is what the plain string comparison below relies on.
    const std::string begin = queryText(request, "params[beginTime]").substr(0, 10);
    const std::string end = queryText(request, "params[endTime]").substr(0, 10);
    std::vector<OrderedJson> rows;
    for (const OrderedJson &record : m_seed.attendance) {
        const std::string day = fieldText(record, "workDate");
        // Both ends of the date range are included, and an empty end leaves that side open. A row
        // has to pass each filter that is set.
        if (containsPart(record, "workerNameSnapshot", queryText(request, "workerNameSnapshot")) &&
            containsPart(record, "phoneSnapshot", queryText(request, "phoneSnapshot")) &&
            equalsWanted(record, "projectId", queryText(request, "projectId")) &&
            containsPart(record, "projectNameSnapshot", queryText(request, "projectNameSnapshot")) &&
            equalsWanted(record, "attendanceStatus", queryText(request, "attendanceStatus")) &&
            equalsWanted(record, "auditStatus", queryText(request, "auditStatus")) &&
            equalsWanted(record, "reportStatus", queryText(request, "reportStatus")) &&
            (begin.empty() || day >= begin) && (end.empty() || day <= end)) {
            rows.push_back(record);
        }
    }
    RouteFields::sortRowsAsAsked(rows, request);
    return RouteFields::pagedRows(rows, request);
}

OrderedJson WorkerRoutesState::projectOptions(const ServiceRequest &request) const
{
    std::vector<OrderedJson> rows;
    for (const OrderedJson &project : m_seed.projects) {
        // Two query fields search the same name: "projectName" as sent and "keyword" trimmed. When
        // both are given, both have to match.
        if (containsPart(project, "projectName", queryText(request, "projectName")) &&
            containsPart(project, "projectName", RouteFields::trimmed(queryText(request, "keyword")))) {
            rows.push_back(project);
        }
    }
    // The selector is answered with a bare list, so the total is dropped; paging still applies.
    return RouteFields::pagedRows(rows, request)["rows"];
}

OrderedJson WorkerRoutesState::auditMember(const OrderedJson &body)
{
    OrderedJson *member = findBy(m_seed.members, "memberId", fieldText(body, "memberId"));
    if (!member) {
        return refusal("工人进场申请不存在");
    }
    // An entry request is decided once. The status changes below, so a second audit of the same
    // member stops here.
    if (fieldText(*member, "auditStatus") != "pending") {
        return refusal("该进场申请已处理，请刷新后重试");
    }
    const std::string status = fieldText(body, "auditStatus");
    // A rejection needs a remark, while an approval needs the five profile fields instead and may
    // leave the remark empty.
    if (status == "rejected") {
        if (fieldText(body, "auditRemark").empty()) {
            return refusal("请填写驳回原因");
        }
    } else if (status == "approved") {
        for (const char *key :
             {"workType", "employmentType", "skillLevel", "normalUnitPrice", "projectScopeType"}) {
            if (fieldText(body, key).empty()) {
                return refusal("请完善工人档案信息");
            }
            (*member)[key] = body.at(key);
        }
        // Runs after the loop, so that it works on the price just taken from the body.
        RouteFields::keepServiceMoney(*member, "normalUnitPrice");
        (*member)["projectIds"] = body.value("projectIds", OrderedJson::array());
    } else {
        return refusal("审核结果不支持");
    }
    (*member)["auditStatus"] = status;
    (*member)["auditRemark"] = textOrNull(fieldText(body, "auditRemark"));
    (*member)["auditTime"] = currentTimeText();
    return ServiceBody::ok(nullptr);
}

OrderedJson WorkerRoutesState::leaveMember(const OrderedJson &body)
{
    OrderedJson *member = findBy(m_seed.members, "memberId", fieldText(body, "memberId"));
    // Only an approved member can leave. Changing the status to "left" also closes the profile to
    // updateProfile(), which asks for the same status.
    if (!member || fieldText(*member, "auditStatus") != "approved") {
        return refusal("只能为已进场的工人办理离场");
    }
    // The reason is trimmed for the test alone: one made of blanks is refused, and any other is
    // stored as it was sent.
    if (RouteFields::trimmed(fieldText(body, "leaveReason")).empty()) {
        return refusal("请填写离场原因");
    }
    (*member)["auditStatus"] = "left";
    (*member)["leaveReason"] = fieldText(body, "leaveReason");
    (*member)["leaveTime"] = currentTimeText();
    return ServiceBody::ok(nullptr);
}

OrderedJson WorkerRoutesState::updateProfile(const OrderedJson &body)
{
    OrderedJson *member = findBy(m_seed.members, "memberId", fieldText(body, "memberId"));
    if (!member || fieldText(*member, "auditStatus") != "approved") {
        return refusal("只能维护已进场工人的档案");
    }
    // A partial update: keys the body leaves out keep their stored values, while a key sent as
    // null does overwrite. The identity and audit fields are not in the list, so a body naming
    // them has no effect on them.
    for (const char *key :
         {"workType", "employmentType", "skillLevel", "normalUnitPrice", "projectScopeType", "projectIds"}) {
        if (body.contains(key)) {
            (*member)[key] = body.at(key);
        }
    }
    RouteFields::keepServiceMoney(*member, "normalUnitPrice");
    return ServiceBody::ok(nullptr);
}

OrderedJson WorkerRoutesState::auditAttendance(const OrderedJson &body)
{
    OrderedJson *record = findBy(m_seed.attendance, "attendanceId", fieldText(body, "attendanceId"));
    // The current audit status is not tested, so a decision can be reversed, from approved to
    // rejected or back, until a report is linked to the record.
    if (!record || fieldText(*record, "attendanceStatus") != "completed" || isLinked(*record)) {
        return refusal("打卡记录当前不可审核，请刷新后重试");
    }
    const std::string status = fieldText(body, "auditStatus");
    if (status != "approved" && status != "rejected") {
        return refusal("审核结果不支持");
    }
    // The auditor may correct the hours. A missing or null figure keeps the stored one, and a sent
    // number is stored as text.
    for (const char *key : {"normalWorkHours", "overtimeWorkHours"}) {
        if (body.contains(key) && !body.at(key).is_null()) {
            (*record)[key] = RouteFields::textOf(body.at(key));
        }
    }
    // Added up after the corrections, so the total always follows the two stored parts: 8 and 1.5
    // hours give 800 + 150 = 950 hundredths.
    const long long total =
        hundredthsOf((*record)["normalWorkHours"]) + hundredthsOf((*record)["overtimeWorkHours"]);
    (*record)["totalWorkHours"] = RouteFields::centsText(total);
    (*record)["auditStatus"] = status;
    (*record)["auditRemark"] = textOrNull(fieldText(body, "auditRemark"));
    // Has to come after the new audit status is stored, because readiness is read from the record
    // itself.
    settleReportFields(*record);
    return ServiceBody::ok(nullptr);
}

// Works out the report for the chosen records without storing anything, so it can be repeated
// freely; the linking is left to submit().
OrderedJson WorkerRoutesState::preview(const OrderedJson &body) const
{
    const std::vector<std::string> ids = idsOf(body);
    if (ids.empty()) {
        return refusal("请选择打卡记录");
    }
    std::vector<const OrderedJson *> records;
    for (const std::string &id : ids) {
        const OrderedJson *record = findBy(m_seed.attendance, "attendanceId", id);
        if (!record || !isReportable(*record)) {
            return refusal("所选打卡记录当前不可生成用工核算，请刷新后重试");
        }
        // Each record is compared with the first one, because the report has a single project and
        // a single date, both taken from that record.
        if (!records.empty() &&
            (fieldText(*record, "projectId") != fieldText(*records.front(), "projectId") ||
             fieldText(*record, "workDate") != fieldText(*records.front(), "workDate"))) {
            return refusal("一次只能选择同一项目、同一用工日期的打卡记录");
        }
        records.push_back(record);
    }
    OrderedJson rule = m_seed.rule;
    // The callback's rule is laid over the seeded one key by key, so keys it does not return keep
    // their seeded values.
    if (m_seed.currentRule) {
        // Kept in a local because items() only refers to the object; looping over a temporary's
        // items() could leave the reference dangling.
        const OrderedJson current = m_seed.currentRule();
        for (const auto &[key, value] : current.items()) {
            rule[key] = value;
        }
    }
    // Without a rule a normal shift is 480 minutes and an overtime shift 60. A length of 0 yields
    // zero shifts through scaled().
    const long long normalMinutes = rule.value("normalShiftMinutes", 480);
    const long long overtimeMinutes = rule.value("overtimeShiftMinutes", 60);
    const OrderedJson &first = *records.front();
    // A project or member that is not in the seed is no refusal; the fields read from it through
    // valueOf() come out null.
    const OrderedJson *project = findBy(m_seed.projects, "projectId", fieldText(first, "projectId"));
    OrderedJson items = OrderedJson::array();
    long long totalHours = 0;
    long long totalSalary = 0;
    for (const OrderedJson *record : records) {
        const OrderedJson *member = findBy(m_seed.members, "memberId", fieldText(*record, "memberId"));
        const long long normalHours = hundredthsOf(record->value("normalWorkHours", OrderedJson("0")));
        const long long overtimeHours = hundredthsOf(record->value("overtimeWorkHours", OrderedJson("0")));
        // Hours times 60 over the shift length, still in hundredths. With the default rule 8 hours
        // give 800 × 60 / 480 = 100, one shift, and 2.5 overtime hours give 250, two and a half.
        // At a price of 300 (30000) the salary is (100 + 250) × 30000 / 100 = 105000, or 1050.
        const long long normalCount = scaled(normalHours, 60, normalMinutes);
        const long long overtimeCount = scaled(overtimeHours, 60, overtimeMinutes);
        const long long price = hundredthsOf(valueOf(member, "normalUnitPrice"));
        // An overtime shift is paid at the line's one unit price, as a normal one is.
        const long long salary = scaled(normalCount + overtimeCount, price, 100);
        // The totals add the already rounded lines, so the report's sum matches the lines it
        // shows.
        totalHours += normalHours + overtimeHours;
        totalSalary += salary;
        // The snapshot name comes from the attendance record, but work type, skill and price come
        // from the member as it stands now, so a profile change shows in the next preview.
        items.push_back(
            {{"attendanceId", valueOf(record, "attendanceId")},
             {"userId", valueOf(member, "workerId")},
             {"userName", fieldText(*record, "workerNameSnapshot")},
             {"workType", valueOf(member, "workType")},
             {"employmentType", valueOf(member, "employmentType")},
             {"skillLevel", valueOf(member, "skillLevel")},
             {"normalShiftCount", RouteFields::centsText(normalCount)},
             {"normalUnitPrice", RouteFields::centsText(price)},
             {"overtimeShiftCount", RouteFields::centsText(overtimeCount)},
             {"overtimeHours", RouteFields::centsText(overtimeHours)},
             {"overtimeUnitPrice", RouteFields::centsText(price)},
             {"salaryAmount", RouteFields::centsText(salary)},
             {"remark", ""},
             {"clockSummary",
              {{"in", valueOf(record, "clockInTime")}, {"out", valueOf(record, "clockOutTime")}}}});
    }
    // Built from the ids in the order sent, so records 1 and 2 always give "PV-1-2" and a test can
    // predict the token.
    std::string token = "PV";
    for (const std::string &id : ids) {
        token += "-" + id;
    }
    OrderedJson report = {
        {"previewToken", token},
        {"projectId", valueOf(&first, "projectId")},
        {"projectNo", valueOf(project, "projectNo")},
        {"projectNameSnapshot", valueOf(&first, "projectNameSnapshot")},
        {"clientNameSnapshot", valueOf(project, "clientName")},
        {"clientPrincipalSnapshot", valueOf(project, "clientPrincipal")},
        {"projectManagerId", valueOf(project, "projectManagerId")},
        {"projectManagerNameSnapshot", valueOf(project, "projectManagerName")},
        {"reportDate", valueOf(&first, "workDate")},
        {"sceneType", rule.value("sceneType", OrderedJson(nullptr))},
        {"calculationRuleId", rule.value("calculationRuleId", OrderedJson(nullptr))},
        {"calculationRuleVersion", rule.value("calculationRuleVersion", OrderedJson(nullptr))},
        {"normalShiftMinutes", normalMinutes},
        {"overtimeShiftMinutes", overtimeMinutes},
        {"totalWorkHours", RouteFields::centsText(totalHours)},
        {"totalSalaryAmount", RouteFields::centsText(totalSalary)},
        {"remark", ""},
        {"items", std::move(items)}};
    return ServiceBody::ok(std::move(report));
}

// Repeats the checks of preview(), as a record may have changed since then. Each refusal comes
// before the first write, so a refused submit leaves the records and the report list unchanged.
OrderedJson WorkerRoutesState::submit(const OrderedJson &body, const ServiceRequest &request)
{
    const std::vector<std::string> ids = idsOf(body);
    const OrderedJson report = body.is_object() ? body.value("report", OrderedJson()) : OrderedJson();
    if (ids.empty() || !report.is_object()) {
        return refusal("请先获取用工核算预览");
    }
    // A repeated id would be counted and linked twice, so a set smaller than the list is refused.
    const std::set<std::string> distinct(ids.begin(), ids.end());
    if (distinct.size() != ids.size()) {
        return refusal("打卡记录不能重复");
    }
    std::vector<OrderedJson *> records;
    for (const std::string &id : ids) {
        OrderedJson *record = findBy(m_seed.attendance, "attendanceId", id);
        if (!record || !isReportable(*record)) {
            return refusal("所选打卡记录已生成用工核算或状态已变化，请刷新后重试");
        }
        // Comparing each record with the report also ensures that the records share one project
        // and one date.
        if (fieldText(*record, "projectId") != fieldText(report, "projectId") ||
            fieldText(*record, "workDate") != fieldText(report, "reportDate")) {
            return refusal("用工核算与所选打卡记录不一致");
        }
        records.push_back(record);
    }
    // The report is const, and operator[] on a const object requires the key to exist, so
    // contains() has to be tested first.
    if (!report.contains("items") || !report["items"].is_array() || report["items"].empty()) {
        return refusal("用工核算明细不能为空");
    }
    if (m_seed.refusesUnreadableFigures) {
        if (const std::optional<std::string> text = unreadableFigureRefusal(report["items"])) {
            return refusal(*text);
        }
    }
    // The test's own refusal is asked last, once the request would otherwise succeed.
    if (m_seed.reportRefusal) {
        if (const std::optional<std::string> text = m_seed.reportRefusal()) {
            return refusal(*text);
        }
    }
    // Numbers follow the count of stored reports. The first one, dated 2026-01-05, gets the id
    // "7001" and the bill number "YGHS20260105101".
    const std::size_t sequence = m_seed.reports.size() + 1;
    std::string reportId = std::to_string(7000 + sequence);
    std::string day = fieldText(report, "reportDate");
    day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
    std::string billNo = "YGHS" + day + std::to_string(100 + sequence);
    // When a test supplies a report store, its id and bill number replace the generated ones, so
    // the records link to the report kept there.
    if (m_seed.storeReport) {
        const OrderedJson stored = m_seed.storeReport(report, request);
        reportId = fieldText(stored, "reportId");
        billNo = fieldText(stored, "billNo");
    }
    OrderedJson linked = OrderedJson::array();
    // The pointers collected above are still good, as nothing in this method resizes the
    // attendance list. Clearing canGenerateReport and setting the ids makes isReportable() fail
    // for a later submit.
    for (OrderedJson *record : records) {
        (*record)["reportId"] = reportId;
        (*record)["reportBillNo"] = billNo;
        (*record)["reportStatus"] = "approval_pending";
        (*record)["reportStatusLabel"] = "审批中";
        (*record)["canGenerateReport"] = false;
        (*record)["disabledReason"] = "已生成用工核算";
        linked.push_back((*record)["attendanceId"]);
    }
    // Keeps the report as it was sent, together with its record ids; the longer list also moves
    // the next sequence number on.
    m_seed.reports.push_back(
        {{"reportId", reportId}, {"reportBillNo", billNo}, {"attendanceIds", linked}, {"report", report}});
    return ServiceBody::ok({{"reportIds", OrderedJson::array({reportId})},
                            {"attendanceCount", static_cast<long long>(records.size())}});
}

std::shared_ptr<WorkerRoutesState> installWorkerRoutes(LocalService &service, WorkerRoutesSeed seed,
                                                       const std::string &prefix, bool installProjectOptions)
{
    // The handlers share ownership of this state, and the returned pointer lets the test look into
    // the same one.
    auto state = std::make_shared<WorkerRoutesState>(std::move(seed));
    installWorkerRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix, installProjectOptions);
    return state;
}

void installWorkerRoutes(LocalService &service, WorkerRoutesPicker pick, const std::string &prefix,
                         bool installProjectOptions)
{
    // Only the erp spelling is listed, since the loop below derives the av twins. A path added
    // here also needs its branch in answer().
    const std::vector<std::pair<std::string, std::string>> routes = {
        {"GET", menuPath},
        {"GET", projectsPath},
        {"GET", membersPath},
        {"GET", attendancePath},
        {"POST", "/erp/worker/members/audit"},
        {"POST", "/erp/worker/members/leave"},
        {"PUT", "/erp/worker/members/profile"},
        {"POST", "/erp/worker/attendance/audit"},
        {"POST", "/erp/worker/attendance/report-preview"},
        {"POST", "/erp/worker/attendance/report-submit"},
        {"GET", siteListPath},
        {"POST", sitePath},
        {"PUT", sitePath},
        {"GET", configPath},
        {"PUT", configPath},
    };
    for (const auto &[method, path] : routes) {
        // Skipping here also drops the av twin, which is registered further down in the same pass.
        if (path == projectsPath && !installProjectOptions) {
            continue;
        }
        // The fixed path from the table is handed on, not the one from the request. The picker
        // runs on each request and must return a state, as the result is dereferenced directly.
        service.on(method, prefix + path, [pick, path = path, prefix](const ServiceRequest &request) {
            return pick(request)->answer(request, path, prefix);
        });
        // The av twin of the route answers from the same state.
        const std::string avPath = path == projectsPath ? std::string("/av/selector/project/options")
                                   : path.rfind("/erp/worker/", 0) == 0
                                       ? "/av/worker/" + path.substr(std::string("/erp/worker/").size())
                                       : std::string();
        // "/erp/worker/members/list" gains the twin "/av/worker/members/list". The menu path
        // matches neither rule and stays empty, and the two report routes are held back, so these
        // three exist only as listed.
        if (!avPath.empty() && avPath.find("report-") == std::string::npos) {
            service.on(method, prefix + avPath, [pick, path = path, prefix](const ServiceRequest &request) {
                return pick(request)->answer(request, path, prefix);
            });
        }
    }
    // Roster paths may end in a wildcard, so the handler passes on the real request path with the
    // prefix cut off: "/prod-api/av/worker/roster/5" becomes "/av/worker/roster/5". The min()
    // keeps substr from throwing on a path shorter than the prefix.
    for (const auto &[method, path] :
         std::vector<std::pair<std::string, std::string>>{{"GET", rosterPath + "/*"},
                                                          {"POST", rosterPath},
                                                          {"PUT", rosterPath},
                                                          {"PUT", rosterPath + "/restriction"},
                                                          {"POST", rosterPath + "/*"},
                                                          {"DELETE", rosterPath + "/*"}}) {
        service.on(method, prefix + path, [pick, prefix](const ServiceRequest &request) {
            return pick(request)->answer(
                request, request.path.substr(std::min(prefix.size(), request.path.size())), prefix);
        });
    }
}

// The page path is derived from the key, so "worker-profile" opens "/worker/worker-profile".
OrderedJson workerMenuItem(const std::string &menuKey, const std::string &title, bool enabled)
{
    return {{"menuKey", menuKey}, {"title", title},        {"path", "/worker/" + menuKey},
            {"icon", "worker"},   {"group", "工人端管理"}, {"permission", nullptr},
            {"enabled", enabled}};
}

// The worker id is derived from the member id, "12" giving "W12". Profile fields start as null
// even for a member seeded as "approved", so a test that needs a price or a work type in a preview
// has to set them itself.
OrderedJson workerMember(const std::string &memberId, const std::string &name, const std::string &phone,
                         const std::string &auditStatus, const std::string &createTime)
{
    return {{"memberId", memberId},
            {"workerId", "W" + memberId},
            {"workerNameSnapshot", name},
            {"phoneSnapshot", phone},
            {"auditStatus", auditStatus},
            {"workType", nullptr},
            {"employmentType", nullptr},
            {"skillLevel", nullptr},
            {"normalUnitPrice", nullptr},
            {"projectScopeType", nullptr},
            {"projectIds", OrderedJson::array()},
            {"auditRemark", nullptr},
            {"auditTime", nullptr},
            {"createTime", createTime},
            {"leaveTime", nullptr}};
}

// Builds a record consistent with its status: without "completed" the clock-out, its address and
// the three hour figures are null, whatever hours were passed. Names and phone are copied from the
// member and project, so later changes there do not reach the record.
OrderedJson workerAttendance(const std::string &attendanceId, const OrderedJson &member,
                             const OrderedJson &project, const std::string &workDate,
                             const std::string &attendanceStatus, const std::string &auditStatus,
                             const std::string &normalHours, const std::string &overtimeHours)
{
    const bool completed = attendanceStatus == "completed";
    OrderedJson record = {
        {"attendanceId", attendanceId},
        {"memberId", member.value("memberId", OrderedJson(nullptr))},
        {"workerId", member.value("workerId", OrderedJson(nullptr))},
        {"workerNameSnapshot", member.value("workerNameSnapshot", OrderedJson(nullptr))},
        {"phoneSnapshot", member.value("phoneSnapshot", OrderedJson(nullptr))},
        {"projectId", project.value("projectId", OrderedJson(nullptr))},
        {"projectNo", project.value("projectNo", OrderedJson(nullptr))},
        {"projectNameSnapshot", project.value("projectName", OrderedJson(nullptr))},
        {"workDate", workDate},
        {"clockInTime", workDate + " 07:58:12"},
        {"clockOutTime", completed ? OrderedJson(workDate + " 18:02:40") : OrderedJson(nullptr)},
        {"clockInAddress", "厂区东门打卡点"},
        {"clockOutAddress", completed ? OrderedJson("厂区东门打卡点") : OrderedJson(nullptr)},
        {"totalWorkHours", completed
                               ? OrderedJson(RouteFields::centsText(RouteFields::centsOf(normalHours) +
                                                                    RouteFields::centsOf(overtimeHours)))
                               : OrderedJson(nullptr)},
        {"normalWorkHours", completed ? OrderedJson(normalHours) : OrderedJson(nullptr)},
        {"overtimeWorkHours", completed ? OrderedJson(overtimeHours) : OrderedJson(nullptr)},
        {"attendanceStatus", attendanceStatus},
        {"auditStatus", auditStatus},
        {"reportStatus", "open"},
        {"reportStatusLabel", nullptr},
        {"canGenerateReport", false},
        {"disabledReason", nullptr},
        {"abnormalReason", attendanceStatus == "abnormal" ? OrderedJson("未打下班卡") : OrderedJson(nullptr)},
        {"auditRemark", nullptr},
        {"reportId", nullptr},
        {"reportBillNo", nullptr},
        {"auditTime", nullptr},
        {"createTime", workDate + " 07:58:12"},
    };
    // Replaces the placeholder report fields above, so a record seeded as completed and approved
    // is ready to report at once. It reads both statuses and the report ids, so the record must be
    // complete by now.
    settleReportFields(record);
    return record;
}

// The client contact and manager are fixed values that preview() copies into its report. The name
// is stored as "projectName", which an attendance record carries as "projectNameSnapshot".
OrderedJson workerProject(const std::string &projectId, const std::string &projectNo,
                          const std::string &projectName, const std::string &clientName)
{
    return {{"projectId", projectId},
            {"projectNo", projectNo},
            {"projectName", projectName},
            {"clientName", clientName},
            {"clientPrincipal", "王经理"},
            {"projectManagerId", "1"},
            {"projectManagerName", "演示管理员"},
            {"establishDate", "2026-01-05"},
            {"entryDate", "2026-01-10"},
            {"exitDate", nullptr}};
}
