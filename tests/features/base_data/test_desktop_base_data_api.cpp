/*
 * Runs one set of Qt Test cases against five base-data repositories, using the real client and a
 * local HTTPS service. A Subject carries the routes, the expected texts and three callbacks that
 * bindCalls makes from a repository, so a case can stay free of record types. The data functions
 * cross the subjects with the inputs and put only the subject's name in a row; the case body looks
 * the Subject up again, often plants a fixed reply, makes the call and checks the failure or the
 * requests that went out. The fixture and the route state are shared by the whole run, and init()
 * resets the seed and the request log, so rows don't depend on one another. The last two cases
 * build typed queries and records themselves, because they check field order and normalisation.
 */
#include "core/errors.h"
#include "features/invoices/base/desktop_invoice_issuer_repository.h"
#include "features/invoices/base/desktop_invoice_item_repository.h"
#include "features/invoices/base/desktop_invoice_profile_repository.h"
#include "features/materials/desktop_material_standard_repository.h"
#include "features/materials/desktop_supplier_repository.h"

#include "service/base_data_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <functional>
#include <memory>

using namespace invoicebase;

namespace {

using OrderedJson = nlohmann::ordered_json;

// One base-data subject as the shared cases see it: its routes, its texts and its calls over the
// real client, each run to its end.
struct Subject
{
    // Lookup key for subjectNamed and prefix of the row tags, so it must be unique among the
    // subjects.
    QString name;
    // Picks the subject's record list in the seed, see storeOf.
    BaseDataRouteState::Family family = BaseDataRouteState::Family::items;
    // The list is read at base + "/list", and one record is read or deleted at base + "/" + id.
    // sent() also uses it as a prefix, so createPath and updatePath must start with it or their
    // requests would go uncounted.
    std::string base;
    std::string createPath;
    std::string updatePath;
    // Decides whether rows for "removeMany" are made. It must agree with the repository: if that
    // has no removeMany, the write callback ends in a StateError.
    bool batch = true;
    // This text and the next five are expected when the service refuses a call without a usable
    // msg. removeManyFailed stays empty where batch is false, as no row reads it.
    QString listFailed;
    QString detailFailed;
    QString createFailed;
    QString updateFailed;
    QString removeFailed;
    QString removeManyFailed;
    // Expected when the page itself is wrong (rows or total); rowMalformed is for a row that is
    // not an object, detailMalformed for detail data that is not one.
    QString listMalformed;
    QString rowMalformed;
    QString detailMalformed;
    // Expected when a detail reply holds a record whose id is not the one asked for.
    QString otherRecord;
    // This and missingName come from reading a record. A list wraps them in an ApiException, a
    // detail lets the FormatError through as it is.
    QString missingId;
    QString missingName;
    // What the local service answers a create of a name already used.
    QString nameTaken;
    // A valid record as the service holds it, with a text id.
    std::function<OrderedJson(const std::string &id, const std::string &name)> record;
    // The ids of the default query's page, and the total.
    std::function<Outcome<std::pair<QStringList, qint64>>(ApiOperations)> list;
    // The id of the record read.
    std::function<Outcome<QString>(ApiOperations, QString)> detail;
    // "create" and "update" send a record named "名称" (with the id for an update), "remove" the
    // first id, "removeMany" all of them.
    std::function<Outcome<void>(ApiOperations, QString, QStringList)> write;
};

// The calls of a subject's repository over the operations.
template <typename Repository, typename Record>
void bindCalls(Subject &subject, QString Record::*idField, QString Record::*nameField)
{
    // The member pointer is captured by value, since the callback is called long after bindCalls
    // has returned.
    subject.list = [idField](ApiOperations operations) {
        // The temporary repository lives until the end of the full expression, so it is still
        // there while awaitOutcome runs the call.
        const auto page = awaitOutcome(Repository(std::move(operations)).list({}));
        // Error and done are taken over unchanged and the value stays empty, so a failed list
        // doesn't look like an empty page.
        Outcome<std::pair<QStringList, qint64>> outcome{std::nullopt, page.error, page.done};
        if (page.value) {
            QStringList ids;
            for (const Record &row : page.value->rows) {
                ids.append(row.*idField);
            }
            outcome.value = std::pair(ids, page.value->total);
        }
        return outcome;
    };
    subject.detail = [idField](ApiOperations operations, QString id) {
        const auto read = awaitOutcome(Repository(std::move(operations)).detail(std::move(id)));
        return Outcome<QString>{read.value ? std::optional<QString>((*read.value).*idField) : std::nullopt,
                                read.error, read.done};
    };
    // The record builder is copied out rather than reached through subject: the Subject is
    // returned and copied into the list of subjects(), so a reference to it would dangle.
    const auto recordOf = subject.record;
    subject.write = [recordOf, idField, nameField](ApiOperations operations, QString operation,
                                                   QStringList ids) {
        // A named repository, so that it outlives whichever awaited call is made below.
        const Repository repository(std::move(operations));
        // The id "1" only gets the record through fromJson, which refuses one without an id. The
        // id under test is set afterwards and so reaches the repository even when it is blank.
        Record record = Record::fromJson(recordOf("1", "名称"));
        // value(0) gives an empty string for an empty list, where at(0) would assert.
        record.*idField = ids.value(0);
        record.*nameField = QStringLiteral("名称");
        if (operation == QLatin1String("create")) {
            return awaitOutcome(repository.create(record));
        }
        if (operation == QLatin1String("update")) {
            return awaitOutcome(repository.update(record));
        }
        if (operation == QLatin1String("remove")) {
            return awaitOutcome(repository.remove(ids.value(0)));
        }
        // Checked at compile time: for a repository without removeMany the branch is dropped, so
        // the template still compiles and the call falls through to the error below.
        if constexpr (requires { repository.removeMany(ids); }) {
            return awaitOutcome(repository.removeMany(ids));
        }
        // Reported as a finished outcome with an error, so an unknown operation name shows up as a
        // failed comparison in the case.
        return Outcome<void>{std::make_exception_ptr(StateError(QStringLiteral("no such call"))), true};
    };
}

// The one subject with separate paths for create and update, and without a batch delete.
Subject issuers()
{
    Subject subject{.name = QStringLiteral("issuer"),
                    .family = BaseDataRouteState::Family::issuers,
                    .base = "/erp/invoiceIssuer",
                    .createPath = "/erp/invoiceIssuer/add",
                    .updatePath = "/erp/invoiceIssuer/edit",
                    .batch = false,
                    .listFailed = QStringLiteral("获取开票主体列表失败"),
                    .detailFailed = QStringLiteral("获取开票主体详情失败"),
                    .createFailed = QStringLiteral("新增开票主体失败"),
                    .updateFailed = QStringLiteral("修改开票主体失败"),
                    .removeFailed = QStringLiteral("删除开票主体失败"),
                    .removeManyFailed = QString(),
                    .listMalformed = QStringLiteral("开票主体列表响应格式异常"),
                    .rowMalformed = QStringLiteral("开票主体列表行格式异常"),
                    .detailMalformed = QStringLiteral("开票主体详情响应格式异常"),
                    .otherRecord = QStringLiteral("开票主体详情与当前记录不一致"),
                    .missingId = QStringLiteral("开票主体缺少 issuerId"),
                    .missingName = QStringLiteral("开票主体缺少名称"),
                    .nameTaken = QStringLiteral("开票主体名称已存在"),
                    .record =
                        [](const std::string &id, const std::string &name) {
                            // The builder gets 0 as its id, which the text id then replaces.
                            // Assigning to an existing key of an ordered_json keeps its position,
                            // so the id stays the first entry; listShape_data relies on that when
                            // it erases the first one.
                            OrderedJson record = invoiceIssuerRecord(0, name, "enabled", false, 1);
                            record["issuerId"] = id;
                            return record;
                        },
                    .list = {},
                    .detail = {},
                    .write = {}};
    // Must come after record is set, because bindCalls copies it. Bound earlier, write would hold
    // an empty std::function and throw when called.
    bindCalls<DesktopInvoiceIssuerRepository>(subject, &DesktopInvoiceIssuer::issuerId,
                                              &DesktopInvoiceIssuer::issuerName);
    return subject;
}

// Create and update share one path here, as for the remaining subjects, so only the POST or PUT
// method tells them apart.
Subject items()
{
    Subject subject{.name = QStringLiteral("item"),
                    .family = BaseDataRouteState::Family::items,
                    .base = "/erp/base/invoice-item",
                    .createPath = "/erp/base/invoice-item",
                    .updatePath = "/erp/base/invoice-item",
                    .batch = true,
                    .listFailed = QStringLiteral("获取开票项目列表失败"),
                    .detailFailed = QStringLiteral("获取开票项目详情失败"),
                    .createFailed = QStringLiteral("新增开票项目失败"),
                    .updateFailed = QStringLiteral("修改开票项目失败"),
                    .removeFailed = QStringLiteral("删除开票项目失败"),
                    .removeManyFailed = QStringLiteral("批量删除开票项目失败"),
                    .listMalformed = QStringLiteral("开票项目列表响应格式异常"),
                    .rowMalformed = QStringLiteral("开票项目列表行格式异常"),
                    .detailMalformed = QStringLiteral("开票项目详情响应格式异常"),
                    .otherRecord = QStringLiteral("开票项目详情与当前记录不一致"),
                    .missingId = QStringLiteral("开票项目缺少 itemId"),
                    .missingName = QStringLiteral("开票项目缺少名称"),
                    .nameTaken = QStringLiteral("开票项目名称已存在"),
                    .record =
                        [](const std::string &id, const std::string &name) {
                            OrderedJson record = invoiceItemRecord(0, name);
                            record["itemId"] = id;
                            return record;
                        },
                    .list = {},
                    .detail = {},
                    .write = {}};
    bindCalls<DesktopInvoiceItemRepository>(subject, &DesktopInvoiceItem::itemId,
                                            &DesktopInvoiceItem::itemName);
    return subject;
}

// The name of a profile is its invoiceTitle. It is the third key of the record, after profileId
// and companyType, which is why detailReading_data erases another position for this subject.
Subject profiles()
{
    Subject subject{.name = QStringLiteral("profile"),
                    .family = BaseDataRouteState::Family::profiles,
                    .base = "/erp/base/invoice-profile",
                    .createPath = "/erp/base/invoice-profile",
                    .updatePath = "/erp/base/invoice-profile",
                    .batch = true,
                    .listFailed = QStringLiteral("获取客户开票信息列表失败"),
                    .detailFailed = QStringLiteral("获取客户开票信息详情失败"),
                    .createFailed = QStringLiteral("新增客户开票信息失败"),
                    .updateFailed = QStringLiteral("修改客户开票信息失败"),
                    .removeFailed = QStringLiteral("删除客户开票信息失败"),
                    .removeManyFailed = QStringLiteral("批量删除客户开票信息失败"),
                    .listMalformed = QStringLiteral("客户开票信息列表响应格式异常"),
                    .rowMalformed = QStringLiteral("客户开票信息列表行格式异常"),
                    .detailMalformed = QStringLiteral("客户开票信息详情响应格式异常"),
                    .otherRecord = QStringLiteral("客户开票信息详情与当前记录不一致"),
                    .missingId = QStringLiteral("客户开票信息缺少 profileId"),
                    .missingName = QStringLiteral("客户开票信息缺少名称"),
                    .nameTaken = QStringLiteral("开票抬头已存在"),
                    .record =
                        [](const std::string &id, const std::string &name) {
                            OrderedJson record = invoiceProfileRecord(0, {.invoiceTitle = name});
                            record["profileId"] = id;
                            return record;
                        },
                    .list = {},
                    .detail = {},
                    .write = {}};
    bindCalls<DesktopInvoiceProfileRepository>(subject, &DesktopInvoiceProfile::profileId,
                                               &DesktopInvoiceProfile::invoiceTitle);
    return subject;
}

// The amounts in the record matter to overTheStore, which compares the stored text after an update
// with a fresh record. An update rewrites amounts, for example "5.00" as "5", so a price of
// "10.00" here would no longer match.
Subject materials()
{
    Subject subject{.name = QStringLiteral("material"),
                    .family = BaseDataRouteState::Family::materials,
                    .base = "/erp/base/material",
                    .createPath = "/erp/base/material",
                    .updatePath = "/erp/base/material",
                    .batch = true,
                    .listFailed = QStringLiteral("获取物料标准列表失败"),
                    .detailFailed = QStringLiteral("获取物料标准详情失败"),
                    .createFailed = QStringLiteral("新增物料标准失败"),
                    .updateFailed = QStringLiteral("修改物料标准失败"),
                    .removeFailed = QStringLiteral("删除物料标准失败"),
                    .removeManyFailed = QStringLiteral("批量删除物料标准失败"),
                    .listMalformed = QStringLiteral("物料标准列表响应格式异常"),
                    .rowMalformed = QStringLiteral("物料标准列表行格式异常"),
                    .detailMalformed = QStringLiteral("物料标准详情响应格式异常"),
                    .otherRecord = QStringLiteral("物料标准详情与当前记录不一致"),
                    .missingId = QStringLiteral("物料标准缺少 materialId"),
                    .missingName = QStringLiteral("物料标准缺少名称"),
                    .nameTaken = QStringLiteral("物料名称已存在"),
                    .record =
                        [](const std::string &id, const std::string &name) {
                            // Canonical amounts, as a save writes them back.
                            OrderedJson record =
                                materialStandardRecord(0, name, {.standardPrice = "10", .safeStock = "0"});
                            record["materialId"] = id;
                            return record;
                        },
                    .list = {},
                    .detail = {},
                    .write = {}};
    bindCalls<DesktopMaterialStandardRepository>(subject, &DesktopMaterialStandard::materialId,
                                                 &DesktopMaterialStandard::materialName);
    return subject;
}

// Its id and name fields are called partnerId and partnerName, both in the JSON and in the record
// type.
Subject suppliers()
{
    Subject subject{.name = QStringLiteral("supplier"),
                    .family = BaseDataRouteState::Family::suppliers,
                    .base = "/erp/base/supplier",
                    .createPath = "/erp/base/supplier",
                    .updatePath = "/erp/base/supplier",
                    .batch = true,
                    .listFailed = QStringLiteral("获取供应商列表失败"),
                    .detailFailed = QStringLiteral("获取供应商详情失败"),
                    .createFailed = QStringLiteral("新增供应商失败"),
                    .updateFailed = QStringLiteral("修改供应商失败"),
                    .removeFailed = QStringLiteral("删除供应商失败"),
                    .removeManyFailed = QStringLiteral("批量删除供应商失败"),
                    .listMalformed = QStringLiteral("供应商列表响应格式异常"),
                    .rowMalformed = QStringLiteral("供应商列表行格式异常"),
                    .detailMalformed = QStringLiteral("供应商详情响应格式异常"),
                    .otherRecord = QStringLiteral("供应商详情与当前记录不一致"),
                    .missingId = QStringLiteral("供应商缺少 partnerId"),
                    .missingName = QStringLiteral("供应商缺少名称"),
                    .nameTaken = QStringLiteral("供应商名称已存在"),
                    .record =
                        [](const std::string &id, const std::string &name) {
                            OrderedJson record = supplierRecord(0, name);
                            record["partnerId"] = id;
                            return record;
                        },
                    .list = {},
                    .detail = {},
                    .write = {}};
    bindCalls<DesktopSupplierRepository>(subject, &DesktopSupplier::partnerId, &DesktopSupplier::partnerName);
    return subject;
}

// Built once on first use and kept for the whole run, so the references that subjectNamed hands
// out stay valid.
const QList<Subject> &subjects()
{
    static const QList<Subject> all{issuers(), items(), profiles(), materials(), suppliers()};
    return all;
}

// A name that no subject has is a mistake in a data row. qFatal ends the run there, so the
// function doesn't reach its end without a reference to return.
const Subject &subjectNamed(const QString &name)
{
    for (const Subject &subject : subjects()) {
        if (subject.name == name) {
            return subject;
        }
    }
    qFatal("unknown subject");
}

// A row per subject: its name first, then what `values` streams for it.
template <typename Values>
void rowPerSubject(const char *caseName, Values values)
{
    // The name goes in first because "subject" is the first column; `values` must then stream the
    // other columns in the order they were added. A tag reads like "issuer: code 0".
    for (const Subject &subject : subjects()) {
        values(QTest::newRow(qPrintable(subject.name + QStringLiteral(": ") + QLatin1String(caseName)))
                   << subject.name,
               subject);
    }
}

// "name" of an ArgumentError, none for any other failure.
std::optional<QString> argumentNameOf(const std::exception_ptr &error)
{
    // An exception_ptr shows its type only by being rethrown. The pointer must hold an exception,
    // as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const ArgumentError &argument) {
        return argument.name();
    } catch (...) {
        return std::nullopt;
    }
}

