#pragma once

#include "seeded_route.h"
#include "service_reply.h"
#include "service_request.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the payment route states do with their stored records, each call under the caller's lock:
// records are matched by their trimmed "paymentId" (or the id key given), and a missing one answers
// code 500 with the state's own text.
namespace PaymentRouteStore {

using OrderedJson = nlohmann::ordered_json;
using Records = std::vector<OrderedJson>;
using Filter = std::function<bool(const OrderedJson &record, const ServiceRequest &request)>;

// Whether a record in approval or approved may still be changed or deleted. Its own type, so that an
// id key can never be passed in its place.
enum class HeldRecords
{
    changeable,
    refused
};
inline HeldRecords heldRecords(bool refused)
{
    return refused ? HeldRecords::refused : HeldRecords::changeable;
}

// Every contained key's query text is part of the record's value, every equal key's query text is
// its value, and "params[beginTime]"/"params[endTime]" bound its `timeKey`; absent queries match all.
bool matchesQuery(const OrderedJson &record, const ServiceRequest &request,
                  std::initializer_list<const char *> contained, std::initializer_list<const char *> equal,
                  const char *timeKey);

std::optional<OrderedJson> find(const Records &records, const std::string &paymentId,
                                const char *idKey = "paymentId");
// Keeps the body in `received` and stores it first with the next id and the stamps' keys.
ServiceReply create(Records &records, Records &received, const ServiceRequest &request, long long &nextId,
                    const OrderedJson &stamps, const char *idKey = "paymentId");
// The service keeps a date-time it is sent as a date-time and writes it back in its own form: each
// text of the record in ISO form ("2026-12-18T00:06:06.053") becomes "2026-12-18 00:06:06". `create`
// and `update` store records so; what they received stays as it came.
void keepServiceDates(OrderedJson &record);
// The service keeps an amount as money and sends it with two places: the record's `key` sent as
// "12", "12.5" or the number 12 is stored as "12.00" / "12.50". A value that is no plain decimal of
// at most two places stays as it came (the service would have refused it).
void keepServiceMoney(OrderedJson &record, const char *key);
// Keeps the body in `received`; the body's keys replace the stored record's. With `HeldRecords::refused`,
// a record in approval or approved is refused as the service refuses it.
ServiceReply update(Records &records, Records &received, const ServiceRequest &request, const char *missing,
                    HeldRecords held, const char *idKey = "paymentId");
ServiceReply detail(const Records &records, const std::string &paymentId, const char *missing,
                    const char *idKey = "paymentId");
// The filtered records sorted as asked (as stored when no sort is asked) and paged by
// "pageNum"/"pageSize" as {"code","msg","rows","total"}.
ServiceReply list(const Records &records, const ServiceRequest &request, const Filter &matches);
// The rows sorted by "orderByColumn" when "isAsc" is "ascending" or "descending" (as
// RouteFields::sortRowsAsAsked sorts), paged as {"code","msg","rows","total"}.
ServiceReply sortedList(Records rows, const ServiceRequest &request);
// The filtered amounts' sum: a number, or in `asText` a two-place text.
ServiceReply amountSummary(const Records &records, const ServiceRequest &request, const Filter &matches,
                           bool asText);
// The comma-separated ids; refuses when one is unknown (or, with `HeldRecords::refused`, in approval or
// approved), and then deletes none.
ServiceReply remove(Records &records, const std::string &ids, const char *missing, HeldRecords held,
                    const char *idKey = "paymentId");
// The enabled suppliers (a row without "status" counts as enabled), paged as {"rows","total"}.
ServiceReply supplierOptions(const Records &suppliers, const ServiceRequest &request);
// An unknown type answers an empty list.
ServiceReply dictionary(const std::map<std::string, OrderedJson> &dictionaries, const std::string &dictType);

// The supplier selector over `state->supplierOptions` and the dictionaries over `state->dictionary`,
// each only when asked for.
template <typename State>
void installOptionRoutes(const SeededRouteInstaller &route, const std::shared_ptr<State> &state,
                         const std::string &prefix, bool suppliers, bool dictionaries)
{
    if (suppliers) {
        route("GET", "/erp/selector/supplier/options",
              [state](const ServiceRequest &request) { return state->supplierOptions(request); });
    }
    if (dictionaries) {
        const std::size_t typeStart = prefix.size() + std::string("/system/dict/data/type/").size();
        route("GET", "/system/dict/data/type/*", [state, typeStart](const ServiceRequest &request) {
            return state->dictionary(request.path.substr(typeStart));
        });
    }
}

} // namespace PaymentRouteStore
