/*
 * Keeps six families of base records in memory and answers list, detail, create, update and delete
 * requests for them. A request goes to the state its picker returns; a seeded reply wins,
 * otherwise the operation takes the family's rules from rulesOf and its records from recordsOf.
 * The families differ in their rules and paths, while the operations are shared, so a new family
 * needs an entry in rulesOf, recordsOf and the path table. Records, seeded replies and the id
 * counter are guarded by one mutex. The record builders and sample seeds supply starting data in
 * the same shape.
 */
#include "base_data_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

using OrderedJson = nlohmann::ordered_json;
using Family = BaseDataRouteState::Family;

using namespace RouteFields;

// One search condition; the key is both the name of the query parameter and the name of the
// record's field.
struct Filter
{
    const char *key;
    // A part of the record's text, else all of it.
    bool contains;
};

// What tells the families apart: keys, filters and texts.
struct FamilyRules
{
    const char *idKey;
    const char *nameKey;
    // The fields a create or update may write. A body key that is not listed here is dropped
    // without an error.
    std::vector<const char *> keys;
    std::vector<Filter> filters;
    // The envelope texts for an unknown id and for a name already in use.
    const char *missing;
    const char *nameTaken;
    // Two records may not share a name.
    bool uniqueNames = true;
};

// The tables are function-local statics, built on the first call and kept, so callers may hold the
// reference without a lock.
const FamilyRules &rulesOf(Family family)
{
    static const FamilyRules issuers{
        "issuerId",
        "issuerName",
        {"issuerId", "issuerName", "status", "remark", "defaultFlag", "orderNum"},
        {{"issuerName", true}, {"status", false}},
        "开票主体不存在",
        "开票主体名称已存在"};
    static const FamilyRules items{"itemId",
                                   "itemName",
                                   {"itemId", "itemName", "status", "remark"},
                                   {{"itemName", true}, {"status", false}},
                                   "开票项目不存在",
                                   "开票项目名称已存在"};
    static const FamilyRules profiles{"profileId",
                                      "invoiceTitle",
                                      {"profileId", "companyType", "invoiceTitle", "customerShortName",
                                       "phone", "address", "bankName", "bankAccount", "taxNo", "status",
                                       "remark"},
                                      {{"companyType", false},
                                       {"taxNo", true},
                                       {"invoiceTitle", true},
                                       {"customerShortName", true},
                                       {"phone", true},
                                       {"status", false}},
                                      "客户开票信息不存在",
                                      "开票抬头已存在"};
    static const FamilyRules materials{
        "materialId",
        "materialName",
        {"materialId", "materialName", "unitName", "materialType", "standardPrice", "safeStock", "status",
         "remark"},
        {{"materialName", true}, {"unitName", true}, {"materialType", false}, {"status", false}},
        "物料标准不存在",
        "物料名称已存在"};
    static const FamilyRules suppliers{"partnerId",
                                       "partnerName",
                                       {"partnerId", "partnerName", "principalName", "contactPhone",
                                        "bankName", "bankAccount", "taxNo", "status", "remark"},
                                       {{"partnerName", true}, {"principalName", true}, {"status", false}},
                                       "供应商不存在",
                                       "供应商名称已存在"};
    // Several bonus ratios share their name and several allocated-expense rates their code.
    static const FamilyRules ratios{"ratioId",
                                    "ratioName",
                                    {"ratioId", "ratioCode", "ratioName", "ratioValue", "status", "remark"},
                                    {{"ratioCode", true}, {"ratioName", true}, {"status", false}},
                                    "比例参数不存在",
                                    "",
                                    false};
    switch (family) {
    case Family::ratios:
        return ratios;
    case Family::issuers:
        return issuers;
    case Family::items:
        return items;
    case Family::profiles:
        return profiles;
    case Family::materials:
        return materials;
    case Family::suppliers:
        // Leaves the switch for the return below it, so the function has a return on every path.
        break;
    }
    return suppliers;
}

