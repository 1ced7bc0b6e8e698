/*
 * Runs the workflow definition API and its page controller against a test service whose replies,
 * delays and failures are set by each test. A DefinitionWorld installs the routes, starts the
 * service, signs in and builds the controller over a repository and the API. Tests then either
 * call the API directly and compare the decoded rows or failure text, or drive the controller and
 * compare the ids of its page. Two shared flags stand for the read and delete rights and can be
 * flipped while a request is under way. Delayed replies hold a request open, so that the state
 * between sending and answering can be checked.
 */
#include "core/errors.h"
#include "features/workflow_admin/desktop_workflow_definition_controller.h"
#include "service/fault.h"
#include "service/workflow_admin_routes.h"

#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>
#include <memory>

namespace {

// Everything one test needs, built afresh in each test or data row. The controller is declared
// last and so is destroyed first, while the fixture whose client its API was built on still
// exists.
struct DefinitionWorld
{
    ApiFixture f;
    std::shared_ptr<WorkflowAdminRouteState> routes;
    // The rights are held through shared pointers because the check functions copy the pointer. A
    // change made here is seen at once by checks handed out earlier, and the flag lives as long as
    // any check does.
    std::shared_ptr<std::atomic<bool>> mayRead = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayDelete = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<DesktopWorkflowDefinitionController> controller;

    // The order matters: routes go in before the service starts, and the sign-in comes before
    // api(), which dereferences the fixture's scope and client.
    explicit DefinitionWorld(WorkflowAdminRoutesSeed seed = sampleWorkflowAdminSeed())
    {
        routes = installWorkflowAdminRoutes(f.service, std::move(seed));
        f.service.start();
        f.signIn();
        controller = std::make_unique<DesktopWorkflowDefinitionController>(
            canDelete(), canRead(), std::make_shared<const DesktopWorkflowDefinitionRepository>(api()));
    }