// Whether the failure is an ApiException whose cause is a FormatError.
bool causedByFormatError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &exception) {
        // An ApiException may come without a cause, and a null pointer must not reach the rethrow
        // below.
        if (!exception.cause()) {
            return false;
        }
        // Only the direct cause is looked at; a FormatError deeper in a chain doesn't count.
        try {
            std::rethrow_exception(exception.cause());
        } catch (const FormatError &) {
            return true;
        } catch (...) {
            return false;
        }
    } catch (...) {
    }
    return false;
}

// Keeps the keys in the order of the text. Cases that fetch a column called "body" hide this
// function inside their own scope.
OrderedJson body(const char *text)
{
    return ServiceBody::parse(text);
}

// The raw path of a request target, without its query.
QString targetPath(const ServiceRequest &request)
{
    // Without a '?' find gives npos and substr returns the whole target. Escapes stay as they were
    // sent, so "/erp/base/supplier/a%2Fb" can be told from "/erp/base/supplier/a/b".
    return QString::fromStdString(request.target.substr(0, request.target.find('?')));
}

// Joins the pairs in the order request.query yields them, so an expected text such as
// "pageNum=2&pageSize=20" pins the order as well as the values.
QString sentQuery(const ServiceRequest &request)
{
    QStringList pairs;
    for (const auto &[key, value] : request.query) {
        pairs.append(QString::fromStdString(key + "=" + value));
    }
    return pairs.join(QLatin1Char('&'));
}

