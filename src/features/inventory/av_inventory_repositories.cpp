/*
 * Reads and changes inventory over the av routes, checking rights, session and data around each
 * request. One shared session object carries the rights, the route adapter for list pages and the
 * scoped reader for the other calls; the list repository and the export repository both hold it.
 * List pages enter through the api's raw read, while detail, material options, submit and the
 * stock actions go to free coroutines that call the scoped reader. Replies are checked for their
 * code and then for their fields before they become records. Coroutines take the session pointer
 * by value, so a running request keeps it alive.
 */
#include "features/inventory/av_inventory_repositories.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "core/text_values.h"
#include "features/av/av_route_adapter.h"
#include "features/av/av_route_registry.h"
#include "features/av/av_scoped_reader.h"
#include "features/inventory/inventory_av_routes.h"

#include <QtCore/QSet>

#include <exception>

namespace {

// This is the path as the list api asks for it, before the route adapter maps it. It is compared
// to tell summary rows from ledger rows, which carry different fields.
const QString avSummaryPagePath = QStringLiteral("/erp/purchase/inventory/summary");
const QString avLedgerDetailPrefix = QStringLiteral("/av/purchase/inventory/");
const QString avMaterialOptionsPath = QStringLiteral("/av/selector/material/options");
const QString avSavePath = QStringLiteral("/av/purchase/inventory/save");
const QString avStockAdjustPath = QStringLiteral("/av/purchase/inventory/stock-adjust");
const QString avStockClearPath = QStringLiteral("/av/purchase/inventory/stock-clear");

const QString avSessionRequired = QStringLiteral("库存 AV 适配需要 AV 管理会话");
const QString avScopeChanged = QStringLiteral("登录状态已变化，请重新进入库存管理");
const QString avRightMissing = QStringLiteral("当前无此操作权限");
const QString avUnmappedRead = QStringLiteral("未适配的 AV 库存读取操作");
const QString avRequestFailed = QStringLiteral("库存请求失败");

// A double keeps a decimal exactly only up to this many significant digits, and the service reads
// these numbers as JSON numbers.
constexpr int inventoryAvExactDigits = 15;

// Accepts a JSON number or a text that parses as a decimal, so 12.5 and "12.5" both pass. Null,
// booleans, arrays and objects are refused before any parsing.
bool isInventoryAvDecimal(const Json &value)
{
    return value.is_string() || value.is_number() ? Decimal::parse(JsonText::textOf(value)).has_value()
                                                  : false;
}

// Counts significant digits, not size: 123456789012345 has 15 and fits, while 1234567890123456 has
// 16 and does not.
bool fitsInventoryAvDouble(const Decimal &value)
{
    return value.significantDigits() <= inventoryAvExactDigits;
}

} // namespace

// Filled in once by the constructor and shared as const afterwards. The rights are functions, not
// stored answers, so a right withdrawn during the session takes effect at the next check.
struct AvInventoryRepositories::Session
{
    Check canAdjust;
    Check canClear;
    Check canExport;
    Check canView;
    Check canCreate;
    std::unique_ptr<AvRouteAdapter> pages;
    std::shared_ptr<const AvScopedReader> reader;
};

