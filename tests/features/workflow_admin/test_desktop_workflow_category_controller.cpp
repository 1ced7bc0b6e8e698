/*
 * Tests the category controller: building the tree from flat records, loading it by name,
 * preparing and saving the form, removing, and ending its work. The controller runs on its real
 * repository and API against a local service, so what it shows can be compared with what was sent.
 * Several cases delay a reply and act meanwhile, since a reply that arrives after a close, save,
 * suspend or dispose must not change the newer state. The tasks start running when called, before
 * anything awaits them.
 */
#include "core/errors.h"
#include "features/workflow_admin/desktop_workflow_category_controller.h"
#include "service/fault.h"
#include "service/workflow_admin_routes.h"

#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// The service, a signed-in client and one controller on top. The controller is declared last and
// so destroyed first, before the fixture that owns what it calls.
struct CategoryControllerWorld
{
    ApiFixture f;
    std::shared_ptr<WorkflowAdminRouteState> routes;
    std::unique_ptr<DesktopWorkflowCategoryController> controller;

    explicit CategoryControllerWorld(WorkflowAdminRoutesSeed seed = sampleWorkflowAdminSeed())
    {
        routes = installWorkflowAdminRoutes(f.service, std::move(seed));
        f.service.start();
        f.signIn();
        // Made after the sign-in, as it takes its operations from the fixture's client.
        controller = std::make_unique<DesktopWorkflowCategoryController>(
            DesktopWorkflowCategoryRepository(DesktopWorkflowCategoryApi(ApiOperations::of(*f.client))));
    }
    // Swaps the answer of one route while the controller is in use, so that a case can load
    // normally first and then meet a failure.
    void reply(const std::string &route, const QByteArray &body)
    {
        routes->change([&](WorkflowAdminRoutesSeed &seed) {
            seed.replies[route] = nlohmann::ordered_json::parse(body.toStdString());
        });
    }
};

// The tree as "id(children)" in order.
QString treeText(const QList<DesktopWorkflowCategoryNode> &nodes)
{
    QStringList parts;
    for (const DesktopWorkflowCategoryNode &node : nodes) {
        parts.append(node.children.isEmpty() ? node.category.categoryId
                                             : node.category.categoryId + QLatin1Char('(') +
                                                   treeText(node.children) + QLatin1Char(')'));
    }
    return parts.join(QLatin1Char(','));
}

// Goes through fromJson like a real reply. Without an order the key is left out; with one it is
// sent as text, which the record also reads.
DesktopWorkflowCategory record(const char *id, const char *parent, const char *order = nullptr)
{
    Json json{{"categoryId", id}, {"parentId", parent}, {"categoryName", std::string("分类") + id}};
    if (order) {
        json["orderNum"] = order;
    }
    return DesktopWorkflowCategory::fromJson(json);
}

} // namespace

// The data columns carry this list type, so Qt's meta-type system has to know it. The macro must
// stand outside any namespace, which is why it follows the anonymous one.
Q_DECLARE_METATYPE(QList<DesktopWorkflowCategory>)

class TestDesktopWorkflowCategoryController final : public QObject
{
    Q_OBJECT

private slots:
    void treeBuilding_data();
    void treeBuilding();
    void applyLoadsTheNamedTree();
    void formPreparation();
    void saveRefusals();
    void saveAndDeleteReloadTheTree();
    void suspendAndDispose();
};