// Marks a row that has no body code to compare. It can't be -1, because -1 is itself the expected
// code for a reply whose code is missing or unreadable.
constexpr int noCode = -1000;

// The subject's records in the seed.
std::vector<OrderedJson> &storeOf(BaseDataRoutesSeed &seed, const Subject &subject)
{
    // Returns a reference into the seed, so callers change the records in place. None of the
    // subjects has the ratios family. Suppliers leave the switch and return below it, which gives
    // the function a return on its last line.
    switch (subject.family) {
    case BaseDataRouteState::Family::issuers:
        return seed.issuers;
    case BaseDataRouteState::Family::items:
        return seed.items;
    case BaseDataRouteState::Family::profiles:
        return seed.profiles;
    case BaseDataRouteState::Family::materials:
        return seed.materials;
    case BaseDataRouteState::Family::ratios:
        return seed.ratios;
    case BaseDataRouteState::Family::suppliers:
        break;
    }
    return seed.suppliers;
}

} // namespace

// Qt Test runs a slot once for each row its _data partner adds. The private helpers rely on that:
// subject() reads the current row, and reply() and sent() work on state that init() has just
// reset.
class TestDesktopBaseDataApi final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void listEnvelope_data();
    void listEnvelope();
    void listShape_data();
    void listShape();
    void detailReading_data();
    void detailReading();
    void writeRefusals_data();
    void writeRefusals();
    void idRefusals_data();
    void idRefusals();
    void encodedIds_data();
    void encodedIds();
    void batchIds_data();
    void batchIds();
    void overTheStore_data();
    void overTheStore();
    void queryParameterOrders_data();
    void queryParameterOrders();
    void writtenBodies_data();
    void writtenBodies();

private:
    const Subject &subject() const;
    // Wraps the client signed in by initTestCase, so it can't be used before that has run.
    ApiOperations operations() const { return ApiOperations::of(*m_fixture->client); }
    void reply(const std::string &key, const OrderedJson &body);
    // The requests under the subject's routes.
    std::vector<ServiceRequest> sent(const Subject &subject) const;

    // Owns the local service and the client. It is declared before m_routes, so it is also
    // destroyed after it, the same order cleanupTestCase uses.
    std::unique_ptr<ApiFixture> m_fixture;
    std::shared_ptr<BaseDataRouteState> m_routes;
};