// The whole text as an integer; nothing when it is none.
std::optional<long long> integerOf(const std::string &text)
{
    // Needed because strtoll reads an empty text as 0 with nothing left over, which would pass the
    // check below.
    if (text.empty()) {
        return std::nullopt;
    }
    char *end = nullptr;
    // strtoll reports an out-of-range number only through errno and does not clear it on success,
    // so it is reset first.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Text left after the number rejects the whole: "12a" stops at the "a" and "32.50" at the
    // point, so neither is an integer.
    if (errno != 0 || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

// The whole text as a number with a fraction (an amount); nothing when it is none. Only the local
// service's sort reads it.
std::optional<double> numberOf(const std::string &text)
{
    // Same guard as in integerOf: an empty text must not count as 0.
    if (text.empty()) {
        return std::nullopt;
    }
    char *end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

// Numbers as numbers, anything else as text.
bool before(const OrderedJson &a, const OrderedJson &b, const char *key)
{
    const std::string left = fieldText(a, key);
    const std::string right = fieldText(b, key);
    const auto leftInteger = integerOf(left);
    const auto rightInteger = integerOf(right);
    if (leftInteger && rightInteger) {
        return *leftInteger < *rightInteger;
    }
    const auto leftNumber = numberOf(left);
    const auto rightNumber = numberOf(right);
    if (leftNumber && rightNumber) {
        return *leftNumber < *rightNumber;
    }
    return left < right;
}

// A record passes when it meets each filter of its family. An empty wanted text switches that
// filter off, so a request with no filters matches the whole family.
bool matches(const OrderedJson &record, const FamilyRules &rules, const ServiceRequest &request)
{
    return std::all_of(rules.filters.begin(), rules.filters.end(), [&](const Filter &filter) {
        const std::string wanted = queryText(request, filter.key);
        const std::string text = fieldText(record, filter.key);
        return wanted.empty() || (filter.contains ? contains(text, wanted) : text == wanted);
    });
}

// Compares trimmed names, so " A " and "A" clash. The record with exceptId is skipped: update
// passes its own id so that a record can be saved under its present name, and create passes an
// empty id. The caller must hold the state's lock.
bool nameTaken(const std::vector<OrderedJson> &records, const FamilyRules &rules, const OrderedJson &body,
               const std::string &exceptId)
{
    if (!rules.uniqueNames) {
        return false;
    }
    const std::string name = trimmed(fieldText(body, rules.nameKey));
    return std::any_of(records.begin(), records.end(), [&](const OrderedJson &record) {
        return fieldText(record, rules.idKey) != exceptId &&
               trimmed(fieldText(record, rules.nameKey)) == name;
    });
}

// The body's values of the family's keys over the record, the id left as stored.
void takeBody(OrderedJson &record, const FamilyRules &rules, const OrderedJson &body)
{
    for (const char *key : rules.keys) {
        // Compared as text, since two char pointers would compare addresses. The id is skipped so
        // that a body cannot renumber a record, and a key missing from the body leaves the stored
        // value alone. A key sent as null does overwrite it.
        if (std::string(key) != rules.idKey && body.contains(key)) {
            record[key] = body[key];
        }
    }
}

// A flag as the service reads one sent: true, or its text.
bool isTrue(const OrderedJson &flag)
{
    return flag == OrderedJson(true) || (flag.is_string() && flag.get<std::string>() == "true");
}

// One issuer is the default: the record just saved as the default takes the mark from every other.
void keepOneDefault(std::vector<OrderedJson> &records, const FamilyRules &rules, const std::string &savedId)
{
    const auto saved = std::find_if(records.begin(), records.end(), [&](const OrderedJson &record) {
        return fieldText(record, rules.idKey) == savedId;
    });
    if (saved == records.end() || !isTrue(saved->value("defaultFlag", OrderedJson()))) {
        return;
    }
    for (OrderedJson &record : records) {
        // Only records that carry the mark are written, so a record without the key does not gain
        // it.
        if (fieldText(record, rules.idKey) != savedId && isTrue(record.value("defaultFlag", OrderedJson()))) {
            record["defaultFlag"] = false;
        }
    }
}

} // namespace

// Builds the record a seed holds. ordered_json keeps the keys in the order written here, and
// replies show them in that order.
OrderedJson invoiceIssuerRecord(long long id, const std::string &name, const std::string &status,
                                bool defaultFlag, long long orderNum, const std::string &remark)
{
    return {{"issuerId", id},   {"issuerName", name},         {"status", status},
            {"remark", remark}, {"defaultFlag", defaultFlag}, {"orderNum", orderNum}};
}

OrderedJson invoiceItemRecord(long long id, const std::string &name, const std::string &status,
                              const std::string &remark)
{
    return {{"itemId", id}, {"itemName", name}, {"status", status}, {"remark", remark}};
}

// Price and stock go in as the JSON they were given, so a seed may hold "32.50" as text or 6.8 as
// a number.
OrderedJson materialStandardRecord(long long id, const std::string &name,
                                   const MaterialStandardValues &values)
{
    return {{"materialId", id},
            {"materialName", name},
            {"unitName", values.unitName},
            {"materialType", values.materialType},
            {"standardPrice", values.standardPrice},
            {"safeStock", values.safeStock},
            {"status", values.status},
            {"remark", values.remark}};
}

// The value may be of any JSON type and is moved into the record.
OrderedJson ratioRecord(long long id, const std::string &code, const std::string &name, OrderedJson value,
                        const std::string &status, const std::string &remark)
{
    return {{"ratioId", id},    {"ratioCode", code}, {"ratioName", name}, {"ratioValue", std::move(value)},
            {"status", status}, {"remark", remark}};
}

OrderedJson supplierRecord(long long id, const std::string &name, const SupplierTexts &texts)
{
    return {{"partnerId", id},
            {"partnerName", name},
            {"principalName", texts.principalName},
            {"contactPhone", texts.contactPhone},
            {"bankName", texts.bankName},
            {"bankAccount", texts.bankAccount},
            {"taxNo", texts.taxNo},
            {"status", texts.status},
            {"remark", texts.remark}};
}

OrderedJson invoiceProfileRecord(long long id, const InvoiceProfileTexts &texts)
{
    return {{"profileId", id},
            {"companyType", texts.companyType},
            {"invoiceTitle", texts.invoiceTitle},
            {"customerShortName", texts.customerShortName},
            {"phone", texts.phone},
            {"address", texts.address},
            {"bankName", texts.bankName},
            {"bankAccount", texts.bankAccount},
            {"taxNo", texts.taxNo},
            {"status", texts.status},
            {"remark", texts.remark}};
}

BaseDataRouteState::BaseDataRouteState(BaseDataRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// Maps a family to its vector inside the seed. The reference points at shared data, so callers
// must hold m_mutex for as long as they use it.
std::vector<OrderedJson> &BaseDataRouteState::recordsOf(Family family)
{
    switch (family) {
    case Family::ratios:
        return m_seed.ratios;
    case Family::issuers:
        return m_seed.issuers;
    case Family::items:
        return m_seed.items;
    case Family::profiles:
        return m_seed.profiles;
    case Family::materials:
        return m_seed.materials;
    case Family::suppliers:
        break;
    }
    return m_seed.suppliers;
}

const std::vector<OrderedJson> &BaseDataRouteState::recordsOf(Family family) const
{
    // Reuses the switch above. The cast works because that overload only picks a member and
    // changes nothing, and the result is const again.
    return const_cast<BaseDataRouteState *>(this)->recordsOf(family);
}

std::vector<OrderedJson> BaseDataRouteState::records(Family family) const
{
    // The copy is made under the lock, so the caller's vector does not change with later requests.
    std::lock_guard lock(m_mutex);
    return recordsOf(family);
}

// Filters, then sorts, then cuts out the page; the order matters because the page must come from
// the sorted matches and the total must count them all.
OrderedJson BaseDataRouteState::list(Family family, const ServiceRequest &request) const
{
    const FamilyRules &rules = rulesOf(family);
    std::vector<OrderedJson> matching;
    {
        // Matches are copied out under the lock, and sorting and paging then work on the copies
        // without it.
        std::lock_guard lock(m_mutex);
        for (const OrderedJson &record : recordsOf(family)) {
            if (matches(record, rules, request)) {
                matching.push_back(record);
            }
        }
    }
    const std::string column = queryText(request, "orderByColumn");
    const std::string direction = queryText(request, "isAsc");
    const bool descending = direction == "descending" || direction == "desc";
    // Sorting needs both a column and a known direction; with an unknown direction the column is
    // ignored and the default order applies.
    if (!column.empty() && (descending || direction == "ascending" || direction == "asc")) {
        std::stable_sort(matching.begin(), matching.end(), [&](const OrderedJson &a, const OrderedJson &b) {
            // Descending swaps the arguments instead of negating the result. A negated comparison
            // would call equal records smaller than each other, which std::stable_sort does not
            // allow. Equal records keep their stored order in both directions.
            return descending ? before(b, a, column.c_str()) : before(a, b, column.c_str());
        });
    } else if (family == Family::issuers) {
        std::stable_sort(matching.begin(), matching.end(), [](const OrderedJson &a, const OrderedJson &b) {
            if (before(a, b, "orderNum")) {
                return true;
            }
            // Reached when a is not before b; the first test rules out b before a, so the order
            // numbers tie and the id decides. With order number 2 on both, issuer 3102 comes
            // before 3105.
            return !before(b, a, "orderNum") && before(a, b, "issuerId");
        });
    }
    OrderedJson page = pagedRows(matching, request);
    return ServiceBody::page(std::move(page["rows"]), page["total"].get<long long>());
}

// Compares the id as text, so a number in the record matches the text taken from the path. An
// unknown id gives an envelope with code 500 and the family's own message.
OrderedJson BaseDataRouteState::detail(Family family, const std::string &id) const
{
    const FamilyRules &rules = rulesOf(family);
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &record : recordsOf(family)) {
        if (fieldText(record, rules.idKey) == id) {
            return ServiceBody::ok(record);
        }
    }
    return ServiceBody::envelope(500, rules.missing);
}

OrderedJson BaseDataRouteState::create(Family family, const OrderedJson &body)
{
    const FamilyRules &rules = rulesOf(family);
    // Held from the name check to the insertion, so two creates at once cannot both take the same
    // name.
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> &records = recordsOf(family);
    // Checked before an id is drawn, so a refused create does not use one up.
    if (nameTaken(records, rules, body, std::string())) {
        return ServiceBody::envelope(500, rules.nameTaken);
    }
    OrderedJson record;
    // The id comes from one counter shared by the families, and an id in the body is ignored. It
    // is set first, so it is also the first key of the record.
    record[rules.idKey] = m_seed.nextId++;
    takeBody(record, rules, body);
    // Read before the record is moved into the vector, because the moved-from object no longer
    // holds it.
    const std::string id = fieldText(record, rules.idKey);
    records.push_back(std::move(record));
    if (family == Family::issuers) {
        keepOneDefault(records, rules, id);
    }
    return ServiceBody::envelope(200, "操作成功");
}

// Finds the record by the id in the body, not in the path, and merges the body into it; keys not
// sent keep their values.
OrderedJson BaseDataRouteState::update(Family family, const OrderedJson &body)
{
    const FamilyRules &rules = rulesOf(family);
    const std::string id = trimmed(fieldText(body, rules.idKey));
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> &records = recordsOf(family);
    // Comes before the search for the record, so an unknown id with a name already in use reports
    // the name, not the missing record.
    if (nameTaken(records, rules, body, id)) {
        return ServiceBody::envelope(500, rules.nameTaken);
    }
    for (OrderedJson &record : records) {
        if (fieldText(record, rules.idKey) == id) {
            takeBody(record, rules, body);
            if (family == Family::issuers) {
                // Changes other records while the loop holds a reference into the vector. That
                // works because it only edits values and adds or removes no element, and the loop
                // ends right after.
                keepOneDefault(records, rules, id);
            }
            return ServiceBody::envelope(200, "操作成功");
        }
    }
    return ServiceBody::envelope(500, rules.missing);
}

// Takes one id or several separated by commas: "3201,3202" removes two records. Ids that match
// nothing are passed over, and the reply is a success either way.
OrderedJson BaseDataRouteState::remove(Family family, const std::string &ids)
{
    const FamilyRules &rules = rulesOf(family);
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> &records = recordsOf(family);
    for (const std::string &id : split(ids, ',')) {
        // remove_if moves the kept records forward in their order, and erase then cuts off the
        // tail.
        records.erase(
            std::remove_if(records.begin(), records.end(),
                           [&](const OrderedJson &record) { return fieldText(record, rules.idKey) == id; }),
            records.end());
    }
    return ServiceBody::envelope(200, "操作成功");
}

// Unlike list, it compares name and code as a whole rather than by part, and returns the matches
// in stored order without paging.
std::vector<OrderedJson> BaseDataRouteState::ratioOptions(const ServiceRequest &request) const
{
    std::vector<OrderedJson> options;
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &ratio : m_seed.ratios) {
        bool matching = true;
        for (const char *key : {"ratioName", "ratioCode", "status"}) {
            const std::string wanted = queryText(request, key);
            // An empty wanted text leaves that condition out; the conditions that remain must all
            // hold.
            matching = matching && (wanted.empty() || fieldText(ratio, key) == wanted);
        }
        if (matching) {
            options.push_back(ratio);
        }
    }
    return options;
}

std::optional<OrderedJson> BaseDataRouteState::replyFor(const ServiceRequest &request,
                                                        const std::string &prefix) const
{
    // Released on return, before the route's answer runs; that answer locks the same mutex and
    // would block if it were still held.
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

// The form for a single state: it wraps the state in a picker that ignores the request and returns
// the same object each time. The caller and the handlers share ownership of it.
std::shared_ptr<BaseDataRouteState> installBaseDataRoutes(LocalService &service, BaseDataRoutesSeed seed,
                                                          const std::string &prefix)
{
    auto state = std::make_shared<BaseDataRouteState>(std::move(seed));
    installBaseDataRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}

// Registers the routes of the six families. The picker runs once per request, so requests can be
// served from different states, and it must return a state, because the result is used without a
// null check.
void installBaseDataRoutes(LocalService &service, BaseDataStatePicker pick, const std::string &prefix)
{
    // The list, detail and delete paths derive from the base, while create and update are given
    // separately because issuers use "/add" and "/edit" and the other families use the base
    // itself.
    struct Paths
    {
        Family family;
        std::string base;
        std::string create;
        std::string update;
    };
    const std::vector<Paths> families{
        {Family::issuers, "/erp/invoiceIssuer", "/erp/invoiceIssuer/add", "/erp/invoiceIssuer/edit"},
        {Family::items, "/erp/base/invoice-item", "/erp/base/invoice-item", "/erp/base/invoice-item"},
        {Family::profiles, "/erp/base/invoice-profile", "/erp/base/invoice-profile",
         "/erp/base/invoice-profile"},
        {Family::materials, "/erp/base/material", "/erp/base/material", "/erp/base/material"},
        {Family::suppliers, "/erp/base/supplier", "/erp/base/supplier", "/erp/base/supplier"},
        {Family::ratios, "/erp/base/ratio", "/erp/base/ratio", "/erp/base/ratio"},
    };
    using Answer = std::function<OrderedJson(BaseDataRouteState & state, const ServiceRequest &request)>;
    // The picked state's seeded reply for the request, else its answer.
    const auto route = [&service, pick, prefix](const std::string &method, const std::string &path,
                                                Answer answer) {
        // The handler runs after this function has returned, so it captures the picker, the prefix
        // and the answer by value.
        service.on(method, prefix + path, [pick, prefix, answer](const ServiceRequest &request) {
            const std::shared_ptr<BaseDataRouteState> state = pick(request);
            // A seeded reply replaces the operation altogether: a seeded create, for example,
            // stores no record and draws no id.
            if (auto reply = state->replyFor(request, prefix)) {
                return ServiceReply(*reply);
            }
            return ServiceReply(answer(*state, request));
        });
    };
    for (const Paths &paths : families) {
        const Family family = paths.family;
        // Where the id begins in the request path, the 1 being the slash after the base. For
        // prefix "/prod-api" and base "/erp/base/ratio" that is 9 + 15 + 1 = 25, so
        // "/prod-api/erp/base/ratio/12" yields "12".
        const std::size_t start = prefix.size() + paths.base.size() + 1;
        route("GET", paths.base + "/list",
              [family](BaseDataRouteState &state, const ServiceRequest &request) {
                  return state.list(family, request);
              });
        route("GET", paths.base + "/*",
              [family, start](BaseDataRouteState &state, const ServiceRequest &request) {
                  return state.detail(family, request.path.substr(start));
              });
        route("POST", paths.create, [family](BaseDataRouteState &state, const ServiceRequest &request) {
            return state.create(family, request.json());
        });
        route("PUT", paths.update, [family](BaseDataRouteState &state, const ServiceRequest &request) {
            return state.update(family, request.json());
        });
        // The rest of the path goes to remove whole, so it may be a comma-separated list of ids.
        route("DELETE", paths.base + "/*",
              [family, start](BaseDataRouteState &state, const ServiceRequest &request) {
                  return state.remove(family, request.path.substr(start));
              });
    }
}

// A seed for the invoice pages: issuers, items and profiles, each with a disabled record among the
// enabled ones so that the status filter has something to separate. The families not set here keep
// what BaseDataRoutesSeed starts with.
BaseDataRoutesSeed sampleInvoiceBaseSeed()
{
    BaseDataRoutesSeed seed;
    // Exactly one issuer carries the default mark, which is the state keepOneDefault preserves
    // when another is saved as the default.
    seed.issuers = {
        invoiceIssuerRecord(3101, "华东建设工程有限公司", "enabled", true, 1, "主要开票主体"),
        invoiceIssuerRecord(3102, "华南工程技术有限公司", "enabled", false, 2),
        invoiceIssuerRecord(3103, "北方设备安装有限公司", "enabled", false, 3, "设备类项目"),
        invoiceIssuerRecord(3104, "西部咨询服务有限公司", "disabled", false, 4, "已停止开票"),
    };
    seed.items = {
        invoiceItemRecord(3201, "工程施工服务", "enabled", "建筑服务"),
        invoiceItemRecord(3202, "设备安装服务", "enabled"),
        invoiceItemRecord(3203, "技术咨询服务", "enabled", "现代服务"),
        invoiceItemRecord(3204, "设备租赁", "enabled"),
        invoiceItemRecord(3205, "材料销售", "disabled", "不再开具"),
    };
    // Designated initializers must follow the order in which the struct declares its members, so a
    // new field has to go in its declared place. Fields left out, as in the last profile, take the
    // struct's defaults.
    seed.profiles = {
        invoiceProfileRecord(3301, {.companyType = "customer",
                                    .invoiceTitle = "星河城市发展有限公司",
                                    .customerShortName = "星河城市",
                                    .taxNo = "91310000MA1FL0XX01",
                                    .phone = "021-55501234",
                                    .address = "上海市浦东新区世纪大道100号",
                                    .bankName = "工商银行上海分行",
                                    .bankAccount = "1001202309000012345",
                                    .remark = "按月开票"}),
        invoiceProfileRecord(3302, {.companyType = "customer",
                                    .invoiceTitle = "远景置业集团有限公司",
                                    .customerShortName = "远景置业",
                                    .taxNo = "91440300MA5EXX0002",
                                    .phone = "0755-26601234",
                                    .address = "深圳市南山区科技园路8号",
                                    .bankName = "建设银行深圳分行",
                                    .bankAccount = "44250100000800001234"}),
        invoiceProfileRecord(3303, {.companyType = "peer",
                                    .invoiceTitle = "恒通机电工程有限公司",
                                    .customerShortName = "恒通机电",
                                    .taxNo = "91110108MA0XX00003",
                                    .phone = "010-82201234",
                                    .address = "北京市海淀区中关村大街1号",
                                    .bankName = "招商银行北京分行",
                                    .bankAccount = "110906123410001"}),
        invoiceProfileRecord(3304, {.companyType = "customer",
                                    .invoiceTitle = "临江文旅投资有限公司",
                                    .customerShortName = "临江文旅",
                                    .taxNo = "91330100MA2XX00004",
                                    .status = "disabled",
                                    .remark = "合同已结束"}),
    };
    // Above the highest id used here, 3304, so a created record gets 3901 and cannot meet a seeded
    // one.
    seed.nextId = 3901;
    return seed;
}

// A seed for the materials and suppliers pages, with its own id range.
BaseDataRoutesSeed sampleMaterialsSeed()
{
    BaseDataRoutesSeed seed;
    // The prices mix text and a JSON number, and "18" stands beside "120.00", so sorting by price
    // goes through the numeric comparison. The last material sets its type and status to empty
    // texts on purpose, in place of the struct's defaults.
    seed.materials = {
        materialStandardRecord(
            4101, "镀锌钢管",
            {.unitName = "米", .standardPrice = "32.50", .safeStock = "200", .remark = "DN50"}),
        materialStandardRecord(
            4102, "脚手架扣件",
            {.unitName = "个", .materialType = "reusable", .standardPrice = 6.8, .safeStock = "1500"}),
        materialStandardRecord(4103, "电焊条",
                               {.unitName = "公斤", .standardPrice = "18", .safeStock = "50.5"}),
        materialStandardRecord(4104, "安全网",
                               {.unitName = "张",
                                .materialType = "reusable",
                                .standardPrice = "120.00",
                                .safeStock = "0",
                                .status = "disabled",
                                .remark = "已停用规格"}),
        materialStandardRecord(4105, "待定材料",
                               {.unitName = "批", .materialType = "", .standardPrice = "1", .status = ""}),
    };
    // The disabled supplier leaves out its bank and tax fields, so they take the defaults of
    // SupplierTexts.
    seed.suppliers = {
        supplierRecord(4201, "华联建材有限公司",
                       {.principalName = "张明",
                        .contactPhone = "021-66001234",
                        .bankName = "工商银行上海分行",
                        .bankAccount = "1001202309001234",
                        .taxNo = "91310000MA1FL1XX01",
                        .remark = "钢材主供"}),
        supplierRecord(4202, "恒达五金商行",
                       {.principalName = "李强",
                        .contactPhone = "0755-26605678",
                        .bankName = "建设银行深圳分行",
                        .bankAccount = "44250100000801234",
                        .taxNo = "91440300MA5EXX1002"}),
        supplierRecord(4203, "宏远劳保用品厂",
                       {.principalName = "王芳",
                        .contactPhone = "010-82205678",
                        .status = "disabled",
                        .remark = "合作暂停"}),
    };
    // Above the highest seeded id, 4203, for the same reason as in the invoice seed.
    seed.nextId = 4901;
    return seed;
}