void TestDesktopWorkflowCategoryController::treeBuilding_data()
{
    QTest::addColumn<QList<DesktopWorkflowCategory>>("records");
    QTest::addColumn<QString>("expected");
    // 2 has order 9 and 3 has order 1, yet 2 stays first: the tree keeps the sequence received and
    // does not sort by order. A parent of "0", an empty parent and the unknown parent 99 each make
    // a root.
    QTest::newRow("roots and the service's order")
        << QList<DesktopWorkflowCategory>{record("2", "1", "9"), record("1", "0"), record("3", "1", "1"),
                                          record("4", ""), record("5", "99")}
        << "1(2,3),4,5";
    // Records come deepest first, so a builder that linked each one only to parents already seen
    // would make 3 and 2 roots.
    QTest::newRow("a child before its parent")
        << QList<DesktopWorkflowCategory>{record("3", "2"), record("2", "1"), record("1", "0")} << "1(2(3))";
    QTest::newRow("an id twice") << QList<DesktopWorkflowCategory>{record("1", "0"), record("1", "0")}
                                 << "FormatException: 流程分类存在重复记录，请刷新或联系管理员";
    // Neither record is a root, so without this check both would silently be absent from the tree.
    QTest::newRow("two in a circle") << QList<DesktopWorkflowCategory>{record("a", "b"), record("b", "a")}
                                     << "FormatException: 流程分类层级存在循环，请联系管理员";
    // Record 1 is a valid root, but the self-parented 2 still fails the whole build; no partial
    // tree is returned.
    QTest::newRow("its own parent") << QList<DesktopWorkflowCategory>{record("1", "0"), record("2", "2")}
                                    << "FormatException: 流程分类层级存在循环，请联系管理员";
}

void TestDesktopWorkflowCategoryController::treeBuilding()
{
    QFETCH(QList<DesktopWorkflowCategory>, records);
    QString seen;
    try {
        seen = treeText(DesktopWorkflowCategoryNode::build(records));
    } catch (...) {
        seen = failureListText(std::current_exception());
    }
    QTEST(seen, "expected");
}

void TestDesktopWorkflowCategoryController::applyLoadsTheNamedTree()
{
    CategoryControllerWorld w;
    // The task ending without an error does not mean the load succeeded; the controller keeps a
    // load failure in error(), as the failing reload below shows.
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QCOMPARE(treeText(w.controller->nodes()), QStringLiteral("100(110(111,112),120),200(210)"));
    // A filtered-out parent leaves its matching children as roots.
    QVERIFY(!awaitOutcome(w.controller->apply(QStringLiteral("项目"))).error);
    // 110 matches the name while its parent 100 does not, so 110 moves up to the root; 111 and 112
    // are not in the filtered reply either.
    QCOMPARE(treeText(w.controller->nodes()), QStringLiteral("110"));
    QCOMPARE(w.controller->appliedName(), QStringLiteral("项目"));
    // A failed reload keeps the tree beside its error.
    w.reply("GET /workflow/category/list", R"({"code":500,"msg":"忙"})");
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QCOMPARE(treeText(w.controller->nodes()), QStringLiteral("110"));
    QCOMPARE(w.controller->error(),
             std::optional<QString>(QStringLiteral("ApiException: 忙 (statusCode: null, code: 500)")));
    // A cycle fails the whole tree.
    w.reply("GET /workflow/category/list",
            R"({"code":200,"data":[{"categoryId":1,"parentId":2},{"categoryId":2,"parentId":1}]})");
    // Applying an empty name asks for everything again. Unlike the failed reload above, this
    // failure leaves no nodes, so the earlier 110 is not shown beside the cycle error.
    QVERIFY(!awaitOutcome(w.controller->apply(QString())).error);
    QVERIFY(w.controller->nodes().isEmpty());
    QCOMPARE(w.controller->error(),
             std::optional<QString>(QStringLiteral("FormatException: 流程分类层级存在循环，请联系管理员")));
}