void TestDesktopBaseDataApi::initTestCase()
{
    // One service and one sign-in serve the whole run. If the sign-in check fails, Qt Test runs
    // none of the cases, which would otherwise all fail for the same reason.
    m_fixture = std::make_unique<ApiFixture>(LocalService::Protocol::Https);
    m_routes = installBaseDataRoutes(m_fixture->service);
    QVERIFY(m_fixture->signIn());
}

void TestDesktopBaseDataApi::init()
{
    // Qt Test calls this before every data row. Replacing the whole seed drops the records, fixed
    // replies and nextId that the row before may have left.
    m_routes->change([](BaseDataRoutesSeed &seed) { seed = BaseDataRoutesSeed(); });
    // The cases compare exact request counts, so requests from sign-in or an earlier row must be
    // gone.
    m_fixture->service.clearRequests();
}

void TestDesktopBaseDataApi::cleanupTestCase()
{
    // The route state goes first, while the service it was installed in still exists.
    m_routes.reset();
    m_fixture.reset();
}

const Subject &TestDesktopBaseDataApi::subject() const
{
    // QFETCH declares a local of the column's name, which hides the method. It works only while a
    // row is running and needs a "subject" column in the data function.
    QFETCH(QString, subject);
    return subjectNamed(subject);
}

void TestDesktopBaseDataApi::reply(const std::string &key, const OrderedJson &body)
{
    // The key is the method, a space and the path without a query, for example "GET
    // /erp/base/supplier/list". The reply stays in place until the next init().
    m_routes->change([&](BaseDataRoutesSeed &seed) { seed.replies[key] = body; });
}

std::vector<ServiceRequest> TestDesktopBaseDataApi::sent(const Subject &subject) const
{
    std::vector<ServiceRequest> found;
    for (const ServiceRequest &request : m_fixture->service.requests()) {
        // rfind with position 0 can match only at the start, so this is a "starts with" test. No
        // subject's base is a prefix of another's, so a request is counted for one subject at
        // most.
        if (request.path.rfind(subject.base, 0) == 0) {
            found.push_back(request);
        }
    }
    return found;
}

void TestDesktopBaseDataApi::listEnvelope_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    QTest::addColumn<qint64>("total");
    // For cases whose expected failure is the same text for the five subjects; those with a
    // subject's own fallback are added in the loop further down.
    const auto row = [](const char *name, const char *text, const QString &failure, int code, qint64 total) {
        rowPerSubject(name, [&](QTestData &data, const Subject &) {
            data << QString::fromUtf8(text) << failure << code << total;
        });
    };
    // Code and total may come as digits in a text. The total of 12 beside no rows also shows that
    // it is passed on as sent, not counted from the rows.
    row("code and total as text", R"({"code":"200","rows":[],"total":"12"})", QStringLiteral("none"), noCode,
        12);
    // Code 0 means success just as 200 does.
    row("code 0", R"({"code":0,"rows":[],"total":0})", QStringLiteral("none"), noCode, 0);
    // The text "503" comes out as the number 503, and a msg that isn't blank becomes the failure
    // text. The total of -1 is a filler, since failure rows don't compare it.
    row("service message", R"({"code":"503","msg":"服务维护中"})", QStringLiteral("api: 服务维护中"), 503,
        -1);
    for (const Subject &subject : subjects()) {
        const QString fallback = QStringLiteral("api: ") + subject.listFailed;
        const auto add = [&](const char *name, const char *text, int code) {
            QTest::newRow(qPrintable(subject.name + QStringLiteral(": ") + QLatin1String(name)))
                << subject.name << QString::fromUtf8(text) << fallback << code << qint64(-1);
        };
        // Without a readable code the reply is a failure with code -1, even though rows and total
        // are fine.
        add("no code, no msg", R"({"rows":[],"total":0})", -1);
        // The code holds two letters O, not zeros, so it doesn't read as a number.
        add("unreadable code", R"({"code":"2OO","rows":[],"total":0})", -1);
        // 200.0 parses as a floating-point value and is refused, although it equals 200.
        add("fractional code", R"({"code":200.0,"rows":[],"total":0})", -1);
        // An empty, blank or null msg counts as none: the subject's own text is used, while the
        // code 500 is kept.
        add("empty msg", R"({"code":500,"msg":""})", 500);
        add("blank msg", R"({"code":"500","msg":"  "})", 500);
        add("null msg", R"({"code":500,"msg":null})", 500);
    }
}

void TestDesktopBaseDataApi::listEnvelope()
{
    QFETCH(QString, body);
    QFETCH(int, code);
    QFETCH(qint64, total);
    const Subject &subject = this->subject();
    // The local called body hides the helper of that name here, so the text is parsed directly.
    reply("GET " + subject.base + "/list", ServiceBody::parse(body.toStdString()));
    const auto outcome = subject.list(operations());
    // Checked first, so that a call that never ended isn't judged by its missing error.
    QVERIFY(outcome.done);
    // QTEST leaves the function on a mismatch. Rows with noCode expect "none", so the value read
    // below is there once this line has passed.
    QTEST(failureOf(outcome.error), "failure");
    if (code != noCode) {
        QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
    } else {
        QCOMPARE(outcome.value->second, total);
    }
}

void TestDesktopBaseDataApi::listShape_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("wrapsFormatError");
    for (const Subject &subject : subjects()) {
        const auto add = [&](const char *name, const OrderedJson &page, const QString &message,
                             bool wrapped) {
            QTest::newRow(qPrintable(subject.name + QStringLiteral(": ") + QLatin1String(name)))
                << subject.name << page << QStringLiteral("api: ") + message << wrapped;
        };
        const OrderedJson good = subject.record("7", "甲");
        // This row and the next five break the page itself. They expect listMalformed and no
        // cause, as no row has been read when the page is refused.
        add("no rows", body(R"({"code":200,"total":1})"), subject.listMalformed, false);
        add("rows not a list", body(R"({"code":200,"rows":{},"total":0})"), subject.listMalformed, false);
        // The inner {good} becomes an array of one record: nlohmann reads a brace list as an
        // object only if its elements are pairs that start with a string.
        add("no total", {{"code", 200}, {"rows", {good}}}, subject.listMalformed, false);
        add("negative total", {{"code", 200}, {"rows", {good}}, {"total", -1}}, subject.listMalformed, false);
        // A total may be a text, as "12" in listEnvelope_data shows, but it has to be a number.
        add("total abc", {{"code", 200}, {"rows", {good}}, {"total", "abc"}}, subject.listMalformed, false);
        add("fractional total", {{"code", 200}, {"rows", {good}}, {"total", 1.5}}, subject.listMalformed,
            false);
        // One bad row fails the whole page, even after a good one; the good row isn't returned on
        // its own.
        add("row not an object", {{"code", 200}, {"rows", {good, 5}}, {"total", 2}}, subject.rowMalformed,
            true);
        OrderedJson noId = good;
        // Removes the id, which is the first key. This works only because ordered_json keeps the
        // insertion order; a sorted object would lose its alphabetically first key.
        noId.erase(noId.begin());
        add("row without id", {{"code", 200}, {"rows", {good, noId}}, {"total", 2}}, subject.missingId, true);
        // A name made only of blanks counts as missing.
        add("row with a blank name", {{"code", 200}, {"rows", {subject.record("8", "   ")}}, {"total", 1}},
            subject.missingName, true);
    }
}