    DesktopWorkflowDefinitionController::Check canRead() const
    {
        return [read = mayRead] { return read->load(); };
    }
    // Deleting asks for both rights, so with mayRead false this check fails whatever mayDelete
    // says.
    DesktopWorkflowDefinitionController::Check canDelete() const
    {
        return [read = mayRead, del = mayDelete] { return read->load() && del->load(); };
    }
    // Builds a new API on each call from the fixture's current scope and client. The delete check
    // comes first in the argument list and the read check second; both have the same type, so the
    // compiler would not notice a swap.
    DesktopWorkflowDefinitionApi api() const
    {
        return DesktopWorkflowDefinitionApi::scoped(canDelete(), canRead(), *f.scope(), *f.client);
    }
    // Sets a fixed reply for one route. The key is the method, a space and the path without a
    // query, such as "GET /workflow/definition/list"; a second call for the same key replaces the
    // first. The body must be valid JSON, since parse() throws otherwise.
    void reply(const std::string &route, const QByteArray &body)
    {
        routes->change([&](WorkflowAdminRoutesSeed &seed) {
            seed.replies[route] = nlohmann::ordered_json::parse(body.toStdString());
        });
    }
    // Gives the newest request as "METHOD target", query included, or an empty string when nothing
    // was sent since the start or the last clearRequests().
    std::string lastTarget() const
    {
        const auto requests = f.service.requests();
        return requests.empty() ? std::string() : requests.back().method + " " + requests.back().target;
    }
    // Puts the page into one text: the ids in order, a slash and the total. Rows 23, 24 and 25 of
    // 23 records read "23,24,25/23", and an empty page reads "/0".
    QString rows() const
    {
        QStringList ids;
        for (const DesktopWorkflowDefinition &definition : controller->rows()) {
            ids.append(definition.id);
        }
        return ids.join(QLatin1Char(',')) + QStringLiteral("/") + QString::number(controller->total());
    }
};

// Seeds definitions with the ids "1" to count, in that order, so that the rows of a page can be
// worked out by hand. The service lets the tests delete these, unlike 1001 of the sample seed.
WorkflowAdminRoutesSeed definitionsOf(int count)
{
    WorkflowAdminRoutesSeed seed;
    for (int i = 1; i <= count; ++i) {
        seed.definitions.push_back(workflowDefinitionRecord(std::to_string(i), "流程" + std::to_string(i),
                                                            100, "业务审批", "1", 1, 0));
    }
    return seed;
}

// Writes each option as id|path|parentId|label, joined by semicolons in list order, so that one
// comparison covers order, nesting and labels.
QString optionsText(const QList<DesktopWorkflowCategoryOption> &options)
{
    QStringList parts;
    for (const DesktopWorkflowCategoryOption &option : options) {
        parts.append(option.id + QLatin1Char('|') + option.path + QLatin1Char('|') + option.parentId +
                     QLatin1Char('|') + option.label);
    }
    return parts.join(QLatin1Char(';'));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and one with a matching _data
// slot once per row. Since each builds its own world, no state passes from one to the next.
class TestDesktopWorkflowDefinitions final : public QObject
{
    Q_OBJECT

private slots:
    void listReplies_data();
    void listReplies();
    void queryParameters_data();
    void queryParameters();
    void categoryTree_data();
    void categoryTree();
    void deletesAndRights();
    void aNewQueryEmptiesThePageAndStaleRepliesAreDropped();
    void deleteAdjustsThePageBeforeTheReload();
    void deleteRefusals();
    void selectionAndCategories();
};

void TestDesktopWorkflowDefinitions::listReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    // Per row "id|flowName|categoryName|version|isPublish|activityStatus" and the total, or the failure.
    QTest::addColumn<QString>("expected");
    // Code and total may arrive as text, and a numeric id becomes text. The flow name is trimmed
    // while the category name keeps its leading blank. A total of 3 beside a single row is
    // accepted, since a page need not hold all records.
    QTest::newRow("numbers as text")
        << QByteArray(
               R"({"code":"200","total":"3","rows":[{"id":7,"flowName":" 请假 ","categoryName":" 人事",)"
               R"("version":2,"isPublish":"1","activityStatus":0}]})")
        << "7|请假| 人事|2|1|0/3";
    // Code 0 counts as success like 200. Neither true nor 1.0 is taken as a whole number, so both
    // states stay empty and show as "-", and the absent category and version become empty texts.
    QTest::newRow("states that are no whole numbers")
        << QByteArray(R"({"code":0,"total":1,"rows":[{"id":"8","flowName":"报销","isPublish":true,)"
                      R"("activityStatus":1.0}]})")
        << "8|报销|||-|-/1";
    // Rows and total are in order here, yet a reply without a code is a failure. With no msg to
    // show, the fallback text is used.
    QTest::newRow("no code") << QByteArray(R"({"total":0,"rows":[]})")
                             << "ApiException: 获取流程定义失败 (statusCode: null, code: null)";
    // A msg in the reply takes the place of the fallback text, and the reply's own code is carried
    // along in the exception.
    QTest::newRow("its msg") << QByteArray(R"({"code":500,"msg":"无权限"})")
                             << "ApiException: 无权限 (statusCode: null, code: 500)";
    // A code of success with an unusable shape gives a FormatException rather than an
    // ApiException, so the two kinds of failure stay apart.
    QTest::newRow("negative total") << QByteArray(R"({"code":200,"total":-1,"rows":[]})")
                                    << "FormatException: 流程定义列表响应格式异常";
    QTest::newRow("no rows") << QByteArray(R"({"code":200,"total":1})")
                             << "FormatException: 流程定义列表响应格式异常";
    QTest::newRow("a row no object") << QByteArray(R"({"code":200,"total":1,"rows":[1]})")
                                     << "FormatException: 流程定义行格式异常";
    // The name is blank once trimmed, and that fails the whole reply; the row is not skipped.
    QTest::newRow("a blank flow name")
        << QByteArray(R"({"code":200,"total":1,"rows":[{"id":1,"flowName":" "}]})")
        << "FormatException: 流程定义缺少身份或名称";
}

// Feeds one raw body through the real request path and folds the decoded list or the failure into
// a single text, so that good and bad replies share one expected column.
void TestDesktopWorkflowDefinitions::listReplies()
{
    QFETCH(QByteArray, body);
    DefinitionWorld w;
    w.reply("GET /workflow/definition/list", body);
    const auto outcome = awaitOutcome(w.api().list(DesktopWorkflowDefinitionQuery()));
    QString seen;
    if (outcome.value) {
        QStringList rows;
        // An absent state is written as "-" to keep it apart from a real 0.
        const auto state = [](const std::optional<int> &value) {
            return value ? QString::number(*value) : QStringLiteral("-");
        };
        for (const DesktopWorkflowDefinition &row : outcome.value->rows) {
            rows.append(QStringList{row.id, row.flowName, row.categoryName, row.version, state(row.isPublish),
                                    state(row.activityStatus)}
                            .join(QLatin1Char('|')));
        }
        seen = rows.join(QLatin1Char(';')) + QStringLiteral("/") + QString::number(outcome.value->total);
    } else {
        seen = failureListText(outcome.error);
    }
    QTEST(seen, "expected");
}

void TestDesktopWorkflowDefinitions::queryParameters_data()
{
    QTest::addColumn<QString>("flowName");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("unpublished");
    QTest::addColumn<QString>("target");
    QTest::newRow("defaults") << ""
                              << "" << false << "GET /workflow/definition/list?pageNum=1&pageSize=10";
    // The unpublished flag picks another path; it is not sent as a query parameter.
    QTest::newRow("unpublished") << ""
                                 << "" << true
                                 << "GET /workflow/definition/unPublishList?pageNum=1&pageSize=10";
    // A name of blanks and the category "0" both mean no filter, so the target equals that of the
    // defaults.
    QTest::newRow("blank name, category 0")
        << "  "
        << "0" << false << "GET /workflow/definition/list?pageNum=1&pageSize=10";
    // The name is trimmed before it is percent-encoded as UTF-8, three bytes for each of the two
    // characters; the blanks around it leave no %20 behind.
    QTest::newRow("name trimmed, a category")
        << " 请假 "
        << "210" << false
        << "GET /workflow/definition/list?pageNum=1&pageSize=10&flowName=%E8%AF%B7%E5%81%87&category=210";
}

void TestDesktopWorkflowDefinitions::queryParameters()
{
    QFETCH(QString, flowName);
    QFETCH(QString, category);
    QFETCH(bool, unpublished);
    DefinitionWorld w;
    const DesktopWorkflowDefinitionQuery query =
        DesktopWorkflowDefinitionQuery().copyWith(1, flowName, category, unpublished);
    QVERIFY(awaitOutcome(w.api().list(query)).value);
    QTEST(QString::fromStdString(w.lastTarget()), "target");
    // The page context's names of the filters.
    DesktopWorkflowDefinitionQuery stored;
    // Copies the filters by key into a fresh query, which must then equal the first. In the row
    // with a name and category 210, a filter missing from filterKeys() would stay at its default
    // and the comparison would fail.
    for (const QString &key : DesktopWorkflowDefinitionQuery::filterKeys()) {
        stored.setFilterValue(key, query.filterValue(key));
    }
    QVERIFY(stored == query);
}

// The expected texts are in the form of optionsText(), id|path|parentId|label, or the failure's
// text.
void TestDesktopWorkflowDefinitions::categoryTree_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    // The node with id 0 gives no option of its own and is left out of the paths. Its child 5
    // therefore starts at the top with an empty parent, and 7 below it gets the path "B / C" and
    // parent 5.
    QTest::newRow("a virtual root")
        << QByteArray(
               R"([{"id":0,"label":"A","children":[{"id":5,"label":"B","children":[{"id":"7","label":"C"}]}]}])")
        << "5|B||B;7|B / C|5|C";
    // The tree is flattened with each parent ahead of its children: 3 comes after 2 and before 2's
    // sibling 4. Children may be null or absent for a leaf, and labels are trimmed.
    QTest::newRow("siblings in order, a null leaf")
        << QByteArray(
               R"([{"id":1,"label":" x ","children":null},{"id":2,"label":"y","children":[{"id":3,"label":"z"}]},{"id":4,"label":"w"}])")
        << "1|x||x;2|y||y;3|y / z|2|z;4|w||w";
    // Ids must be unique over the whole tree, not just among siblings: here 1 appears again two
    // levels below itself.
    QTest::newRow("an id twice, deep down")
        << QByteArray(
               R"([{"id":1,"label":"a","children":[{"id":2,"label":"b","children":[{"id":1,"label":"c"}]}]}])")
        << "FormatException: 流程分类身份或名称异常";
    // The number 0 and the text "0" are the same id, and the root takes part in the check for
    // duplicates although it yields no option.
    QTest::newRow("the root twice") << QByteArray(R"([{"id":0,"label":"a"},{"id":"0","label":"b"}])")
                                    << "FormatException: 流程分类身份或名称异常";
    QTest::newRow("a blank label") << QByteArray(R"([{"id":1,"label":" "}])")
                                   << "FormatException: 流程分类身份或名称异常";
    // Only null, an absent key or a list will do for children; an empty object is refused instead
    // of being read as a leaf.
    QTest::newRow("children an object")
        << QByteArray(R"([{"id":1,"label":"a","children":{}}])") << "FormatException: 流程分类子节点格式异常";
    QTest::newRow("a node no object") << QByteArray(R"([1])") << "FormatException: 流程分类节点格式异常";
    QTest::newRow("data no list") << QByteArray(R"({"id":1})") << "FormatException: 流程分类响应格式异常";
}

