#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the av offset dashboard routes answer from.
struct OffsetDashboardRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // The "data" of "/summary".
    OrderedJson summary = OrderedJson::object();
    // The rows of "/project/list" and "/payable/list" ({"data":{"rows","total"}}); filtered by
    // "peerName" (contained) and "offsetStatus" (equal), paged by "pageNum"/"pageSize".
    std::vector<OrderedJson> projects;
    std::vector<OrderedJson> payables;
    // Whole bodies answered for these pages of "/payable/list", by page number.
    std::map<long long, OrderedJson> payablePageReplies;
    // The offsets of "/records" (paged) and "/records/<id>".
    std::vector<OrderedJson> records;
    // Whole bodies answered instead, by "METHOD /path" (prefix and query left out, the path decoded).
    std::map<std::string, OrderedJson> replies;
    // The id a submit answers with.
    long long nextId = 9001;
};

// "/av/offset-dashboard/summary|project/list|payable/list|records|records/<id>|submit". A submit
// stores a record of "approveStatus" "waiting" (its sources from the body) and answers its id; an
// update answers the id it was given and stores the new remark. Changeable while the service runs.
class OffsetDashboardRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit OffsetDashboardRouteState(OffsetDashboardRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    OffsetDashboardRoutesSeed seed() const;

    OrderedJson summary() const;
    OrderedJson list(bool projects, const ServiceRequest &request) const;
    OrderedJson records(const ServiceRequest &request) const;
    OrderedJson detail(const std::string &id) const;
    OrderedJson submit(const OrderedJson &body);
    OrderedJson update(const OrderedJson &body);
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    mutable std::mutex m_mutex;
    OffsetDashboardRoutesSeed m_seed;
};

std::shared_ptr<OffsetDashboardRouteState> installOffsetDashboardRoutes(LocalService &service,
                                                                        OffsetDashboardRoutesSeed seed = {},
                                                                        const std::string &prefix = {});

// A settled project and a peer payable as the service returns them.
nlohmann::ordered_json offsetProjectRecord(const std::string &id, const std::string &peerProfileId,
                                           const std::string &peerName, nlohmann::ordered_json amount,
                                           const std::string &status = "unoffset", bool selectable = true);
nlohmann::ordered_json offsetPayableRecord(const std::string &key, const std::string &peerProfileId,
                                           const std::string &peerName, nlohmann::ordered_json amount,
                                           const std::string &status = "unoffset", bool selectable = true);

// Two peers with both sides unoffset, one peer's offset rows, a project without peer profile, and
// three recorded offsets (one returned) for the tests.
OffsetDashboardRoutesSeed sampleOffsetDashboardSeed();