void TestDesktopBaseDataApi::listShape()
{
    QFETCH(Json, body);
    QFETCH(bool, wrapsFormatError);
    const Subject &subject = this->subject();
    reply("GET " + subject.base + "/list", body);
    const auto outcome = subject.list(operations());
    QTEST(failureOf(outcome.error), "failure");
    QCOMPARE(causedByFormatError(outcome.error), wrapsFormatError);
    // The reply said code 200, so the failure comes from reading it and carries no body code.
    QCOMPARE(bodyCodeOf(outcome.error), std::nullopt);
}

void TestDesktopBaseDataApi::detailReading_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    for (const Subject &subject : subjects()) {
        const auto add = [&](const char *name, const OrderedJson &reply, const QString &failure, int code) {
            QTest::newRow(qPrintable(subject.name + QStringLiteral(": ") + QLatin1String(name)))
                << subject.name << reply << failure << code;
        };
        OrderedJson nameless = subject.record("7", "甲");
        // Removes the name by its position: index 1 in most records, as in itemId, itemName, but
        // index 2 for a profile, where companyType stands between the id and the title.
        nameless.erase(std::next(nameless.begin(), subject.name == QLatin1String("profile") ? 2 : 1));
        add("read", {{"code", "0"}, {"data", subject.record("7", "甲")}}, QStringLiteral("none"), noCode);
        add("data a list", body(R"({"code":200,"data":[]})"),
            QStringLiteral("api: ") + subject.detailMalformed, noCode);
        add("no data", body(R"({"code":200})"), QStringLiteral("api: ") + subject.detailMalformed, noCode);
        // The same fault inside a list row is wrapped in an ApiException; here the FormatError
        // arrives by itself, hence "format: " and not "api: ".
        add("without a name: unwrapped", {{"code", 200}, {"data", nameless}},
            QStringLiteral("format: ") + subject.missingName, noCode);
        // The case asks for 7 and is answered with 8, so a well-formed record is still refused.
        add("another record", {{"code", 200}, {"data", subject.record("8", "乙")}},
            QStringLiteral("api: ") + subject.otherRecord, noCode);
        add("empty msg", body(R"({"code":500,"msg":""})"), QStringLiteral("api: ") + subject.detailFailed,
            500);
        add("service message", body(R"({"code":404,"msg":"记录不存在"})"), QStringLiteral("api: 记录不存在"),
            404);
    }
}

void TestDesktopBaseDataApi::detailReading()
{
    QFETCH(Json, body);
    QFETCH(int, code);
    const Subject &subject = this->subject();
    reply("GET " + subject.base + "/7", body);
    // The blanks around the id must be gone before the path is built: the reply is planted under
    // "/7", and the target is compared with the same path below.
    const auto outcome = subject.detail(operations(), QStringLiteral(" 7 "));
    QTEST(failureOf(outcome.error), "failure");
    if (outcome.value) {
        QCOMPARE(*outcome.value, QStringLiteral("7"));
    }
    if (code != noCode) {
        QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
    }
    // One request even when the read fails, so a refusal is not tried again.
    QCOMPARE(sent(subject).size(), std::size_t(1));
    QCOMPARE(targetPath(sent(subject).front()), QString::fromStdString(subject.base + "/7"));
}

void TestDesktopBaseDataApi::writeRefusals_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("failure");
    for (const Subject &subject : subjects()) {
        // What a row needs to know about one call: the operation name for Subject::write, the
        // request it must cause, and the text expected when the service gives none.
        struct Write
        {
            const char *operation;
            const char *method;
            std::string path;
            QString fallback;
        };
        QList<Write> writes{{"create", "POST", subject.createPath, subject.createFailed},
                            {"update", "PUT", subject.updatePath, subject.updateFailed},
                            {"remove", "DELETE", subject.base + "/7", subject.removeFailed}};
        if (subject.batch) {
            // The two ids passed by the case, 7 and 8, travel as one path segment joined by a
            // plain comma.
            writes.append({"removeMany", "DELETE", subject.base + "/7,8", subject.removeManyFailed});
        }
        for (const Write &write : writes) {
            const QString name = subject.name + QStringLiteral(": ") + QLatin1String(write.operation);
            // An empty msg must give the text of this very operation, so a repository that mixes
            // up its texts for create and update fails here.
            QTest::newRow(qPrintable(name + QStringLiteral(", empty msg")))
                << subject.name << write.operation << write.method << QString::fromStdString(write.path) << ""
                << QStringLiteral("api: ") + write.fallback;
            QTest::newRow(qPrintable(name + QStringLiteral(", service message")))
                << subject.name << write.operation << write.method << QString::fromStdString(write.path)
                << "名称已存在"
                << "api: 名称已存在";
        }
    }
}

void TestDesktopBaseDataApi::writeRefusals()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, msg);
    const Subject &subject = this->subject();
    // The refusal is planted only under the expected method and path. A request sent elsewhere
    // would not meet it, and the code 601 checked below would be missing.
    reply(method.toStdString() + " " + path.toStdString(), {{"code", 601}, {"msg", msg.toStdString()}});
    // "remove" takes only the first id and "removeMany" both; "create" and "update" put the first
    // into the record.
    const auto outcome = subject.write(operations(), operation, {QStringLiteral("7"), QStringLiteral("8")});
    QTEST(failureOf(outcome.error), "failure");
    QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(601));
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ApiException &exception) {
        // The refusal is told by the code in the body, so the exception carries neither an HTTP
        // status nor a cause.
        QCOMPARE(exception.httpStatus(), std::nullopt);
        QVERIFY(!exception.cause());
    }
}

void TestDesktopBaseDataApi::idRefusals_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("argument");
    rowPerSubject("blank detail id",
                  [](QTestData &data, const Subject &) { data << "detail" << QStringList{"  "} << "id"; });
    rowPerSubject("blank remove id",
                  [](QTestData &data, const Subject &) { data << "remove" << QStringList{""} << "id"; });
    for (const Subject &subject : subjects()) {
        if (!subject.batch) {
            continue;
        }
        // For a batch the argument at fault is the list, so the name expected is "ids" and not
        // "id".
        const auto add = [&](const char *name, const QStringList &ids) {
            QTest::newRow(qPrintable(subject.name + QStringLiteral(": ") + QLatin1String(name)))
                << subject.name << "removeMany" << ids << "ids";
        };
        add("no ids", {});
        add("a blank id among others", {"7", " "});
        // The ids are joined by commas in the path, so "1,2" would read as two records, 1 and 2.
        // It is refused rather than sent.
        add("an id holding a comma", {"1,2"});
        add("a comma after other ids", {"7", "8,"});
    }
    // Update rows exist only for the two subjects whose exact message the case compares.
    QTest::newRow("issuer: update without id") << "issuer"
                                               << "update" << QStringList{" "} << "id";
    // A material whose id is only blanks goes to the update, which refuses it.
    QTest::newRow("material: update without id") << "material"
                                                 << "update" << QStringList{" "} << "id";
}

