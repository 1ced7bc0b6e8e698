/*
 * Answers an approval workflow's HTTP routes from an in-memory WorkflowSeed, so that requests read
 * and change the same rows, histories, task details and business records. The install functions
 * register route patterns on a LocalService; each handler picks a WorkflowRoutesState, which locks
 * its seed and lets a short-lived WorkflowEngine build the JSON body. A step in a flow touches
 * several collections at once, so the engine makes its checks and asks the seed's settle hook
 * before it writes. Seeds are filled by addWorkflowFlow, which derives the views of a flow from
 * one description.
 */
#include "workflow_routes.h"

#include "route_fields.h"
#include "sample_files.h"
#include "service_reply.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Used when a resubmission's body has no "message" key; a message that is present replaces it,
// even an empty one.
constexpr const char *resubmitMessage = "申请人修改后重新提交";
// The node name a returned flow stands at, written alike to the history, the resubmission's detail
// and the applicant's own row, so that the three agree.
constexpr const char *applicantNode = "申请人";
// The node code of the applicant's own steps (the application, a resubmission), which the history
// shows as initiated rather than approved.
constexpr const char *applicationNodeCode = "apply";

using namespace RouteFields;

// Ids and texts sent in bodies are read without their blanks and line breaks.
constexpr std::string_view whitespace = " \t\r\n";

// Cuts at each comma, trims the piece and drops the blank ones. For " 12,,34" the pieces are "
// 12", "" and "34", so the result is "12" and "34" in that order; a repeated id stays repeated.
std::vector<std::string> splitIds(const std::string &text)
{
    std::vector<std::string> ids;
    std::size_t start = 0;
    // With <= an empty text still runs the loop once and ends, because the end is clamped to the
    // size and start then becomes size + 1.
    while (start <= text.size()) {
        // find gives npos when no comma is left; the min turns that into the end of the text, so
        // the last piece needs no code of its own.
        const std::size_t end = std::min(text.find(',', start), text.size());
        if (std::string id = trimmed(text.substr(start, end - start), whitespace); !id.empty()) {
            ids.push_back(std::move(id));
        }
        start = end + 1;
    }
    return ids;
}

// Gives what follows the base in the path, which the routes use as an id. A path equal to the base
// gives nullopt rather than an empty id, and the rest is not cut at further slashes.
std::optional<std::string> after(const std::string &path, std::string_view base)
{
    if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0) {
        return std::nullopt;
    }
    return path.substr(base.size());
}

// Reads a positive whole number from the query. An empty value, a sign, a decimal point, a letter
// or zero gives the fallback, so "-5" and "0" both mean the default page.
long long numberQuery(const ServiceRequest &request, const char *name, long long fallback)
{
    const std::string text = trimmed(queryText(request, name), whitespace);
    const auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
    // Nine digits at most keep atoll far from overflow: even the product of two such values, just
    // under 10^18, still fits a long long.
    if (text.empty() || !std::all_of(text.begin(), text.end(), digit) || text.size() > 9) {
        return fallback;
    }
    const long long value = std::atoll(text.c_str());
    return value > 0 ? value : fallback;
}

