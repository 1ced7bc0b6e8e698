/*
 * Drives the project payment API, and the repository on top of it, against a local HTTP service
 * that answers from a seed. Each case builds a ProjectApiWorld, which installs the routes and
 * signs in before the first payment call, then awaits an operation and compares both the decoded
 * result and the request the service recorded. The recorded requests are shared by all calls in
 * one world, so a target has to be checked before the next call replaces it as the latest. Table
 * rows for failures and details are handed to checks shared through PaymentApiChecks, which
 * receive the world type as a template argument.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/payments/project_payment_api.h"
#include "features/payments/project_payment_repository.h"

#include "payment_api_checks.h"
#include "service/fault.h"
#include "service/file_routes.h"
#include "service/project_payment_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Ids are seeded partly as numbers and partly as text, because the decoded models are expected to
// hold text either way. Most lists also carry an odd second entry, so a changed entry here can
// shift the sizes and indexes that the tests compare.
ProjectPaymentRoutesSeed smallSeed()
{
    ProjectPaymentRoutesSeed seed;
    // Project 1002 is marked not selectable with the text "false" rather than a boolean, and the
    // project tests expect only 1001 to come back.
    seed.projects = {{{"projectId", 1001},
                      {"projectName", "滨江改造"},
                      {"projectNo", "XM1001"},
                      {"clientName", "华东建设"},
                      {"projectManagerId", 77},
                      {"projectManagerName", "李工"}},
                     {{"projectId", "1002"}, {"projectName", "已结项目"}, {"selectable", "false"}}};
    // The disabled supplier 302 must stay out of the result; 301 has a bank name but no bank
    // account, which lets readsOptions tell a present optional from an absent one.
    seed.suppliers = {{{"partnerId", 301}, {"partnerName", "上海宏建建材"}, {"bankName", "工行"}},
                      {{"partnerId", 302}, {"partnerName", "停用供应商"}, {"status", "disabled"}}};
    // The order counts: readsOptions expects "cash" at index 1.
    seed.dictionaries["erp_payment_method"] = {{{"dictValue", "bank_transfer"}, {"dictLabel", "银行转账"}},
                                               {{"dictValue", "cash"}, {"dictLabel", "现金"}}};
    // A single chain of three nested nodes, so that the deepest one needs a label built from all
    // its ancestors.
    seed.departments = ServiceBody::parse(
        R"([{"id":1,"label":"总部","children":[{"id":12,"label":"财务部","children":[{"id":15,"label":"出纳组"}]}]}])");
    // Payment 42 has a numeric id and amount and a date with a space between day and time. The
    // second id contains a slash, which only reaches its record if the id is escaped in the path.
    seed.payments = {{{"paymentId", 42},
                      {"projectId", "1001"},
                      {"paymentAmount", 1200.5},
                      {"paymentMethod", "cash"},
                      {"payeeName", "张三"},
                      {"submitDate", "2026-03-01 09:30:00"}},
                     {{"paymentId", "a/b"}, {"projectId", "1001"}, {"submitDate", "2026-03-02"}}};
    return seed;
}

// The amount and the remark are padded with spaces on purpose: repositorySavesTheBody expects "
// 12.50 " to leave as "12.50". No payment id is set.
ErpProjectPaymentBo newPayment()
{
    ErpProjectPaymentBo payment;
    payment.projectId = QStringLiteral("1001");
    payment.paymentAmount = QStringLiteral(" 12.50 ");
    payment.paymentMethod = QStringLiteral("bank_transfer");
    payment.payeeName = QStringLiteral("张三");
    payment.submitDate = QDateTime(QDate(2026, 3, 9), QTime(10, 0));
    payment.remark = QStringLiteral("  首付款 ");
    return payment;
}

// One signed-in service and client per test, so recorded requests and stored payments do not leak
// from one table row into the next.
struct ProjectApiWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ProjectPaymentRoutesState> routes;
    std::shared_ptr<FileRoutesState> files;

    // The seed is taken by value and moved into the routes; a test that needs other data must
    // change its copy before it builds the world.
    explicit ProjectApiWorld(ProjectPaymentRoutesSeed seed = smallSeed())
    {
        routes = installProjectPaymentRoutes(fixture.service, std::move(seed));
        files = installFileRoutes(fixture.service);
        fixture.signIn();
    }

    // Gives a new API object on each call, all of them over the fixture's one client.
    ProjectPaymentApi api() { return ProjectPaymentApi(ApiOperations::of(*fixture.client)); }
    // Needs at least one recorded request, since back() on an empty container is undefined. The
    // target is the path with its query, still percent-encoded.
    QString lastTarget() const { return QString::fromStdString(fixture.service.requests().back().target); }
};

// One API operation by name, for tables over every operation.
QCoro::Task<void> run(ProjectPaymentApi api, QString operation)
{
    // Both parameters are taken by value so that they live in the coroutine frame across each
    // co_await. The names must match the operation column of fallbacks_data; a name without a
    // branch finishes without sending anything.
    if (operation == QLatin1String("projects")) {
        co_await api.listProjects();
    } else if (operation == QLatin1String("suppliers")) {
        co_await api.listSuppliers();
    } else if (operation == QLatin1String("dict")) {
        // The type is fixed because the "dictionary" row expects a path ending in erp_tax_rate;
        // the id 42 below is tied to its row in the same way.
        co_await api.listDict(QStringLiteral("erp_tax_rate"));
    } else if (operation == QLatin1String("departments")) {
        co_await api.listDepartments();
    } else if (operation == QLatin1String("submit")) {
        co_await api.submit(newPayment().toJson());
    } else if (operation == QLatin1String("update")) {
        co_await api.update(newPayment().toJson());
    } else if (operation == QLatin1String("detail")) {
        co_await api.getDetail(QStringLiteral("42"));
    }
}

} // namespace

// QtTest fills a table from each slot ending in _data and runs the slot of the same name once per
// row.
class TestProjectPaymentApi final : public QObject
{
    Q_OBJECT

private slots:
    void projectKeyword_data();
    void projectKeyword();
    void readsOptions();
    void listShapes_data();
    void listShapes();
    void fallbacks_data();
    void fallbacks();
    void detail_data();
    void detail();
    void repositorySavesTheBody();
};

void TestProjectPaymentApi::projectKeyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("target");
    // The keyword is blank after trimming, so the whole projectName parameter is left out instead
    // of being sent empty.
    QTest::newRow("blank keyword not sent")
        << "  "
        << "/erp/selector/project/options?pageNum=1&pageSize=50&selectable=true";
    // The two characters take three UTF-8 bytes each, which gives the six escapes; the spaces
    // around them leave no trace in the query.
    QTest::newRow("keyword trimmed") << QStringLiteral(" 滨江 ")
                                     << QStringLiteral("/erp/selector/project/options?pageNum=1&pageSize=50&"
                                                       "selectable=true&projectName=%E6%BB%A8%E6%B1%9F");
}

void TestProjectPaymentApi::projectKeyword()
{
    QFETCH(QString, keyword);
    ProjectApiWorld world;
    const auto projects = awaitOutcome(world.api().listProjects(keyword));
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    // Holds for both rows: 1001 matches the keyword and is selectable, 1002 is not selectable.
    QCOMPARE(projects.value->size(), 1);
    QCOMPARE(projects.value->at(0).projectId, QStringLiteral("1001"));
    // Seeded as the number 77, read as text.
    QCOMPARE(projects.value->at(0).projectManagerId, QStringLiteral("77"));
    // QTEST compares with the named column of the current row.
    QTEST(world.lastTarget(), "target");
}

void TestProjectPaymentApi::readsOptions()
{
    ProjectApiWorld world;
    ProjectPaymentApi api = world.api();

    const auto suppliers = awaitOutcome(api.listSuppliers());
    QVERIFY2(suppliers.value, qPrintable(failureOf(suppliers.error)));
    QCOMPARE(suppliers.value->size(), 1);
    QCOMPARE(suppliers.value->at(0).supplierId, QStringLiteral("301"));
    QCOMPARE(suppliers.value->at(0).bankName, std::optional<QString>(QStringLiteral("工行")));
    // A key missing from the reply must give an empty optional, not an empty string.
    QVERIFY(!suppliers.value->at(0).bankAccount);
    QCOMPARE(world.lastTarget(),
             QStringLiteral("/erp/selector/supplier/options?pageNum=1&pageSize=50&status=enabled"));

    const auto methods = awaitOutcome(api.listDict(QStringLiteral("erp_payment_method")));
    QVERIFY2(methods.value, qPrintable(failureOf(methods.error)));
    QCOMPARE(methods.value->size(), 2);
    QCOMPARE(methods.value->at(1).value, QStringLiteral("cash"));
    QCOMPARE(methods.value->at(1).label, QStringLiteral("现金"));
    QCOMPARE(world.lastTarget(), QStringLiteral("/system/dict/data/type/erp_payment_method"));

    const auto departments = awaitOutcome(api.listDepartments());
    QVERIFY2(departments.value, qPrintable(failureOf(departments.error)));
    // Three nodes give two options, and the second carries the path from the root down, joined
    // with " / ".
    QCOMPARE(departments.value->size(), 2);
    QCOMPARE(departments.value->at(1).pathLabel,
             std::optional<QString>(QStringLiteral("总部 / 财务部 / 出纳组")));
    QCOMPARE(world.lastTarget(), QStringLiteral("/system/selector/dept/tree"));

    // A type travels as one path segment.
    const auto odd = awaitOutcome(api.listDict(QStringLiteral("a/b c")));
    // The seed has no dictionary under this type, and the call must still succeed; only the target
    // matters here.
    QVERIFY2(odd.value, qPrintable(failureOf(odd.error)));
    // An unescaped slash would split the type into two path segments, so it becomes %2F, and the
    // space becomes %20.
    QCOMPARE(world.lastTarget(), QStringLiteral("/system/dict/data/type/a%2Fb%20c"));
}

// Each row is a payload for the supplier list, placed inside a successful envelope. Entries that
// are not objects are dropped one by one, and a payload without a usable list gives an empty list
// instead of an error.
void TestProjectPaymentApi::listShapes_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("ids");
    const QStringList both{"301", "303"};
    // The 7 is skipped without losing the entry after it, and the ids 301 and "303" both come out
    // as text.
    QTest::newRow("bare list, number skipped") << R"([{"partnerId":301},7,{"partnerId":"303"}])" << both;
    QTest::newRow("rows of an object")
        << R"({"rows":[{"partnerId":301},"x",{"partnerId":"303"}],"total":2})" << both;
    QTest::newRow("data of an object without rows")
        << R"({"data":[{"partnerId":301},{"partnerId":"303"}]})" << both;
    // The two lists are not merged: 303 from "data" must not appear.
    QTest::newRow("rows win over data")
        << R"({"rows":[{"partnerId":301}],"data":[{"partnerId":"303"}]})" << QStringList{"301"};
    // A "rows" of the wrong type counts as no entries, even though the object inside looks like a
    // supplier.
    QTest::newRow("rows not a list") << R"({"rows":{"partnerId":301}})" << QStringList{};
    QTest::newRow("a number") << "5" << QStringList{};
    QTest::newRow("null") << "null" << QStringList{};
}

void TestProjectPaymentApi::listShapes()
{
    QFETCH(QString, data);
    ProjectPaymentRoutesSeed seed = smallSeed();
    // The key is the method, a space and the path without the query. It has to be set before the
    // seed is moved into the world.
    seed.replies["GET /erp/selector/supplier/options"] =
        ServiceBody::ok(ServiceBody::parse(data.toStdString()));
    ProjectApiWorld world(std::move(seed));
    const auto suppliers = awaitOutcome(world.api().listSuppliers());
    QVERIFY2(suppliers.value, qPrintable(failureOf(suppliers.error)));
    QStringList ids;
    // Dereferencing is allowed here because QVERIFY2 returns from the test when there is no value.
    for (const SupplierVo &supplier : *suppliers.value) {
        ids.append(supplier.supplierId);
    }
    QTEST(ids, "ids");
}

// Each row names an operation for run, the request it sends, the message the server gives and the
// failure text expected. A message that is empty or only spaces must give way to the operation's
// own text.
void TestProjectPaymentApi::fallbacks_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("failure");
    QTest::newRow("projects") << "projects"
                              << "GET"
                              << "/erp/selector/project/options"
                              << " "
                              << "api: 获取项目列表失败";
    QTest::newRow("suppliers") << "suppliers"
                               << "GET"
                               << "/erp/selector/supplier/options"
                               << ""
                               << "api: 获取供应商列表失败";
    QTest::newRow("dictionary") << "dict"
                                << "GET"
                                << "/system/dict/data/type/erp_tax_rate"
                                << " "
                                << "api: 获取字典失败";
    QTest::newRow("departments") << "departments"
                                 << "GET"
                                 << "/system/selector/dept/tree"
                                 << " "
                                 << "api: 获取部门列表失败";
    QTest::newRow("submit") << "submit"
                            << "POST"
                            << "/erp/project/payment"
                            << ""
                            << "api: 提交付款申请失败";
    // Same path as submit; the method and the fallback text tell the two apart.
    QTest::newRow("update") << "update"
                            << "PUT"
                            << "/erp/project/payment"
                            << "  "
                            << "api: 保存项目付款失败";
    QTest::newRow("detail") << "detail"
                            << "GET"
                            << "/erp/project/payment/42"
                            << " "
                            << "api: 获取项目付款失败";
    // The counterpart to the rows above: a message with real text is passed on in place of the
    // fallback.
    QTest::newRow("server text kept") << "submit"
                                      << "POST"
                                      << "/erp/project/payment"
                                      << "项目已结项"
                                      << "api: 项目已结项";
}

void TestProjectPaymentApi::fallbacks()
{
    // This slot fetches no columns itself; the shared check works on the current row and starts
    // the operation through run.
    PaymentApiChecks::checkEnvelopeFallback<ProjectApiWorld>(&run);
}

void TestProjectPaymentApi::detail_data()
{
    QTest::addColumn<QString>("paymentId");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("failure");
    // The seed holds the number 42 while the caller asks for the text "42"; the two must count as
    // the same id.
    QTest::newRow("numeric id matches") << "42"
                                        << ""
                                        << "/erp/project/payment/42"
                                        << "none";
    QTest::newRow("id encoded as one segment") << "a/b"
                                               << ""
                                               << "/erp/project/payment/a%2Fb"
                                               << "none";
    // The request succeeds, but the reply describes payment 43, so the detail is refused instead
    // of being opened as 42.
    QTest::newRow("another payment") << "42"
                                     << R"({"code":200,"data":{"paymentId":"43"}})"
                                     << "/erp/project/payment/42"
                                     << "api: 项目付款详情与当前业务单据不一致";
    // Ids are compared without surrounding spaces, so " 42 " still passes as 42.
    QTest::newRow("padded id is the same") << "42"
                                           << R"({"code":200,"data":{"paymentId":" 42 "}})"
                                           << "/erp/project/payment/42"
                                           << "none";
    // An array is refused even though its one entry has the right id, and the server's text
    // explains the failure despite code 200.
    QTest::newRow("data no object, server text")
        << "42"
        << R"({"code":200,"msg":"记录已删除","data":[{"paymentId":"42"}]})"
        << "/erp/project/payment/42"
        << "api: 记录已删除";
    // Here the message is blank as well, so the operation's own text is used.
    QTest::newRow("data absent, fallback") << "42"
                                           << R"({"code":200,"msg":" "})"
                                           << "/erp/project/payment/42"
                                           << "api: 获取项目付款失败";
}

void TestProjectPaymentApi::detail()
{
    // Both seeded payments belong to project 1001, so one check fits 42 and a/b alike. The lambda
    // is generic and leaves the payment type to the shared check.
    PaymentApiChecks::checkEditDetail<ProjectApiWorld>(
        smallSeed(), "/erp/project/payment",
        [](const auto &payment) { QCOMPARE(payment.projectId, QStringLiteral("1001")); });
}

// One world is carried through all steps, and later steps depend on earlier ones: the update edits
// the payment that was just loaded, and the attachment list is asked for by the id the upload
// returned.
void TestProjectPaymentApi::repositorySavesTheBody()
{
    ProjectApiWorld world;
    ProjectPaymentRepository repository(*world.fixture.client);

    const ErpProjectPaymentBo created = newPayment();
    const auto submitted = awaitOutcome(repository.submit(created));
    // A submit yields no value, so success means finished and without an error.
    QVERIFY2(submitted.done && !submitted.error, qPrintable(failureOf(submitted.error)));
    QCOMPARE(world.routes->created().size(), std::size_t(1));
    const OrderedJson body = world.routes->created().front();
    // OrderedJson keeps the insertion order of keys, so comparing the dumps checks the order of
    // the fields as well as their values.
    QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(created.toJson().dump()));
    QCOMPARE(body.at("paymentAmount"), OrderedJson("12.50"));
    QCOMPARE(body.at("remark"), OrderedJson("首付款"));

    const auto stored = awaitOutcome(repository.loadForEdit(QStringLiteral("42")));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    // The number 1200.5 becomes text without added zeros.
    QCOMPARE(stored.value->paymentAmount, QStringLiteral("1200.5"));
    QCOMPARE(stored.value->submitDate, QDateTime(QDate(2026, 3, 1), QTime(9, 30)));

    // Starting from the loaded payment keeps its id, which the update body must carry.
    ErpProjectPaymentBo edited = *stored.value;
    edited.payeeName = QStringLiteral(" 李四 ");
    const auto updated = awaitOutcome(repository.update(edited));
    QVERIFY2(updated.done && !updated.error, qPrintable(failureOf(updated.error)));
    QCOMPARE(world.routes->updated().size(), std::size_t(1));
    QCOMPARE(world.routes->updated().front().at("paymentId"), OrderedJson("42"));
    // Read as "2026-03-01 09:30:00", sent back with a T and milliseconds.
    QCOMPARE(world.routes->updated().front().at("submitDate"), OrderedJson("2026-03-01T09:30:00.000"));
    QCOMPARE(world.routes->payment("42")->at("payeeName"), OrderedJson("李四"));

    // The 3 and 10 passed here do not show up in the request, which is expected to ask for page 1
    // with size 50.
    const auto projects = awaitOutcome(repository.loadProjects(QStringLiteral("滨江"), 3, 10));
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    QCOMPARE(projects.value->size(), 1);
    QVERIFY(world.lastTarget().contains(QStringLiteral("pageNum=1&pageSize=50")));
    // A blank attachment id must give an empty list without a request; the count taken before the
    // call proves it.
    const std::size_t before = world.fixture.service.requestCount();
    const auto none = awaitOutcome(repository.loadAttachments(QStringLiteral("  ")));
    QVERIFY2(none.value, qPrintable(failureOf(none.error)));
    QVERIFY(none.value->isEmpty());
    QCOMPARE(world.fixture.service.requestCount(), before);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("receipt.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 payment receipt");
    // Closing flushes the bytes to disk before the upload opens the file by its name.
    file.close();
    // The file on disk is receipt.pdf, so finding the second name at the service shows that the
    // display name was sent.
    const auto uploaded =
        awaitOutcome(repository.uploadAttachment(file.fileName(), QStringLiteral("发票.pdf")));
    QVERIFY2(uploaded.value, qPrintable(failureOf(uploaded.error)));
    QCOMPARE(QString::fromStdString(world.files->uploads().back().fileName), QStringLiteral("发票.pdf"));
    const auto listed = awaitOutcome(repository.loadAttachments(uploaded.value->ossId));
    QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
    QCOMPARE(listed.value->size(), 1);
    QCOMPARE(listed.value->at(0).name, QStringLiteral("发票.pdf"));
}

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included below it.
APP_TEST_GUILESS_MAIN(TestProjectPaymentApi)
#include "test_project_payment_api.moc"