void TestDesktopBaseDataApi::idRefusals()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, ids);
    const Subject &subject = this->subject();
    std::exception_ptr error;
    // detail has its own callback because it returns a value; the other operations go through
    // write.
    if (operation == QLatin1String("detail")) {
        error = subject.detail(operations(), ids.value(0)).error;
    } else {
        error = subject.write(operations(), operation, ids).error;
    }
    // For an error that isn't an ArgumentError the failure text takes the name's place. It matches
    // neither "id" nor "ids", so the comparison fails and shows what really happened.
    QTEST(argumentNameOf(error).value_or(failureOf(error)), "argument");
    if (operation == QLatin1String("update")) {
        QCOMPARE(failureMessage(error), subject.name == QLatin1String("issuer")
                                            ? QStringLiteral("缺少开票主体 ID")
                                            : QStringLiteral("修改物料标准缺少身份"));
    }
    // The refusal has to come before anything is sent, so a blank id can't turn a call for one
    // record into a request to another path.
    QVERIFY(sent(subject).empty());
}

void TestDesktopBaseDataApi::encodedIds_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("segment");
    const auto row = [](const char *name, const char *id, const char *segment) {
        rowPerSubject(name, [&](QTestData &data, const Subject &) { data << id << segment; });
    };
    // Left as it is, the slash would split the id into two path segments.
    row("slash", "a/b", "a%2Fb");
    // Only the outer blanks go; the one inside belongs to the id and becomes %20.
    row("inner blank, outer blanks trimmed", " a b ", "a%20b");
    row("marks a URI component keeps", "!~*'()", "!~*'()");
    // The percent sign must be escaped itself, or what follows it could be taken for an escape.
    row("percent", "50%", "50%25");
    // The escapes are the UTF-8 bytes: E7 BC 96 and E5 8F B7 for the two characters, then a plain
    // 1, so the end reads %B7 followed by 1.
    row("non-ASCII", "编号1", "%E7%BC%96%E5%8F%B71");
}

void TestDesktopBaseDataApi::encodedIds()
{
    QFETCH(QString, id);
    QFETCH(QString, segment);
    const Subject &subject = this->subject();
    // The record is stored under the trimmed id, because that is what the service gets once the
    // client has trimmed the input.
    const std::string stored = id.trimmed().toStdString();
    m_routes->change(
        [&](BaseDataRoutesSeed &seed) { storeOf(seed, subject).push_back(subject.record(stored, "甲")); });
    const auto read = subject.detail(operations(), id);
    QVERIFY2(read.value, qPrintable(failureMessage(read.error)));
    QCOMPARE(*read.value, id.trimmed());
    QVERIFY(!subject.write(operations(), QStringLiteral("remove"), {id}).error);
    // Taken before the list call at the end, which would add a third request to the count.
    const std::vector<ServiceRequest> requests = sent(subject);
    QCOMPARE(requests.size(), std::size_t(2));
    const QString path = QString::fromStdString(subject.base) + QLatin1Char('/') + segment;
    // Compared in the escaped form, which shows the encoding itself; that the record was found
    // above shows that it decodes back to the stored id.
    QCOMPARE(targetPath(requests[0]), path);
    QCOMPARE(QString::fromStdString(requests[1].method), QStringLiteral("DELETE"));
    QCOMPARE(targetPath(requests[1]), path);
    // An empty list proves that the delete reached the stored record and not just a matching path.
    QVERIFY(subject.list(operations()).value->first.isEmpty());
}

void TestDesktopBaseDataApi::batchIds_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("tail");
    for (const Subject &subject : subjects()) {
        if (!subject.batch) {
            continue;
        }
        QTest::newRow(qPrintable(subject.name + QStringLiteral(": repeats dropped")))
            << subject.name << QStringList{"7", "7", "9"} << "7,9";
        // Trimming comes before the search for repeats: " 7 " becomes 7 and is dropped, and so is
        // the second "a b". What is left is 7, a%20b and (x), escaped one by one with the commas
        // kept plain.
        QTest::newRow(qPrintable(subject.name + QStringLiteral(": trimmed repeats, encoded")))
            << subject.name << QStringList{"7", " 7 ", "a b", "(x)", "a b"} << "7,a%20b,(x)";
        QTest::newRow(qPrintable(subject.name + QStringLiteral(": order kept")))
            << subject.name << QStringList{"9", "7"} << "9,7";
    }
}

void TestDesktopBaseDataApi::batchIds()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, tail);
    const Subject &subject = this->subject();
    // No records are stored for these ids; the case looks only at the request that goes out.
    QVERIFY(!subject.write(operations(), QStringLiteral("removeMany"), ids).error);
    const std::vector<ServiceRequest> requests = sent(subject);
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(requests.front().method), QStringLiteral("DELETE"));
    QCOMPARE(targetPath(requests.front()), QString::fromStdString(subject.base) + QLatin1Char('/') + tail);
}

void TestDesktopBaseDataApi::overTheStore_data()
{
    QTest::addColumn<QString>("subject");
    for (const Subject &subject : subjects()) {
        QTest::newRow(qPrintable(subject.name)) << subject.name;
    }
}

void TestDesktopBaseDataApi::overTheStore()
{
    const Subject &subject = this->subject();
    m_routes->change([&](BaseDataRoutesSeed &seed) {
        // Two known records and a fixed next id make the id of the created record predictable: 20.
        storeOf(seed, subject) = {subject.record("11", "甲"), subject.record("12", "乙")};
        seed.nextId = 20;
    });
    // The record is sent without an id. The write callback calls it "名称", a name neither stored
    // record has.
    QVERIFY(!subject.write(operations(), QStringLiteral("create"), {QString()}).error);
    const auto created = subject.list(operations());
    QVERIFY2(created.value, qPrintable(failureMessage(created.error)));
    QCOMPARE(created.value->first, (QStringList{"11", "12", "20"}));
    QCOMPARE(created.value->second, qint64(3));
    // The second create repeats that name, so the service refuses it with code 500 and its own
    // text.
    const auto taken = subject.write(operations(), QStringLiteral("create"), {QString()});
    QCOMPARE(failureOf(taken.error), QStringLiteral("api: ") + subject.nameTaken);
    QCOMPARE(bodyCodeOf(taken.error), std::optional<int>(500));
    // Record 20 holds the name that the update on the next line gives to record 11, so it is
    // removed first.
    QVERIFY(!subject.write(operations(), QStringLiteral("remove"), {QStringLiteral("20")}).error);
    QVERIFY(!subject.write(operations(), QStringLiteral("update"), {QStringLiteral("11")}).error);
    // Comparing the dumped text covers the order of the keys and the types of the values too.
    // front() is record 11, which the update must leave in first place.
    QCOMPARE(m_routes->records(subject.family).front().dump(), subject.record("11", "名称").dump());
    QCOMPARE(subject.detail(operations(), QStringLiteral("11")).value, std::optional<QString>("11"));
    // Record 20 was removed above, so reading it must fail with the code in the body.
    const auto missing = subject.detail(operations(), QStringLiteral("20"));
    QCOMPARE(bodyCodeOf(missing.error), std::optional<int>(500));
    if (subject.batch) {
        QVERIFY(!subject.write(operations(), QStringLiteral("removeMany"), {"11", "12"}).error);
        QCOMPARE(subject.list(operations()).value->second, qint64(0));
    } else {
        // A subject without a batch delete keeps both seeded records, in their first order.
        QCOMPARE(subject.list(operations()).value->first, (QStringList{"11", "12"}));
    }
}

