/*
 * Drives the factory and AV cost-entry repositories end to end against a local HTTP service that
 * the test controls, and checks the requests they send, the values they read back and the exact
 * failure texts. A CostEntryRepositoryWorld joins the service, a signed-in client, seeded routes
 * and the two permission flags; a test builds one, takes a repository from it, awaits calls and
 * then looks at the recorded traffic. Replies come from the seeded routes unless a fault is set
 * for a method and path, which has to happen before the call. The two sides differ on purpose:
 * factory lists skip bad rows and blank server messages get a fallback text, while AV refuses such
 * lists and keeps the message as sent.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/cost_entries/av_project_cost_entry_repository.h"
#include "features/cost_entries/project_cost_entry_repository.h"
#include "features/project_management/av_project_management_repositories.h"

#include "service/cost_entry_routes.h"
#include "service/file_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <functional>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Builds one selector row. The client and manager values are the same for each project, so tests
// can tell projects apart by id, name and number alone.
OrderedJson project(const char *id, const char *name, const char *no)
{
    return {{"projectId", id},          {"projectName", name},         {"projectNo", no},
            {"clientName", "华东建设"}, {"clientPrincipal", "王经理"}, {"projectManagerName", "李工"}};
}

// Seed for the tests that need exact, small counts. Its odd values are deliberate: padded ids and
// names, numbers where text is expected, a null remark and a project id with a slash each feed an
// assertion further down, so tidying them would empty those checks.
CostEntryRoutesSeed smallSeed()
{
    CostEntryRoutesSeed seed;
    // Of these four types, a request for enabled project_payment types must yield two, 101 and
    // 105. 102 is disabled and 111 belongs to admin_payment. Rows without a status count as
    // enabled.
    seed.costTypes = {{{"typeId", "101"}, {"typeName", "材料费"}, {"entryType", "project_payment"}},
                      {{"typeId", "102"},
                       {"typeName", "停用类型"},
                       {"entryType", "project_payment"},
                       {"status", "disabled"}},
                      {{"typeId", "105"}, {"typeName", " 备用金借款 "}, {"entryType", "project_payment"}},
                      {{"typeId", "111"}, {"typeName", "办公费"}, {"entryType", "admin_payment"}}};
    // The id "a/b" holds a path separator, which makes it possible to check that an id is
    // percent-encoded into a single path segment.
    seed.projects = {project("1001", "滨江改造", "XM1001"), project("a/b", "斜杠项目", "XM-AB")};
    // partnerId is a JSON number here, yet the repository must hand it out as the text "301". The
    // second row is disabled and must not reach the options.
    seed.suppliers = {
        {{"partnerId", 301}, {"partnerName", "上海宏建建材"}, {"bankName", "工行"}, {"status", "enabled"}},
        {{"partnerId", 302}, {"partnerName", "停用供应商"}, {"status", "disabled"}}};
    seed.peers = {{{"profileId", "7000"},
                   {"customerShortName", "上海声景视听"},
                   {"bankName", "工行"},
                   {"status", "enabled"}}};
    // Entry 15 is stored as " 15 " with blanks, its projectId and costAmount are numbers and its
    // remark is null. The edit-read tests depend on all four. Entry 16 carries few fields and
    // serves as the target of the factory update.
    seed.entries = {{{"costEntryId", " 15 "},
                     {"entryType", "project_payment"},
                     {"projectId", 1001},
                     {"projectNo", "XM1001"},
                     {"projectNameSnapshot", "滨江改造"},
                     {"costType", "101"},
                     {"costAmount", 1200.5},
                     {"costDate", "2026-03-01 00:00:00"},
                     {"paymentMethod", "peer_company"},
                     {"peerProfileId", "7000"},
                     {"peerName", "上海声景视听"},
                     {"payeeName", "张三"},
                     {"remark", nullptr},
                     {"status", "submitted"},
                     {"approveStatus", "back"}},
                    {{"costEntryId", "16"},
                     {"entryType", "admin_payment"},
                     {"costType", "111"},
                     {"costAmount", "10.00"}}};
    return seed;
}

// A complete cash entry for project 1001 that passes the checks for creating. entryType is left at
// its default, which the AV payload tests show going out as project_payment. costEntryId stays
// unset, so a test that updates has to fill it in.
ProjectCostEntrySubmitBo projectEntry()
{
    ProjectCostEntrySubmitBo entry;
    entry.projectId = QStringLiteral("1001");
    entry.projectNo = QStringLiteral("XM1001");
    entry.projectNameSnapshot = QStringLiteral("滨江改造");
    entry.clientNameSnapshot = QStringLiteral("华东建设");
    entry.costType = QStringLiteral("101");
    entry.costAmount = QStringLiteral("1200.50");
    entry.costDate = QStringLiteral("2026-03-01 00:00:00");
    entry.paymentMethod = CostPaymentMethod::cash;
    entry.payeeName = QStringLiteral("张三");
    return entry;
}

// A company cost, which needs no project fields. The null QString in remark still counts as a set
// value, unlike an empty optional; the AV body shows it as "".
ProjectCostEntrySubmitBo companyCashEntry()
{
    ProjectCostEntrySubmitBo entry;
    entry.entryType = CostEntryType::adminPayment;
    entry.costType = QStringLiteral("111");
    entry.costAmount = QStringLiteral("420.60");
    entry.costDate = QStringLiteral("2026-04-08 00:00:00");
    entry.paymentMethod = CostPaymentMethod::cash;
    entry.payeeName = QStringLiteral("林悦");
    entry.remark = QString();
    return entry;
}

// Everything one test needs, for either the factory or the AV side. Members are destroyed in
// reverse order, so the adapter, built from the fixture's scope, registry and client, goes before
// the fixture does. Keep fixture declared first.
struct CostEntryRepositoryWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<CostEntryRoutesState> routes;
    std::shared_ptr<FileRoutesState> files;
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    // Shared flags rather than plain bools: the permission callbacks hold their own reference, so
    // a test can flip a right after the repository exists and the next check sees the new value.
    std::shared_ptr<bool> mayCreate = std::make_shared<bool>(true);
    std::shared_ptr<bool> mayEdit = std::make_shared<bool>(true);

    explicit CostEntryRepositoryWorld(bool av, CostEntryRoutesSeed seed = smallSeed())
    {
        // The predicate ignores the request and answers the same for the whole world, so a world
        // is wholly factory or wholly AV. The seed goes to the matching argument, and the other
        // side starts with an empty one.
        CostEntryRoutesOptions options;
        options.isAvRequest = [av](const ServiceRequest &) { return av; };
        routes = av ? installCostEntryRoutes(fixture.service, {}, std::move(seed), options)
                    : installCostEntryRoutes(fixture.service, std::move(seed), {}, options);
        files = installFileRoutes(fixture.service);
        // Sign-in comes before the adapter is built, because the adapter is given the scope that
        // exists at that moment. avScopeChangeRefusesEveryCall relies on this tie: once that
        // sign-in ends, calls through the adapter are refused.
        fixture.signIn(QStringLiteral("access-1"),
                       av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        if (av) {
            adapter = std::make_unique<AvProjectManagementRepositories>(
                AvProjectManagementRights{}, *fixture.scope(), *fixture.registry, fixture.client.get());
        }
    }

    ProjectCostEntryRepository factory() { return ProjectCostEntryRepository(*fixture.client); }

    // Call this just in a world made with av set to true; otherwise adapter is null and is
    // dereferenced here. A test may pass its own edit check, and without one the mayEdit flag
    // decides.
    AvProjectCostEntryRepository av(AvProjectCostEntryRepository::RightCheck canEdit = {})
    {
        if (!canEdit) {
            // Captures the shared pointer by value, so the check stays valid however long the
            // repository keeps it.
            canEdit = [flag = mayEdit] { return *flag; };
        }
        return AvProjectCostEntryRepository(
            *adapter, [flag = mayCreate] { return *flag; }, std::move(canEdit));
    }

    std::size_t requests() const { return fixture.service.requestCount(); }
    // Path and query of the newest request. At least one request must have been made, and a test
    // has to read it right after the call it cares about, before another call replaces it.
    QString lastTarget() const { return QString::fromStdString(fixture.service.requests().back().target); }
};

// One gateway operation by name, for tables over every operation.
QCoro::Task<void> run(ProjectCostEntryGateway &gateway, QString operation)
{
    // The operation name is taken by value so that it lives in the coroutine frame; a reference to
    // a caller's temporary could dangle once the coroutine suspends. Results are dropped because
    // callers look at the failure alone. A name that matches no branch finishes without a request
    // and without an error, so a new table row needs a branch here first.
    if (operation == QLatin1String("types")) {
        co_await gateway.loadCostTypes(CostEntryType::projectPayment);
    } else if (operation == QLatin1String("projects")) {
        co_await gateway.loadProjects();
    } else if (operation == QLatin1String("project")) {
        co_await gateway.loadProject(QStringLiteral("1001"));
    } else if (operation == QLatin1String("suppliers")) {
        co_await gateway.loadSuppliers({});
    } else if (operation == QLatin1String("edit")) {
        co_await gateway.loadForEdit(QStringLiteral("15"));
    } else if (operation == QLatin1String("create")) {
        co_await gateway.create(projectEntry());
    } else if (operation == QLatin1String("update")) {
        // projectEntry() has no id, and the AV side refuses an update without one before it looks
        // further. Setting 15 lets the update rows reach the step they are meant to test.
        ProjectCostEntrySubmitBo entry = projectEntry();
        entry.costEntryId = QStringLiteral("15");
        co_await gateway.update(entry);
    }
}

// Puts a small file into the test's temporary directory and returns its full path. The QFile
// destructor flushes and closes it on return, so an upload can read it. The directory object must
// outlive that upload, since it removes its contents when destroyed.
QString writeFile(const QTemporaryDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write("%PDF-1.4 cost entry receipt");
    return file.fileName();
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row. Tests share no state, because each run builds
// its own CostEntryRepositoryWorld.
class TestProjectCostEntryRepository final : public QObject
{
    Q_OBJECT

private slots:
    void factoryReadsTheOptions();
    void factoryFallbacks_data();
    void factoryFallbacks();
    void factoryListsAreLenient_data();
    void factoryListsAreLenient();
    void factoryEditRead_data();
    void factoryEditRead();
    void factorySavesAndUploads();
    void avPayload_data();
    void avPayload();
    void avPayloadRefusals_data();
    void avPayloadRefusals();
    void avRights_data();
    void avRights();
    void avEditRightLostDuringTheRead();
    void avListsAreStrict_data();
    void avListsAreStrict();
    void avReads();
    void avEditRead_data();
    void avEditRead();
    void avUpload_data();
    void avUpload();
    void avScopeChangeRefusesEveryCall();
    void savedEntriesReachTheLists();
};

void TestProjectCostEntryRepository::factoryReadsTheOptions()
{
    CostEntryRepositoryWorld world(false);
    ProjectCostEntryRepository repository = world.factory();

    const auto types = awaitOutcome(repository.loadCostTypes(CostEntryType::projectPayment));
    QVERIFY2(types.value, qPrintable(failureOf(types.error)));
    // Types 101 and 105 remain from the seed of four. The name of 105 keeps its surrounding
    // blanks, yet isReserveLoan() still recognises it.
    QCOMPARE(types.value->size(), 2);
    QCOMPARE(types.value->at(1).typeName, QStringLiteral(" 备用金借款 "));
    QVERIFY(types.value->at(1).isReserveLoan());
    QCOMPARE(world.lastTarget(),
             QStringLiteral("/erp/base/cost-entry-type/options?status=enabled&entryType=project_payment"));

    const auto projects = awaitOutcome(repository.loadProjects());
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    QCOMPARE(projects.value->size(), 2);
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/selector/project/data-scope/options?selectable=true"));

    // The slash inside the id must travel as %2F. Sent raw, "a/b" would read as two path segments
    // and miss the route for a single project.
    const auto detail = awaitOutcome(repository.loadProject(QStringLiteral("a/b")));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(detail.value->projectNo, QStringLiteral("XM-AB"));
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/selector/project/data-scope/a%2Fb"));

    // An empty search text must leave no trace in the query: the target ends after status=enabled.
    // Supplier 302 is disabled, which leaves one row, and its numeric id arrives as text.
    const auto suppliers = awaitOutcome(repository.loadSuppliers(QString()));
    QVERIFY2(suppliers.value, qPrintable(failureOf(suppliers.error)));
    QCOMPARE(suppliers.value->size(), 1);
    QCOMPARE(suppliers.value->at(0).id, QStringLiteral("301"));
    QCOMPARE(suppliers.value->at(0).bankName, std::optional<QString>(QStringLiteral("工行")));
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/selector/supplier/options?status=enabled"));
}

void TestProjectCostEntryRepository::factoryFallbacks_data()
{
    // Each row makes one operation fail with a server message. A message made of blanks, tabs or
    // nothing is replaced by a text that belongs to that operation, so "  " for types becomes
    // "api: 获取成本类型失败".
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("failure");
    QTest::newRow("types") << "types"
                           << "GET"
                           << "/erp/base/cost-entry-type/options"
                           << "  "
                           << "api: 获取成本类型失败";
    QTest::newRow("projects") << "projects"
                              << "GET"
                              << "/erp/selector/project/data-scope/options"
                              << ""
                              << "api: 获取项目列表失败";
    QTest::newRow("project") << "project"
                             << "GET"
                             << "/erp/selector/project/data-scope/1001"
                             << " \t"
                             << "api: 获取项目详情失败";
    QTest::newRow("suppliers") << "suppliers"
                               << "GET"
                               << "/erp/selector/supplier/options"
                               << " "
                               << "api: 获取供应商列表失败";
    QTest::newRow("edit read") << "edit"
                               << "GET"
                               << "/erp/project/cost-entry/15"
                               << " "
                               << "api: 获取成本录入失败";
    QTest::newRow("create") << "create"
                            << "POST"
                            << "/erp/project/cost-entry"
                            << "   "
                            << "api: 成本录入提交失败";
    QTest::newRow("update") << "update"
                            << "PUT"
                            << "/erp/project/cost-entry"
                            << " "
                            << "api: 保存成本录入失败";
    // Blanks are judged but not trimmed. This message has real text, so it is passed on whole, and
    // the two spaces after "api:" are the prefix's own and the message's first character.
    QTest::newRow("server text kept as sent") << "create"
                                              << "POST"
                                              << "/erp/project/cost-entry"
                                              << " 成本类型已停用 "
                                              << "api:  成本类型已停用 ";
}

void TestProjectCostEntryRepository::factoryFallbacks()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, reply);
    CostEntryRepositoryWorld world(false);
    // The failure sits in the reply envelope as code 500, and bodyCodeOf below must find that same
    // code on the error. Replacing the server's text with a fallback must not lose it.
    world.fixture.service.fault(method.toStdString(), path.toStdString(),
                                Fault::envelopeCode(500, reply.toStdString()));
    ProjectCostEntryRepository repository = world.factory();
    const auto outcome = awaitOutcome(run(repository, operation));
    QVERIFY(outcome.done);
    // QTEST compares with the named column of the current row by itself, which is why failure is
    // not fetched above.
    QTEST(failureOf(outcome.error), "failure");
    QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(500));
    // Holds for the reads too, but matters for the create rows: a refused create must leave
    // nothing stored on the factory side, which the argument false selects.
    QCOMPARE(world.routes->created(false).size(), std::size_t(0));
}

void TestProjectCostEntryRepository::factoryListsAreLenient_data()
{
    // The read column holds either the ids joined by commas or the failure text, so one comparison
    // covers both outcomes. Null or absent data reads as an empty list, hence the empty string.
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("read");
    QTest::newRow("null data") << "null"
                               << "";
    QTest::newRow("no data") << "absent"
                             << "";
    // The 7 and the "x" are skipped without failing the list. The last object has no name and is
    // still kept, and the number 1 and the text "2" both end up as text ids, giving "1,2".
    QTest::newRow("number among objects") << R"([{"typeId":1,"typeName":"材料费"},7,"x",{"typeId":"2"}])"
                                          << "1,2";
    QTest::newRow("not a list") << R"({"typeId":1})"
                                << "api: 选项响应格式错误";
}

void TestProjectCostEntryRepository::factoryListsAreLenient()
{
    QFETCH(QString, data);
    CostEntryRepositoryWorld world(false);
    // "absent" is a marker, not JSON: it selects an envelope with no data key at all. The other
    // rows are parsed and become the data value, so "null" gives an explicit null.
    const OrderedJson body = data == QLatin1String("absent")
                                 ? ServiceBody::envelope(200, "ok")
                                 : ServiceBody::ok(ServiceBody::parse(data.toStdString()));
    world.fixture.service.fault("GET", "/erp/base/cost-entry-type/options", Fault::reply(body));
    ProjectCostEntryRepository repository = world.factory();
    // The rows served here carry no entryType although company types are requested, and they must
    // come back all the same. On the factory side the choice by type is left to the query.
    const auto outcome = awaitOutcome(repository.loadCostTypes(CostEntryType::adminPayment));
    QVERIFY(outcome.done);
    QString read;
    if (outcome.value) {
        QStringList ids;
        for (const CostEntryTypeOption &option : *outcome.value) {
            ids.append(option.id);
        }
        read = ids.join(QLatin1Char(','));
    } else {
        read = failureOf(outcome.error);
    }
    QTEST(read, "read");
}

void TestProjectCostEntryRepository::factoryEditRead_data()
{
    // An empty reply means the seeded route answers. The other rows replace the reply to show that
    // the repository compares the id it asked for with the id it got, so that an edit form is not
    // filled from a different entry.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("failure");
    QTest::newRow("stored id with blanks matches") << "15"
                                                   << ""
                                                   << "none";
    QTest::newRow("another entry") << "16"
                                   << R"({"code":200,"data":{"costEntryId":"17"}})"
                                   << "api: 成本录入详情与当前业务单据不一致";
    // A missing id counts as a mismatch and gives the same text as a wrong one.
    QTest::newRow("no id at all") << "16"
                                  << R"({"code":200,"data":{"costType":"1"}})"
                                  << "api: 成本录入详情与当前业务单据不一致";
    // The list does contain entry 16, but it is not unwrapped: an edit read needs a single object.
    QTest::newRow("data not an object") << "16"
                                        << R"({"code":200,"data":[{"costEntryId":"16"}]})"
                                        << "api: 成本录入详情响应格式错误";
}

void TestProjectCostEntryRepository::factoryEditRead()
{
    QFETCH(QString, id);
    QFETCH(QString, reply);
    CostEntryRepositoryWorld world(false);
    if (!reply.isEmpty()) {
        world.fixture.service.fault("GET", "/erp/project/cost-entry/" + id.toStdString(),
                                    Fault::reply(ServiceBody::parse(reply.toStdString())));
    }
    ProjectCostEntryRepository repository = world.factory();
    const auto outcome = awaitOutcome(repository.loadForEdit(id));
    QTEST(failureOf(outcome.error), "failure");
    // Reached for the first row alone. Blanks are ignored when matching " 15 " with 15, but the
    // value handed out keeps them. The amount 1200.5 becomes the text "1200.5" without padding to
    // two decimals, the numeric project id becomes "1001", and the null remark stays unset.
    if (outcome.value) {
        QCOMPARE(outcome.value->costEntryId, std::optional<QString>(QStringLiteral(" 15 ")));
        QCOMPARE(outcome.value->costAmount, QStringLiteral("1200.5"));
        QCOMPARE(outcome.value->projectId, std::optional<QString>(QStringLiteral("1001")));
        QCOMPARE(outcome.value->paymentMethod, CostPaymentMethod::peerCompany);
        QVERIFY(!outcome.value->remark);
    }
}

void TestProjectCostEntryRepository::factorySavesAndUploads()
{
    CostEntryRepositoryWorld world(false);
    ProjectCostEntryRepository repository = world.factory();
    ProjectCostEntrySubmitBo entry = projectEntry();
    entry.remark = QStringLiteral("  现场材料  ");
    const auto created = awaitOutcome(repository.create(entry));
    QVERIFY2(created.done && !created.error, qPrintable(failureOf(created.error)));
    QCOMPARE(world.routes->created(false).size(), std::size_t(1));
    // Comparing the dumped text checks key order as well as values: the stored body must be what
    // the entry's own toJson() gives, with nothing added or removed on the way.
    QCOMPARE(world.routes->created(false).back().dump(), entry.toJson().dump());

    // The same entry is turned into a company cost while its projectId is still set. The body sent
    // must leave that id out, so a cost changed from project to company does not drag its old
    // project along.
    entry.costEntryId = QStringLiteral("16");
    entry.entryType = CostEntryType::adminPayment;
    const auto updated = awaitOutcome(repository.update(entry));
    QVERIFY2(updated.done && !updated.error, qPrintable(failureOf(updated.error)));
    QCOMPARE(world.fixture.service.requestCount("PUT", "/erp/project/cost-entry"), std::size_t(1));
    QVERIFY(!world.routes->updated(false).back().contains("projectId"));
    const auto reread = awaitOutcome(repository.loadForEdit(QStringLiteral("16")));
    QVERIFY2(reread.value, qPrintable(failureOf(reread.error)));
    QCOMPARE(reread.value->entryType, CostEntryType::adminPayment);
    // The entry was given a remark with two blanks on each side. After the update and a fresh read
    // it comes back trimmed, which also proves that the update reached entry 16, whose seed has no
    // remark.
    QCOMPARE(reread.value->remark, std::optional<QString>(QStringLiteral("现场材料")));

    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("receipt.pdf"));
    // The local file is receipt.pdf, but the name passed as second argument is the one the stored
    // file must show when it is listed again by its ossId.
    const auto uploaded = awaitOutcome(repository.uploadAttachment(path, QStringLiteral("发票.pdf")));
    QVERIFY2(uploaded.value, qPrintable(failureOf(uploaded.error)));
    QVERIFY(!uploaded.value->ossId.isEmpty());
    const auto listed = awaitOutcome(repository.loadAttachments(uploaded.value->ossId));
    QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
    QCOMPARE(listed.value->size(), 1);
    QCOMPARE(listed.value->at(0).name, QStringLiteral("发票.pdf"));
}

void TestProjectCostEntryRepository::avPayload_data()
{
    // kind selects how avPayload builds the entry, and body is the exact JSON expected. Key order
    // counts, because the texts are compared after dumping. Text fields the entry leaves unset go
    // out as "", while ids that do not apply are left out altogether.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("body");
    QTest::newRow("cash company entry")
        << 0
        << R"({"entryType":"admin_payment","costType":"111","costAmount":"420.60","costDate":"2026-04-08 00:00:00",)"
           R"("paymentMethod":"cash","payeeName":"林悦","centralSupplierFlag":"N","supplierName":"","peerName":"",)"
           R"("bankName":"","bankAccount":"","attachmentUrl":"","remark":"","projectNo":"","projectNameSnapshot":"",)"
           R"("clientNameSnapshot":"","clientPrincipalSnapshot":"","projectManagerNameSnapshot":""})";
    // Credit payment sets centralSupplierFlag to "Y" even though no supplier id is known. The
    // supplier name keeps its blanks, and the peer name that the test fills in is sent as "".
    QTest::newRow("supplier credit without supplier id")
        << 1
        << R"({"entryType":"project_payment","projectId":"1001","costType":"101","costAmount":"1200.50",)"
           R"("costDate":"2026-03-01 00:00:00","paymentMethod":"credit","supplierName":" 上海宏建建材 ","payeeName":"张三",)"
           R"("projectNo":"XM1001","projectNameSnapshot":"滨江改造","clientNameSnapshot":"华东建设",)"
           R"("centralSupplierFlag":"Y","peerName":"","bankName":"","bankAccount":"","attachmentUrl":"","remark":"",)"
           R"("clientPrincipalSnapshot":"","projectManagerNameSnapshot":""})";
    // Paying through a peer company turns the flag to "N", blanks the supplier name and leaves out
    // the supplier id, although the entry has both. The peer's id and name are sent instead.
    QTest::newRow("peer company edit")
        << 2
        << R"({"costEntryId":"15","entryType":"project_payment","projectId":"1001","costType":"101",)"
           R"("costAmount":"1200.50","costDate":"2026-03-01 00:00:00","paymentMethod":"peer_company",)"
           R"("supplierName":"","payeeName":"张三","bankName":"工行","projectNo":"XM1001",)"
           R"("projectNameSnapshot":"滨江改造","clientNameSnapshot":"华东建设","centralSupplierFlag":"N",)"
           R"("peerProfileId":"7000","peerName":"上海声景视听","bankAccount":"","attachmentUrl":"","remark":"",)"
           R"("clientPrincipalSnapshot":"","projectManagerNameSnapshot":""})";
}

void TestProjectCostEntryRepository::avPayload()
{
    QFETCH(int, kind);
    QFETCH(QString, body);
    CostEntryRepositoryWorld world(true);
    AvProjectCostEntryRepository repository = world.av();
    ProjectCostEntrySubmitBo entry;
    if (kind == 0) {
        entry = companyCashEntry();
        // A company cost paid in cash has no use for a project or a supplier. Both ids are set
        // here to prove that neither gets into the body.
        entry.projectId = QStringLiteral("1001");
        entry.supplierId = QStringLiteral("301");
    } else {
        entry = projectEntry();
        // Both status fields are set on the entry but are missing from the expected bodies: a save
        // must not send a workflow state back to the service.
        entry.status = QStringLiteral("submitted");
        entry.approveStatus = QStringLiteral("back");
    }
    if (kind == 1) {
        entry.paymentMethod = CostPaymentMethod::credit;
        entry.supplierName = QStringLiteral(" 上海宏建建材 ");
        entry.peerName = QStringLiteral("不该发送");
    }
    if (kind == 2) {
        entry.costEntryId = QStringLiteral("15");
        entry.paymentMethod = CostPaymentMethod::peerCompany;
        entry.peerProfileId = QStringLiteral("7000");
        entry.peerName = QStringLiteral("上海声景视听");
        entry.supplierId = QStringLiteral("301");
        entry.supplierName = QStringLiteral("上海宏建建材");
        entry.bankName = QStringLiteral("工行");
    }
    // Just the third row carries an id and updates; the other two create. Both kinds go to the
    // same /save path on the AV side, so the method, PUT or POST, is what separates them in the
    // count below.
    const auto saved = awaitOutcome(kind == 2 ? repository.update(entry) : repository.create(entry));
    QVERIFY2(saved.done && !saved.error, qPrintable(failureOf(saved.error)));
    const std::optional<OrderedJson> sent = world.routes->lastSaved(true);
    QVERIFY(sent);
    // The expected text is parsed and dumped again so that both sides have the same formatting;
    // the ordered JSON type keeps the key order through that step.
    QCOMPARE(QString::fromStdString(sent->dump()),
             QString::fromStdString(ServiceBody::parse(body.toStdString()).dump()));
    QCOMPARE(world.fixture.service.requestCount(kind == 2 ? "PUT" : "POST", "/av/project/cost-entry/save"),
             std::size_t(1));
    // payload() called directly must match what went over the wire, so the request body comes from
    // that function with no later changes.
    QCOMPARE(QString::fromStdString(AvProjectCostEntryRepository::payload(entry).dump()),
             QString::fromStdString(sent->dump()));
}

void TestProjectCostEntryRepository::avPayloadRefusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("failure");
    // A project cost needs a project id, number and name that are not blank, and a peer payment
    // needs the peer's id and name. The rows take away one of them at a time, spread over create
    // and update, since both pass through the same checks.
    const QString snapshot = QStringLiteral("state: 关联项目快照不完整，请重新选择项目");
    const QString peer = QStringLiteral("state: 请选择同行公司");
    QTest::newRow("empty project number") << "projectNo" << false << snapshot;
    QTest::newRow("blank project id") << "projectId" << false << snapshot;
    QTest::newRow("no project name") << "projectName" << true << snapshot;
    QTest::newRow("peer without id") << "peerId" << false << peer;
    QTest::newRow("peer without name") << "peerName" << true << peer;
    QTest::newRow("company entry needs no project") << "company" << false << "none";
}

void TestProjectCostEntryRepository::avPayloadRefusals()
{
    QFETCH(QString, change);
    QFETCH(bool, update);
    CostEntryRepositoryWorld world(true);
    AvProjectCostEntryRepository repository = world.av();
    ProjectCostEntrySubmitBo entry = projectEntry();
    // Set for the creates too, where it does no harm. The update rows need it, or they would fail
    // on the missing id before reaching the check under test.
    entry.costEntryId = QStringLiteral("15");
    if (change == QLatin1String("projectNo")) {
        entry.projectNo = QString();
    } else if (change == QLatin1String("projectId")) {
        entry.projectId = QStringLiteral("  ");
    } else if (change == QLatin1String("projectName")) {
        entry.projectNameSnapshot.reset();
    } else if (change == QLatin1String("company")) {
        entry.entryType = CostEntryType::adminPayment;
        entry.projectId.reset();
        entry.projectNo.reset();
        entry.projectNameSnapshot.reset();
    } else {
        // Handles both peer rows. The field under test is emptied and the other keeps a good
        // value, so the failure can have one cause. The id is a set but empty text and the name an
        // unset optional, which covers both forms of missing.
        entry.paymentMethod = CostPaymentMethod::peerCompany;
        entry.peerProfileId = change == QLatin1String("peerId") ? QString() : QStringLiteral("7000");
        entry.peerName = change == QLatin1String("peerName") ? std::nullopt
                                                             : std::optional(QStringLiteral("上海声景视听"));
    }
    // Counted once the world is ready, so that requests made while setting it up do not disturb
    // the comparison.
    const std::size_t before = world.requests();
    const auto outcome = awaitOutcome(update ? repository.update(entry) : repository.create(entry));
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    // A refusal has to come before anything is sent: zero new requests on failure, exactly one for
    // the company entry that passes.
    QCOMPARE(world.requests(), before + (outcome.error ? 0 : 1));
}

void TestProjectCostEntryRepository::avRights_data()
{
    // Creating and editing are separate rights, and one does not stand in for the other: the first
    // row has the edit right and is still refused. An upload is content with either.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("mayCreate");
    QTest::addColumn<bool>("mayEdit");
    QTest::addColumn<QString>("failure");
    QTest::newRow("create without the create right")
        << "create" << false << true << "state: 当前无新增成本录入权限";
    QTest::newRow("update without the edit right")
        << "update" << true << false << "state: 当前无成本录入修改权限";
    QTest::newRow("edit read without the edit right")
        << "edit" << true << false << "state: 当前无成本录入修改权限";
    // The edit right is present here, so the failure is about the id and not about permission. The
    // id used is made of blanks, which counts as missing.
    QTest::newRow("update without id")
        << "update without id" << false << true << "state: 修改缺少成本录入单号";
    QTest::newRow("upload with neither right")
        << "upload" << false << false << "state: 当前无成本录入写入权限";
    QTest::newRow("upload with the edit right") << "upload" << false << true << "none";
    // With both rights granted, the id "a/b" is still turned down on the client side. The text
    // shows the encoded path, a%2Fb, and no request goes out.
    QTest::newRow("not an av id") << "not an id" << true << true
                                  << "state: AV 项目管理未适配此操作：/av/project/cost-entry/a%2Fb";
}

void TestProjectCostEntryRepository::avRights()
{
    QFETCH(QString, operation);
    CostEntryRepositoryWorld world(true);
    QFETCH(bool, mayCreate);
    QFETCH(bool, mayEdit);
    *world.mayCreate = mayCreate;
    *world.mayEdit = mayEdit;
    // The flags were set just before, but the order is not critical: the callbacks read them at
    // each check, not when the repository is built.
    AvProjectCostEntryRepository repository = world.av();
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("receipt.pdf"));
    const std::size_t before = world.requests();
    // The calls give outcomes of different types, so just the error is kept; a null one stands for
    // success and reads as "none".
    std::exception_ptr error;
    if (operation == QLatin1String("upload")) {
        error = awaitOutcome(repository.uploadAttachment(path, QStringLiteral("receipt.pdf"))).error;
    } else if (operation == QLatin1String("update without id")) {
        ProjectCostEntrySubmitBo entry = projectEntry();
        entry.costEntryId = QStringLiteral("  ");
        error = awaitOutcome(repository.update(entry)).error;
    } else if (operation == QLatin1String("not an id")) {
        error = awaitOutcome(repository.loadForEdit(QStringLiteral("a/b"))).error;
    } else {
        error = awaitOutcome(run(repository, operation)).error;
    }
    QTEST(failureOf(error), "failure");
    QCOMPARE(world.requests(), before + (error ? 0 : 1));
}

void TestProjectCostEntryRepository::avEditRightLostDuringTheRead()
{
    CostEntryRepositoryWorld world(true);
    auto asked = std::make_shared<int>(0);
    // Grants the right on the first question and denies it from the second on: the counter goes to
    // 1 and gives true, then to 2 and gives false.
    AvProjectCostEntryRepository repository = world.av([asked] { return ++*asked == 1; });
    const auto outcome = awaitOutcome(repository.loadForEdit(QStringLiteral("15")));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 当前无成本录入修改权限"));
    // Two questions and one request show the order: the right is checked, the entry is fetched,
    // and the right is checked again before the result is handed out. An answer that arrives after
    // the right is gone must not open the entry for editing.
    QCOMPARE(*asked, 2);
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/project/cost-entry/15"), std::size_t(1));
}

void TestProjectCostEntryRepository::avListsAreStrict_data()
{
    // The counterpart of factoryListsAreLenient. Null data, a rows list in place of data, or one
    // number among the objects each fail the whole list instead of being skipped or read as empty.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("failure");
    QTest::newRow("null data") << R"({"code":200,"data":null})"
                               << "format: 选项响应格式错误";
    QTest::newRow("rows instead of data") << R"({"code":200,"rows":[{"typeId":1}],"total":1})"
                                          << "format: 选项响应格式错误";
    QTest::newRow("number among objects") << R"({"code":200,"data":[{"typeId":1},2]})"
                                          << "format: 选项响应格式错误";
    // There is no fallback text on this side. The two blanks follow the prefix's own space, so the
    // expected text ends in three, and an envelope without a message leaves the prefix alone.
    QTest::newRow("blank message kept") << R"({"code":500,"msg":"  "})"
                                        << "api:   ";
    QTest::newRow("no message") << R"({"code":601})"
                                << "api: ";
}

void TestProjectCostEntryRepository::avListsAreStrict()
{
    QFETCH(QString, reply);
    CostEntryRepositoryWorld world(true);
    // The cost types have one address for both sides, under /erp, even in an AV world.
    world.fixture.service.fault("GET", "/erp/base/cost-entry-type/options",
                                Fault::reply(ServiceBody::parse(reply.toStdString())));
    AvProjectCostEntryRepository repository = world.av();
    const auto outcome = awaitOutcome(repository.loadCostTypes(CostEntryType::projectPayment));
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
}

void TestProjectCostEntryRepository::avReads()
{
    CostEntryRepositoryWorld world(true, demoAvCostEntries());
    AvProjectCostEntryRepository repository = world.av();

    // Company costs are offered the reserve-fund loan type of project costs too; a disabled type is not.
    const auto types = awaitOutcome(repository.loadCostTypes(CostEntryType::adminPayment));
    QVERIFY2(types.value, qPrintable(failureOf(types.error)));
    QStringList names;
    for (const CostEntryTypeOption &option : *types.value) {
        names.append(option.typeName);
    }
    // The order is part of the check. The query below names no entryType, so the service does not
    // narrow the list to company types; that choice is made after the reply has arrived.
    QCOMPARE(names,
             (QStringList{QStringLiteral("备用金借款"), QStringLiteral("办公费"), QStringLiteral("差旅费")}));
    QCOMPARE(world.lastTarget(),
             QStringLiteral("/erp/base/cost-entry-type/options?pageNum=1&pageSize=500&status=enabled"));

    const auto peers = awaitOutcome(repository.loadPeers());
    QVERIFY2(peers.value, qPrintable(failureOf(peers.error)));
    QCOMPARE(peers.value->size(), 3);
    QCOMPARE(peers.value->at(0).customerShortName, QStringLiteral("声景视听"));
    QCOMPARE(world.lastTarget(),
             QStringLiteral("/av/selector/invoice-profile/options?pageNum=1&pageSize=200&status=enabled"));

    const auto projects = awaitOutcome(repository.loadProjects());
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    QCOMPARE(projects.value->size(), 14);
    QCOMPARE(world.lastTarget(), QStringLiteral("/av/selector/project/data-scope/options?selectable=true"));
    // Taken from the third option, not the first, so a detail read that ignored the id and
    // returned the first project would be noticed.
    const QString projectId = projects.value->at(2).id;
    const auto detail = awaitOutcome(repository.loadProject(projectId));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(*detail.value, projects.value->at(2));

    // The reply describes project 9 while another one was asked for. The repository compares the
    // two ids and refuses, so a form cannot take over the data of a project that was not chosen.
    world.fixture.service.fault("GET", "/av/selector/project/data-scope/" + projectId.toStdString(),
                                Fault::reply(ServiceBody::ok({{"projectId", "9"}})));
    QCOMPARE(failureOf(awaitOutcome(repository.loadProject(projectId)).error),
             QStringLiteral("state: 项目详情与选择的项目不一致"));
    // An empty array where an object is due is a format failure. Just the prefix is compared, so
    // the wording after it may change.
    world.fixture.service.fault("GET", "/av/selector/project/data-scope/" + projectId.toStdString(),
                                Fault::reply(ServiceBody::ok(OrderedJson::array())));
    QVERIFY(failureOf(awaitOutcome(repository.loadProject(projectId)).error)
                .startsWith(QStringLiteral("format: ")));

    const auto suppliers = awaitOutcome(repository.loadSuppliers(QString()));
    QVERIFY2(suppliers.value, qPrintable(failureOf(suppliers.error)));
    QCOMPARE(suppliers.value->size(), 3);
    QCOMPARE(world.lastTarget(), QStringLiteral("/av/selector/supplier/options?status=enabled"));
}

void TestProjectCostEntryRepository::avEditRead_data()
{
    // As on the factory side, " 15 " matches 15 and another id is refused, but here both detail
    // failures are of the state kind instead of api. A failed envelope keeps its blank message,
    // hence the two spaces at the end of the last row.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("failure");
    QTest::newRow("stored id with blanks") << ""
                                           << "none";
    QTest::newRow("another entry") << R"({"code":200,"data":{"costEntryId":"17"}})"
                                   << "state: 成本录入详情与当前单据不一致";
    QTest::newRow("not an object") << R"({"code":200,"data":"15"})"
                                   << "state: 成本录入详情响应格式异常";
    QTest::newRow("failed envelope") << R"({"code":500,"msg":" "})"
                                     << "api:  ";
}

void TestProjectCostEntryRepository::avEditRead()
{
    QFETCH(QString, reply);
    CostEntryRepositoryWorld world(true);
    if (!reply.isEmpty()) {
        world.fixture.service.fault("GET", "/av/project/cost-entry/15",
                                    Fault::reply(ServiceBody::parse(reply.toStdString())));
    }
    AvProjectCostEntryRepository repository = world.av();
    const auto outcome = awaitOutcome(repository.loadForEdit(QStringLiteral("15")));
    QTEST(failureOf(outcome.error), "failure");
    if (outcome.value) {
        // These fields have to survive the read, or an entry paid through a peer would fail the
        // peer check when saved again. approveStatus is read as well, although the save body
        // leaves it out.
        QCOMPARE(outcome.value->peerProfileId, std::optional<QString>(QStringLiteral("7000")));
        QCOMPARE(outcome.value->peerName, std::optional<QString>(QStringLiteral("上海声景视听")));
        QCOMPARE(outcome.value->approveStatus, std::optional<QString>(QStringLiteral("back")));
    }
}

void TestProjectCostEntryRepository::avUpload_data()
{
    // result is the ossId, address and file name joined by "|", or the failure text. The first row
    // is empty in both columns because the seeded route makes up its own id, which avUpload checks
    // in another way.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("result");
    QTest::newRow("stored") << ""
                            << "";
    // Without a name in the reply, the one passed to the upload is used. The local file is
    // local.pdf, and that name must not show up.
    QTest::newRow("no file name") << R"({"code":200,"data":{"ossId":"91","url":"https://oss/91"}})"
                                  << "91|https://oss/91|收据.pdf";
    // An address is optional and reads as empty, giving two bars in a row, and the numeric id 92
    // becomes text. The ossId is the one part that must be there, as the next row shows.
    QTest::newRow("no address") << R"({"code":200,"data":{"ossId":92,"fileName":"存档.pdf"}})"
                                << "92||存档.pdf";
    QTest::newRow("empty ossId") << R"({"code":200,"data":{"ossId":"","url":"u"}})"
                                 << "state: 附件上传返回格式异常";
    QTest::newRow("data a text") << R"({"code":200,"data":"93"})"
                                 << "state: 附件上传返回格式异常";
    QTest::newRow("refused") << R"({"code":500,"msg":"存储空间不足"})"
                             << "api: 存储空间不足";
}

void TestProjectCostEntryRepository::avUpload()
{
    QFETCH(QString, reply);
    CostEntryRepositoryWorld world(true);
    *world.mayEdit = false;
    // The edit right has just been withdrawn while the create right stays, so these uploads go
    // through on the create right alone. Together with the edit-only row in avRights, this covers
    // both halves of the rule.
    if (!reply.isEmpty()) {
        world.fixture.service.fault("POST", "/resource/oss/upload",
                                    Fault::reply(ServiceBody::parse(reply.toStdString())));
    }
    AvProjectCostEntryRepository repository = world.av();
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("local.pdf"));
    const auto outcome = awaitOutcome(repository.uploadAttachment(path, QStringLiteral("收据.pdf")));
    QVERIFY(outcome.done);
    QFETCH(QString, result);
    // The stored id is not known beforehand, so it is proved by use: one file was received under
    // the given name, and listing by the returned id finds it.
    if (reply.isEmpty()) {
        QVERIFY2(outcome.value, qPrintable(failureOf(outcome.error)));
        QCOMPARE(world.files->uploads().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(world.files->uploads().back().fileName), QStringLiteral("收据.pdf"));
        const auto listed = awaitOutcome(repository.loadAttachments(outcome.value->ossId));
        QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
        QCOMPARE(listed.value->size(), 1);
        return;
    }
    const QString read =
        outcome.value ? QStringList{outcome.value->ossId, outcome.value->url, outcome.value->fileName}.join(
                            QLatin1Char('|'))
                      : failureOf(outcome.error);
    QCOMPARE(read, result);
}

void TestProjectCostEntryRepository::avScopeChangeRefusesEveryCall()
{
    CostEntryRepositoryWorld world(true);
    AvProjectCostEntryRepository repository = world.av();
    // Signing out after the repository was built leaves it tied to a sign-in that is over. The
    // rights are still granted by the flags, so the refusals below can come from the changed scope
    // alone.
    QVERIFY(world.fixture.signOut());
    // Counted after the sign-out, so a request made by the sign-out itself would not be mistaken
    // for one made by a refused call.
    const std::size_t before = world.requests();
    const QString changed = QStringLiteral("state: 登录状态已变化，请重新进入项目管理");
    // Names each operation that run() knows. A branch added there should be added here too,
    // because the test cannot notice one that is left out.
    for (const char *operation : {"types", "projects", "project", "suppliers", "edit", "create", "update"}) {
        QCOMPARE(failureOf(awaitOutcome(run(repository, QString::fromLatin1(operation))).error), changed);
    }
    QCOMPARE(failureOf(awaitOutcome(repository.loadPeers()).error), changed);
    QCOMPARE(failureOf(awaitOutcome(repository.loadAttachments(QStringLiteral("1"))).error), changed);
    // No file is prepared at this path. The expected text is still the one about the sign-in, so
    // that check comes before any complaint about the file.
    QCOMPARE(
        failureOf(
            awaitOutcome(repository.uploadAttachment(QStringLiteral("/tmp/x"), QStringLiteral("x"))).error),
        changed);
    QCOMPARE(world.requests(), before);
}

void TestProjectCostEntryRepository::savedEntriesReachTheLists()
{
    CostEntryRoutesSeed seed = demoFactoryCostEntries();
    // Taken from the seed so that the later counts follow the demo data when it grows: the create
    // gives one more than this, and the double delete ends at one less.
    const std::size_t seeded = seed.entries.size();
    CostEntryRepositoryWorld world(false, seed);
    ProjectCostEntryRepository repository = world.factory();
    ProjectCostEntrySubmitBo entry = projectEntry();
    // Type 105 is the reserve-fund loan, and the list and the summary are both filtered by it. The
    // new entry must join the ones already in the demo data.
    entry.costType = QStringLiteral("105");
    entry.costDate = QString::number(QDate::currentDate().year()) + QStringLiteral("-11-30 00:00:00");
    QVERIFY(awaitOutcome(repository.create(entry)).done);
    QCOMPARE(world.routes->count(false), seeded + 1);

    const auto page = awaitOutcome(
        world.fixture.client->getRawMap(QStringLiteral("/erp/project/cost-entry/list"), {},
                                        {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                         {QStringLiteral("pageSize"), QStringLiteral("3")},
                                         {QStringLiteral("costType"), QStringLiteral("105")},
                                         {QStringLiteral("orderByColumn"), QStringLiteral("costAmount")},
                                         {QStringLiteral("isAsc"), QStringLiteral("descending")}}));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // Total 3 is the new entry plus two from the demo data, and a page size of 3 shows them
    // together. Sorted by amount from high to low, 3000.00 comes first and the new 1200.50 last.
    QCOMPARE(page.value->at("total"), OrderedJson(3));
    const OrderedJson &rows = page.value->at("rows");
    QCOMPARE(rows.size(), std::size_t(3));
    QCOMPARE(rows.at(0).at("costAmount"), OrderedJson("3000.00"));
    QCOMPARE(rows.at(2).at("costAmount"), OrderedJson("1200.50"));
    // The request held the type's id and no type or creator name. The routes fill both in when the
    // entry is listed, so a created entry looks like a seeded one.
    QCOMPARE(rows.at(2).at("costTypeName"), OrderedJson("备用金借款"));
    QCOMPARE(rows.at(2).at("createByName"), OrderedJson("管理员"));

    const auto summary =
        awaitOutcome(world.fixture.client->get(QStringLiteral("/erp/project/cost-entry/personal-summary"),
                                               {{QStringLiteral("costType"), QStringLiteral("105")}}));
    QVERIFY2(summary.value, qPrintable(failureOf(summary.error)));
    // The sum is a bare JSON number, so it dumps without quotes and without a second decimal. It
    // fits the list: 6200.5 less 3000.00 and 1200.50 leaves 2000 for the middle row, which lies
    // between the two as the sort order requires.
    QCOMPARE(QString::fromStdString(summary.value->data.dump()), QStringLiteral("6200.5"));

    // A paid supplier-credit entry is refused, and nothing of the request is deleted.
    const auto refused =
        awaitOutcome(world.fixture.client->del(QStringLiteral("/erp/project/cost-entry/810012,810013")));
    // The refusal arrives as a normal value with success set to false, not as an error, so both
    // parts have to be checked. Entry 810013 could be deleted on its own, as the next request
    // shows, but it stays because 810012 was named with it.
    QVERIFY(refused.value && !refused.value->success);
    QCOMPARE(world.routes->count(false), seeded + 1);
    const auto removed =
        awaitOutcome(world.fixture.client->del(QStringLiteral("/erp/project/cost-entry/810013,810011")));
    QVERIFY(removed.value && removed.value->success);
    // Two entries leave: seeded + 1 - 2 gives seeded - 1.
    QCOMPARE(world.routes->count(false), seeded - 1);
    // The newest recorded delete holds both ids as they were sent, in the same order and as one
    // request.
    QCOMPARE(world.routes->deletes(false).back(), std::string("810013,810011"));
}

// Supplies the program's entry point for this test class. The moc output is included after it
// because the class with Q_OBJECT is defined in a source file, and the generated code needs the
// complete class definition above it.
APP_TEST_MAIN(TestProjectCostEntryRepository)
#include "test_project_cost_entry_repository.moc"