namespace {

using AvInventorySession = AvInventoryRepositories::Session;

// A read through the scoped guard: the view right (and `also`) around it, then the envelope's code.
QCoro::Task<Json> readInventoryAvChecked(std::shared_ptr<const AvInventorySession> shared, QString path,
                                         QueryParameters query, AvScopedReader::Check also)
{
    // The reader asks the rights around the request; `also` may be empty, as for the ledger
    // detail, and then the view right is the one that counts.
    Json body = co_await AvScopedReader::get(shared->reader, std::move(path), std::move(query), also);
    AvInventoryChecks::success(body);
    co_return body;
}

// The page reads of the lists and the export, through the area's route map; the export's pages need
// the export right besides the view right.
QCoro::Task<Json> readInventoryAvPage(std::shared_ptr<const AvInventorySession> shared, bool forExport,
                                      QString path, QueryParameters query)
{
    // An unmapped path is refused first, before any right is asked and before anything is sent.
    if (!AvRouteRegistry::readPath(registeredInventoryAvArea(), path)) {
        throw ArgumentError(QStringLiteral("path"), avUnmappedRead, path);
    }
    // Has to be worked out before the path is moved into the request below.
    const bool summary = path == avSummaryPagePath;
    const AvScopedReader::Check also = forExport ? shared->canExport : AvScopedReader::Check();
    shared->reader->guard(also);
    Json body;
    // The failure is kept and not passed on at once, so that the guard also runs after a failed
    // request. If the session changed meanwhile, the caller gets the guard's error in place of the
    // request's own.
    std::exception_ptr failure;
    try {
        body = co_await shared->pages->rawGet(std::move(path), std::move(query));
    } catch (...) {
        failure = std::current_exception();
    }
    shared->reader->guard(also);
    if (failure) {
        std::rethrow_exception(failure);
    }
    AvInventoryChecks::success(body);
    const Json &rows = JsonFields::member(body, "rows");
    if (!rows.is_array()) {
        throw FormatError(QStringLiteral("库存列表响应格式异常"));
    }
    // One bad row fails the whole page; rows are not skipped, so the list cannot silently come up
    // short against the reply's other fields.
    Json checkedRows = Json::array();
    for (const Json &row : rows) {
        checkedRows.push_back(AvInventoryChecks::row(row, summary));
    }
    // Starts from the full reply, so the fields beside the rows pass through unchanged.
    Json checked = body;
    checked["rows"] = std::move(checkedRows);
    co_return checked;
}

QCoro::Task<InventoryLedgerVo> readInventoryAvDetail(std::shared_ptr<const AvInventorySession> shared,
                                                     QString ledgerId)
{
    // The id becomes part of the path, so it must be digits before it is appended; a text such as
    // "12/3" stops here.
    const QString id = AvInventoryChecks::id(ledgerId);
    const Json body = co_await readInventoryAvChecked(shared, avLedgerDetailPrefix + id, {}, {});
    const Json data = AvInventoryChecks::row(JsonFields::member(body, "data"), false);
    // The ids are compared as texts, without conversion to numbers: a reply with "7" to a request
    // for "007" is refused as another entry.
    if (AvInventoryChecks::id(JsonFields::member(data, "ledgerId")) != id) {
        throw StateError(QStringLiteral("库存流水详情身份不一致"));
    }
    co_return InventoryLedgerVo::fromJson(data);
}

// Every enabled material, page by page until a page holds fewer than a full page.
QCoro::Task<QList<InventoryMaterialOptionVo>>
readInventoryAvOptions(std::shared_ptr<const AvInventorySession> shared)
{
    const QString malformed = QStringLiteral("物料选项响应格式异常");
    QList<InventoryMaterialOptionVo> options;
    QSet<QString> seen;
    // With 450 materials the pages hold 200, 200 and 50, and the third ends the loop. With exactly
    // 400 a third, empty page is needed to learn that there are no more.
    for (int page = 1;; ++page) {
        QueryParameters query{
            {QStringLiteral("pageNum"), QString::number(page)},
            {QStringLiteral("pageSize"), QString::number(AvInventoryRepositories::optionPageSize)},
            {QStringLiteral("status"), QStringLiteral("enabled")}};
        // Besides the view right this needs the right to create, since the options serve the entry
        // form.
        const Json body = co_await readInventoryAvChecked(shared, avMaterialOptionsPath, std::move(query),
                                                          shared->canCreate);
        const Json &data = JsonFields::member(body, "data");
        if (!data.is_array()) {
            throw FormatError(malformed);
        }
        for (const Json &element : data) {
            if (!element.is_object()) {
                throw FormatError(malformed);
            }
            const QString id = AvInventoryChecks::id(JsonFields::member(element, "materialId"));
            // The set spans all pages. It catches a material that moved to a later page between
            // two requests, and it also ends the loop if the service keeps answering with the same
            // full page.
            if (seen.contains(id)) {
                throw StateError(QStringLiteral("物料选项身份重复"));
            }
            seen.insert(id);
            if (!isInventoryAvDecimal(JsonFields::member(element, "standardPrice"))) {
                throw FormatError(QStringLiteral("库存字段 standardPrice 无效"));
            }
            // The query already asks for enabled materials; the reply is still checked, and a
            // single other status fails the whole load.
            if (JsonText::textOrEmpty(JsonFields::member(element, "status")) != QStringLiteral("enabled")) {
                throw StateError(QStringLiteral("物料已停用，请重新选择"));
            }
            options.append(InventoryMaterialOptionVo::fromJson(element));
        }
        if (qsizetype(data.size()) < AvInventoryRepositories::optionPageSize) {
            break;
        }
    }
    co_return options;
}

// The right is asked before the data is looked at, so a user without it gets the refusal and not a
// complaint about the form. The reply comes as a parsed envelope, so its success flag is tested
// here and not through AvInventoryChecks::success().
QCoro::Task<void> sendInventoryAvSubmit(std::shared_ptr<const AvInventorySession> shared,
                                        InventoryConsumeSubmitBo bo)
{
    shared->reader->guardWrite(shared->canCreate);
    // Called for its exception alone; the id is sent as part of the body.
    AvInventoryChecks::id(bo.materialId);
    AvInventoryChecks::submitBody(bo);
    const ApiResponse response =
        co_await AvScopedReader::postEnvelope(shared->reader, avSavePath, bo.toJson(), shared->canCreate);
    if (!response.success) {
        throw StateError(response.message.trimmed().isEmpty() ? avRequestFailed : response.message);
    }
}

// An adjustment or a clearing: the right, then the body's own checks, then the write, its right asked
// again when the reply is in.
QCoro::Task<void> runInventoryAvStockAction(std::shared_ptr<const AvInventorySession> shared, QString path,
                                            AvScopedReader::Check check, Json body,
                                            std::function<void()> validate)
{
    shared->reader->guardWrite(check);
    // The check arrives as a function so that it can run at this point: after the right, before
    // the write. Passing a finished result would turn that order round.
    validate();
    const Json reply = co_await AvScopedReader::post(shared->reader, std::move(path), std::move(body), check);
    AvInventoryChecks::success(reply);
}

// The id is checked before the right, so a malformed one is reported even to a user who may not
// adjust. The body is put together before the other values are checked, but it is not sent unless
// they pass.
QCoro::Task<void> adjustInventoryAvStock(std::shared_ptr<const AvInventorySession> shared, QString materialId,
                                         QString materialName, QString unitName, Decimal targetStock)
{
    const QString id = AvInventoryChecks::id(materialId);
    Json body = Json::object();
    body["materialId"] = JsonText::toStd(id);
    body["materialName"] = JsonText::toStd(materialName);
    body["unitName"] = JsonText::toStd(unitName);
    // The target travels as a JSON number, hence the digit limit in the check below.
    body["targetStock"] = decimalJsonNumber(targetStock);
    // Holds copies of the values, because it runs later, inside another coroutine. A target of 0
    // passes, a negative one does not.
    std::function<void()> validate = [materialName, targetStock] {
        if (materialName.trimmed().isEmpty() || targetStock.isNegative() ||
            !fitsInventoryAvDouble(targetStock)) {
            throw ArgumentError(QStringLiteral("targetStock"), QStringLiteral("库存调整数据无效"));
        }
    };
    co_await runInventoryAvStockAction(shared, avStockAdjustPath, shared->canAdjust, std::move(body),
                                       std::move(validate));
}

// Follows the same order as the adjustment, with the clearing's own right and route and no target
// to check.
QCoro::Task<void> clearInventoryAvStock(std::shared_ptr<const AvInventorySession> shared, QString materialId,
                                        QString materialName, QString unitName)
{
    const QString id = AvInventoryChecks::id(materialId);
    Json body = Json::object();
    body["materialId"] = JsonText::toStd(id);
    body["materialName"] = JsonText::toStd(materialName);
    body["unitName"] = JsonText::toStd(unitName);
    std::function<void()> validate = [materialName] {
        if (materialName.trimmed().isEmpty()) {
            throw ArgumentError(QStringLiteral("materialName"), QStringLiteral("物料名称无效"));
        }
    };
    co_await runInventoryAvStockAction(shared, avStockClearPath, shared->canClear, std::move(body),
                                       std::move(validate));
}

template <typename Result>
QCoro::Task<Result> refusedInventoryAvOperation(QString path)
{
    throw ArgumentError(QStringLiteral("path"), avUnmappedRead, path);
    // Not reached, but it makes the function a coroutine: the error is stored in the task and
    // comes out when the task is awaited, not at the call.
    co_return Result();
}

// The operations of the adapter's API: only the page reads; every other call goes through the
// repository's own operations.
ApiOperations inventoryAvOperations(std::shared_ptr<const AvInventorySession> shared, bool forExport)
{
    ApiOperations operations;
    // The lambda owns a share of the session, so the api built from these operations keeps it
    // alive.
    operations.rawGet = [shared, forExport](QString path, QueryParameters query) {
        return readInventoryAvPage(shared, forExport, std::move(path), std::move(query));
    };
    operations.get = [](QString path, QueryParameters) {
        return refusedInventoryAvOperation<ApiResponse>(std::move(path));
    };
    operations.post = [](QString path, Json) {
        return refusedInventoryAvOperation<ApiResponse>(std::move(path));
    };
    operations.put = operations.post;
    operations.rawPost = [](QString path, Json) {
        return refusedInventoryAvOperation<Json>(std::move(path));
    };
    operations.rawPut = operations.rawPost;
    operations.del = [](QString path) { return refusedInventoryAvOperation<ApiResponse>(std::move(path)); };
    operations.multipart = [](QString path, QString, QString) {
        return refusedInventoryAvOperation<ApiResponse>(std::move(path));
    };
    return operations;
}

// The inventory repository of an av session: the lists' pages through the area's route map, the
// detail, the options and the save through the scoped guard.
class AvInventoryRepository final : public InventoryRepository
{
public:
    // The base is initialised first and takes a copy of the pointer; the member may then move it.
    // Moving it in the base's initialiser would leave the member null.
    AvInventoryRepository(std::shared_ptr<const AvInventorySession> shared, bool forExport)
        : InventoryRepository(std::make_shared<const InventoryApi>(inventoryAvOperations(shared, forExport)))
        , m_session(std::move(shared))
    {}