void TestDesktopBaseDataApi::queryParameterOrders_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("query");
    // The case does set a sort column and direction for issuers; the query must leave them out.
    QTest::newRow("issuer: no sort sent") << "issuer"
                                          << "pageNum=2&pageSize=20&issuerName=华东&status=enabled";
    QTest::newRow("item: sort words") << "item"
                                      << "pageNum=2&pageSize=20&itemName=服务&status=enabled"
                                         "&orderByColumn=itemName&isAsc=descending";
    // Here companyType and taxNo come before the paging parameters, unlike the other subjects.
    QTest::newRow("profile: type and tax number first")
        << "profile"
        << "companyType=peer&taxNo=91&pageNum=2&pageSize=20&invoiceTitle=星河&customerShortName=星"
           "&phone=010&status=enabled&orderByColumn=taxNo&isAsc=ascending";
    QTest::newRow("material: full sort words")
        << "material"
        << "pageNum=2&pageSize=20&materialName=钢管&materialType=reusable&status=enabled"
           "&orderByColumn=safeStock&isAsc=descending";
    // The case asks for "descending" as for the other subjects, but a supplier query sends the
    // short word "desc".
    QTest::newRow("supplier: short sort words, no phone filter")
        << "supplier"
        << "pageNum=2&pageSize=20&partnerName=华联&status=enabled&orderByColumn=taxNo&isAsc=desc";
    QTest::newRow("supplier: a column without direction sends no sort")
        << "supplier"
        << "pageNum=1&pageSize=10&principalName=张";
}

void TestDesktopBaseDataApi::queryParameterOrders()
{
    const Subject &subject = this->subject();
    const ApiOperations operations = this->operations();
    std::exception_ptr error;
    if (subject.name == QLatin1String("issuer")) {
        invoicebase::DesktopInvoiceIssuerQuery query =
            invoicebase::DesktopInvoiceIssuerQuery{}.copyWith(2, 20);
        // The blanks around the filter are meant to disappear: the expected query holds
        // issuerName=华东.
        query.issuerName = QStringLiteral(" 华东 ");
        query.status = QStringLiteral("enabled");
        query.orderByColumn = QStringLiteral("issuerName");
        query.isAsc = QStringLiteral("ascending");
        error = awaitOutcome(DesktopInvoiceIssuerRepository(operations).list(query)).error;
    } else if (subject.name == QLatin1String("item")) {
        invoicebase::DesktopInvoiceItemQuery query;
        query.itemName = QStringLiteral(" 服务 ");
        query.status = QStringLiteral("enabled");
        // Page, size and sort are replaced in a copy, while the filters set before are kept, as
        // the expected query shows.
        query = query.copyWith(2, 20, QStringLiteral("itemName"), QStringLiteral("descending"));
        error = awaitOutcome(DesktopInvoiceItemRepository(operations).list(query)).error;
    } else if (subject.name == QLatin1String("material")) {
        DesktopMaterialStandardQuery query;
        query.materialName = QStringLiteral(" 钢管 ");
        // A filter of blanks only must be left out, not sent as an empty parameter.
        query.unitName = QStringLiteral("  ");
        query.materialType = QStringLiteral("reusable");
        query.status = QStringLiteral("enabled");
        query = query.copyWith(2, 20, QStringLiteral("safeStock"), QStringLiteral("descending"));
        error = awaitOutcome(DesktopMaterialStandardRepository(operations).list(query)).error;
    } else if (subject.name == QLatin1String("supplier")) {
        DesktopSupplierQuery query;
        // Suppliers have two rows, told apart by the tag, so this text must match the one in the
        // data function exactly. The QByteArray makes it a comparison of contents and not of
        // pointers.
        if (QTest::currentDataTag() == QByteArray("supplier: a column without direction sends no sort")) {
            query.principalName = QStringLiteral("张");
            // No direction is set, so the column must not be sent either. The page values stay at
            // their defaults, 1 and 10.
            query.orderByColumn = QStringLiteral("taxNo");
        } else {
            query.partnerName = QStringLiteral(" 华联 ");
            query.status = QStringLiteral("enabled");
            query = query.copyWith(2, 20, QStringLiteral("taxNo"), QStringLiteral("descending"));
        }
        error = awaitOutcome(DesktopSupplierRepository(operations).list(query)).error;
    } else {
        invoicebase::DesktopInvoiceProfileQuery query;
        query.companyType = QStringLiteral("peer");
        query.taxNo = QStringLiteral(" 91 ");
        query.invoiceTitle = QStringLiteral("星河");
        query.customerShortName = QStringLiteral("星");
        query.phone = QStringLiteral("010");
        query.status = QStringLiteral("enabled");
        query = query.copyWith(2, 20, QStringLiteral("taxNo"), QStringLiteral("ascending"));
        error = awaitOutcome(DesktopInvoiceProfileRepository(operations).list(query)).error;
    }
    QVERIFY2(!error, qPrintable(failureMessage(error)));
    // Exactly one request, so the query compared next is the one this list call sent.
    QCOMPARE(sent(subject).size(), std::size_t(1));
    QTEST(sentQuery(sent(subject).front()), "query");
}

