/*
 * Gives message tests a signed-in client against a local service that serves notices from a seed.
 * Requests made through the repository are recorded by the fixture's service, and the counting
 * methods read that record, so a test can check how often and in what order something was asked.
 * noticeRow and noticeRows build rows for the seed or for addNotice.
 */
#pragma once

#include "features/messages/work_notice_repository.h"

#include "service/message_routes.h"
#include "support/api_fixture.h"

#include <nlohmann/json.hpp>

#include <QtCore/QStringList>

#include <memory>
#include <string>

// The work notice and system message routes over a seed, signed in, with a repository over the
// fixture's client.
struct MessageTestWorld
{
    // The two paths below are built from this one, so it has to stay declared before them.
    static inline const std::string noticeBase = "/mobile/message/work-notice/";
    static inline const std::string pagePath = noticeBase + "page";
    static inline const std::string summaryPath = noticeBase + "summary";

    explicit MessageTestWorld(MessageSeed seed = {})
        : fixture(LocalService::Protocol::Http)
    {
        // The routes are installed before signing in, and the repository is built last because it
        // takes its client and scope from the signed-in fixture.
        routes = installMessageRoutes(fixture.service, std::move(seed));
        // The result is only stored, so a test should check signedIn before relying on the world.
        signedIn = fixture.signIn();
        repository =
            std::make_shared<const WorkNoticeRepository>(WorkNoticeApi::of(*fixture.client, fixture.scope()));
    }

    std::size_t count(const std::string &method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }
    std::size_t pageReads() const { return count("GET", pagePath); }
    std::size_t summaryReads() const { return count("GET", summaryPath); }
    std::size_t detailReads(const std::string &id) const { return count("GET", noticeBase + id); }
    std::size_t markReads(const std::string &id) const { return count("PUT", noticeBase + "read/" + id); }
    std::size_t actionPosts(const std::string &id) const
    {
        return count("POST", noticeBase + id + "/action");
    }
    // The ids of the notice details read, in the order asked.
    QStringList detailReadOrder() const
    {
        QStringList ids;
        for (const ServiceRequest &request : fixture.service.requests()) {
            const std::string &path = request.path;
            // rfind with position 0 tests for a prefix. The page and summary paths share that
            // prefix and are left out; what follows it in the other GET paths is taken as the id,
            // such as "n01".
            if (request.method == "GET" && path.rfind(noticeBase, 0) == 0 && path != pagePath &&
                path != summaryPath) {
                ids.append(QString::fromStdString(path.substr(noticeBase.size())));
            }
        }
        return ids;
    }
    void addNotice(nlohmann::ordered_json row)
    {
        // The new row goes to the front, ahead of the seeded ones. The lambda moves from row by
        // reference, so it has to run once, before addNotice returns.
        routes->change(
            [&row](MessageSeed &seed) { seed.notices.insert(seed.notices.begin(), std::move(row)); });
    }

    // Declared first and so destroyed last, after the repository and routes built on it.
    ApiFixture fixture;
    std::shared_ptr<MessageRoutesState> routes;
    bool signedIn = false;
    std::shared_ptr<const WorkNoticeRepository> repository;
};

// An unread notice of the given type; pending ones offer approve and reject unless told otherwise.
inline nlohmann::ordered_json noticeRow(const std::string &id, const std::string &status = {},
                                        bool withActions = true)
{
    nlohmann::ordered_json row =
        workNoticeRow(id, "approval", "通知 " + id, "内容 " + id, "2026-12-10 09:00:00");
    // An empty status leaves the row without a change to that key.
    if (!status.empty()) {
        row["status"] = status;
    }
    if (withActions) {
        // Each inner pair of braces makes an object with the single key "key".
        row["actions"] = nlohmann::ordered_json::array({{{"key", "approve"}}, {{"key", "reject"}}});
    }
    return row;
}

// Notices "n<first>" … "n<last>", two digits each, in list order.
inline std::vector<nlohmann::ordered_json> noticeRows(int first, int last, const std::string &status = {},
                                                      bool withActions = true)
{
    std::vector<nlohmann::ordered_json> rows;
    for (int index = first; index <= last; ++index) {
        // Pads below ten only: 9 gives "n09" and 10 gives "n10", so the ids also sort as text up
        // to "n99". If first is above last, the list is empty.
        rows.push_back(noticeRow((index < 10 ? "n0" : "n") + std::to_string(index), status, withActions));
    }
    return rows;
}