void TestDesktopWorkflowCategoryController::formPreparation()
{
    CategoryControllerWorld w;
    // Narrows the page first, so that the full list of parents below cannot simply come from the
    // nodes on show.
    QVERIFY(!awaitOutcome(w.controller->apply(QStringLiteral("人事"))).error);
    // The form's choices are the whole tree, whatever the page shows.
    QVERIFY(!awaitOutcome(w.controller->prepareForm(QStringLiteral("112"), QString())).error);
    QCOMPARE(treeText(w.controller->parentOptions()), QStringLiteral("100(110(111,112),120),200(210)"));
    QCOMPARE(w.controller->form()->categoryName, QStringLiteral("成本与付款"));
    QCOMPARE(w.controller->form()->orderNum.toString(), QStringLiteral("2.5"));
    // An empty id asks for a new category, and the second argument becomes its parent; the order
    // starts at 0. With an id, as above, the form is filled from the record.
    QVERIFY(!awaitOutcome(w.controller->prepareForm(QString(), QStringLiteral("200"))).error);
    QCOMPARE(w.controller->form()->parentId, QStringLiteral("200"));
    QCOMPARE(w.controller->form()->orderNum.toString(), QStringLiteral("0"));
    // A preparation the dialog gave up on changes nothing.
    w.f.service.fault("GET", "/workflow/category/210", Fault::delay(150));
    // The detail reply is held back, so the form is closed while the preparation is still waiting.
    QCoro::Task<void> late = w.controller->prepareForm(QStringLiteral("210"), QString());
    w.controller->closeForm();
    // The late reply has to arrive before the checks; without this wait they would pass even if it
    // reopened the form.
    QVERIFY(waitForTask(late));
    QVERIFY(!w.controller->form());
    QVERIFY(!w.controller->isFormLoading());
    // A failed detail is the form's failure.
    w.reply("GET /workflow/category/210", R"({"code":500,"msg":"不存在"})");
    // As with loading, the task itself ends normally and the failure is found in formError(). The
    // form stays open, so that the dialog can show it.
    QVERIFY(!awaitOutcome(w.controller->prepareForm(QStringLiteral("210"), QString())).error);
    QCOMPARE(w.controller->formError(),
             std::optional<QString>(QStringLiteral("ApiException: 不存在 (statusCode: null, code: 500)")));
    QVERIFY(w.controller->isFormOpen());
}

void TestDesktopWorkflowCategoryController::saveRefusals()
{
    CategoryControllerWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    // A form made without the controller. Saving it is refused while no form has been prepared.
    DesktopWorkflowCategoryForm form = DesktopWorkflowCategoryForm::blank(QStringLiteral("100"));
    form.categoryName = QStringLiteral("新分类");
    QCOMPARE(callEnding([&] { return w.controller->save(form); }),
             QStringLiteral("Bad state: 当前无法保存，请重新加载表单"));
    QVERIFY(!awaitOutcome(w.controller->prepareForm(QStringLiteral("110"), QString())).error);
    // Now a form is open, but for 110, while this one has no id; a form that does not match the
    // prepared one is refused too.
    QCOMPARE(callEnding([&] { return w.controller->save(form); }),
             QStringLiteral("Bad state: 当前无法保存，请重新加载表单"));
    DesktopWorkflowCategoryForm edited = *w.controller->form();
    // 111 lies under 110, so the move would close a circle, the very thing that makes building the
    // tree fail. The record itself as parent is the same case at its shortest.
    edited.parentId = QStringLiteral("111");
    QCOMPARE(callEnding([&] { return w.controller->save(edited); }),
             QStringLiteral("Invalid argument(s): 上级分类不能是当前分类或其下级分类"));
    edited.parentId = QStringLiteral("110");
    QCOMPARE(callEnding([&] { return w.controller->save(edited); }),
             QStringLiteral("Invalid argument(s): 上级分类不能是当前分类或其下级分类"));
    // A blank parent passes the circle check and is then refused by the form's own check.
    edited.parentId = QStringLiteral(" ");
    QCOMPARE(callEnding([&] { return w.controller->save(edited); }),
             QStringLiteral("Invalid argument(s): 请选择上级分类"));
    // None of the refused edits was sent, and the busy state must not stay behind, or later work
    // would be held up.
    QCOMPARE(w.f.service.requestCount("PUT", "/workflow/category"), std::size_t(0));
    QVERIFY(!w.controller->isBusy());
    // No loaded node has the id 999. The removal ends with a state error asking for a refresh, not
    // with an answer of the service.
    QCOMPARE(callEnding([&] { return w.controller->remove(QStringLiteral("999")); }),
             QStringLiteral("Bad state: 当前无法删除，请刷新列表"));
}

