/*
 * Answers the work notice and system message requests of a local test service from a MessageSeed
 * held in memory, and changes that seed as requests mark rows read, act on a notice or delete a
 * warning. A route handler picks a MessageRoutesState and calls its answer, which takes the lock,
 * moves due arrivals into the rows, settles handled notices, looks for a whole replacement body
 * and otherwise passes the path to a short-lived MessageEngine. The engine works directly on the
 * state's seed, so a change made by one request shows in the next. Arrivals stay back until
 * armArrivals has set the time they are counted from.
 */
#include "message_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Both bases end with a slash: segmentAfter takes whatever follows the base as the segment, and
// the routes are built by appending to them.
const std::string noticeBase = "/mobile/message/work-notice/";
const std::string messageBase = "/system/message/";

using namespace RouteFields;

// The one segment after the base, decoded; none when the path has another form.
std::optional<std::string> segmentAfter(const std::string &rawPath, std::string_view base,
                                        std::string_view suffix = {})
{
    // The strict size check keeps base and suffix from overlapping, leaves at least one character
    // for the segment and keeps the start of the suffix comparison within the path. With the
    // suffix "/action", "/mobile/message/work-notice/7/action" gives "7", while
    // "/mobile/message/work-notice/action" gives none.
    if (rawPath.size() <= base.size() + suffix.size() || rawPath.compare(0, base.size(), base) != 0 ||
        rawPath.compare(rawPath.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string segment = rawPath.substr(base.size(), rawPath.size() - base.size() - suffix.size());
    // Tested before decoding, so "a/b" is refused as two segments but "a%2Fb" passes and comes
    // back as "a/b".
    if (segment.find('/') != std::string::npos) {
        return std::nullopt;
    }
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(segment)).toStdString();
}

// Falls back unless the text is one to nine digits with a value above zero: "25" gives 25, while
// "0", "-3" and "1234567890" give the fallback. The nine-digit limit keeps the conversion from
// overflowing.
long long numberQuery(const ServiceRequest &request, const char *name, long long fallback)
{
    const std::string text = queryText(request, name);
    // Taking the character as unsigned matters because std::isdigit is undefined for negative
    // values, which bytes outside ASCII can have as plain char.
    const auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
    if (text.empty() || !std::all_of(text.begin(), text.end(), digit) || text.size() > 9) {
        return fallback;
    }
    const long long value = std::atoll(text.c_str());
    return value > 0 ? value : fallback;
}

OrderedJson failure(const std::string &msg)
{
    return ServiceBody::envelope(500, msg);
}

OrderedJson done()
{
    return ServiceBody::envelope(200, "操作成功");
}

// Copies one page of the matching rows, while the total stays the count before paging. The
// pointers lead into the seed's vectors, so this must run before the lock is released or rows are
// inserted or erased.
OrderedJson pageOf(const std::vector<const OrderedJson *> &matching, const ServiceRequest &request,
                   long long defaultSize)
{
    const long long pageNum = numberQuery(request, "pageNum", 1);
    const long long pageSize = numberQuery(request, "pageSize", defaultSize);
    OrderedJson rows = OrderedJson::array();
    const PageSpan span = pageSpan(pageNum, pageSize, matching.size());
    for (std::size_t i = span.first; i < span.last; ++i) {
        rows.push_back(*matching[i]);
    }
    return ServiceBody::page(std::move(rows), static_cast<long long>(matching.size()));
}

// Empty pieces are dropped: "a,,b," gives "a" and "b", and an empty text gives no values, which
// noticePage takes as no filter.
std::vector<std::string> splitValues(const std::string &text)
{
    std::vector<std::string> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Capping a failed find at the text's size lets the last piece go through the same code;
        // start then becomes size + 1, which ends the loop.
        const std::size_t end = std::min(text.find(',', start), text.size());
        if (end > start) {
            values.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return values;
}

// Compares the flag as text, and whatever is not exactly "0" counts as read.
bool isUnread(const OrderedJson &row)
{
    return fieldText(row, "readFlag") == "0";
}

// Read, keeping the flag's form (a text stays a text).
void markRowRead(OrderedJson &row, const std::string &now)
{
    const auto flag = row.find("readFlag");
    // A missing flag becomes the number 1. The right side is evaluated before row["readFlag"] can
    // add a key, so the iterator is still valid when it is looked at.
    row["readFlag"] = flag != row.end() && flag->is_string() ? OrderedJson("1") : OrderedJson(1);
    row["readTime"] = now;
}

bool hasAction(const OrderedJson &notice, const std::string &key)
{
    const auto actions = notice.find("actions");
    if (actions == notice.end() || !actions->is_array()) {
        return false;
    }
    for (const OrderedJson &action : *actions) {
        // An action may name itself under "key" or "action"; "key" wins when both are there.
        const std::string name =
            action.contains("key") ? fieldText(action, "key") : fieldText(action, "action");
        if (name == key) {
            return true;
        }
    }
    return false;
}

// The routes' bodies over the seed; the caller holds the state's lock.
class MessageEngine final
{
public:
    // Keeps references to both arguments, so the engine must not outlive the state's lock;
    // MessageRoutesState::answer uses it as a temporary within one statement.
    MessageEngine(MessageSeed &seed, const MessageRoutesState::ActionHook &hook)
        : m_seed(seed)
        , m_hook(hook)
    {}

    // Chooses the route by method and by the path as sent, without prefix and query. What no
    // branch takes ends in the 404 at the bottom, such as a POST below the notice base without
    // "/action", although the installed pattern lets it in.
    OrderedJson answer(const ServiceRequest &request, const std::string &rawPath)
    {
        const std::string &method = request.method;
        if (method == "GET") {
            return read(request, rawPath);
        }
        if (method == "PUT") {
            if (rawPath == noticeBase + "read-all") {
                for (OrderedJson &notice : m_seed.notices) {
                    markRowRead(notice, m_seed.now);
                }
                return done();
            }
            if (const auto id = segmentAfter(rawPath, noticeBase + "read/")) {
                return readNotice(*id);
            }
            if (rawPath == messageBase + "readAll") {
                const std::string sourceType = queryText(request, "sourceType");
                // An empty "sourceType" marks the warnings of every source as read.
                for (OrderedJson &row : m_seed.warnings) {
                    if (sourceType.empty() || fieldText(row, "sourceType") == sourceType) {
                        markRowRead(row, m_seed.now);
                    }
                }
                return done();
            }
            if (const auto id = segmentAfter(rawPath, messageBase + "read/")) {
                OrderedJson *row = systemMessage(*id);
                if (row == nullptr) {
                    return failure("消息不存在");
                }
                markRowRead(*row, m_seed.now);
                return done();
            }
        }
        if (method == "POST") {
            if (const auto id = segmentAfter(rawPath, noticeBase, "/action")) {
                return act(request, *id);
            }
        }
        if (method == "DELETE") {
            if (const auto id = segmentAfter(rawPath, messageBase + "warning/")) {
                const auto it =
                    std::find_if(m_seed.warnings.begin(), m_seed.warnings.end(),
                                 [&](const OrderedJson &row) { return fieldText(row, "messageId") == *id; });
                if (it == m_seed.warnings.end()) {
                    return failure("预警通知不存在");
                }
                m_seed.warnings.erase(it);
                return done();
            }
        }
        return ServiceBody::envelope(404, "not found");
    }

private:
    OrderedJson read(const ServiceRequest &request, const std::string &rawPath)
    {
        if (rawPath == noticeBase + "page") {
            return noticePage(request);
        }
        if (rawPath == noticeBase + "summary") {
            // A seeded summary is answered as it stands, so its numbers don't follow later reads
            // or arrivals; without one they are counted from the notices at each request.
            if (!m_seed.summary.is_null()) {
                return ServiceBody::ok(m_seed.summary);
            }
            const auto unread = std::count_if(m_seed.notices.begin(), m_seed.notices.end(), isUnread);
            // The first notice is taken as the latest, which fits deliverDue putting new rows at
            // the front. Without notices the id is an empty text.
            const std::string last =
                m_seed.notices.empty() ? std::string() : fieldText(m_seed.notices.front(), "noticeId");
            return ServiceBody::ok({{"unreadCount", unread}, {"lastNoticeId", last}});
        }
        if (rawPath == messageBase + "page") {
            return messagePage(request);
        }
        if (rawPath == messageBase + "unreadCount") {
            const std::string sourceType = queryText(request, "sourceType");
            const auto unread =
                std::count_if(m_seed.warnings.begin(), m_seed.warnings.end(), [&](const OrderedJson &row) {
                    return isUnread(row) &&
                           (sourceType.empty() || fieldText(row, "sourceType") == sourceType);
                });
            return ServiceBody::ok(unread);
        }
        // Has to come after the "page" and "summary" checks, since this would take either word for
        // a notice id.
        if (const auto id = segmentAfter(rawPath, noticeBase)) {
            // The seeded detail goes before the list row, and is answered even when no row has
            // that id.
            if (const auto detail = m_seed.details.find(*id); detail != m_seed.details.end()) {
                return ServiceBody::ok(detail->second);
            }
            const OrderedJson *row = notice(*id);
            return row == nullptr ? failure("通知不存在") : ServiceBody::ok(*row);
        }
        return ServiceBody::envelope(404, "not found");
    }

    OrderedJson noticePage(const ServiceRequest &request) const
    {
        const std::string status = queryText(request, "status");
        const std::string readFlag = queryText(request, "readFlag");
        const std::string noticeType = queryText(request, "noticeType");
        // "businessType" may name several types separated by commas, and a row matching one of
        // them is kept; the other filters compare a single value.
        const std::vector<std::string> businessTypes = splitValues(queryText(request, "businessType"));
        std::vector<const OrderedJson *> matching;
        for (const OrderedJson &row : m_seed.notices) {
            const std::string businessType = fieldText(row, "businessType");
            const bool keep = (status.empty() || fieldText(row, "status") == status) &&
                              (readFlag.empty() || fieldText(row, "readFlag") == readFlag) &&
                              (noticeType.empty() || fieldText(row, "noticeType") == noticeType) &&
                              (businessTypes.empty() || std::find(businessTypes.begin(), businessTypes.end(),
                                                                  businessType) != businessTypes.end());
            // A row that is not an object passes whatever the filters ask, and counts in the total
            // too.
            if (keep || !row.is_object()) {
                matching.push_back(&row);
            }
        }
        return pageOf(matching, request, 20);
    }

    OrderedJson messagePage(const ServiceRequest &request) const
    {
        const std::string sourceType = queryText(request, "sourceType");
        const std::string readFlag = queryText(request, "readFlag");
        const std::string title = queryText(request, "title");
        const std::string begin = queryText(request, "params[beginTime]");
        const std::string end = queryText(request, "params[endTime]");
        std::vector<const OrderedJson *> matching;
        for (const OrderedJson &row : m_seed.warnings) {
            const std::string created = fieldText(row, "createTime");
            // The times are compared as text, which gives time order as long as bounds and rows
            // share a layout like "yyyy-MM-dd HH:mm:ss". Both bounds are inclusive: an end of
            // "2026-03-09 10:00:00" keeps a row created at that second.
            const bool keep = (sourceType.empty() || fieldText(row, "sourceType") == sourceType) &&
                              (readFlag.empty() || fieldText(row, "readFlag") == readFlag) &&
                              (title.empty() || contains(fieldText(row, "title"), title)) &&
                              (begin.empty() || created >= begin) && (end.empty() || created <= end);
            // A malformed row is always sent, so a test can seed one.
            if (keep || !row.is_object()) {
                matching.push_back(&row);
            }
        }
        return pageOf(matching, request, 10);
    }

    // Returns the first row with the id, as a pointer into the vector that holds until notices are
    // inserted or erased; null when there is none.
    OrderedJson *notice(const std::string &id)
    {
        for (OrderedJson &row : m_seed.notices) {
            if (fieldText(row, "noticeId") == id) {
                return &row;
            }
        }
        return nullptr;
    }

    OrderedJson *systemMessage(const std::string &id)
    {
        for (OrderedJson &row : m_seed.warnings) {
            if (fieldText(row, "messageId") == id) {
                return &row;
            }
        }
        return nullptr;
    }

    // The notice and its detail, when it has one, changed alike.
    template <typename Change>
    void changeNotice(OrderedJson &row, const std::string &id, Change change)
    {
        // The change runs once on the row and once on the detail, so it must give the right result
        // for each on its own. Changing the row alone would leave a GET by id showing the old
        // state, as that prefers the detail.
        change(row);
        if (const auto detail = m_seed.details.find(id);
            detail != m_seed.details.end() && detail->second.is_object()) {
            change(detail->second);
        }
    }

    // Needs a row in the notice list; an id that has just a detail is refused.
    OrderedJson readNotice(const std::string &id)
    {
        OrderedJson *row = notice(id);
        if (row == nullptr) {
            return failure("通知不存在");
        }
        changeNotice(*row, id, [this](OrderedJson &value) { markRowRead(value, m_seed.now); });
        return done();
    }

    // Checks go from the request to the data: readable body, known action, existing notice, seeded
    // answer, action on offer, then the hook. Nothing in the seed changes until they have passed,
    // so a refused action leaves the notice as it was.
    OrderedJson act(const ServiceRequest &request, const std::string &id)
    {
        OrderedJson body;
        try {
            body = request.json();
        } catch (const std::exception &) {
            return failure("请求参数格式错误");
        }
        const std::string action = fieldText(body, "action");
        const std::string comment = fieldText(body, "comment");
        if (action != "approve" && action != "reject") {
            return failure("不支持的操作");
        }
        OrderedJson *row = notice(id);
        if (row == nullptr) {
            return failure("通知不存在");
        }
        // A seeded answer skips the offer check and the hook and leaves the notice untouched, so
        // the same action can be sent again with the same result. A null one stands for the plain
        // success body.
        if (const auto seeded = m_seed.actions.find(id); seeded != m_seed.actions.end()) {
            return seeded->second.is_null() ? done() : ServiceBody::ok(seeded->second);
        }
        // The count check comes first because operator[] would add an empty detail for an unknown
        // id.
        const OrderedJson &current = m_seed.details.count(id) > 0 ? m_seed.details[id] : *row;
        // Either the detail or the row may offer the action. Since a successful action empties
        // both lists, a second approve of the same notice ends here.
        if (!hasAction(current, action) && !hasAction(*row, action)) {
            return failure("当前通知不可执行该操作");
        }
        // A returned text refuses the action and becomes the failure message; no value lets it
        // through. The hook runs while the state's lock is held, so one that waits for another
        // thread using this state would never return.
        if (m_hook) {
            if (const std::optional<std::string> refused = m_hook(*row, action, comment)) {
                return failure(*refused);
            }
        }
        const bool approved = action == "approve";
        changeNotice(*row, id, [&](OrderedJson &value) {
            value["status"] = approved ? "approved" : "rejected";
            value["statusText"] = approved ? "已通过" : "已退回";
            value["actions"] = OrderedJson::array();
            markRowRead(value, m_seed.now);
        });
        // Answers the changed list row, even when the notice has a separate detail.
        return ServiceBody::ok(*row);
    }

    MessageSeed &m_seed;
    const MessageRoutesState::ActionHook &m_hook;
};

} // namespace

// An empty clock is replaced by the steady clock, so setting the system time doesn't move
// arrivals; a test can pass its own clock to control when they fall due.
MessageRoutesState::MessageRoutesState(MessageSeed seed, Clock clock)
    : m_seed(std::move(seed))
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{}

// Returns a copy taken under the lock. It doesn't deliver arrivals first, so one that fell due
// since the last request is still listed as waiting in the copy.
MessageSeed MessageRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

void MessageRoutesState::setActionHook(ActionHook hook)
{
    std::lock_guard lock(m_mutex);
    m_actionHook = std::move(hook);
}

// The check decides, for a notice or a detail that still offers actions, whether its business has
// been handled elsewhere. An empty check turns settling off.
void MessageRoutesState::setSettledCheck(SettledCheck check)
{
    std::lock_guard lock(m_mutex);
    m_settled = std::move(check);
}

// Takes no lock itself, so the caller must hold it, as answer does. Rows and details are judged
// separately, each by its own content, and their read flags stay as they are.
void MessageRoutesState::settleHandled()
{
    if (!m_settled) {
        return;
    }
    const auto settle = [this](nlohmann::ordered_json &notice) {
        const auto actions = notice.find("actions");
        // The check is called last, and just for entries with actions left. Settling empties the
        // actions, so a settled entry is passed over at the next request.
        if (actions == notice.end() || !actions->is_array() || actions->empty() || !m_settled(notice)) {
            return;
        }
        notice["status"] = "processed";
        notice["statusText"] = "已处理";
        notice["actions"] = nlohmann::ordered_json::array();
    };
    for (nlohmann::ordered_json &notice : m_seed.notices) {
        settle(notice);
    }
    for (auto &[id, detail] : m_seed.details) {
        settle(detail);
    }
}

// Starts the time the arrivals' delays count from; before this call none is delivered. Calling it
// again restarts the delays of those still waiting.
void MessageRoutesState::armArrivals()
{
    std::lock_guard lock(m_mutex);
    m_armedAt = m_clock();
}

// Moves due arrivals into their lists and keeps the rest; the caller must hold the lock. It runs
// when a request comes in, not on a timer, so a row appears with the first request after its time.
void MessageRoutesState::deliverDue()
{
    if (!m_armedAt) {
        return;
    }
    const auto now = m_clock();
    std::vector<MessageArrival> waiting;
    for (MessageArrival &arrival : m_seed.arrivals) {
        // An arrival is due at the exact moment: armed at T with a delay of 5 s, it waits at T + 4
        // s and is delivered at T + 5 s.
        if (*m_armedAt + arrival.after > now) {
            waiting.push_back(std::move(arrival));
            continue;
        }
        auto &rows = arrival.kind == MessageArrival::Kind::notice ? m_seed.notices : m_seed.warnings;
        // A row with its own "createTime" keeps it; otherwise it gets the local wall-clock time of
        // delivery, not a time from m_clock.
        if (arrival.row.is_object() && !arrival.row.contains("createTime")) {
            arrival.row["createTime"] =
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        }
        // Each row goes to the front, so when A and B, listed in that order, are due in the same
        // request, the list starts with B, then A.
        rows.insert(rows.begin(), std::move(arrival.row));
    }
    m_seed.arrivals = std::move(waiting);
}

ServiceReply MessageRoutesState::answer(const ServiceRequest &request, const std::string &path)
{
    std::lock_guard lock(m_mutex);
    // Delivery comes before settling, so a notice that arrives already handled is settled before
    // this request sees it. Both run even when a replacement body is answered below.
    deliverDue();
    settleHandled();
    if (const auto reply = m_seed.replies.find(request.method + " " + path); reply != m_seed.replies.end()) {
        return ServiceReply(reply->second);
    }
    // Ids are read from the path as it was sent, so an encoded "/" stays inside its segment.
    const std::string target = request.target.substr(0, request.target.find('?'));
    // The prefix length is the difference between the full path and the one passed in, and is then
    // cut from the raw target. With "/prod-api" it is 9, so
    // "/prod-api/system/message/page?pageNum=2" becomes "/system/message/page". This relies on the
    // prefix being sent without percent-encoding.
    const std::size_t prefixLength =
        request.path.size() >= path.size() ? request.path.size() - path.size() : 0;
    const std::string rawPath = target.size() >= prefixLength ? target.substr(prefixLength) : target;
    return ServiceReply(MessageEngine(m_seed, m_actionHook).answer(request, rawPath));
}

// The overlap of "page" and "summary" with "*" does no harm, because each pattern gets the same
// handler and MessageEngine tells the paths apart. A new route needs an entry here as well as a
// branch in the engine.
const std::vector<std::pair<std::string, std::string>> &messageRoutePatterns()
{
    static const std::vector<std::pair<std::string, std::string>> patterns{
        {"GET", noticeBase + "page"},
        {"GET", noticeBase + "summary"},
        {"GET", noticeBase + "*"},
        {"PUT", noticeBase + "read-all"},
        {"PUT", noticeBase + "read/*"},
        {"POST", noticeBase + "*"},
        {"GET", messageBase + "page"},
        {"GET", messageBase + "unreadCount"},
        {"PUT", messageBase + "readAll"},
        {"PUT", messageBase + "read/*"},
        {"DELETE", messageBase + "warning/*"},
    };
    return patterns;
}

void installMessageRoutesPerRequest(LocalService &service, MessageStatePicker picker,
                                    const std::string &prefix)
{
    // The handlers share one picker instead of a copy each, so a picker that keeps state sees the
    // requests of every route. Their shared pointers keep it alive after this function returns.
    auto shared = std::make_shared<const MessageStatePicker>(std::move(picker));
    for (const auto &[method, pattern] : messageRoutePatterns()) {
        // The prefix is captured by value, as the reference may be gone when a request arrives.
        service.on(method, prefix + pattern, [shared, prefix](const ServiceRequest &request) -> ServiceReply {
            const std::shared_ptr<MessageRoutesState> state = (*shared)(request);
            // The picker may return null when it has no state for a request, which is answered
            // with a failure body.
            if (!state) {
                return ServiceBody::envelope(500, "没有可用的消息数据");
            }
            return state->answer(request, request.path.substr(prefix.size()));
        });
    }
}

// Uses a single state for every request. The handlers share its ownership with the caller, who can
// go on changing the state or drop it while the service runs.
std::shared_ptr<MessageRoutesState> installMessageRoutes(LocalService &service, MessageSeed seed,
                                                         const std::string &prefix)
{
    auto state = std::make_shared<MessageRoutesState>(std::move(seed));
    installMessageRoutesPerRequest(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}

// Builds an unread notice without "status" or "actions". The action route refuses it until a test
// adds an action to the row or its detail, or seeds an answer for its id.
OrderedJson workNoticeRow(const std::string &noticeId, const std::string &noticeType,
                          const std::string &title, const std::string &content, const std::string &createTime)
{
    return {{"noticeId", noticeId}, {"noticeType", noticeType}, {"title", title}, {"content", content},
            {"readFlag", 0},        {"createTime", createTime}};
}

// Builds an unread warning whose "readTime" stays null until markRowRead fills it. "route" is left
// out when empty, so the row then lacks the key instead of holding an empty text.
OrderedJson systemMessageRow(const std::string &messageId, const std::string &sourceType,
                             const std::string &title, const std::string &content,
                             const std::string &createTime, const std::string &route)
{
    OrderedJson row = {
        {"messageId", messageId}, {"sourceType", sourceType}, {"title", title},     {"content", content},
        {"readFlag", 0},          {"createTime", createTime}, {"readTime", nullptr}};
    if (!route.empty()) {
        row["route"] = route;
    }
    return row;
}