    // This and the two overrides below pass the session pointer by value, so the returned task
    // does not depend on this repository staying alive.
    QCoro::Task<InventoryLedgerVo> loadLedgerDetail(QString ledgerId) const override
    {
        return readInventoryAvDetail(m_session, std::move(ledgerId));
    }
    QCoro::Task<QList<InventoryMaterialOptionVo>> loadMaterialOptions() const override
    {
        return readInventoryAvOptions(m_session);
    }
    QCoro::Task<void> submit(InventoryConsumeSubmitBo bo) const override
    {
        return sendInventoryAvSubmit(m_session, std::move(bo));
    }

private:
    std::shared_ptr<const AvInventorySession> m_session;
};

} // namespace

AvInventoryRepositories::AvInventoryRepositories(Check canAdjust, Check canClear, Check canExport,
                                                 Check canView, Check canCreate, ManagementDomainScope scope,
                                                 SessionRegistry &registry, ApiClient *client)
{
    AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("库存管理"));
    texts.sessionRequired = avSessionRequired;
    texts.unmapped = avUnmappedRead + QStringLiteral("：");
    auto shared = std::make_shared<Session>();
    // The adapter gets an empty set of rights; for list pages the rights are asked by the guard
    // calls in readInventoryAvPage(). The scope is copied here because the reader takes the
    // original afterwards.
    shared->pages = std::make_unique<AvRouteAdapter>(registeredInventoryAvArea(), std::move(texts),
                                                     AvRouteAdapter::Rights(), scope, registry, client);
    AvScopedReadTexts readTexts;
    readTexts.needsAvSession = avSessionRequired;
    readTexts.changed = avScopeChanged;
    readTexts.writeRefused = avRightMissing;
    readTexts.readRefused = avRightMissing;
    // The view check is copied into the reader and moved into the session further down, so this
    // has to come before that move.
    shared->reader =
        AvScopedReader::create(canView, std::move(scope), registry, client, std::move(readTexts));
    shared->canAdjust = std::move(canAdjust);
    shared->canClear = std::move(canClear);
    shared->canExport = std::move(canExport);
    shared->canView = std::move(canView);
    shared->canCreate = std::move(canCreate);
    m_session = std::move(shared);
}