void TestDesktopWorkflowCategoryController::saveAndDeleteReloadTheTree()
{
    CategoryControllerWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QVERIFY(!awaitOutcome(w.controller->prepareForm(QStringLiteral("210"), QString())).error);
    DesktopWorkflowCategoryForm edited = *w.controller->form();
    // Moves 210 from 200 to 100, so the expected tree differs from the seed in a way the checks
    // below can see.
    edited.parentId = QStringLiteral("100");
    // A list reply in flight when the save starts no longer counts.
    w.f.service.fault("GET", "/workflow/category/list", Fault::delay(150));
    // Started before the save and not awaited, so that two list loads overlap.
    QCoro::Task<void> stale = w.controller->load();
    QCOMPARE(callEnding([&] { return w.controller->save(edited); }), QStringLiteral("ok"));
    // The older load has to end before the tree is compared; only then would a late overwrite be
    // noticed.
    QVERIFY(waitForTask(stale));
    // 210 is now the last child of 100, and 200, left without children, is written without
    // brackets.
    QCOMPARE(treeText(w.controller->nodes()), QStringLiteral("100(110(111,112),120,210),200"));
    QVERIFY(!w.controller->isFormOpen());
    QVERIFY(!w.controller->isBusy());
    // The service decides on a category holding others; the tree stays.
    QCOMPARE(callEnding([&] { return w.controller->remove(QStringLiteral("100")); }),
             QStringLiteral("ApiException: 存在下级分类,不允许删除 (statusCode: null, code: 500)"));
    QCOMPARE(treeText(w.controller->nodes()), QStringLiteral("100(110(111,112),120,210),200"));
    // This works because 210 was moved away above; with a child left, the service would refuse it
    // as it refused 100. The list is loaded again, and 200 is gone from it.
    QCOMPARE(callEnding([&] { return w.controller->remove(QStringLiteral("200")); }), QStringLiteral("ok"));
    QCOMPARE(treeText(w.controller->nodes()), QStringLiteral("100(110(111,112),120,210)"));
}

void TestDesktopWorkflowCategoryController::suspendAndDispose()
{
    CategoryControllerWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QVERIFY(!awaitOutcome(w.controller->prepareForm(QStringLiteral("210"), QString())).error);
    DesktopWorkflowCategoryForm edited = *w.controller->form();
    edited.categoryName = QStringLiteral("人力");
    // A save that ends after a suspend reloads nothing.
    w.f.service.fault("PUT", "/workflow/category", Fault::delay(150));
    QCoro::Task<void> saving = w.controller->save(edited);
    // Comes while the write is still waiting for its reply.
    w.controller->suspend();
    // The nodes go at once, but the write already sent cannot be taken back, so the controller
    // stays busy until it ends.
    QVERIFY(w.controller->nodes().isEmpty());
    QVERIFY(w.controller->isBusy());
    // Drops the list request of the first load, so that the count below covers just what follows
    // the suspend.
    w.f.service.clearRequests();
    QVERIFY(waitForTask(saving));
    QVERIFY(!w.controller->isBusy());
    QCOMPARE(w.f.service.requestCount("GET", "/workflow/category/list"), std::size_t(0));
    // Holds only now: right after the suspend the tree was empty but the save was still running.
    QVERIFY(w.controller->isIdleAndEmpty());
    // After dispose a late reply changes nothing.
    w.f.service.fault("GET", "/workflow/category/list", Fault::delay(150));
    QCoro::Task<void> late = w.controller->load();
    // Disposed with a load in flight. The task still has to finish, and its reply must leave the
    // nodes empty.
    w.controller->dispose();
    QVERIFY(waitForTask(late));
    QVERIFY(w.controller->nodes().isEmpty());
    QVERIFY(w.controller->isClosed());
}

APP_TEST_MAIN(TestDesktopWorkflowCategoryController)
#include "test_desktop_workflow_category_controller.moc"