// Days since 1970-01-01 of a civil date.
long long flowDaysFromCivil(long long year, unsigned month, unsigned day)
{
    // Years are counted from March, so January and February belong to the year before. That puts
    // the leap day at the very end of a year, where it shifts no later month.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too, since integer division alone would round towards zero.
    // The year within the era then lies in 0..399.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // Days since 1 March, with March as month 0. For 1 January the month is 10, so (153 * 10 + 2)
    // / 5 + 1 - 1 = 306.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 itself the era is 4 and the day of the era 135080: 584388 + 135080 - 719468 =
    // 0.
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// The seconds since the epoch of a moment written "yyyy-MM-dd HH:mm:ss" (or without its seconds).
std::optional<long long> flowMomentSeconds(const std::string &moment)
{
    const std::string text = trimmed(moment, whitespace);
    // 19 characters with seconds, 16 without. Fixing the length first keeps the fixed positions
    // read below inside the text.
    if (text.size() != 19 && text.size() != 16) {
        return std::nullopt;
    }
    // Reads a fixed-width number. One character that is not a digit gives nullopt for the whole
    // group, which the check below turns into an unreadable moment.
    const auto digits = [&text](std::size_t from, std::size_t count) -> std::optional<long long> {
        long long value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
                return std::nullopt;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = digits(0, 4);
    const auto month = digits(5, 2);
    const auto day = digits(8, 2);
    const auto hour = digits(11, 2);
    const auto minute = digits(14, 2);
    // A moment without its seconds counts as the start of its minute.
    const auto second = text.size() == 19 ? digits(17, 2) : std::optional<long long>(0);
    // The tests for missing groups come first, so that by the time the month and the day are
    // dereferenced they are known to hold a value. The month must be in range because the day
    // formula takes it for granted.
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
        text[10] != ' ' || text[13] != ':' || (text.size() == 19 && text[16] != ':') || *month < 1 ||
        *month > 12 || *day < 1 || *day > 31) {
        return std::nullopt;
    }
    // No time zone enters: the figure serves for differences between two such moments and for the
    // way back in workflowMomentAfter.
    return flowDaysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400 +
           *hour * 3600 + *minute * 60 + *second;
}

// Fills up to two digits, 7 to "07", while 10 and above stay as they are. The callers pass months,
// days and clock parts, which are not negative.
std::string paddedPair(long long value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// The civil date of a day count since 1970-01-01.
void flowCivilFromDays(long long days, long long &year, long long &month, long long &day)
{
    // The reverse of flowDaysFromCivil, with the same shift to 0000-03-01; the constants of the
    // two functions must change together. Day 0 becomes 719468, which lies in era 4 at day 135080.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    // Takes out the leap days gathered so far, one per 1460 days but not per 36524, before
    // dividing by 365. For day 135080: (135080 - 92 + 3 - 0) / 365 = 369.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Finds the month counted from March. Day 306 of the year gives (1530 + 2) / 153 = 10, which
    // is January.
    const long long shifted = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    // Months 0 to 9 are March to December; 10 and 11 are January and February.
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    // January and February go back to the calendar year they were moved out of, so 369 + 1600
    // becomes 1970 for day 0.
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

// Tells the time between two moments the way a history shows it. From "2026-12-04 15:10:00" to
// "2026-12-05 10:02:00" are 67920 seconds, so the text is "18小时52分".
OrderedJson workflowRunDuration(const std::string &from, const std::string &to)
{
    const std::optional<long long> start = flowMomentSeconds(from);
    const std::optional<long long> end = flowMomentSeconds(to);
    // An unreadable moment or an end before the start gives JSON null, not an empty text, the same
    // value a node without a duration carries.
    if (!start || !end || *end < *start) {
        return nullptr;
    }
    const long long seconds = *end - *start;
    // Below a minute the seconds are told, "0秒" for equal moments included. From a minute on they
    // are dropped, and at least one of the parts below is above zero, so the text cannot come out
    // empty.
    if (seconds < 60) {
        return std::to_string(seconds) + "秒";
    }
    std::string text;
    // Each remainder is taken before its division: 90061 seconds give 1 day, 3661 / 3600 = 1 hour
    // and 61 / 60 = 1 minute.
    const std::pair<long long, const char *> parts[] = {
        {seconds / 86400, "天"}, {seconds % 86400 / 3600, "小时"}, {seconds % 3600 / 60, "分"}};
    for (const auto &[count, unit] : parts) {
        // Parts of zero are left out, so exactly one day reads "1天".
        if (count > 0) {
            text += std::to_string(count) + unit;
        }
    }
    return text;
}

// Moves a moment on by minutes and writes it with its seconds, whether or not it came with them.
// 45 minutes after "2026-11-29 09:40:00" is "2026-11-29 10:25:00".
std::string workflowMomentAfter(const std::string &moment, long long minutes)
{
    const std::optional<long long> start = flowMomentSeconds(moment);
    // A moment that cannot be read is handed back as it came, so the caller always has a text to
    // store.
    if (!start) {
        return moment;
    }
    const long long seconds = *start + minutes * 60;
    // Rounds down before 1970 as well, so that the second within the day stays in 0..86399: for -1
    // the day is -1 and the second 86399.
    const long long days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const long long inDay = seconds - days * 86400;
    long long year = 0;
    long long month = 0;
    long long day = 0;
    flowCivilFromDays(days, year, month, day);
    return std::to_string(year) + "-" + paddedPair(month) + "-" + paddedPair(day) + " " +
           paddedPair(inDay / 3600) + ":" + paddedPair(inDay % 3600 / 60) + ":" + paddedPair(inDay % 60);
}

namespace {

// Refused rules and missing data share code 500 and differ by their text. The 404 envelope is left
// to requests other than GET that no branch of the engine takes.
OrderedJson workflowFailure(const std::string &msg)
{
    return ServiceBody::envelope(500, msg);
}

// Success without data, for the changes that have nothing to hand back; adding a comment answers
// with the new id instead.
OrderedJson done()
{
    return ServiceBody::envelope(200, "操作成功");
}

// The display text of a flow status; a status missing from the table is shown as its own code.
// "skip" has no entry because it is given to history nodes, which carry no status name.
std::string statusName(const std::string &status)
{
    static const std::map<std::string, std::string> names{
        {"waiting", "审批中"}, {"back", "已退回"}, {"draft", "草稿"},         {"finish", "已完成"},
        {"cancel", "已撤销"},  {"pass", "已通过"}, {"termination", "已终止"},
    };
    const auto it = names.find(status);
    return it == names.end() ? status : it->second;
}

// Looks for the keyword in four texts of the row, then in the title and field values of its card.
// The labels of the card fields are not searched, so a label's wording alone finds no row.
bool rowMentions(const OrderedJson &row, const std::string &keyword)
{
    for (const char *key : {"businessId", "flowName", "nodeName", "createByName"}) {
        if (contains(fieldText(row, key), keyword)) {
            return true;
        }
    }
    // A row without a card is settled by its own texts.
    const auto card = row.find("approvalCard");
    if (card == row.end() || !card->is_object()) {
        return false;
    }
    if (contains(fieldText(*card, "title"), keyword)) {
        return true;
    }
    const auto fields = card->find("fields");
    if (fields != card->end() && fields->is_array()) {
        for (const OrderedJson &field : *fields) {
            if (contains(fieldText(field, "value"), keyword)) {
                return true;
            }
        }
    }
    return false;
}

// Filters the rows, then cuts out the page asked for. A filter missing from the query lets each
// row through, and those given must hold together.
OrderedJson pageOf(const std::vector<OrderedJson> &rows, const ServiceRequest &request)
{
    const long long pageNum = numberQuery(request, "pageNum", 1);
    const long long pageSize = numberQuery(request, "pageSize", 10);
    const std::string nodeName = queryText(request, "nodeName");
    const std::string flowName = queryText(request, "flowName");
    const std::string keyword = queryText(request, "keyword");
    // The moments are compared as text. That agrees with time order because their parts run from
    // year to second in a fixed width; both limits are inclusive.
    const std::string begin = queryText(request, "params[beginTime]");
    const std::string end = queryText(request, "params[endTime]");
    // The key may stand in the query several times, once per applicant; a row passes when its
    // applicant is any one of them.
    std::set<std::string> applicants;
    for (const auto &[key, value] : request.query) {
        if (key == "createByIds[]") {
            applicants.insert(value);
        }
    }
    // Pointers spare a copy of each row that matches but lies outside the page. They point into
    // the caller's rows, which must not change until the page is built.
    std::vector<const OrderedJson *> matching;
    for (const OrderedJson &row : rows) {
        const std::string created = fieldText(row, "createTime");
        const bool keep = (nodeName.empty() || contains(fieldText(row, "nodeName"), nodeName)) &&
                          (flowName.empty() || contains(fieldText(row, "flowName"), flowName)) &&
                          (keyword.empty() || rowMentions(row, keyword)) &&
                          (begin.empty() || created >= begin) && (end.empty() || created <= end) &&
                          (applicants.empty() || applicants.count(fieldText(row, "createBy")) > 0);
        if (keep) {
            matching.push_back(&row);
        }
    }
    OrderedJson page = OrderedJson::array();
    const PageSpan span = pageSpan(pageNum, pageSize, matching.size());
    for (std::size_t i = span.first; i < span.last; ++i) {
        page.push_back(*matching[i]);
    }
    // The total counts the matching rows on every page, not just those sent, so a client can tell
    // whether more follow.
    return ServiceBody::page(std::move(page), static_cast<long long>(matching.size()));
}

// The position of the row whose task id (else row id) is the given one.
std::vector<OrderedJson>::iterator taskRow(std::vector<OrderedJson> &rows, const std::string &taskId)
{
    return std::find_if(rows.begin(), rows.end(), [&taskId](const OrderedJson &row) {
        const std::string own = fieldText(row, "taskId");
        return (own.empty() ? fieldText(row, "id") : own) == taskId;
    });
}

// The first row of a business record, or end(). A list can hold several rows of one record, so
// code that must remove them all uses erase_if instead.
std::vector<OrderedJson>::iterator ownRow(std::vector<OrderedJson> &rows, const std::string &businessId)
{
    return std::find_if(rows.begin(), rows.end(), [&businessId](const OrderedJson &row) {
        return fieldText(row, "businessId") == businessId;
    });
}

// Points straight at the node list in the map, so that callers change the history in place. A
// missing history, one that is no object or one without a "list" array gives null, which the
// helpers below accept.
OrderedJson *historyNodes(std::map<std::string, OrderedJson> &histories, const std::string &businessId)
{
    const auto it = histories.find(businessId);
    if (it == histories.end() || !it->second.is_object()) {
        return nullptr;
    }
    auto list = it->second.find("list");
    return list != it->second.end() && list->is_array() ? &*list : nullptr;
}

// Finds a node by its own id or its task id. The pointer goes into the array and must not be used
// after a push_back to it, which may move the nodes.
OrderedJson *nodeOf(OrderedJson *nodes, const std::string &taskId)
{
    if (nodes == nullptr) {
        return nullptr;
    }
    for (OrderedJson &node : *nodes) {
        if (node.is_object() && (fieldText(node, "id") == taskId || fieldText(node, "taskId") == taskId)) {
            return &node;
        }
    }
    return nullptr;
}

// Without a history there is nothing left to wait for, so the answer is false and complete() takes
// the flow as finished.
bool hasWaitingNode(const OrderedJson *nodes)
{
    return nodes != nullptr && std::any_of(nodes->begin(), nodes->end(), [](const OrderedJson &node) {
               return fieldText(node, "flowStatus") == "waiting";
           });
}

// Whether a node besides `own` still waits.
bool hasOtherWaitingNode(const OrderedJson *nodes, const OrderedJson *own)
{
    // Nodes are told apart by address, so `own` must point into this very list. With a null `own`
    // each waiting node counts as another one.
    return nodes != nullptr && std::any_of(nodes->begin(), nodes->end(), [own](const OrderedJson &node) {
               return &node != own && fieldText(node, "flowStatus") == "waiting";
           });
}

// The node is acted on now: it ran from the moment the flow reached it.
void closeNode(OrderedJson &node, const std::string &status, const std::string &approver,
               const OrderedJson &message, const std::string &now)
{
    node["flowStatus"] = status;
    node["approveName"] = approver;
    node["message"] = message;
    node["updateTime"] = now;
    // The node's createTime is the moment the flow arrived, so it is read here and left unchanged.
    // If it cannot be read the duration becomes null.
    node["runDuration"] = workflowRunDuration(fieldText(node, "createTime"), now);
}

// The nodes that still wait besides `own` close unacted when the flow leaves them (returned or
// withdrawn): the service marks them skipped, so no history shows them as still in approval.
void skipWaitingNodes(OrderedJson *nodes, const OrderedJson *own, const OrderedJson &message,
                      const std::string &now)
{
    if (nodes == nullptr) {
        return;
    }
    for (OrderedJson &node : *nodes) {
        if (&node != own && node.is_object() && fieldText(node, "flowStatus") == "waiting") {
            // The node keeps the approver it waited for, since nobody acted in their place.
            closeNode(node, "skip", fieldText(node, "approveName"), message, now);
        }
    }
}

// Writes the code and its display text together; setting "flowStatus" alone would leave a row
// showing the old name.
void setStatus(OrderedJson &row, const std::string &status)
{
    row["flowStatus"] = status;
    row["flowStatusName"] = statusName(status);
}

// An empty text becomes JSON null, for fields a client should see as absent rather than blank.
OrderedJson optionalText(const std::string &text)
{
    return text.empty() ? OrderedJson() : OrderedJson(text);
}

} // namespace

// The state keeps its own seed: changes the caller later makes to another copy do not show in the
// answers.
WorkflowRoutesState::WorkflowRoutesState(WorkflowSeed seed)
    : m_seed(std::move(seed))
{}

namespace {

// Compares whole names of a comma-separated list after trimming, so a name that is merely part of
// a longer one does not count.
bool namesPerson(const std::string &names, const std::string &person)
{
    for (const std::string &name : RouteFields::split(names, ',')) {
        if (RouteFields::trimmed(name) == person) {
            return true;
        }
    }
    return false;
}

} // namespace

// Picks the rows of one tab that the signed-in user may see. Without a session user the waiting,
// done and copied lists come back whole. An unknown tab gives no rows.
std::vector<OrderedJson> workflowSessionRows(const WorkflowSeed &seed, const std::string &tab,
                                             const ServiceRequest &request)
{
    const std::vector<OrderedJson> *rows = tab == "wait"   ? &seed.wait
                                           : tab == "done" ? &seed.done
                                           : tab == "copy" ? &seed.copy
                                           : tab == "mine" ? &seed.mine
                                                           : nullptr;
    if (!rows) {
        return {};
    }
    const std::optional<ServiceUser> &user = request.sessionUser;
    const std::string applicant = request.sessionUserId(seed.userId);
    std::vector<OrderedJson> kept;
    // Copies the rows out, so the result no longer depends on the seed and can be used after the
    // lock is released.
    std::copy_if(rows->begin(), rows->end(), std::back_inserter(kept), [&](const OrderedJson &row) {
        if (tab == "mine") {
            const std::string by = fieldText(row, "createBy");
            // A row without an applicant shows up only while nobody is signed in, because it could
            // not be told whose it is.
            return by == applicant || (by.empty() && !user);
        }
        if (!user) {
            return true;
        }
        if (tab == "wait") {
            // A waiting task may name several approvers, such as two names joined by a comma, and
            // appears for each of them.
            return namesPerson(fieldText(row, "assigneeNames"), user->nickName);
        }
        // A finished task has the one name of who acted, so it is compared whole. With a session
        // user the copied tab ends up here too and keeps nothing.
        return tab == "done" && fieldText(row, "approveName") == user->nickName;
    });
    return kept;
}

// What the given request's user would see, before any filter or paging of the query is applied.
std::vector<OrderedJson> WorkflowRoutesState::rows(const std::string &tab,
                                                   const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    return workflowSessionRows(m_seed, tab, request);
}

// Copies the whole seed under the lock, so a caller can look through it while requests go on
// changing the original.
WorkflowSeed WorkflowRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

// The full list of a tab, whoever is signed in; the overload with a request narrows it to the
// user.
std::vector<OrderedJson> WorkflowRoutesState::rows(const std::string &tab) const
{
    std::lock_guard lock(m_mutex);
    if (tab == "wait") {
        return m_seed.wait;
    }
    if (tab == "done") {
        return m_seed.done;
    }
    if (tab == "copy") {
        return m_seed.copy;
    }
    if (tab == "mine") {
        return m_seed.mine;
    }
    return {};
}

namespace {

// The routes' bodies over the seed; the caller holds the state's lock.
class WorkflowEngine final
{
public:
    // Holds the seed by reference, so the seed must outlive the engine.
    // WorkflowRoutesState::answer builds a new engine for each request.
    explicit WorkflowEngine(WorkflowSeed &seed)
        : m_seed(seed)
    {}

    // Sends a request to its handler by method and path, the path already without the service's
    // prefix. GET goes off before the body is looked at, so a body sent along with it cannot cause
    // an error.
    OrderedJson answer(const ServiceRequest &request, const std::string &path)
    {
        const std::string &method = request.method;
        if (method == "GET") {
            return read(request, path);
        }
        // A request without a body is treated as an empty object, so each handler reports the
        // field it misses in its own words.
        OrderedJson body = OrderedJson::object();
        if (!request.body.empty()) {
            try {
                body = request.json();
            } catch (const std::exception &) {
                return workflowFailure("请求参数格式错误");
            }
        }
        if (method == "POST" && path == "/workflow/task/completeTask") {
            return complete(body);
        }
        if (method == "POST" && path == "/workflow/task/backProcess") {
            return back(body);
        }
        if (method == "POST" && path == "/workflow/task/urgeTask") {
            return urge(body);
        }
        if (method == "PUT" && path == "/workflow/instance/cancelProcessApply") {
            return cancel(body);
        }
        if (method == "POST" && path == "/workflow/comment") {
            return comment(body);
        }
        if (method == "DELETE") {
            // The ids are the rest of the path and may be several, joined by commas. When nothing
            // follows the base, the request falls through to the 404 below.
            if (const auto ids = after(path, "/workflow/instance/deleteByInstanceIds/")) {
                return removeInstances(*ids);
            }
        }
        if (method == "PUT") {
            if (const auto id = after(path, "/workflow/comment/revoke/")) {
                return revokeComment(*id);
            }
        }
        return ServiceBody::envelope(404, "not found");
    }

private:
    // Answers the reading routes; none of them changes the seed. Fixed paths come first, then
    // those ending in an id, and what remains is looked up as a business record.
    OrderedJson read(const ServiceRequest &request, const std::string &path)
    {
        if (path == "/workflow/task/pageByTaskWait") {
            return pageOf(workflowSessionRows(m_seed, "wait", request), request);
        }
        if (path == "/workflow/task/pageByTaskFinish") {
            return pageOf(workflowSessionRows(m_seed, "done", request), request);
        }
        if (path == "/workflow/task/pageByTaskCopy") {
            return pageOf(workflowSessionRows(m_seed, "copy", request), request);
        }
        if (path == "/workflow/instance/pageByCurrent") {
            return pageOf(workflowSessionRows(m_seed, "mine", request), request);
        }
        if (path == "/system/user/list") {
            return users(request);
        }
        // A task without a detail is refused, whereas the history and comment routes below answer
        // an unknown id with an empty list.
        if (const auto id = after(path, "/mobile/task/detail/")) {
            const auto it = m_seed.taskDetails.find(*id);
            return it == m_seed.taskDetails.end() ? workflowFailure("任务不存在")
                                                  : ServiceBody::ok(it->second);
        }
        if (const auto id = after(path, "/workflow/instance/flowHisTaskList/")) {
            const auto it = m_seed.histories.find(*id);
            return ServiceBody::ok(it == m_seed.histories.end()
                                       ? OrderedJson{{"instanceId", ""}, {"list", OrderedJson::array()}}
                                       : it->second);
        }
        if (const auto id = after(path, "/workflow/task/getTask/")) {
            return taskCopy(*id);
        }
        if (const auto id = after(path, "/workflow/comment/list/")) {
            const auto it = m_seed.comments.find(*id);
            return ServiceBody::ok(it == m_seed.comments.end() ? OrderedJson::array() : it->second);
        }
        // Files come back in the order of the ids asked for. An unknown id is passed over without
        // an error, so the list may be shorter than the request.
        if (const auto ids = after(path, "/resource/oss/listByIds/")) {
            OrderedJson files = OrderedJson::array();
            for (const std::string &id : splitIds(*ids)) {
                for (const OrderedJson &file : m_seed.ossFiles) {
                    if (fieldText(file, "ossId") == id) {
                        files.push_back(file);
                    }
                }
            }
            return ServiceBody::ok(std::move(files));
        }
        // Records are stored under their full path, for example "/erp/project/payment/5101", so a
        // new kind of record needs an entry in the seed and a route pattern but no branch here.
        const auto record = m_seed.records.find(path);
        return record == m_seed.records.end() ? workflowFailure("数据不存在")
                                              : ServiceBody::ok(record->second);
    }

    // Lists users by name filters. The matches are paged first and then wrapped in the shape the
    // seed asks for, so clients can be tried against each shape with the same rows.
    OrderedJson users(const ServiceRequest &request) const
    {
        const std::string userName = queryText(request, "userName");
        const std::string nickName = queryText(request, "nickName");
        const long long pageNum = numberQuery(request, "pageNum", 1);
        const long long pageSize = numberQuery(request, "pageSize", 10);
        std::vector<const OrderedJson *> matching;
        for (const OrderedJson &user : m_seed.users) {
            const std::string name = fieldText(user, "userName");
            const std::string nick = fieldText(user, "nickName");
            // As the real service: every filter given must hold, each on its own field.
            const bool byName = userName.empty() || contains(name, userName);
            const bool byNick = nickName.empty() || contains(nick, nickName);
            if (byName && byNick) {
                matching.push_back(&user);
            }
        }
        OrderedJson rows = OrderedJson::array();
        // Taken from the matches rather than from the page, which is moved into the answer below.
        const auto total = static_cast<long long>(matching.size());
        const PageSpan span = pageSpan(pageNum, pageSize, matching.size());
        for (std::size_t i = span.first; i < span.last; ++i) {
            rows.push_back(*matching[i]);
        }
        // The list stands directly in the data, or as rows and total inside the data, or as a
        // table page; the last case leaves the switch and is answered after it.
        switch (m_seed.userListShape) {
        case WorkflowSeed::UserListShape::DataList:
            return ServiceBody::ok(std::move(rows), "查询成功");
        case WorkflowSeed::UserListShape::DataRows:
            return ServiceBody::ok({{"rows", std::move(rows)}, {"total", total}}, "查询成功");
        case WorkflowSeed::UserListShape::Rows:
            break;
        }
        return ServiceBody::page(std::move(rows), total);
    }

    // A task counts as known when it has a detail or a row among the waiting, done or copied ones.
    // The own applications are not searched, since seeded rows there carry an instance id and no
    // task id.
    bool isKnownTask(const std::string &taskId)
    {
        if (m_seed.taskDetails.count(taskId) > 0) {
            return true;
        }
        for (auto *rows : {&m_seed.wait, &m_seed.done, &m_seed.copy}) {
            if (taskRow(*rows, taskId) != rows->end()) {
                return true;
            }
        }
        return false;
    }

    // Whom a task was copied to. A known task without an entry gets an empty list, so that a
    // refusal means the task itself is unknown.
    OrderedJson taskCopy(const std::string &taskId)
    {
        const auto it = m_seed.taskCopies.find(taskId);
        if (it != m_seed.taskCopies.end()) {
            return ServiceBody::ok(it->second);
        }
        if (!isKnownTask(taskId)) {
            return workflowFailure("任务不存在");
        }
        return ServiceBody::ok({{"taskId", taskId}, {"copyList", OrderedJson::array()}});
    }

    // One counter serves tasks, history nodes and comments, and addWorkflowFlow draws from it as
    // well, so two generated ids do not meet.
    std::string newId() { return std::to_string(m_seed.nextId++); }

    // The business record follows its flow, as the service keeps the two in step: the details then
    // show the status the task lists show.
    void setRecordStatus(const std::string &businessId, const char *approveStatus)
    {
        // The slash is part of the ending, so "5101" matches ".../payment/5101" but not a record
        // numbered "15101".
        const std::string ending = "/" + businessId;
        for (auto &[path, record] : m_seed.records) {
            if (path.size() > ending.size() &&
                path.compare(path.size() - ending.size(), ending.size(), ending) == 0 && record.is_object() &&
                record.contains("approveStatus")) {
                // Each domain names the approval under way in its own word.
                const bool underWay = std::string(approveStatus) == "approving";
                // Under "/av/" a running approval is "pending", elsewhere "approving"; other
                // statuses are written the same for each domain.
                record["approveStatus"] = underWay && path.starts_with("/av/") ? "pending" : approveStatus;
            }
        }
    }

    // Approves a waiting task, or sends a returned flow on again when the task is the applicant's
    // resubmission. The row moves from waiting to done, and the flow as a whole ends only when no
    // other history node still waits.
    OrderedJson complete(const OrderedJson &body)
    {
        const std::string taskId = trimmed(fieldText(body, "taskId"), whitespace);
        if (taskId.empty()) {
            return workflowFailure("任务ID不能为空");
        }
        const auto detail = m_seed.taskDetails.find(taskId);
        // The flag is compared as JSON, so a missing value, a null or the text "true" does not
        // count. A resubmission has to branch off here, as back() adds no waiting row for it and
        // the search below would refuse it.
        if (detail != m_seed.taskDetails.end() && detail->second.is_object() &&
            detail->second.value("resubmitTask", OrderedJson()) == OrderedJson(true)) {
            return resubmit(taskId, body);
        }
        // A task that was already approved or returned has left this list, so sending the same
        // request twice is refused the second time.
        const auto row = taskRow(m_seed.wait, taskId);
        if (row == m_seed.wait.end()) {
            return workflowFailure("任务不存在或已处理");
        }
        // Copied now because the row is erased further down, while the id is still needed for the
        // own row and the record.
        const std::string businessId = fieldText(*row, "businessId");
        const OrderedJson message =
            body.is_object() && body.contains("message") ? body["message"] : OrderedJson();
        OrderedJson *nodes = historyNodes(m_seed.histories, businessId);
        // The hook is asked only at the last approval, while the task's own node still waits and
        // is therefore left out of the test. It comes before the changes, so a refusal leaves the
        // task waiting.
        if (m_seed.settle && !hasOtherWaitingNode(nodes, nodeOf(nodes, taskId))) {
            if (const std::optional<std::string> refusal = m_seed.settle(*row, "approved")) {
                return workflowFailure(*refusal);
            }
        }
        OrderedJson runDuration;
        if (OrderedJson *node = nodeOf(nodes, taskId)) {
            // The acting user replaces the names the node waited for, so a list of possible
            // approvers shrinks to the one who approved.
            closeNode(*node, "pass", m_seed.userName, message, m_seed.now);
            runDuration = (*node)["runDuration"];
        } else {
            // Without a node the time is counted from the row's createTime.
            runDuration = workflowRunDuration(fieldText(*row, "createTime"), m_seed.now);
        }
        // Must follow closeNode, or the task's own node would still count as waiting and the flow
        // would never finish.
        const bool finished = !hasWaitingNode(nodes);
        // The row is copied before the erase, which invalidates the iterator.
        OrderedJson finishedRow = *row;
        m_seed.wait.erase(row);
        if (finished) {
            setStatus(finishedRow, "finish");
        }
        // The task's own status says "pass" even while the flow's status stays "waiting" for a
        // later approver.
        finishedRow["flowTaskStatus"] = "pass";
        finishedRow["flowTaskStatusName"] = "已通过";
        finishedRow["approveName"] = m_seed.userName;
        finishedRow["message"] = message;
        finishedRow["updateTime"] = m_seed.now;
        finishedRow["runDuration"] = runDuration;
        // Goes in at the front, as the lists run from newest to oldest.
        m_seed.done.insert(m_seed.done.begin(), std::move(finishedRow));
        if (detail != m_seed.taskDetails.end() && detail->second.is_object()) {
            // An acted task offers no more buttons; its detail stays readable.
            detail->second["actions"] = OrderedJson::array();
            if (finished) {
                detail->second["flowStatus"] = "finish";
            }
        }
        if (finished) {
            // The applicant's row and the business record change only with the end of the flow. An
            // approval in between leaves them as they are.
            if (const auto own = ownRow(m_seed.mine, businessId); own != m_seed.mine.end()) {
                setStatus(*own, "finish");
                (*own)["updateTime"] = m_seed.now;
            }
            setRecordStatus(businessId, "approved");
        }
        return done();
    }

    // Every row and task detail of the business record shows the card given (none: left as they are).
    void retellCard(const std::string &businessId, const OrderedJson &card)
    {
        if (!card.is_object()) {
            return;
        }
        for (std::vector<OrderedJson> *rows : {&m_seed.wait, &m_seed.done, &m_seed.copy, &m_seed.mine}) {
            for (OrderedJson &row : *rows) {
                // Rows seeded without a card stay without one.
                if (fieldText(row, "businessId") == businessId && row.contains("approvalCard")) {
                    OrderedJson told = card;
                    // The card keeps when and by whom the flow was started.
                    told["startTime"] = row["approvalCard"].value("startTime", OrderedJson());
                    told["initiatorName"] = row["approvalCard"].value("initiatorName", OrderedJson());
                    row["approvalCard"] = std::move(told);
                }
            }
        }
        for (auto &[task, detail] : m_seed.taskDetails) {
            if (fieldText(detail, "businessId") == businessId && detail.contains("approvalCard")) {
                OrderedJson told = card;
                told["startTime"] = detail["approvalCard"].value("startTime", OrderedJson());
                told["initiatorName"] = detail["approvalCard"].value("initiatorName", OrderedJson());
                detail["approvalCard"] = std::move(told);
            }
        }
    }

    // Sends a returned flow back for approval: closes the applicant's node, opens a new one for
    // whoever returned it and gives that node a task of its own. complete() has already made sure
    // that the detail exists and is marked as a resubmission.
    OrderedJson resubmit(const std::string &taskId, const OrderedJson &body)
    {
        OrderedJson &detail = m_seed.taskDetails[taskId];
        const std::string businessId = fieldText(detail, "businessId");
        OrderedJson *nodes = historyNodes(m_seed.histories, businessId);
        OrderedJson *node = nodeOf(nodes, taskId);
        // The node has to be waiting still, so a task whose node is already closed cannot open a
        // second approval.
        if (node == nullptr || fieldText(*node, "flowStatus") != "waiting") {
            return workflowFailure("任务不存在或已处理");
        }
        if (m_seed.settle) {
            // Asked before the first change; the hook gets the task's detail here, because there
            // is no waiting row to give it.
            if (const std::optional<std::string> refusal = m_seed.settle(detail, "resubmitted")) {
                return workflowFailure(*refusal);
            }
        }
        // The applicant may have edited the record, so the cards are told anew. This has to come
        // before the detail is copied below, so that the next task's detail takes over the new
        // card.
        if (m_seed.cardOf) {
            retellCard(businessId, m_seed.cardOf(detail));
        }
        const std::string message =
            body.contains("message") ? fieldText(body, "message") : std::string(resubmitMessage);
        // Read before the push_back below, which may move the nodes and leave this pointer
        // dangling.
        const std::string instanceId = fieldText(*node, "instanceId");
        closeNode(*node, "pass", fieldText(*node, "approveName"), message, m_seed.now);
        // The flow goes back to the node that returned it.
        std::string nodeName = "审批";
        std::string nodeCode;
        std::string approver;
        // Each match overwrites the one before, so after several returns the flow goes to the node
        // that returned it last. If none is found, the general node name stays and the approver is
        // empty.
        for (const OrderedJson &earlier : *nodes) {
            if (fieldText(earlier, "flowStatus") == "back") {
                nodeName = fieldText(earlier, "nodeName");
                nodeCode = fieldText(earlier, "nodeCode");
                approver = fieldText(earlier, "approveName");
            }
        }
        const std::string next = newId();
        // The new node uses one id both as node id and as task id, as nodeOf and cancel() expect
        // to find a task by either.
        nodes->push_back({{"id", next},
                          {"createTime", m_seed.now},
                          {"updateTime", m_seed.now},
                          {"nodeName", nodeName},
                          {"nodeCode", optionalText(nodeCode)},
                          {"flowStatus", "waiting"},
                          {"taskId", next},
                          {"instanceId", optionalText(instanceId)},
                          {"approveName", approver},
                          {"createByName", optionalText(fieldText(detail, "applicantName"))},
                          {"message", nullptr},
                          {"runDuration", nullptr}});
        // The next task starts as a copy of this detail and so shares its business data. With the
        // flag off, completing it takes the normal approval path.
        OrderedJson nextDetail = detail;
        nextDetail["taskId"] = next;
        nextDetail["nodeName"] = nodeName;
        nextDetail["flowStatus"] = "waiting";
        nextDetail["actions"] = OrderedJson::array({"approve", "reject"});
        nextDetail["resubmitTask"] = false;
        // The old task is closed as well: it can neither be resubmitted again nor acted on.
        detail["resubmitTask"] = false;
        detail["flowStatus"] = "waiting";
        detail["actions"] = OrderedJson::array();
        m_seed.taskDetails[next] = std::move(nextDetail);
        setRecordStatus(businessId, "approving");
        if (const auto own = ownRow(m_seed.mine, businessId); own != m_seed.mine.end()) {
            setStatus(*own, "waiting");
            (*own)["nodeName"] = nodeName;
            (*own)["updateTime"] = m_seed.now;
            // The waiting list holds the seed user's tasks, so the flow appears there only if that
            // user is the approver it returns to. For anyone else the history alone shows it
            // waiting.
            if (!approver.empty() && contains(approver, m_seed.userName)) {
                // Both ids are put in first so that they lead the row, as the keys keep their
                // order.
                OrderedJson task = {{"id", next}, {"taskId", next}};
                task.update(*own);
                // The update above brought in the own row's id, which is the instance id, so the
                // task id is set again.
                task["id"] = next;
                task["flowTaskStatus"] = "waiting";
                task["flowTaskStatusName"] = "待审批";
                task["assigneeNames"] = approver;
                // The task starts waiting now; complete() counts from this moment when it finds no
                // history node.
                task["createTime"] = m_seed.now;
                m_seed.wait.insert(m_seed.wait.begin(), std::move(task));
            }
        }
        return done();
    }

    // Returns a flow to its applicant. The approver's task goes to the done list, the flow's other
    // waiting tasks are dropped, and a new task for the applicant is made that complete() will
    // take as a resubmission.
    OrderedJson back(const OrderedJson &body)
    {
        const std::string taskId = trimmed(fieldText(body, "taskId"), whitespace);
        if (taskId.empty()) {
            return workflowFailure("任务ID不能为空");
        }
        const auto row = taskRow(m_seed.wait, taskId);
        if (row == m_seed.wait.end()) {
            return workflowFailure("任务不存在或已处理");
        }
        // Unlike an approval, one return stops the whole flow, so the hook is asked whether or not
        // others still wait.
        if (m_seed.settle) {
            if (const std::optional<std::string> refusal = m_seed.settle(*row, "returned")) {
                return workflowFailure(*refusal);
            }
        }
        const std::string businessId = fieldText(*row, "businessId");
        const std::string instanceId = fieldText(*row, "instanceId");
        const std::string applicant = fieldText(*row, "createByName");
        const OrderedJson message = body.contains("message") ? body["message"] : OrderedJson();
        OrderedJson *nodes = historyNodes(m_seed.histories, businessId);
        // A flow without a history gets one now, because the applicant's node needs a place to
        // stand: without it resubmit() would find no node and refuse.
        if (nodes == nullptr) {
            OrderedJson &history = m_seed.histories[businessId];
            history = {{"instanceId", instanceId}, {"list", OrderedJson::array()}};
            nodes = &history["list"];
        }
        // The row's own waiting time stands in when the history has no node for this task.
        OrderedJson runDuration = workflowRunDuration(fieldText(*row, "createTime"), m_seed.now);
        OrderedJson *returnedNode = nodeOf(nodes, taskId);
        if (returnedNode != nullptr) {
            closeNode(*returnedNode, "back", m_seed.userName, message, m_seed.now);
            runDuration = (*returnedNode)["runDuration"];
        }
        // Whoever else the flow waited for has nothing left to approve.
        skipWaitingNodes(nodes, returnedNode, nullptr, m_seed.now);
        const std::string next = newId();
        // The applicant's node waits under a fresh id; the returned node stays in the list with
        // status "back", which is how resubmit() finds the way back to it.
        nodes->push_back({{"id", next},
                          {"createTime", m_seed.now},
                          {"updateTime", m_seed.now},
                          {"nodeName", applicantNode},
                          {"nodeCode", applicationNodeCode},
                          {"flowStatus", "waiting"},
                          {"taskId", next},
                          {"instanceId", optionalText(instanceId)},
                          {"approveName", applicant},
                          {"createByName", optionalText(applicant)},
                          {"message", nullptr},
                          {"runDuration", nullptr}});

        // Taken out before the erase. The rest of the method works on this copy, since the
        // iterator is no longer valid.
        OrderedJson returned = *row;
        m_seed.wait.erase(row);
        // Several approvers can have a row for the same flow, and a returned flow must not be
        // approved through one of those left over.
        std::erase_if(m_seed.wait, [&businessId](const OrderedJson &other) {
            return fieldText(other, "businessId") == businessId;
        });
        setStatus(returned, "back");
        returned["flowTaskStatus"] = "back";
        returned["flowTaskStatusName"] = "已退回";
        returned["approveName"] = m_seed.userName;
        returned["message"] = message;
        returned["updateTime"] = m_seed.now;
        returned["runDuration"] = runDuration;

        OrderedJson resubmitDetail;
        // The resubmission's detail builds on the returned task's detail where there is one, so
        // that its card and type carry over. Otherwise it is put together from the row, with null
        // for each value the row lacks.
        if (const auto detail = m_seed.taskDetails.find(taskId);
            detail != m_seed.taskDetails.end() && detail->second.is_object()) {
            detail->second["actions"] = OrderedJson::array();
            detail->second["flowStatus"] = "back";
            resubmitDetail = detail->second;
        } else {
            resubmitDetail = {{"businessId", businessId},
                              {"type", returned.value("type", OrderedJson())},
                              {"businessKey", returned.value("businessKey", OrderedJson())},
                              {"flowName", returned.value("flowName", OrderedJson())},
                              {"flowCode", returned.value("flowCode", OrderedJson())},
                              {"formPath", returned.value("formPath", OrderedJson())},
                              {"applicantName", applicant},
                              {"createTime", returned.value("createTime", OrderedJson())}};
        }
        resubmitDetail["taskId"] = next;
        resubmitDetail["nodeName"] = applicantNode;
        resubmitDetail["flowStatus"] = "back";
        // The applicant gets no approve or reject; the flag below is what makes complete() accept
        // this task.
        resubmitDetail["actions"] = OrderedJson::array();
        resubmitDetail["resubmitTask"] = true;
        m_seed.taskDetails[next] = std::move(resubmitDetail);
        // Moved only now, because the detail above may still be reading values from it.
        m_seed.done.insert(m_seed.done.begin(), std::move(returned));
        setRecordStatus(businessId, "returned");

        if (const auto own = ownRow(m_seed.mine, businessId); own != m_seed.mine.end()) {
            setStatus(*own, "back");
            (*own)["nodeName"] = applicantNode;
            (*own)["updateTime"] = m_seed.now;
        }
        return done();
    }

    // Checks that a reminder makes sense and changes nothing. The tasks are taken together: the
    // first one that no longer waits refuses the whole request.
    OrderedJson urge(const OrderedJson &body)
    {
        const auto list = body.find("taskIdList");
        if (list == body.end() || !list->is_array() || list->empty()) {
            return workflowFailure("请选择需要催办的任务");
        }
        for (const OrderedJson &item : *list) {
            const std::string taskId = trimmed(textOf(item), whitespace);
            bool waiting = taskRow(m_seed.wait, taskId) != m_seed.wait.end();
            // The id does not tell which flow it belongs to, so each history is searched. This way
            // an applicant can urge a task that waits for somebody else and so has no row in the
            // waiting list.
            for (auto &entry : m_seed.histories) {
                if (const OrderedJson *node = nodeOf(historyNodes(m_seed.histories, entry.first), taskId)) {
                    waiting = waiting || fieldText(*node, "flowStatus") == "waiting";
                }
            }
            if (taskId.empty() || !waiting) {
                return workflowFailure("任务不存在或已处理");
            }
        }
        return done();
    }

    // Withdraws the applicant's own flow, found by its business id. Its waiting nodes close, their
    // task details lose their actions and the waiting rows disappear.
    OrderedJson cancel(const OrderedJson &body)
    {
        const std::string businessId = trimmed(fieldText(body, "businessId"), whitespace);
        const auto own = ownRow(m_seed.mine, businessId);
        if (businessId.empty() || own == m_seed.mine.end()) {
            return workflowFailure("流程实例不存在");
        }
        // Drafts and flows that are returned, finished or already withdrawn are refused, and with
        // them a second withdrawal.
        if (fieldText(*own, "flowStatus") != "waiting") {
            return workflowFailure("当前流程状态不允许撤销");
        }
        // Asked after the status check and before the first write, so a refused withdrawal leaves
        // the flow running.
        if (m_seed.settle) {
            if (const std::optional<std::string> refusal = m_seed.settle(*own, "cancelled")) {
                return workflowFailure(*refusal);
            }
        }
        setStatus(*own, "cancel");
        (*own)["updateTime"] = m_seed.now;
        const OrderedJson message = body.contains("message") ? body["message"] : OrderedJson();
        if (OrderedJson *nodes = historyNodes(m_seed.histories, businessId)) {
            for (OrderedJson &node : *nodes) {
                if (fieldText(node, "flowStatus") != "waiting") {
                    continue;
                }
                // The node closes without its approver acting: the applicant withdrew the flow.
                closeNode(node, "skip", fieldText(node, "approveName"), message, m_seed.now);
                // A node's id is also its task id, which leads from the closed node to its detail.
                if (const auto detail = m_seed.taskDetails.find(fieldText(node, "id"));
                    detail != m_seed.taskDetails.end() && detail->second.is_object()) {
                    detail->second["actions"] = OrderedJson::array();
                    detail->second["flowStatus"] = "cancel";
                }
            }
        }
        // By business id, so that each approver's row of this flow goes.
        std::erase_if(m_seed.wait, [&businessId](const OrderedJson &row) {
            return fieldText(row, "businessId") == businessId;
        });
        return done();
    }

    // Deletes own applications by row id or instance id. Ids that match nothing are passed over,
    // and the request fails only when not one of them was found.
    OrderedJson removeInstances(const std::string &ids)
    {
        bool removed = false;
        for (const std::string &id : splitIds(ids)) {
            const auto own =
                std::find_if(m_seed.mine.begin(), m_seed.mine.end(), [&id](const OrderedJson &row) {
                    return fieldText(row, "id") == id || fieldText(row, "instanceId") == id;
                });
            if (own == m_seed.mine.end()) {
                continue;
            }
            // Copied before the row is erased; the history is filed under this id, not under the
            // instance id the request gave.
            const std::string businessId = fieldText(*own, "businessId");
            m_seed.mine.erase(own);
            m_seed.histories.erase(businessId);
            std::erase_if(m_seed.wait,
                          [&id](const OrderedJson &row) { return fieldText(row, "instanceId") == id; });
            removed = true;
        }
        return removed ? done() : workflowFailure("流程实例不存在");
    }

    // Adds a comment to a business record in the name of the seed's user and answers with its id,
    // which the revoke route takes.
    OrderedJson comment(const OrderedJson &body)
    {
        const std::string businessId = trimmed(fieldText(body, "businessId"), whitespace);
        const std::string content = fieldText(body, "content");
        if (businessId.empty()) {
            return workflowFailure("业务ID不能为空");
        }
        // Blanks alone are refused, but the text is stored as it was sent, with its own spaces and
        // line breaks.
        if (trimmed(content, whitespace).empty()) {
            return workflowFailure("评论内容不能为空");
        }
        // The first comment on a record creates its entry, which starts as null and is made an
        // array here.
        OrderedJson &comments = m_seed.comments[businessId];
        if (!comments.is_array()) {
            comments = OrderedJson::array();
        }
        const std::string commentId = newId();
        comments.push_back({{"commentId", commentId},
                            {"businessId", businessId},
                            {"taskId", body.value("taskId", OrderedJson())},
                            {"content", content},
                            {"attachmentIds", body.value("attachmentIds", OrderedJson())},
                            {"revoked", false},
                            {"createBy", m_seed.userId},
                            {"createByName", m_seed.userName},
                            {"createTime", m_seed.now},
                            {"canRevoke", true}});
        return ServiceBody::ok(commentId);
    }

    // Withdraws a comment. The request gives only the comment's id, so the comments of each
    // business record are searched.
    OrderedJson revokeComment(const std::string &commentId)
    {
        for (auto &[businessId, comments] : m_seed.comments) {
            if (!comments.is_array()) {
                continue;
            }
            for (OrderedJson &comment : comments) {
                if (fieldText(comment, "commentId") != commentId) {
                    continue;
                }
                // Checked before the author, so a withdrawn comment reports that it is withdrawn
                // no matter who asks.
                if (comment.value("revoked", OrderedJson(false)) == OrderedJson(true)) {
                    return workflowFailure("评论已撤回");
                }
                if (fieldText(comment, "createBy") != m_seed.userId) {
                    return workflowFailure("只能撤回自己的评论");
                }
                // The comment stays in the list with its text and is merely marked, so a client
                // can show that something was withdrawn here.
                comment["revoked"] = true;
                comment["canRevoke"] = false;
                return done();
            }
        }
        return workflowFailure("评论不存在");
    }

    // The one thing the engine holds: each change goes straight into the state's seed and is there
    // for the next request.
    WorkflowSeed &m_seed;
};

} // namespace

// Holds the lock for the whole request, so two requests cannot mix their changes to one flow.
// Ready-made replies come first, then file downloads, then the engine.
ServiceReply WorkflowRoutesState::answer(const ServiceRequest &request, const std::string &path)
{
    std::lock_guard lock(m_mutex);
    // A reply filed under method and path, such as "GET /system/user/list", takes the place of the
    // route's normal answer, which lets a test force a failure on any single route.
    if (const auto reply = m_seed.replies.find(request.method + " " + path); reply != m_seed.replies.end()) {
        return ServiceReply(reply->second);
    }
    // Handled outside the engine because the answer is the file's content with its own type, not a
    // JSON body.
    if (path.starts_with("/resource/oss/download/")) {
        const std::string ossId = path.substr(std::string("/resource/oss/download/").size());
        for (const OrderedJson &file : m_seed.ossFiles) {
            if (fieldText(file, "ossId") == ossId) {
                // The content is picked by the file's original name, so no bytes have to be kept
                // in the seed.
                const SampleFile sample = sampleFileNamed(fieldText(file, "originalName"));
                return ServiceReply::raw(sample.content, 200, sample.contentType);
            }
        }
        return ServiceBody::envelope(500, "文件数据不存在");
    }
    return ServiceReply(WorkflowEngine(m_seed).answer(request, path));
}

namespace {

// The files listed at the service's own address: a seeded address that names a path of the service
// ("/resource/oss/download/<id>") is told in full; any other stays as seeded.
ServiceReply withOwnFileAddresses(const ServiceReply &reply, const std::string &base)
{
    // Parsing without exceptions: a body that is not JSON comes out as a discarded value, fails
    // the test below and the reply is passed on untouched.
    OrderedJson body = OrderedJson::parse(reply.body, nullptr, false);
    if (!body.is_object() || !body.contains("data") || !body["data"].is_array()) {
        return reply;
    }
    for (OrderedJson &file : body["data"]) {
        const std::string url = fieldText(file, "url");
        // A leading slash marks a path of this service: "/resource/oss/download/<id>" gets the
        // base in front, while a full address is left alone.
        if (file.is_object() && url.starts_with("/")) {
            file["url"] = base + url;
        }
    }
    return ServiceReply(body);
}

} // namespace

// The routes the service offers, with "*" standing for the id at the end. The table is built at
// the first call and shared after that, so the returned reference stays valid.
const std::vector<std::pair<std::string, std::string>> &workflowRoutePatterns()
{
    static const std::vector<std::pair<std::string, std::string>> patterns = [] {
        std::vector<std::pair<std::string, std::string>> routes{
            {"GET", "/workflow/task/pageByTaskWait"},
            {"GET", "/workflow/task/pageByTaskFinish"},
            {"GET", "/workflow/task/pageByTaskCopy"},
            {"GET", "/workflow/instance/pageByCurrent"},
            {"GET", "/mobile/task/detail/*"},
            {"GET", "/workflow/instance/flowHisTaskList/*"},
            {"GET", "/workflow/task/getTask/*"},
            {"GET", "/workflow/comment/list/*"},
            {"GET", "/system/user/list"},
            {"GET", "/resource/oss/listByIds/*"},
            {"GET", "/resource/oss/download/*"},
            {"POST", "/workflow/task/completeTask"},
            {"POST", "/workflow/task/backProcess"},
            {"POST", "/workflow/task/urgeTask"},
            {"PUT", "/workflow/instance/cancelProcessApply"},
            {"DELETE", "/workflow/instance/deleteByInstanceIds/*"},
            {"POST", "/workflow/comment"},
            {"PUT", "/workflow/comment/revoke/*"},
            {"GET", "/erp/finance/query/receivable/receipt-mark/*"},
        };
        for (const char *domain : {"/erp/", "/av/"}) {
            for (const char *kind :
                 {"finance/batch-payment/", "admin/payment/", "purchase/inventory/", "finance/invoice/",
                  "production/material-issue/", "production/report/", "project/cost-entry/",
                  "project/payment/", "project/settlement/", "reimbursement/"}) {
                routes.emplace_back("GET", std::string(domain) + kind + "*");
            }
        }
        return routes;
    }();
    return patterns;
}

// Registers one handler per pattern and asks the picker anew at each request which state should
// answer, so one service can serve different data to different requests.
void installWorkflowRoutesPerRequest(LocalService &service, WorkflowStatePicker picker,
                                     const std::string &prefix,
                                     const std::vector<std::string> &skippedRecordKinds)
{
    // The handlers share one picker instead of holding a copy each, so anything it captured exists
    // once.
    auto shared = std::make_shared<const WorkflowStatePicker>(std::move(picker));
    for (const auto &[method, pattern] : workflowRoutePatterns()) {
        // A kind is matched anywhere in the pattern: "project/payment/" leaves out that record
        // under both domains, so the caller can register its own route for it.
        const bool skipped = std::any_of(skippedRecordKinds.begin(), skippedRecordKinds.end(),
                                         [&pattern = pattern](const std::string &kind) {
                                             return pattern.find(kind) != std::string::npos;
                                         });
        if (skipped) {
            continue;
        }
        // Kept as a plain pointer, so the service must still exist when a handler runs; its
        // address is asked for at that time rather than at installation.
        LocalService *own = &service;
        service.on(method, prefix + pattern,
                   [shared, prefix, own](const ServiceRequest &request) -> ServiceReply {
                       const std::shared_ptr<WorkflowRoutesState> state = (*shared)(request);
                       // A picker may have no state for a request, which gives an error envelope
                       // instead of a null dereference.
                       if (!state) {
                           return ServiceBody::envelope(500, "没有可用的流程数据");
                       }
                       // The prefix is cut off, so the engine's paths and the keys of the seed's
                       // replies and records are written without it.
                       ServiceReply reply = state->answer(request, request.path.substr(prefix.size()));
                       if (request.path.starts_with(prefix + "/resource/oss/listByIds/")) {
                           // Done here because the state does not know the address or the prefix
                           // it is served under.
                           reply = withOwnFileAddresses(reply, own->baseAddress() + prefix);
                       }
                       return reply;
                   });
    }
}

// Installs the routes over a default seed.
std::shared_ptr<WorkflowRoutesState> installWorkflowRoutes(LocalService &service, const std::string &prefix)
{
    return installWorkflowRoutes(service, WorkflowSeed{}, prefix);
}

// Installs the routes over one state for all requests and returns it, so that a test can look at
// the rows after the requests it made.
std::shared_ptr<WorkflowRoutesState> installWorkflowRoutes(LocalService &service, WorkflowSeed seed,
                                                           const std::string &prefix)
{
    auto state = std::make_shared<WorkflowRoutesState>(std::move(seed));
    // The picker holds a shared pointer, so the state lives as long as the handlers do, even if
    // the caller drops the one returned.
    installWorkflowRoutesPerRequest(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}

// The card an approval shows: a title, who started it and when, and labelled values in the order
// given. An empty flow code is stored as null.
OrderedJson workflowCard(const std::string &title, const std::string &initiatorName,
                         const std::string &startTime, const std::string &businessTypeName,
                         const std::string &flowCode,
                         const std::vector<std::pair<std::string, OrderedJson>> &fields)
{
    OrderedJson items = OrderedJson::array();
    for (const auto &[label, value] : fields) {
        // Values stay JSON, so a number remains a number beside amounts written as text.
        items.push_back({{"label", label}, {"value", value}});
    }
    return {{"title", title},
            {"initiatorName", initiatorName},
            {"startTime", startTime},
            {"businessTypeName", businessTypeName},
            {"flowCode", optionalText(flowCode)},
            {"fields", std::move(items)}};
}

namespace {

// How long a seeded flow without its own moment of action waited for it: half an hour to a few
// hours, told by its business id so that the histories differ.
long long seededActingMinutes(const std::string &businessId)
{
    // A plain calculation over the id's bytes gives the same minutes in each run; the unsigned sum
    // simply wraps for long ids.
    unsigned long long sum = 0;
    for (const char c : businessId) {
        sum = sum * 31 + static_cast<unsigned char>(c);
    }
    // Gives 35 to 314 minutes. For "7001" the sum is 1686170, the remainder by 280 is 10, and the
    // result is 45.
    return 35 + static_cast<long long>(sum % 280);
}

} // namespace

// Turns one description of a flow into the pieces the routes read: history, task detail, copy list
// and a row in each list it belongs to. They are built from the same values here, so that the
// views of one flow agree.
void addWorkflowFlow(WorkflowSeed &seed, const WorkflowFlow &flow)
{
    const auto newId = [&seed] { return std::to_string(seed.nextId++); };
    // The applicant's view decides if it is given. After it a waiting task means the flow is under
    // way, then the status set for others' flows applies, and a flow with none of these is
    // finished.
    const std::string status = !flow.mine.empty()           ? flow.mine
                               : flow.wait                  ? "waiting"
                               : !flow.othersStatus.empty() ? flow.othersStatus
                                                            : "finish";
    const bool open = status == "waiting";
    // The moment of the last action. A given one is kept; a flow nobody has acted on yet stays at
    // its start; otherwise a plausible moment is worked out from the business id.
    const std::string finishTime =
        !flow.updateTime.empty() ? flow.updateTime
        : open && !flow.done     ? flow.createTime
                                 : workflowMomentAfter(flow.createTime, seededActingMinutes(flow.businessId));

    // The part the rows of the flow have in common. It holds neither "id" nor "taskId", since
    // those differ from list to list.
    OrderedJson base = OrderedJson::object();
    base["instanceId"] = flow.instanceId;
    base["businessId"] = flow.businessId;
    const std::pair<const char *, const std::string *> names[] = {{"businessKey", &flow.businessKey},
                                                                  {"type", &flow.type},
                                                                  {"formPath", &flow.formPath},
                                                                  {"flowName", &flow.flowName},
                                                                  {"flowCode", &flow.flowCode}};
    // Names left empty are not written to the rows at all, so clients also meet rows without these
    // keys.
    for (const auto &[key, value] : names) {
        if (!value->empty()) {
            base[key] = *value;
        }
    }
    base["createBy"] = flow.applicantId;
    base["createByName"] = flow.applicantName;
    base["createTime"] = flow.createTime;
    if (!flow.variable.is_null()) {
        // Kept as JSON text: an object is written out as a string, while a value that is already a
        // string is not quoted a second time.
        base["variable"] = flow.variable.is_string() ? flow.variable : OrderedJson(flow.variable.dump());
    }
    if (!flow.card.is_null()) {
        base["approvalCard"] = flow.card;
    }
    // Starts with the ids so that they lead the row, then adds the shared part, which cannot
    // overwrite them.
    const auto rowOf = [&base](const std::string &id, const std::string &taskId) {
        OrderedJson row = OrderedJson::object();
        row["id"] = id;
        if (!taskId.empty()) {
            row["taskId"] = taskId;
        }
        row.update(base);
        return row;
    };

    // The history: the application, then the node the flow stands at (or the nodes it went through).
    std::string currentNode = flow.nodeName;
    // A draft has not been sent, so it gets neither a history nor a task detail.
    if (status != "draft") {
        OrderedJson nodes = OrderedJson::array();
        // Each node from the moment the flow reached it to the moment it was acted on; a waiting
        // node shows when it arrived. The application itself takes no time.
        const auto node = [&](const std::string &id, const std::string &name, const std::string &code,
                              const std::string &nodeStatus, const std::string &approver,
                              const OrderedJson &message, const std::string &reached,
                              const std::string &acted) {
            // The first node added is the application. It has no task behind it and takes no time,
            // so its task id and duration are null.
            const bool application = nodes.empty();
            nodes.push_back({{"id", id},
                             {"createTime", reached},
                             {"updateTime", acted},
                             {"nodeName", name},
                             {"nodeCode", code},
                             {"flowStatus", nodeStatus},
                             {"taskId", application ? OrderedJson() : OrderedJson(id)},
                             {"instanceId", flow.instanceId},
                             {"approveName", approver},
                             {"createByName", flow.applicantName},
                             {"message", message},
                             {"runDuration", nodeStatus == "waiting" || application
                                                 ? OrderedJson()
                                                 : workflowRunDuration(reached, acted)}});
        };
        const std::string &created = flow.createTime;
        node(newId(), "发起申请", applicationNodeCode, "pass", flow.applicantName, "提交申请", created,
             created);
        // A returned flow has three nodes: the application, the approver's return, and the
        // applicant's node that waits. The flow's task id belongs to the last one, so completing
        // that task is a resubmission, the same layout back() leaves behind.
        if (status == "back") {
            node(newId(), flow.nodeName, "approve", "back", flow.approverName, "附件不全，请补充后重新提交",
                 created, finishTime);
            node(flow.taskId, applicantNode, applicationNodeCode, "waiting", flow.applicantName, nullptr,
                 finishTime, finishTime);
            currentNode = applicantNode;
        } else if (status == "cancel") {
            // Withdrawn while it waited: the node closed without its approver acting.
            node(flow.taskId, flow.nodeName, "approve", "skip", flow.approverName, "申请人撤销流程！",
                 created, finishTime);
        } else if (flow.done) {
            node(flow.taskId, flow.nodeName, "approve", "pass", flow.approverName, "同意", created,
                 finishTime);
            // The user has approved but the flow goes on, so a further node waits with an id of
            // its own.
            if (open) {
                node(newId(), "总经理审批", "manager", "waiting", "陈杰", nullptr, finishTime, finishTime);
                currentNode = "总经理审批";
            }
        } else {
            // The plain case of one approver: while open the node has no message and shows its
            // arrival as its last change, and once closed it carries an approval and the moment of
            // action.
            node(flow.taskId, flow.nodeName, "approve", open ? "waiting" : "pass", flow.approverName,
                 open ? OrderedJson() : OrderedJson("同意"), created, open ? created : finishTime);
        }
        seed.histories[flow.businessId] = {{"instanceId", flow.instanceId}, {"list", std::move(nodes)}};

        OrderedJson detail = OrderedJson::object();
        detail["taskId"] = flow.taskId;
        detail["businessId"] = flow.businessId;
        for (const char *key : {"type", "businessKey", "flowName", "flowCode", "formPath"}) {
            // Unlike the rows, the detail always has these keys, with an empty text where the flow
            // names nothing.
            detail[key] = base.value(key, std::string());
        }
        detail["nodeName"] = status == "back" ? std::string(applicantNode) : flow.nodeName;
        detail["applicantName"] = flow.applicantName;
        detail["createTime"] = flow.createTime;
        detail["flowStatus"] = status;
        // Buttons are offered only for a task in the user's waiting list; for other flows the
        // detail is there to read.
        detail["actions"] = flow.wait ? OrderedJson::array({"approve", "reject"}) : OrderedJson::array();
        detail["resubmitTask"] = status == "back";
        // Details are found by task id, so a flow without one has no detail to offer.
        if (!flow.taskId.empty()) {
            seed.taskDetails[flow.taskId] = std::move(detail);
        }
    }
    if (!flow.copyList.empty() && !flow.taskId.empty()) {
        seed.taskCopies[flow.taskId] = {{"taskId", flow.taskId}, {"copyList", flow.copyList}};
    }

    if (flow.wait) {
        OrderedJson row = rowOf(flow.taskId, flow.taskId);
        setStatus(row, "waiting");
        row["flowTaskStatus"] = "waiting";
        row["flowTaskStatusName"] = "待审批";
        row["nodeName"] = flow.nodeName;
        row["assigneeNames"] = flow.approverName;
        seed.wait.push_back(std::move(row));
    }
    // The task has passed whatever became of the flow, so the task status is fixed while the flow
    // status follows the description.
    if (flow.done) {
        OrderedJson row = rowOf(flow.taskId, flow.taskId);
        setStatus(row, status);
        row["flowTaskStatus"] = "pass";
        row["flowTaskStatusName"] = "已通过";
        row["nodeName"] = flow.nodeName;
        row["approveName"] = flow.approverName;
        row["message"] = "同意";
        row["updateTime"] = finishTime;
        row["runDuration"] = workflowRunDuration(flow.createTime, finishTime);
        seed.done.push_back(std::move(row));
    }
    if (flow.copy) {
        // A copy gets a row id of its own, as the same task may also stand in another list; the
        // task id still leads to the detail.
        OrderedJson row = rowOf(newId(), flow.taskId);
        setStatus(row, status);
        row["nodeName"] = currentNode;
        row["updateTime"] = finishTime;
        seed.copy.push_back(std::move(row));
    }
    if (!flow.mine.empty()) {
        // An own application is known by its instance id, the id removeInstances looks for. No
        // task id is given, because the applicant's row stands for the flow.
        OrderedJson row = rowOf(flow.instanceId, {});
        setStatus(row, status);
        // A draft stands at no node yet, which a client sees as null.
        row["nodeName"] = status == "draft" ? OrderedJson() : OrderedJson(currentNode);
        row["updateTime"] = status == "waiting" || status == "draft" ? flow.createTime : finishTime;
        seed.mine.push_back(std::move(row));
    }
}

// Replaces a flow's data with a new description while its rows keep their places in the lists, so
// that a retold flow does not jump to the end.
void retellWorkflowFlow(WorkflowSeed &seed, const WorkflowFlow &flow)
{
    std::vector<OrderedJson> *lists[] = {&seed.wait, &seed.done, &seed.copy, &seed.mine};
    // One entry per list, in the order of `lists`; nullopt where the flow had no row. The place
    // must be noted before the rows are erased.
    std::vector<std::optional<std::size_t>> positions;
    for (std::vector<OrderedJson> *rows : lists) {
        const auto found = ownRow(*rows, flow.businessId);
        positions.push_back(found == rows->end() ? std::nullopt
                                                 : std::optional(std::size_t(found - rows->begin())));
        std::erase_if(*rows, [&flow](const OrderedJson &row) {
            return fieldText(row, "businessId") == flow.businessId;
        });
    }
    seed.histories.erase(flow.businessId);
    // Searched by business id, because returns and resubmissions add details under new task ids
    // that the description does not know.
    std::erase_if(seed.taskDetails, [&flow](const auto &entry) {
        return fieldText(entry.second, "businessId") == flow.businessId;
    });
    seed.taskCopies.erase(flow.taskId);
    // Taken after the removal: the rows that addWorkflowFlow appends start at exactly this index.
    std::vector<std::size_t> sizes;
    for (std::vector<OrderedJson> *rows : lists) {
        sizes.push_back(rows->size());
    }
    addWorkflowFlow(seed, flow);
    for (std::size_t list = 0; list < positions.size(); ++list) {
        std::vector<OrderedJson> &rows = *lists[list];
        // A row is moved only if the list held the flow before and holds it again; in a list that
        // is new to the flow it stays at the end.
        if (positions[list] && rows.size() > sizes[list]) {
            const auto at =
                rows.begin() + static_cast<std::ptrdiff_t>(std::min(*positions[list], sizes[list]));
            // Moves the appended row forward without disturbing the others. With A, B, C and B
            // retold, the list is A, C, B' with size 2 and place 1; the rotation gives A, B', C.
            std::rotate(at, rows.begin() + static_cast<std::ptrdiff_t>(sizes[list]), rows.end());
        }
    }
}

namespace {

OrderedJson sampleUser(int id, const char *userName, const char *nickName, const char *dept,
                       const char *phone)
{
    return {{"userId", id},         {"tenantId", "000001"}, {"deptId", 103},
            {"userName", userName}, {"nickName", nickName}, {"deptName", dept},
            {"phonenumber", phone}, {"status", "0"},        {"createTime", "2026-01-05 09:00:00"}};
}

// The address is a path of the service; the listing route puts the running service's address in
// front of it, which is not known when the seed is made.
OrderedJson sampleFile(const char *ossId, const char *name, const char *suffix)
{
    return {{"ossId", ossId},
            {"fileName", std::string(ossId) + "_" + name},
            {"originalName", name},
            {"fileSuffix", suffix},
            {"url", std::string("/resource/oss/download/") + ossId}};
}

OrderedJson sampleComment(const char *id, const char *businessId, const char *content,
                          const OrderedJson &files, bool revoked, const char *userId, const char *userName,
                          const char *time)
{
    // The user with id "1" counts as the author of own comments; a withdrawn one cannot be
    // withdrawn again. revokeComment does not read this flag but compares the author with the
    // seed's user.
    const bool own = std::string(userId) == "1";
    return {{"commentId", id},        {"businessId", businessId},
            {"taskId", nullptr},      {"content", content},
            {"attachmentIds", files}, {"revoked", revoked},
            {"createBy", userId},     {"createByName", userName},
            {"createTime", time},     {"canRevoke", own && !revoked}};
}

} // namespace

namespace {

// The sort number serves as the code too, so codes are unique within one dictionary but repeat
// between dictionaries.
OrderedJson approvalDictEntry(const char *label, const char *value, int sort)
{
    return {{"dictCode", sort}, {"dictSort", sort}, {"dictLabel", label}, {"dictValue", value}};
}

} // namespace

// The dictionaries the approval details name their codes with.
std::map<std::string, OrderedJson> sampleApprovalDictionaries()
{
    // Keyed by dictionary type, with the entries in the order a client should list them; the
    // values match the codes used in the sample records.
    return {
        {"erp_bill_status",
         OrderedJson::array(
             {approvalDictEntry("草稿", "draft", 1), approvalDictEntry("已提交", "submitted", 2),
              approvalDictEntry("审批中", "pending", 3), approvalDictEntry("已完成", "completed", 4),
              approvalDictEntry("已作废", "voided", 5)})},
        {"erp_approve_status",
         OrderedJson::array(
             {approvalDictEntry("未提交", "not_submitted", 1), approvalDictEntry("审批中", "pending", 2),
              approvalDictEntry("已通过", "approved", 3), approvalDictEntry("已驳回", "rejected", 4)})},
        {"erp_project_status", OrderedJson::array({approvalDictEntry("进行中", "processing", 1),
                                                   approvalDictEntry("已结算", "settled", 2),
                                                   approvalDictEntry("已关闭", "closed", 3)})},
        {"erp_project_payment_stage", OrderedJson::array({approvalDictEntry("预付款", "advance", 1),
                                                          approvalDictEntry("进度款", "progress", 2),
                                                          approvalDictEntry("尾款", "final", 3)})},
        {"erp_material_operation_type", OrderedJson::array({approvalDictEntry("入库", "inbound", 1),
                                                            approvalDictEntry("出库", "outbound", 2)})},
        {"erp_invoice_apply_type", OrderedJson::array({approvalDictEntry("项目开票", "project", 1),
                                                       approvalDictEntry("其他开票", "other", 2)})},
        {"erp_report_scene_type", OrderedJson::array({approvalDictEntry("工人打卡", "worker_clock", 1),
                                                      approvalDictEntry("班组报工", "team_report", 2)})},
        {"erp_employment_type", OrderedJson::array({approvalDictEntry("点工", "daily", 1),
                                                    approvalDictEntry("包工", "contract", 2)})},
        {"erp_skill_level",
         OrderedJson::array({approvalDictEntry("初级", "junior", 1), approvalDictEntry("中级", "middle", 2),
                             approvalDictEntry("高级", "senior", 3)})},
        {"erp_price_work_type",
         OrderedJson::array({approvalDictEntry("焊工", "welder", 1), approvalDictEntry("安装工", "fitter", 2),
                             approvalDictEntry("调试工程师", "tuner", 3)})},
    };
}

// Builds the demonstration data: flows for each tab, then comments, files and the business records
// behind the flows. Flows and records are tied together by the business id alone, so a change to
// one usually needs the same change in the other.
WorkflowSeed sampleWorkflowSeed()
{
    WorkflowSeed seed;
    // The flows' own ids begin with 1861 and those of comments and files with 18621 and 18622, so
    // generated ids have room for 10^14 draws before they could meet one.
    seed.nextId = 1862000000000000001;
    seed.users = {sampleUser(1, "demo", "演示管理员", "项目部", "13800000000"),
                  sampleUser(2, "zhangwei", "张伟", "项目部", "13800000002"),
                  sampleUser(3, "lina", "李娜", "财务部", "13800000003"),
                  sampleUser(4, "wangfang", "王芳", "财务部", "13800000004"),
                  sampleUser(5, "chenjie", "陈杰", "仓储部", "13800000005")};

    const auto flow = [&seed](WorkflowFlow value) { addWorkflowFlow(seed, value); };

    // Waiting for the user.
    {
        // The user's own application that also waits for the user's approval, so it stands in two
        // tabs with one history behind both.
        WorkflowFlow f;
        f.businessId = "1003";
        f.instanceId = "1861000000000001003";
        f.taskId = "1861100000000001003";
        f.flowCode = "erp_project_add";
        f.flowName = "项目立项审批";
        f.businessKey = "project";
        f.formPath = "/project/form";
        f.nodeName = "总经理审批";
        f.createTime = "2026-12-09 16:20:00";
        f.card = workflowCard("项目立项-张江三号楼精装修", "演示管理员", f.createTime, "项目立项", f.flowCode,
                              {{"项目名称", "张江三号楼精装修"},
                               {"客户名称", "上海张江科技园开发有限公司"},
                               {"初始立项金额", "10002.00"},
                               {"项目编号", "XM1003"}});
        // Given as an object and stored in the rows as JSON text.
        f.variable = {
            {"projectName", "张江三号楼精装修"}, {"initialProjectAmount", 10002.0}, {"projectId", 1003}};
        f.wait = true;
        f.mine = "waiting";
        flow(f);
    }
    {
        WorkflowFlow f;
        f.businessId = "5101";
        f.instanceId = "1861000000000005101";
        f.taskId = "1861100000000005101";
        f.flowCode = "erp_project_payment_add";
        f.flowName = "项目付款审批";
        f.formPath = "/payment-apply/form";
        f.applicantId = "2";
        f.applicantName = "张伟";
        f.createTime = "2026-12-09 10:15:00";
        f.card = workflowCard("项目付款-嘉定汽配厂房扩建", "张伟", f.createTime, "项目付款", f.flowCode,
                              {{"项目名称", "嘉定汽配厂房扩建"},
                               {"收款人", "上海恒信建材有限公司"},
                               {"付款金额", "28600.00"},
                               {"付款编号", "FK202612-0031"}});
        f.wait = true;
        // The one sample with a copy list, which the getTask route hands out for this task.
        f.copyList = OrderedJson::array({{{"userId", "3"}, {"nickName", "李娜"}}});
        flow(f);
    }
    {
        WorkflowFlow f;
        f.businessId = "6201";
        f.instanceId = "1861000000000006201";
        f.taskId = "1861100000000006201";
        f.flowCode = "erp_other_outbound";
        f.flowName = "出库申请";
        f.formPath = "/warehouse-out/form";
        f.nodeName = "仓库管理员审批";
        f.applicantId = "5";
        f.applicantName = "陈杰";
        f.createTime = "2026-12-08 14:05:00";
        f.card = workflowCard(
            "出库申请-浦东机场货运站维修", "陈杰", f.createTime, "出入库申请", f.flowCode,
            {{"项目名称", "浦东机场货运站维修"}, {"物料", "镀锌角钢 50×5"}, {"总金额", "4320.00"}});
        // The quantities come once as a number and once as text, two forms a client has to read
        // alike.
        f.variable = {{"operationType", "outbound"},
                      {"materialItems",
                       OrderedJson::array(
                           {{{"materialName", "镀锌角钢 50×5"}, {"quantity", 120}, {"unitName", "米"}},
                            {{"materialName", "膨胀螺栓 M12"}, {"quantity", "300"}, {"unitName", "套"}}})}};
        f.wait = true;
        flow(f);
    }
    {
        WorkflowFlow f;
        // Has no form path, so the key is missing from its row and empty in its detail.
        f.businessId = "6401";
        f.instanceId = "1861000000000006401";
        f.taskId = "1861100000000006401";
        f.flowCode = "erp_receivable_receipt_mark";
        f.flowName = "标记回款审批";
        f.nodeName = "财务审批";
        f.applicantId = "3";
        f.applicantName = "李娜";
        f.createTime = "2026-12-07 11:40:00";
        f.card = workflowCard(
            "标记回款-上海宝山金属仓储有限公司", "李娜", f.createTime, "标记回款", f.flowCode,
            {{"开票金额", "56000.00"}, {"当前累计已回款金额", "30000.00"}, {"当前未回款金额", "26000.00"}});
        f.wait = true;
        flow(f);
    }
    {
        WorkflowFlow f;
        f.businessId = "6602";
        f.instanceId = "1861000000000006602";
        f.taskId = "1861100000000006602";
        f.flowCode = "erp_reimbursement_add";
        f.flowName = "报销审批";
        f.formPath = "/reimbursement/form";
        f.applicantId = "2";
        f.applicantName = "张伟";
        f.createTime = "2026-12-06 18:30:00";
        // The amount on this card is a number, while the other cards write theirs as text.
        f.card = workflowCard("报销申请-张伟", "张伟", f.createTime, "报销申请", f.flowCode,
                              {{"报销人", "张伟"}, {"报销金额", 860.5}, {"报销类型", "项目报销"}});
        f.wait = true;
        flow(f);
    }
    {
        WorkflowFlow f;
        // A flow with neither a form path nor a business record: its card is all there is to show.
        f.businessId = "6501";
        f.instanceId = "1861000000000006501";
        f.taskId = "1861100000000006501";
        f.flowCode = "erp_contract_sign";
        f.flowName = "合同会签";
        f.nodeName = "法务审核";
        f.applicantId = "4";
        f.applicantName = "王芳";
        f.createTime = "2026-12-05 09:00:00";
        f.card = workflowCard("合同会签-年度钢材采购合同", "王芳", f.createTime, "合同会签", f.flowCode,
                              {{"合同名称", "年度钢材采购合同"},
                               {"合同金额", "380000.00"},
                               {"签约单位", "江苏华冶钢铁有限公司"}});
        f.wait = true;
        flow(f);
    }

    // Own applications.
    {
        // Waits for two other approvers, so it has no row in the waiting tab. Completing its task
        // is refused, but urging it works, since its history node still waits.
        WorkflowFlow f;
        f.businessId = "6701";
        f.instanceId = "1861000000000006701";
        f.taskId = "1861100000000006701";
        f.flowCode = "erp_admin_payment_add";
        f.flowName = "综合付款审批";
        f.formPath = "/admin-payment/form";
        f.nodeName = "财务审批";
        f.approverName = "李娜,王芳";
        f.createTime = "2026-12-09 08:50:00";
        f.card = workflowCard(
            "综合付款-办公费", "演示管理员", f.createTime, "综合付款", f.flowCode,
            {{"费用类型", "办公费"}, {"收款人", "杭州立方办公用品有限公司"}, {"付款金额", "3260.00"}});
        f.mine = "waiting";
        flow(f);
    }
    {
        // Returned to the user, so its task id is that of the resubmission. The approver's node
        // ran from 15:10 to 10:02 the next day and shows "18小时52分".
        WorkflowFlow f;
        f.businessId = "5102";
        f.instanceId = "1861000000000005102";
        f.taskId = "1861100000000005102";
        f.flowCode = "erp_project_payment_add";
        f.flowName = "项目付款审批";
        f.formPath = "/payment-apply/form";
        f.approverName = "李娜";
        f.createTime = "2026-12-04 15:10:00";
        f.updateTime = "2026-12-05 10:02:00";
        f.card = workflowCard(
            "项目付款-宝山仓库屋面改造", "演示管理员", f.createTime, "项目付款", f.flowCode,
            {{"项目名称", "宝山仓库屋面改造"}, {"收款人", "南京宏远劳务有限公司"}, {"付款金额", "15000.00"}});
        f.mine = "back";
        flow(f);
    }
    {
        WorkflowFlow f;
        // A draft without a task id: it appears among the own applications and has no history or
        // detail until it is sent.
        f.businessId = "6601";
        f.instanceId = "1861000000000006601";
        f.flowCode = "erp_reimbursement_add";
        f.flowName = "报销审批";
        f.formPath = "/reimbursement/form";
        f.createTime = "2026-12-09 19:45:00";
        f.card = workflowCard("报销申请-演示管理员", "演示管理员", f.createTime, "报销申请", f.flowCode,
                              {{"报销人", "演示管理员"}, {"报销金额", "420.00"}});
        f.mine = "draft";
        flow(f);
    }
    {
        // An own application that went through; its approval took from 10:00 to 15:30, "5小时30分".
        WorkflowFlow f;
        f.businessId = "7101";
        f.instanceId = "1861000000000007101";
        f.taskId = "1861100000000007101";
        f.flowCode = "erp_project_cost_entry_add";
        f.flowName = "成本录入审批";
        f.formPath = "/project-cost-entry/form";
        f.approverName = "王芳";
        f.createTime = "2026-11-28 10:00:00";
        f.updateTime = "2026-11-28 15:30:00";
        f.card = workflowCard(
            "项目成本录入-滨江花园二期主体工程", "演示管理员", f.createTime, "项目成本录入", f.flowCode,
            {{"项目名称", "滨江花园二期主体工程"}, {"成本类型", "材料费"}, {"成本金额", "2150.00"}});
        f.mine = "finish";
        flow(f);
    }
    {
        // Withdrawn by the applicant after an hour and a half, so the approver's node is closed as
        // skipped and not as approved.
        WorkflowFlow f;
        f.businessId = "7201";
        f.instanceId = "1861000000000007201";
        f.taskId = "1861100000000007201";
        f.flowCode = "erp_project_settlement_add";
        f.flowName = "项目结算审批";
        f.formPath = "/project-settlement/form";
        f.nodeName = "总经理审批";
        f.approverName = "陈杰";
        f.createTime = "2026-11-20 09:30:00";
        f.updateTime = "2026-11-20 11:00:00";
        f.card = workflowCard("项目结算-临港物流仓库钢结构", "演示管理员", f.createTime, "项目结算",
                              f.flowCode, {{"项目名称", "临港物流仓库钢结构"}, {"结算金额", "12000.00"}});
        f.mine = "cancel";
        flow(f);
    }

    // Finished by the user.
    {
        WorkflowFlow f;
        f.businessId = "6202";
        f.instanceId = "1861000000000006202";
        f.taskId = "1861100000000006202";
        f.flowName = "入库申请";
        f.formPath = "/warehouse-in/form";
        f.nodeName = "仓库管理员审批";
        f.applicantId = "5";
        f.applicantName = "陈杰";
        f.createTime = "2026-12-03 13:20:00";
        f.updateTime = "2026-12-03 16:45:00";
        // No flow code here: the card shows null for it and the row leaves the key out.
        f.card =
            workflowCard("入库申请-浦东机场货运站维修", "陈杰", f.createTime, "出入库申请", "",
                         {{"项目名称", "浦东机场货运站维修"}, {"物料", "镀锌角钢 50×5"}, {"数量", "20 米"}});
        f.done = true;
        flow(f);
    }
    {
        WorkflowFlow f;
        f.businessId = "6801";
        f.instanceId = "1861000000000006801";
        f.taskId = "1861100000000006801";
        f.flowCode = "erp_production_report_add";
        f.flowName = "用工核算审批";
        f.formPath = "/report-work/form";
        f.applicantId = "2";
        f.applicantName = "张伟";
        f.createTime = "2026-12-02 17:00:00";
        f.updateTime = "2026-12-03 09:10:00";
        f.card = workflowCard(
            "用工核算-滨江花园二期主体工程", "张伟", f.createTime, "用工核算", f.flowCode,
            {{"项目名称", "滨江花园二期主体工程"}, {"人员", "刘强等 2 人"}, {"合计金额", "1560.00"}});
        f.done = true;
        flow(f);
    }
    {
        // The shortest of the done flows: 10:30 to 11:05 is told in minutes alone, "35分".
        WorkflowFlow f;
        f.businessId = "7301";
        f.instanceId = "1861000000000007301";
        f.taskId = "1861100000000007301";
        f.flowCode = "erp_inventory_record";
        f.flowName = "库存录入审批";
        f.formPath = "/inventory-ledger";
        f.nodeName = "仓库管理员审批";
        f.applicantId = "5";
        f.applicantName = "陈杰";
        f.createTime = "2026-11-30 10:30:00";
        f.updateTime = "2026-11-30 11:05:00";
        f.card = workflowCard("库存录入-C30 商品混凝土", "陈杰", f.createTime, "库存录入", f.flowCode,
                              {{"物料名称", "C30 商品混凝土"},
                               {"数量", "18"},
                               {"单位", "立方米"},
                               {"项目", "金桥厂区污水站改造"}});
        f.done = true;
        flow(f);
    }

    // Copied to the user.
    {
        // Neither waiting for the user nor started by them; it is seen through the copied tab
        // only, so its detail offers no actions.
        WorkflowFlow f;
        f.businessId = "6901";
        f.instanceId = "1861000000000006901";
        f.taskId = "1861100000000006901";
        f.flowCode = "erp_invoice_apply_add";
        f.flowName = "发票申请审批";
        f.formPath = "/invoice-apply/form";
        f.nodeName = "财务审批";
        f.applicantId = "3";
        f.applicantName = "李娜";
        f.approverName = "王芳";
        f.createTime = "2026-12-01 14:00:00";
        f.updateTime = "2026-12-01 17:20:00";
        f.card = workflowCard(
            "发票申请-上海金桥水务有限公司", "李娜", f.createTime, "发票申请", f.flowCode,
            {{"开票抬头", "上海金桥水务有限公司"}, {"开票金额", "18800.00"}, {"发票类型", "专票"}});
        f.copy = true;
        flow(f);
    }
    {
        // Has no closing moment of its own, which leaves addWorkflowFlow to work one out if the
        // flow is closed.
        WorkflowFlow f;
        f.businessId = "7001";
        f.instanceId = "1861000000000007001";
        f.taskId = "1861100000000007001";
        f.flowCode = "erp_worker_wage_payment";
        f.flowName = "工资付款审批";
        f.businessKey = "worker_wage_payment";
        f.nodeName = "财务审批";
        f.applicantId = "4";
        f.applicantName = "王芳";
        f.approverName = "李娜";
        f.createTime = "2026-11-29 09:40:00";
        f.card = workflowCard(
            "工资批量付款-2026年11月", "王芳", f.createTime, "工资付款", f.flowCode,
            {{"业务名称", "2026年11月工资"}, {"人员摘要", "刘强、赵敏等 3 人"}, {"合计金额", "9650.00"}});
        f.copy = true;
        flow(f);
    }
    // Newest first, by the time each list shows.
    const auto newestFirst = [](std::vector<OrderedJson> &rows, const char *key) {
        // Sorting on the text puts the latest moment first, and rows with the same moment keep the
        // order they were added in.
        std::stable_sort(rows.begin(), rows.end(), [key](const OrderedJson &a, const OrderedJson &b) {
            return fieldText(b, key) < fieldText(a, key);
        });
    };
    newestFirst(seed.wait, "createTime");
    // Done tasks go by when they were acted on, the other lists by when the flow started.
    newestFirst(seed.done, "updateTime");
    newestFirst(seed.copy, "createTime");
    newestFirst(seed.mine, "createTime");

    // The second comment carries two file ids joined by a comma, the form the file listing route
    // splits again. The third is the user's own and may still be withdrawn.
    seed.comments["5101"] = OrderedJson::array(
        {sampleComment("1862100000000000001", "5101", "请附上材料验收单。", nullptr, false, "3", "李娜",
                       "2026-12-09 11:02:00"),
         sampleComment("1862100000000000002", "5101", "验收单已补，见附件。",
                       "1862200000000000001,1862200000000000002", false, "2", "张伟", "2026-12-09 13:47:00"),
         sampleComment("1862100000000000003", "5101", "金额与合同一致，可以付款。", nullptr, false, "1",
                       "演示管理员", "2026-12-09 15:20:00")});
    // The user's own comment here is already withdrawn, so another attempt is refused; the other
    // one belongs to somebody else.
    seed.comments["5102"] =
        OrderedJson::array({sampleComment("1862100000000000004", "5102", "这一笔先不付了。", nullptr, true,
                                          "1", "演示管理员", "2026-12-05 09:15:00"),
                            sampleComment("1862100000000000005", "5102", "缺少劳务结算单，退回补充。",
                                          nullptr, false, "3", "李娜", "2026-12-05 10:01:00")});
    // The first two files hang on a comment of 5101, the third on its payment record and the
    // fourth on the reimbursement 6602.
    seed.ossFiles = {sampleFile("1862200000000000001", "材料验收单.pdf", ".pdf"),
                     sampleFile("1862200000000000002", "现场照片.jpg", ".jpg"),
                     sampleFile("1862200000000000003", "付款申请附件.xlsx", ".xlsx"),
                     sampleFile("1862200000000000004", "报销发票.pdf", ".pdf")};

    // Each key is the path a client asks for and must end in "/" and the flow's business id, as
    // setRecordStatus finds the record to update by that ending.
    auto &records = seed.records;
    records["/erp/project/payment/5101"] = {{"paymentId", "5101"},
                                            {"billNo", "FK202612-0031"},
                                            {"projectId", 1005},
                                            {"projectNameSnapshot", "嘉定汽配厂房扩建"},
                                            {"clientNameSnapshot", "上海嘉定汽车配件有限公司"},
                                            {"clientPrincipalSnapshot", "钱文博"},
                                            {"projectManagerNameSnapshot", "马俊峰"},
                                            {"createByName", "张伟"},
                                            {"submitDate", "2026-12-09 10:15:00"},
                                            {"deptName", "项目部"},
                                            {"paymentAmount", 28600.0},
                                            {"paymentMethod", "bank_transfer"},
                                            {"paymentStage", "progress"},
                                            {"supplierName", "上海恒信建材有限公司"},
                                            {"payeeName", "上海恒信建材有限公司"},
                                            {"bankName", "招商银行上海分行"},
                                            {"bankAccount", "6214830212345678"},
                                            {"invoiceStatus", "issued"},
                                            {"invoiceType", "special"},
                                            {"taxRate", "13"},
                                            {"status", "submitted"},
                                            {"approveStatus", "pending"},
                                            {"paymentStatus", "unpaid"},
                                            {"paymentTime", nullptr},
                                            {"attachmentUrl", "1862200000000000003"},
                                            {"remark", "第二期材料款"},
                                            {"createTime", "2026-12-09 10:15:00"}};
    // The counterpart of 5101 with gaps: the supplier and remark are null, the attachment is empty
    // and the amount is text instead of a number.
    records["/erp/project/payment/5102"] = {{"paymentId", "5102"},
                                            {"billNo", "FK202612-0027"},
                                            {"projectId", 1009},
                                            {"projectNameSnapshot", "宝山仓库屋面改造"},
                                            {"clientNameSnapshot", "上海宝山金属仓储有限公司"},
                                            {"clientPrincipalSnapshot", "吴振华"},
                                            {"projectManagerNameSnapshot", "孙永辉"},
                                            {"createByName", "演示管理员"},
                                            {"submitDate", "2026-12-04 15:10:00"},
                                            {"deptName", "项目部"},
                                            {"paymentAmount", "15000.00"},
                                            {"paymentMethod", "bank_transfer"},
                                            {"paymentStage", "advance"},
                                            {"supplierName", nullptr},
                                            {"payeeName", "南京宏远劳务有限公司"},
                                            {"bankName", "中国银行南京分行"},
                                            {"bankAccount", "6013820800012345"},
                                            {"invoiceStatus", "unissued"},
                                            {"invoiceType", "normal"},
                                            {"taxRate", "3"},
                                            {"status", "submitted"},
                                            {"approveStatus", "rejected"},
                                            {"paymentStatus", "unpaid"},
                                            {"attachmentUrl", ""},
                                            {"remark", nullptr},
                                            {"createTime", "2026-12-04 15:10:00"}};
    records["/erp/admin/payment/6701"] = {{"paymentId", "6701"},
                                          {"billNo", "ZHFK202612-0008"},
                                          {"createByName", "演示管理员"},
                                          {"feeType", "office"},
                                          {"paymentAmount", "3260.00"},
                                          {"paymentMethod", "bank_transfer"},
                                          {"supplierName", "杭州立方办公用品有限公司"},
                                          {"payeeName", "杭州立方办公用品有限公司"},
                                          {"bankName", "工商银行杭州分行"},
                                          {"bankAccount", "1202020309900012345"},
                                          {"invoiceStatus", "issued"},
                                          {"invoiceType", "normal"},
                                          {"taxRate", "1"},
                                          {"status", "submitted"},
                                          {"approveStatus", "pending"},
                                          {"paymentStatus", "unpaid"},
                                          {"attachmentUrl", ""},
                                          {"remark", "十二月办公耗材"},
                                          {"createTime", "2026-12-09 08:50:00"}};
    // Builds one line of a stock document. The total is passed in and not worked out, so price and
    // quantity must be changed along with it.
    const auto issueItems = [](const char *material, double quantity, const char *unit, const char *price,
                               const char *amount) {
        return OrderedJson{{"materialName", material},
                           {"materialType", "consumable"},
                           {"unitName", unit},
                           {"quantity", quantity},
                           {"availableReturnQuantity", quantity},
                           {"unitPrice", price},
                           {"totalAmount", amount},
                           {"remark", nullptr}};
    };
    // The lines add up to the document: 120 at 28.00 is 3360.00, 300 at 3.20 is 960.00, together
    // 4320.00 as on the flow's card.
    records["/erp/production/material-issue/6201"] = {
        {"issueId", "6201"},
        {"billNo", "CK202612-0015"},
        {"projectId", 1007},
        {"createByName", "陈杰"},
        {"projectNameSnapshot", "浦东机场货运站维修"},
        {"clientNameSnapshot", "上海浦东航港物流有限公司"},
        {"clientPrincipalSnapshot", "李海波"},
        {"projectManagerNameSnapshot", "胡斌"},
        {"operationType", "outbound"},
        {"deptName", "仓储部"},
        {"totalAmount", "4320.00"},
        {"createTime", "2026-12-08 14:05:00"},
        {"status", "submitted"},
        {"approveStatus", "pending"},
        {"remark", "二层钢结构安装"},
        {"items", OrderedJson::array({issueItems("镀锌角钢 50×5", 120.0, "米", "28.00", "3360.00"),
                                      issueItems("膨胀螺栓 M12", 300.0, "套", "3.20", "960.00")})}};
    records["/erp/production/material-issue/6202"] = {
        {"issueId", "6202"},
        {"billNo", "RK202612-0006"},
        {"projectId", 1007},
        {"createByName", "陈杰"},
        {"projectNameSnapshot", "浦东机场货运站维修"},
        {"clientNameSnapshot", "上海浦东航港物流有限公司"},
        {"clientPrincipalSnapshot", "李海波"},
        {"projectManagerNameSnapshot", "胡斌"},
        {"operationType", "inbound"},
        {"deptName", "仓储部"},
        {"totalAmount", "560.00"},
        {"createTime", "2026-12-03 13:20:00"},
        {"status", "completed"},
        {"approveStatus", "approved"},
        {"remark", nullptr},
        {"items", OrderedJson::array({issueItems("镀锌角钢 50×5", 20.0, "米", "28.00", "560.00")})}};
    // Of 56000 invoiced 30000 has come in, which leaves 26000; the received amount is a number
    // while its neighbours are text.
    records["/erp/finance/query/receivable/receipt-mark/6401"] = {
        {"markId", "6401"},
        {"billNo", "HK202612-0004"},
        {"invoiceApplyId", "6901"},
        {"invoiceBillNo", "KP202612-0011"},
        {"flowInstanceId", "1861000000000006401"},
        {"invoiceAmount", "56000.00"},
        {"receivedAmount", 30000},
        {"unreceivedAmount", "26000.00"},
        {"receiptItems", OrderedJson::array({{{"relationId", "1"}, {"receiptStatus", "unreceived"}},
                                             {{"relationId", "2"}, {"receiptStatus", "all_received"}}})},
        {"appliedFlag", "N"},
        {"appliedTime", nullptr},
        {"status", "submitted"},
        {"approveStatus", "pending"},
        {"remark", "客户分两次回款"},
        {"createTime", "2026-12-07 11:40:00"}};
    records["/erp/reimbursement/6602"] = {{"reimbursementId", "6602"},
                                          {"billNo", "BX202612-0019"},
                                          {"reimbursementType", "project"},
                                          {"projectId", 1006},
                                          {"projectNameSnapshot", "松江大学城食堂翻新"},
                                          {"clientNameSnapshot", "上海松江教育后勤有限公司"},
                                          {"clientPrincipalSnapshot", "孙丽华"},
                                          {"projectManagerNameSnapshot", "朱红梅"},
                                          {"reimbursementUserName", "张伟"},
                                          {"reimbursementDate", "2026-12-06"},
                                          {"loanAmount", "0.00"},
                                          {"actualExpense", 860.5},
                                          {"reimbursementAmount", "860.50"},
                                          {"invoiceStatus", "issued"},
                                          {"invoiceType", "normal"},
                                          {"taxRate", "none"},
                                          {"status", "submitted"},
                                          {"approveStatus", "pending"},
                                          {"paymentStatus", "unpaid"},
                                          {"attachmentUrl", "1862200000000000004"},
                                          {"remark", "现场材料运输费"},
                                          {"createTime", "2026-12-06 18:30:00"}};
    // The record of a draft: not submitted and without any project fields.
    records["/erp/reimbursement/6601"] = {{"reimbursementId", "6601"},
                                          {"billNo", "BX202612-0021"},
                                          {"reimbursementType", "company"},
                                          {"reimbursementUserName", "演示管理员"},
                                          {"reimbursementDate", "2026-12-09"},
                                          {"loanAmount", "0.00"},
                                          {"actualExpense", "420.00"},
                                          {"reimbursementAmount", "420.00"},
                                          {"invoiceStatus", "unissued"},
                                          {"invoiceType", "not_required"},
                                          {"status", "draft"},
                                          {"approveStatus", "not_submitted"},
                                          {"paymentStatus", "unpaid"},
                                          {"attachmentUrl", ""},
                                          {"remark", nullptr},
                                          {"createTime", "2026-12-09 19:45:00"}};
    records["/erp/project/cost-entry/7101"] = {{"costEntryId", "7101"},
                                               {"billNo", "CB202611-0042"},
                                               {"projectId", 1001},
                                               {"projectNameSnapshot", "滨江花园二期主体工程"},
                                               {"clientNameSnapshot", "上海浦江置业有限公司"},
                                               {"clientPrincipalSnapshot", "黄志明"},
                                               {"projectManagerNameSnapshot", "刘志军"},
                                               {"costType", "material"},
                                               {"costTypeName", "材料费"},
                                               {"costAmount", "2150.00"},
                                               {"costDate", "2026-11-27"},
                                               {"entryType", "payment"},
                                               {"paymentMethod", "bank_transfer"},
                                               {"supplierName", "苏州恒达五金有限公司"},
                                               {"payeeName", "苏州恒达五金有限公司"},
                                               {"bankName", "建设银行苏州分行"},
                                               {"bankAccount", "6227001234567890"},
                                               {"paymentStatus", "paid"},
                                               {"status", "completed"},
                                               {"approveStatus", "approved"},
                                               {"createByName", "演示管理员"},
                                               {"remark", "五金辅材"},
                                               {"attachmentUrl", ""},
                                               {"createTime", "2026-11-28 10:00:00"}};
    // The profit is 12000.00 less the total cost of 1550.50, so 10449.50, and a bonus of 5 percent
    // is 522.475, rounded to 522.48.
    records["/erp/project/settlement/7201"] = {
        {"settlementId", "7201"},
        {"billNo", "JS202611-0003"},
        {"projectId", 1002},
        {"projectNameSnapshot", "临港物流仓库钢结构"},
        {"clientNameSnapshot", "上海临港物流发展有限公司"},
        {"clientPrincipalSnapshot", "陈国良"},
        {"projectManagerNameSnapshot", "孙永辉"},
        {"settlementDate", "2026-11-20"},
        {"finalReceivableAmount", "12000.00"},
        {"totalCostAmount", "1550.50"},
        {"laborCost", 1201.0},
        {"materialCost", "350.50"},
        {"paymentAmount", "0.00"},
        {"reimbursementAmount", "0.00"},
        {"otherCost", "0.00"},
        {"costEntryAmount", 10.25},
        {"allocatedCost", "0.00"},
        {"profitAmount", "10449.50"},
        {"bonusRate", "5"},
        {"bonusAmount", "522.48"},
        {"bonusItems", OrderedJson::array({{{"userName", "孙永辉"}, {"bonusAmount", "522.48"}}})},
        {"status", "voided"},
        {"approveStatus", "not_submitted"},
        {"laborAttachmentUrl", ""},
        {"materialAttachmentUrl", ""},
        {"otherAttachmentUrl", ""},
        {"remark", nullptr},
        {"createTime", "2026-11-20 09:30:00"}};
    // The first line is one shift at 480 and two hours at 60, so 600; the second two shifts at 420
    // and two hours at 60, so 960. Together they make the 1560.00 and the 24 hours of the report.
    records["/erp/production/report/6801"] = {{"reportId", "6801"},
                                              {"billNo", "BG202612-0010"},
                                              {"createBy", "2"},
                                              {"createByName", "张伟"},
                                              {"projectId", 1001},
                                              {"projectNo", "XM1001"},
                                              {"projectNameSnapshot", "滨江花园二期主体工程"},
                                              {"clientNameSnapshot", "上海浦江置业有限公司"},
                                              {"clientPrincipalSnapshot", "黄志明"},
                                              {"projectManagerNameSnapshot", "刘志军"},
                                              {"reportDate", "2026-12-02"},
                                              {"sceneType", "worker_clock"},
                                              {"totalSalaryAmount", "1560.00"},
                                              {"totalWorkHours", 24},
                                              {"status", "completed"},
                                              {"approveStatus", "approved"},
                                              {"remark", nullptr},
                                              {"createTime", "2026-12-02 17:00:00"},
                                              {"items", OrderedJson::array({{{"itemId", "1"},
                                                                             {"userName", "刘强"},
                                                                             {"workType", "welder"},
                                                                             {"employmentType", "daily"},
                                                                             {"skillLevel", "senior"},
                                                                             {"normalShiftCount", 1},
                                                                             {"normalUnitPrice", "480.00"},
                                                                             {"overtimeShiftCount", 0},
                                                                             {"overtimeHours", 2},
                                                                             {"overtimeUnitPrice", "60.00"},
                                                                             {"workHours", 10},
                                                                             {"salaryAmount", "600.00"},
                                                                             {"remark", nullptr}},
                                                                            {{"itemId", "2"},
                                                                             {"userName", "赵敏"},
                                                                             {"workType", "fitter"},
                                                                             {"employmentType", "daily"},
                                                                             {"skillLevel", "middle"},
                                                                             {"normalShiftCount", 2},
                                                                             {"normalUnitPrice", "420.00"},
                                                                             {"overtimeShiftCount", 0},
                                                                             {"overtimeHours", 2},
                                                                             {"overtimeUnitPrice", "60.00"},
                                                                             {"workHours", 14},
                                                                             {"salaryAmount", "960.00"},
                                                                             {"remark", "含夜班"}}})}};
    // 18 units at 465.00 make the total of 8370.00.
    records["/erp/purchase/inventory/7301"] = {{"ledgerId", "7301"},
                                               {"billNo", "KC202611-0088"},
                                               {"operationType", "inbound"},
                                               {"materialName", "C30 商品混凝土"},
                                               {"materialType", "consumable"},
                                               {"unitName", "立方米"},
                                               {"quantity", 18},
                                               {"currentStock", 42},
                                               {"unitPrice", "465.00"},
                                               {"totalAmount", "8370.00"},
                                               {"projectId", 1004},
                                               {"projectNameSnapshot", "金桥厂区污水站改造"},
                                               {"supplierName", "上海城建商砼有限公司"},
                                               {"status", "completed"},
                                               {"approveStatus", "approved"},
                                               {"createByName", "陈杰"},
                                               {"remark", nullptr},
                                               {"createTime", "2026-11-30 10:30:00"}};
    records["/erp/finance/invoice/6901"] = {
        {"invoiceApplyId", "6901"},
        {"billNo", "KP202612-0011"},
        {"createByName", "李娜"},
        {"applyType", "project"},
        {"invoiceTitle", "上海金桥水务有限公司"},
        {"taxNo", "91310000MA1K100003"},
        {"bankName", "交通银行上海分行"},
        {"bankAccount", "310066771018000123456"},
        {"phone", "021-62345678"},
        {"invoiceAmount", "18800.00"},
        {"approveStatus", "approved"},
        {"remark", ""},
        {"relationItems", OrderedJson::array({{{"projectId", 1004}, {"projectName", "金桥厂区污水站改造"}}})},
        {"items", OrderedJson::array({{{"invoiceItem", "钢结构安装服务"},
                                       {"invoiceAmount", "18800.00"},
                                       {"invoiceType", "special"},
                                       {"invoiceStage", "progress"},
                                       {"taxRate", "9"},
                                       {"remark", nullptr}}})}};
    // The three amounts, 3840.00, 2940 and 2870.00, add up to 9650.00. The lines differ on purpose
    // of shape: the second lacks overtime and remark, and the third has its date under another
    // key.
    records["/erp/finance/batch-payment/7001"] = {
        {"paymentApplyId", "7001"},
        {"billNo", "PL202611-0005"},
        {"businessType", "wage"},
        {"businessName", "2026年11月工资"},
        {"payeeNames", "刘强、赵敏等 3 人"},
        {"projectNames", "滨江花园二期主体工程、金桥厂区污水站改造"},
        {"totalAmount", "9650.00"},
        {"itemCount", 3},
        {"status", "submitted"},
        {"approveStatus", "pending"},
        {"remark", nullptr},
        {"createTime", "2026-11-29 09:40:00"},
        {"detailList", OrderedJson::array({{{"userName", "刘强"},
                                            {"projectNameSnapshot", "滨江花园二期主体工程"},
                                            {"normalShiftCount", 8},
                                            {"overtimeShiftCount", 1},
                                            {"amount", "3840.00"},
                                            {"businessDate", "2026-11-30"},
                                            {"remark", nullptr}},
                                           {{"userName", "赵敏"},
                                            {"projectNameSnapshot", "滨江花园二期主体工程"},
                                            {"normalShiftCount", 7},
                                            {"amount", 2940.0},
                                            {"businessDate", "2026-11-30"}},
                                           {{"userName", "孙浩"},
                                            {"projectNameSnapshot", "金桥厂区污水站改造"},
                                            {"normalShiftCount", 6},
                                            {"overtimeShiftCount", 2},
                                            {"amount", "2870.00"},
                                            {"businessDateText", "2026-11-29"},
                                            {"remark", "含加班"}}})}};
    return seed;
}