AvInventoryRepositories::~AvInventoryRepositories() = default;

// The reference is to the member, so it is valid as long as this object; copy the pointer to keep
// the repository longer.
const std::shared_ptr<InventoryRepository> &AvInventoryRepositories::inventory()
{
    if (!m_inventory) {
        m_inventory = std::make_shared<AvInventoryRepository>(m_session, false);
    }
    return m_inventory;
}

// The export has a second repository over the same session, with the flag that makes its page
// reads ask for the export right too. Details and options behave the same in both.
const std::shared_ptr<DesktopInventoryExport> &AvInventoryRepositories::exporter()
{
    if (!m_exporter) {
        m_exporter = std::make_shared<DesktopInventoryExport>(
            std::make_shared<AvInventoryRepository>(m_session, true));
    }
    return m_exporter;
}

// Hands the session pointer over by value, so the task can finish even if this object goes away
// first.
QCoro::Task<void> AvInventoryRepositories::adjustStock(QString materialId, QString materialName,
                                                       QString unitName, Decimal targetStock) const
{
    return adjustInventoryAvStock(m_session, std::move(materialId), std::move(materialName),
                                  std::move(unitName), std::move(targetStock));
}

QCoro::Task<void> AvInventoryRepositories::clearStock(QString materialId, QString materialName,
                                                      QString unitName) const
{
    return clearInventoryAvStock(m_session, std::move(materialId), std::move(materialName),
                                 std::move(unitName));
}