void TestDesktopBaseDataApi::writtenBodies_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("updated");
    // The order number is the largest signed 64-bit value. It must arrive digit for digit as a
    // JSON number, which a detour over a double would not manage.
    QTest::newRow("issuer: flag and order not texts")
        << "issuer"
        << R"({"issuerName":"华东公司","status":"enabled","remark":"","defaultFlag":true,"orderNum":9223372036854775807})"
        << R"({"issuerId":"31","issuerName":"华东公司","status":"disabled","remark":"备注","defaultFlag":false,"orderNum":0})";
    QTest::newRow("item") << "item"
                          << R"({"itemName":"华东公司","status":"enabled","remark":""})"
                          << R"({"itemId":"31","itemName":"华东公司","status":"disabled","remark":"备注"})";
    QTest::newRow("profile")
        << "profile"
        << R"({"companyType":"customer","invoiceTitle":"华东公司","customerShortName":"","phone":"","address":"",)"
           R"("bankName":"","bankAccount":"","taxNo":"","status":"enabled","remark":""})"
        << R"({"profileId":"31","companyType":"customer","invoiceTitle":"华东公司","customerShortName":"","phone":"",)"
           R"("address":"","bankName":"","bankAccount":"","taxNo":"","status":"disabled","remark":"备注"})";
    // The amounts are rounded to two decimals and lose trailing zeros: 12.345 gives "12.35", 5.00
    // gives "5", 0.005 gives "0.01" and -0.001 gives "0" without a sign.
    QTest::newRow("material: amounts rounded and sent as texts")
        << "material"
        << R"({"materialName":"钢管","unitName":"米","materialType":"consumable","standardPrice":"12.35",)"
           R"("safeStock":"5","status":"enabled","remark":""})"
        << R"({"materialId":"31","materialName":"钢管","unitName":"米","materialType":"reusable",)"
           R"("standardPrice":"0.01","safeStock":"0","status":"disabled","remark":"备注"})";
    QTest::newRow("supplier: blank status sent as enabled")
        << "supplier"
        << R"({"partnerName":"华联","principalName":"张明","contactPhone":"","bankName":"","bankAccount":"",)"
           R"("taxNo":"","status":"enabled","remark":""})"
        << R"({"partnerId":"31","partnerName":"华联","principalName":"","contactPhone":"","bankName":"",)"
           R"("bankAccount":"","taxNo":"9131","status":"disabled","remark":"备注"})";
}

void TestDesktopBaseDataApi::writtenBodies()
{
    const Subject &subject = this->subject();
    const ApiOperations operations = this->operations();
    // The update names id 31, which this case never stores, so its success is planted. The create
    // has no planted reply and is answered by the routes themselves.
    reply("PUT " + subject.updatePath, {{"code", 200}, {"msg", "操作成功"}});
    if (subject.name == QLatin1String("issuer")) {
        DesktopInvoiceIssuer issuer;
        issuer.issuerName = QStringLiteral(" 华东公司 ");
        issuer.defaultFlag = true;
        issuer.orderNum = 9223372036854775807LL;
        QVERIFY(!awaitOutcome(DesktopInvoiceIssuerRepository(operations).create(issuer)).error);
        // The id is set only after the create, whose expected body has no id field. The object is
        // then reused, so fields left alone are sent again with their old values.
        issuer.issuerId = QStringLiteral("31");
        issuer.status = QStringLiteral("disabled");
        issuer.remark = QStringLiteral(" 备注 ");
        issuer.defaultFlag = false;
        issuer.orderNum = 0;
        QVERIFY(!awaitOutcome(DesktopInvoiceIssuerRepository(operations).update(issuer)).error);
    } else if (subject.name == QLatin1String("item")) {
        DesktopInvoiceItem item;
        // The status isn't set before the create, yet the expected body has "enabled", which pins
        // the default of a new record.
        item.itemName = QStringLiteral(" 华东公司 ");
        QVERIFY(!awaitOutcome(DesktopInvoiceItemRepository(operations).create(item)).error);
        item.itemId = QStringLiteral("31");
        item.status = QStringLiteral("disabled");
        item.remark = QStringLiteral(" 备注 ");
        QVERIFY(!awaitOutcome(DesktopInvoiceItemRepository(operations).update(item)).error);
    } else if (subject.name == QLatin1String("material")) {
        DesktopMaterialStandard material;
        material.materialName = QStringLiteral(" 钢管 ");
        material.unitName = QStringLiteral("米 ");
        material.materialType = QStringLiteral("consumable");
        material.standardPrice = QStringLiteral("12.345");
        material.safeStock = QStringLiteral(" 5.00 ");
        material.status = QStringLiteral("enabled");
        QVERIFY(!awaitOutcome(DesktopMaterialStandardRepository(operations).create(material)).error);
        material.materialId = QStringLiteral("31");
        material.materialType = QStringLiteral("reusable");
        material.standardPrice = QStringLiteral("0.005");
        material.safeStock = QStringLiteral("-0.001");
        material.status = QStringLiteral("disabled");
        material.remark = QStringLiteral(" 备注 ");
        QVERIFY(!awaitOutcome(DesktopMaterialStandardRepository(operations).update(material)).error);
    } else if (subject.name == QLatin1String("supplier")) {
        DesktopSupplier supplier;
        supplier.partnerName = QStringLiteral(" 华联 ");
        supplier.principalName = QStringLiteral(" 张明 ");
        // A status of blanks is sent as "enabled", not as an empty text.
        supplier.status = QStringLiteral("  ");
        QVERIFY(!awaitOutcome(DesktopSupplierRepository(operations).create(supplier)).error);
        supplier.partnerId = QStringLiteral("31");
        // An emptied field must be sent as "", so the old value is overwritten and not silently
        // kept.
        supplier.principalName.clear();
        supplier.taxNo = QStringLiteral(" 9131 ");
        supplier.status = QStringLiteral("disabled");
        supplier.remark = QStringLiteral(" 备注 ");
        QVERIFY(!awaitOutcome(DesktopSupplierRepository(operations).update(supplier)).error);
    } else {
        DesktopInvoiceProfile profile;
        // Fields that aren't set, such as phone and address, are still expected in the body, as
        // empty texts.
        profile.companyType = QStringLiteral("customer");
        profile.invoiceTitle = QStringLiteral(" 华东公司 ");
        QVERIFY(!awaitOutcome(DesktopInvoiceProfileRepository(operations).create(profile)).error);
        profile.profileId = QStringLiteral("31");
        profile.status = QStringLiteral("disabled");
        profile.remark = QStringLiteral(" 备注 ");
        QVERIFY(!awaitOutcome(DesktopInvoiceProfileRepository(operations).update(profile)).error);
    }
    const std::vector<ServiceRequest> requests = sent(subject);
    // One create and one update, in the order they were made, so the index tells them apart below.
    QCOMPARE(requests.size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(requests[0].method + " " + requests[0].path),
             QString::fromStdString("POST " + subject.createPath));
    // The dumped text is compared, so the order of the fields and the difference between 5 and "5"
    // count too.
    QTEST(QString::fromStdString(requests[0].json().dump()), "created");
    QCOMPARE(QString::fromStdString(requests[1].method + " " + requests[1].path),
             QString::fromStdString("PUT " + subject.updatePath));
    QTEST(QString::fromStdString(requests[1].json().dump()), "updated");
}

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
// Without it the meta-object, through which Qt Test finds the slots, would be missing at link
// time.
APP_TEST_GUILESS_MAIN(TestDesktopBaseDataApi)
#include "test_desktop_base_data_api.moc"