// Wraps the row's data in a successful envelope, so that the outcome depends on the tree alone.
void TestDesktopWorkflowDefinitions::categoryTree()
{
    QFETCH(QByteArray, data);
    DefinitionWorld w;
    w.reply("GET /workflow/category/categoryTree", R"({"code":200,"data":)" + data + "}");
    const auto outcome = awaitOutcome(w.api().categories());
    QTEST(outcome.value ? optionsText(*outcome.value) : failureListText(outcome.error), "expected");
}

void TestDesktopWorkflowDefinitions::deletesAndRights()
{
    DefinitionWorld w(definitionsOf(3));
    // The API trims ids and then drops repeats, so "1", " 1" and "2" go out as "1,2" in one
    // request.
    QCOMPARE(callEnding([&] {
                 return w.api().removeMany({QStringLiteral("1"), QStringLiteral(" 1"), QStringLiteral("2")});
             }),
             QStringLiteral("ok"));
    QCOMPARE(w.lastTarget(), std::string("DELETE /workflow/definition/1,2"));
    w.f.service.clearRequests();
    // Ids are joined by commas in the path, so an id holding a comma would read as two records. It
    // is refused, and so is an empty list, before a request is made.
    QCOMPARE(callEnding([&] { return w.api().removeMany({QStringLiteral("3,4")}); }),
             QStringLiteral("Invalid argument(s): 流程定义身份无效"));
    QCOMPARE(callEnding([&] { return w.api().removeMany({}); }),
             QStringLiteral("Invalid argument(s): 流程定义身份无效"));
    QCOMPARE(w.f.service.requestCount(), std::size_t(0));
    // An empty msg counts as none, so the exception carries the fallback text.
    w.reply("DELETE /workflow/definition/3", R"({"code":500,"msg":""})");
    QCOMPARE(callEnding([&] { return w.api().remove(QStringLiteral("3")); }),
             QStringLiteral("ApiException: 删除流程定义失败 (statusCode: null, code: 500)"));

    // The rights, asked before anything is sent and after every read.
    w.f.service.clearRequests();
    *w.mayDelete = false;
    QCOMPARE(callEnding([&] { return w.api().remove(QStringLiteral("3")); }),
             QStringLiteral("Bad state: 当前无删除权限"));
    *w.mayRead = false;
    // Both rights are gone by now and the read failure is the one reported, which shows that it is
    // tested ahead of the delete right.
    QCOMPARE(callEnding([&] { return w.api().remove(QStringLiteral("3")); }),
             QStringLiteral("Bad state: 流程定义会话或读取权限已变化"));
    QCOMPARE(callEnding([&] { return w.api().list({}); }),
             QStringLiteral("Bad state: 流程定义会话或读取权限已变化"));
    QCOMPARE(w.f.service.requestCount(), std::size_t(0));
    *w.mayRead = true;
    // The reply is held for 150 ms and the right is withdrawn after 50 ms, so the request passes
    // the first check and its answer meets the second.
    w.f.service.fault("GET", "/workflow/definition/list", Fault::delay(150));
    const DesktopWorkflowDefinitionApi api = w.api();
    QCoro::Task<DesktopWorkflowDefinitionListResult> reading = api.list({});
    QTest::qWait(50);
    *w.mayRead = false;
    const auto late = awaitOutcome(std::move(reading));
    QCOMPARE(failureListText(late.error), QStringLiteral("Bad state: 流程定义会话或读取权限已变化"));

    // Another realm's client is refused at once.
    ApiClient worker(SessionRealm::worker, w.f.service.baseUrl(), ApiFixture::clientId());
    // The realm is checked while the API object is being made, so no call on it is needed to get
    // the failure.
    QCOMPARE(thrownListText([&] {
                 DesktopWorkflowDefinitionApi::scoped(w.canDelete(), w.canRead(), *w.f.scope(), worker);
             }),
             QStringLiteral("Invalid argument(s): 流程定义需要管理端会话"));
}