namespace AvInventoryChecks {

// The text is returned as it came and is not turned into a number, so long ids lose no digits and
// leading zeros stay.
QString id(const QString &value)
{
    if (!isAsciiDigits(value)) {
        throw FormatError(QStringLiteral("库存身份无效"));
    }
    return value;
}

// A number 42 and a text "42" both end as "42". Null gives the empty text, which the digit test
// refuses.
QString id(const Json &value)
{
    return id(JsonText::textOrEmpty(value));
}

Json row(const Json &value, bool summary)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("库存响应格式异常"));
    }
    Json copy = value;
    // Summary rows are per material and are not asked for a ledger id; ledger rows must have a
    // valid one.
    if (!summary) {
        id(JsonFields::member(copy, "ledgerId"));
    }
    // A material id may be absent, but one that is present must be digits.
    if (const Json &material = JsonFields::member(copy, "materialId"); !material.is_null()) {
        id(material);
    }
    QList<const char *> required{"currentStock", "unitPrice"};
    if (summary) {
        required.append("stockAmount");
        // The safety stock is optional: it joins the required numbers once it has a value, so null
        // passes and an unreadable text does not.
        if (!JsonFields::member(copy, "safeStock").is_null()) {
            required.append("safeStock");
        }
    } else {
        required.append({"quantity", "totalAmount"});
    }
    for (const char *key : required) {
        if (!isInventoryAvDecimal(JsonFields::member(copy, key))) {
            throw FormatError(QStringLiteral("库存字段 ") + QString::fromLatin1(key) +
                              QStringLiteral(" 无效"));
        }
    }
    // The service may send this id as a number; as a text it reads the same for the record parser
    // in either case.
    if (const Json &instance = JsonFields::member(copy, "flowInstanceId"); !instance.is_null()) {
        copy["flowInstanceId"] = JsonText::toStd(JsonText::textOf(instance));
    }
    return copy;
}

// A reply without a readable code counts as a failure, just like one with a code other than 0 and
// 200.
void success(const Json &body)
{
    const std::optional<qint64> code = avEnvelopeCode(body);
    if (code && (*code == 0 || *code == 200)) {
        return;
    }
    const Json &message = JsonFields::member(body, "msg");
    const QString text = message.is_null() ? QString() : JsonText::textOf(message);
    throw StateError(text.trimmed().isEmpty() ? avRequestFailed : text);
}

// The total must equal the product exactly: 3 at 2.5 needs 7.5. The total has its own digit test
// because two short factors can have a long product: 123456789 times itself is 15241578750190521,
// which has 17 digits and is refused.
void submitBody(const InventoryConsumeSubmitBo &bo)
{
    const bool operationKnown =
        bo.operationType == QStringLiteral("inbound") || bo.operationType == QStringLiteral("outbound");
    const bool accepted = operationKnown && bo.quantity.signum() > 0 && !bo.unitPrice.isNegative() &&
                          bo.totalAmount == bo.quantity * bo.unitPrice &&
                          fitsInventoryAvDouble(bo.quantity) && fitsInventoryAvDouble(bo.unitPrice) &&
                          fitsInventoryAvDouble(bo.totalAmount);
    if (!accepted) {
        throw ArgumentError(QStringLiteral("bo"), QStringLiteral("库存提交数据无效"));
    }
}

} // namespace AvInventoryChecks
