#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A notice or system message that reaches the user a while after the arrivals were armed (a demo
// sign-in): it then joins the front of its list, stamped with the wall-clock "createTime" when it has
// none.
struct MessageArrival
{
    enum class Kind
    {
        notice,
        systemMessage,
    };
    Kind kind = Kind::notice;
    nlohmann::ordered_json row;
    std::chrono::milliseconds after{0};
};

// What the work-notice and system-message routes answer from. Rows are JSON as it is sent, so a test
// can seed any shape besides the ordinary ones.
struct MessageSeed
{
    // "/mobile/message/work-notice/page": the notices, newest first, found by "noticeId". The page keeps
    // the rows whose "status", "readFlag" and "noticeType" equal the query's and whose "businessType"
    // is one of the query's comma-joined values; "pageNum" and "pageSize" (default 20) page them.
    std::vector<nlohmann::ordered_json> notices;
    // "/mobile/message/work-notice/summary": the "data" as it is sent; null computes it from the
    // notices: {"unreadCount": notices with readFlag 0, "lastNoticeId": the first notice's id}.
    nlohmann::ordered_json summary;
    // "/mobile/message/work-notice/<id>": the "data" of a notice; a notice without an entry answers
    // its row as it stands, an unknown id code 500.
    std::map<std::string, nlohmann::ordered_json> details;
    // "POST /mobile/message/work-notice/<id>/action": the "data" answered for a notice (null answers
    // a success without data). Without an entry the notice's own "actions" must hold the key; the
    // notice then turns read and "approved" or "rejected" with no actions left, and is answered.
    std::map<std::string, nlohmann::ordered_json> actions;
    // "/system/message/page": the system messages (warnings among them), newest first, found by
    // "messageId". The page keeps the rows whose "sourceType" and "readFlag" (as text) equal the
    // query's, whose "title" contains the query's and whose "createTime" lies within
    // "params[beginTime]" and "params[endTime]"; "pageNum" and "pageSize" (default 10) page them.
    // "unreadCount" counts the unread rows of the query's "sourceType" (of all without one).
    std::vector<nlohmann::ordered_json> warnings;
    // Rows that arrive later, once armArrivals has started their clocks.
    std::vector<MessageArrival> arrivals;
    // Whole bodies sent instead of a route's own answer, by method and path after the prefix, e.g.
    // "GET /mobile/message/work-notice/page" or "PUT /system/message/read/9001".
    std::map<std::string, nlohmann::ordered_json> replies;
    // The time written on reads.
    std::string now = "2026-12-10 10:00:00";
};

// The work-notice and system-message routes over one seed. Mark-read, read-all, actions and deletes
// change it as the service would; failures answer {"code":500,"msg":…}. Every member locks; handlers
// run on the service's threads.
class MessageRoutesState final
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Runs inside an action on a notice without a seeded answer, before the notice changes (a demo
    // moves the workflow task along); a text it returns fails the action with that message.
    using ActionHook = std::function<std::optional<std::string>(
        const nlohmann::ordered_json &notice, const std::string &action, const std::string &comment)>;

    explicit MessageRoutesState(MessageSeed seed = {}, Clock clock = {});

    MessageSeed seed() const;
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    void setActionHook(ActionHook hook);
    // Whether a notice's task was settled elsewhere (approved or returned from the task lists): such a
    // notice is answered, and kept, as handled with no actions left, as the service would.
    using SettledCheck = std::function<bool(const nlohmann::ordered_json &notice)>;
    void setSettledCheck(SettledCheck check);

    // Starts the arrivals' clocks now; rows already arrived stay. Arming again restarts the clocks of
    // those still waiting.
    void armArrivals();

    // The answer of any message route, given the request path after the prefix.
    ServiceReply answer(const ServiceRequest &request, const std::string &path);

private:
    void deliverDue();
    void settleHandled();

    mutable std::mutex m_mutex;
    MessageSeed m_seed;
    Clock m_clock;
    ActionHook m_actionHook;
    SettledCheck m_settled;
    std::optional<std::chrono::steady_clock::time_point> m_armedAt;
};

// The routes, as (method, path pattern) pairs without the prefix.
const std::vector<std::pair<std::string, std::string>> &messageRoutePatterns();

// Installs GET "/mobile/message/work-notice/page", "…/summary" and "…/<id>", PUT "…/read/<id>" and
// "…/read-all", POST "…/<id>/action", GET "/system/message/page" and "/system/message/unreadCount",
// PUT "/system/message/read/<id>" and "/system/message/readAll" (limited to the query's
// "sourceType" when given) and DELETE "/system/message/warning/<id>" at the prefix. Ids are read from
// the path as sent, one encoded segment each.
std::shared_ptr<MessageRoutesState> installMessageRoutes(LocalService &service, MessageSeed seed = {},
                                                         const std::string &prefix = {});

// The same routes, answered by the state the picker gives for each request (one per signed-in
// account); a request it gives none for is answered code 500.
using MessageStatePicker = std::function<std::shared_ptr<MessageRoutesState>(const ServiceRequest &request)>;
void installMessageRoutesPerRequest(LocalService &service, MessageStatePicker picker,
                                    const std::string &prefix = {});

// A work notice row: "noticeId", "noticeType", "title", "content", "readFlag" 0 and "createTime", the
// other keys added by the caller.
nlohmann::ordered_json workNoticeRow(const std::string &noticeId, const std::string &noticeType,
                                     const std::string &title, const std::string &content,
                                     const std::string &createTime);
// A system message row: "messageId", "sourceType", "title", "content", "readFlag" 0, "createTime",
// "readTime" null and, when not empty, "route".
nlohmann::ordered_json systemMessageRow(const std::string &messageId, const std::string &sourceType,
                                        const std::string &title, const std::string &content,
                                        const std::string &createTime, const std::string &route = {});