void TestDesktopWorkflowDefinitions::aNewQueryEmptiesThePageAndStaleRepliesAreDropped()
{
    DefinitionWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QCOMPARE(w.rows(), QStringLiteral("1001,1002,1003,1005/4"));
    // A fault is used up by one request, as the later queries to this path show; a test that needs
    // another delay sets it again.
    w.f.service.fault("GET", "/workflow/definition/unPublishList", Fault::delay(150));
    // A QCoro task starts at once and runs to its first suspension before the call returns. The
    // page must therefore already be empty and loading on the next lines. The nullopt arguments
    // leave the name and category as they are.
    QCoro::Task<void> applying =
        w.controller->applyQuery(w.controller->query().copyWith(1, std::nullopt, std::nullopt, true));
    QCOMPARE(w.rows(), QStringLiteral("/0"));
    QVERIFY(w.controller->isLoading());
    QVERIFY(waitForTask(applying));
    QCOMPARE(w.rows(), QStringLiteral("1004,1006,1007/3"));

    // A reload keeps the rows meanwhile, and beside a failure.
    w.f.service.fault("GET", "/workflow/definition/unPublishList", Fault::envelopeCode(500, "忙"));
    // load() does not pass the failure on to its caller: the task ends normally and the text is
    // kept in error().
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QCOMPARE(w.rows(), QStringLiteral("1004,1006,1007/3"));
    QCOMPARE(w.controller->error(),
             std::optional<QString>(QStringLiteral("ApiException: 忙 (statusCode: null, code: 500)")));

    // A reply after a newer load, or after the read right went, changes nothing.
    w.f.service.fault("GET", "/workflow/definition/list", Fault::delay(150));
    // The first query goes to the delayed list path and the second to the other path, which
    // answers at once. The older reply thus arrives last and must be dropped.
    QCoro::Task<void> stale = w.controller->applyQuery(DesktopWorkflowDefinitionQuery());
    QVERIFY(!awaitOutcome(w.controller->applyQuery(
                              w.controller->query().copyWith(1, QStringLiteral("开票"), std::nullopt, true)))
                 .error);
    // Waiting for the older task matters: only after its reply has arrived do the rows prove that
    // it was ignored.
    QVERIFY(waitForTask(stale));
    QCOMPARE(w.rows(), QStringLiteral("1006/1"));
    w.f.service.fault("GET", "/workflow/definition/unPublishList", Fault::delay(150));
    QCoro::Task<void> lost = w.controller->load();
    *w.mayRead = false;
    QVERIFY(waitForTask(lost));
    QCOMPARE(w.rows(), QStringLiteral("1006/1"));
    // A dropped reply must still end the loading state, and the lost right is not reported as an
    // error.
    QVERIFY(!w.controller->isLoading());
    QVERIFY(!w.controller->error());
    w.f.service.clearRequests();
    // Without the read right a load ends quietly and sends nothing.
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QCOMPARE(w.f.service.requestCount(), std::size_t(0));

    // After dispose nothing changes.
    *w.mayRead = true;
    w.f.service.fault("GET", "/workflow/definition/unPublishList", Fault::delay(150));
    QCoro::Task<void> disposed = w.controller->load();
    w.controller->dispose();
    // The pending task still runs to its end after dispose(), and the controller can still be
    // read.
    QVERIFY(waitForTask(disposed));
    QCOMPARE(w.rows(), QStringLiteral("1006/1"));
}

void TestDesktopWorkflowDefinitions::deleteAdjustsThePageBeforeTheReload()
{
    // At the default page size of 10 these 25 records fill pages of 10, 10 and 5.
    DefinitionWorld w(definitionsOf(25));
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    w.controller->select(QStringLiteral("3"));
    QCOMPARE(w.controller->selected()->id, QStringLiteral("3"));
    w.f.service.fault("GET", "/workflow/definition/list", Fault::delay(200));
    // The repeated "1" counts once, so the total falls by two, from 25 to 23.
    QCoro::Task<void> removing =
        w.controller->removeMany({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")});
    // Loading becomes true when the reload starts, after the delete has been answered. The delay
    // of 200 ms leaves time to look at the page as adjusted locally, before the new rows come in.
    QVERIFY(waitUntil([&] { return w.controller->isLoading(); }));
    QCOMPARE(w.rows(), QStringLiteral("3,4,5,6,7,8,9,10/23"));
    // The selection is cleared by the delete even though row 3 is still on the page.
    QVERIFY(!w.controller->selected());
    QVERIFY(w.controller->isDeleting());
    QVERIFY(waitForTask(removing));
    // The reload fills the two free places with 11 and 12.
    QCOMPARE(w.rows(), QStringLiteral("3,4,5,6,7,8,9,10,11,12/23"));
    QVERIFY(!w.controller->isDeleting());

    // Every row of page 3 gone: page 2.
    QVERIFY(!awaitOutcome(w.controller->applyQuery(w.controller->query().copyWith(3))).error);
    QCOMPARE(w.rows(), QStringLiteral("23,24,25/23"));
    QCOMPARE(callEnding([&] {
                 return w.controller->removeMany(
                     {QStringLiteral("23"), QStringLiteral("24"), QStringLiteral("25")});
             }),
             QStringLiteral("ok"));
    // With 23 - 3 = 20 records left there are only two pages, so the controller steps back and
    // loads 13 to 22.
    QCOMPARE(w.controller->pageNum(), 2);
    QCOMPARE(w.rows(), QStringLiteral("13,14,15,16,17,18,19,20,21,22/20"));
}

void TestDesktopWorkflowDefinitions::deleteRefusals()
{
    DefinitionWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    w.f.service.clearRequests();
    // The controller compares ids with the page exactly as given, so " 1001" is not found, whereas
    // the API would trim it.
    QCOMPARE(callEnding([&] { return w.controller->remove(QStringLiteral(" 1001")); }),
             QStringLiteral("Bad state: 所选流程已不在当前页，请刷新后重试"));
    // One malformed id refuses the whole call, 1001 included, and is reported ahead of the check
    // that each id is on the page.
    QCOMPARE(callEnding([&] {
                 return w.controller->removeMany({QStringLiteral("1001"), QStringLiteral("a,b")});
             }),
             QStringLiteral("Invalid argument(s): 流程定义身份无效"));
    *w.mayDelete = false;
    QCOMPARE(callEnding([&] { return w.controller->remove(QStringLiteral("1001")); }),
             QStringLiteral("Bad state: 当前无删除权限"));
    *w.mayRead = false;
    QCOMPARE(callEnding([&] { return w.controller->remove(QStringLiteral("1001")); }),
             QStringLiteral("Bad state: 会话或读取权限已变化"));
    *w.mayRead = true;
    *w.mayDelete = true;
    w.f.service.fault("GET", "/workflow/definition/list", Fault::delay(150));
    // A delete is refused while a load is pending, since the rows it refers to may be about to
    // change.
    QCoro::Task<void> loading = w.controller->load();
    QCOMPARE(callEnding([&] { return w.controller->remove(QStringLiteral("1001")); }),
             QStringLiteral("Bad state: 当前无法删除，请刷新后重试"));
    QVERIFY(waitForTask(loading));
    // Every refusal so far was decided in the controller; not one reached the service.
    QCOMPARE(w.f.service.requestCount("DELETE", "/workflow/definition/1001"), std::size_t(0));
    // The service's refusal reaches the caller; the rows stay.
    QCOMPARE(
        callEnding([&] { return w.controller->remove(QStringLiteral("1001")); }),
        QStringLiteral(
            "ApiException: 流程定义【项目立项审批】已发布且激活，不能删除 (statusCode: null, code: 500)"));
    QCOMPARE(w.rows(), QStringLiteral("1001,1002,1003,1005/4"));
    // The deleting state must end on failure too, or later deletes would stay blocked.
    QVERIFY(!w.controller->isDeleting());
}

void TestDesktopWorkflowDefinitions::selectionAndCategories()
{
    DefinitionWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    int changes = 0;
    // Counts the notifications, to show that selecting an unknown id is no change at all.
    QObject::connect(w.controller.get(), &ChangeNotifier::changed, [&changes] { ++changes; });
    w.controller->select(QStringLiteral("9999"));
    QCOMPARE(changes, 0);
    QVERIFY(!w.controller->selected());
    w.controller->select(QStringLiteral("1002"));
    QCOMPARE(w.controller->selected()->flowName, QStringLiteral("项目结算审批"));
    // A reload keeps the selection while its row stays.
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QCOMPARE(w.controller->selected()->id, QStringLiteral("1002"));
    // Takes out the second record, 1002, behind the controller's back. The next load no longer
    // finds the selected row and clears the selection.
    w.routes->change(
        [](WorkflowAdminRoutesSeed &seed) { seed.definitions.erase(seed.definitions.begin() + 1); });
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QVERIFY(!w.controller->selected());

    QVERIFY(!awaitOutcome(w.controller->loadCategories()).error);
    QCOMPARE(w.controller->categories().size(), qsizetype(7));
    QCOMPARE(w.controller->categories().at(2).path, QStringLiteral("业务审批 / 项目类 / 立项与结算"));
    // A failed reload of the categories is kept in categoryError(), and the seven options read
    // before stay usable.
    w.f.service.fault("GET", "/workflow/category/categoryTree", Fault::envelopeCode(500, ""));
    QVERIFY(!awaitOutcome(w.controller->loadCategories()).error);
    QCOMPARE(w.controller->categoryError(),
             std::optional<QString>(
                 QStringLiteral("ApiException: 获取流程分类失败 (statusCode: null, code: 500)")));
    QCOMPARE(w.controller->categories().size(), qsizetype(7));
    QVERIFY(!w.controller->isCategoriesLoading());
}

// The class has Q_OBJECT in a .cpp, so its generated .moc must be included below the class for the
// slots to be found and the program to link.
APP_TEST_MAIN(TestDesktopWorkflowDefinitions)
#include "test_desktop_workflow_definitions.moc"
