/*
 * Drives the menu controller against a service run by the test itself, and checks what the
 * controller holds and what it sends through loads, saves, deletions, failures and suspension.
 * MenuControllerWorld seeds the service, signs in, builds the controller and logs its busy state
 * at each change signal. A test then starts a controller call, sometimes against a delayed or
 * failing reply, and compares the controller's state with the requests the service counted. Calls
 * that must overlap are held as tasks and awaited later, while refusals are read through
 * menuControllerOutcome, which turns a failure into text.
 */
#include "core/errors.h"
#include "features/system_config/menus/desktop_system_menu_controller.h"

#include "service/fault.h"
#include "service/system_menu_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

struct MenuControllerWorld
{
    // Declared before the controller and so destroyed after it, since the controller is built on
    // this fixture's client and scope.
    ApiFixture f;
    std::shared_ptr<SystemAccessRouteState> routes;
    std::unique_ptr<DesktopSystemMenuController> controller;
    // The busy state at each notification.
    QList<bool> busyAtChange;

    MenuControllerWorld()
    {
        SystemAccessRoutesSeed seed = sampleSystemAccessSeed();
        // The records go in before the seed is moved away. The state that comes back is handed to
        // the menu routes too, so both sets of routes work on the same data.
        seed.menuRecords = sampleSystemMenuRecords();
        routes = installSystemAccessRoutes(f.service, std::move(seed));
        installSystemMenuRoutes(f.service, routes);
        f.service.start();
        f.signIn();
        controller =
            std::make_unique<DesktopSystemMenuController>(DesktopSystemMenuRepository(DesktopSystemMenuApi(
                ApiOperations::of(*f.client, *f.scope()), [](SystemMenuAction) { return true; })));
        // The controller is also the context object, so the connection ends with it. The lambda
        // holds this world's address, so the world must stay where it was built.
        QObject::connect(controller.get(), &ChangeNotifier::changed, controller.get(),
                         [this] { busyAtChange.append(controller->isBusy()); });
    }

    // The awaited outcome is dropped and success is read from the controller's own state, because
    // a failed load leaves its text in error().
    bool loaded()
    {
        awaitOutcome(controller->load());
        return !controller->isLoading() && !controller->error();
    }
    // An empty id prepares a new menu, any other id an edit of that menu. An editor being there is
    // the sign that it worked.
    bool prepared(const QString &id, const QString &parent = QStringLiteral("0"))
    {
        awaitOutcome(controller->prepare(id, parent));
        return controller->editor().has_value();
    }
    bool treeLoaded()
    {
        awaitOutcome(controller->prepareDeletion());
        return controller->deletionTree().has_value();
    }
    std::size_t sent(const std::string &method, const std::string &path) const
    {
        return f.service.requestCount(method, path);
    }
    // Keeps a reply back long enough for the test to act while the request is still under way.
    void slow(const std::string &method, const std::string &path, int ms = 400)
    {
        f.service.fault(method, path, Fault::delay(ms));
    }
};

// Takes a callable rather than a task so that the call itself runs inside the try. A failure
// thrown before there is a task and one carried by the finished task both come back as text, and
// success comes back as "ok".
template <typename Make>
QString menuControllerOutcome(Make make)
{
    try {
        auto outcome = awaitOutcome(make());
        return outcome.error ? failureListText(outcome.error) : QStringLiteral("ok");
    } catch (...) {
        return failureListText(std::current_exception());
    }
}

// These two stand for a form or a choice that no longer fits what the controller has loaded. Bad
// field values are told apart by the prefix "Invalid argument(s)".
const QString menuControllerReload = QStringLiteral("Bad state: 请重新加载菜单表单");
const QString menuControllerReselect = QStringLiteral("Bad state: 请重新选择待删除菜单");

} // namespace

class TestDesktopSystemMenuController final : public QObject
{
    Q_OBJECT

private slots:
    void staleRepliesChangeNothing_data();
    void staleRepliesChangeNothing();
    void aWriteHoldsLoadsUntilItsReload();
    void saveRefusals_data();
    void saveRefusals();
    void removeRefusals_data();
    void removeRefusals();
    void cascadeRemovalReloads();
    void failuresAreKeptAsText();
    void suspendKeepsTheFilters();
};

// The step picks the branch in the test below. "apply" has no branch of its own where the second
// call is made and falls to the last else.
void TestDesktopSystemMenuController::staleRepliesChangeNothing_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("suspended during a load") << "suspend";
    QTest::newRow("a newer search during a load") << "apply";
    QTest::newRow("form closed while preparing") << "closeForm";
    QTest::newRow("deletion closed while its tree loads") << "closeDeletion";
    QTest::newRow("disposed during a load") << "dispose";
}

void TestDesktopSystemMenuController::staleRepliesChangeNothing()
{
    QFETCH(QString, step);
    MenuControllerWorld w;
    DesktopSystemMenuController &c = *w.controller;
    if (step == "closeForm") {
        w.slow("GET", "/system/menu/100");
        QCoro::Task<void> preparing = c.prepare(QStringLiteral("100"));
        // The task runs up to its first wait as soon as it is called, so the loading state can be
        // checked before anything is awaited.
        QVERIFY(c.isFormLoading() && c.hasState());
        c.closeForm();
        QVERIFY(waitForTask(preparing));
        QVERIFY(!c.editor() && !c.formError() && !c.isFormLoading() && !c.isFormOpen());
        return;
    }
    if (step == "closeDeletion") {
        w.slow("GET", "/system/menu/list");
        QCoro::Task<void> loading = c.prepareDeletion();
        QVERIFY(c.isDeletionLoading());
        // Closing the form also gives up a deletion tree that is still loading, so one call serves
        // both dialogs.
        c.closeForm();
        QVERIFY(waitForTask(loading));
        QVERIFY(!c.deletionTree() && !c.isDeletionLoading());
        return;
    }
    w.slow("GET", "/system/menu/list");
    QCoro::Task<void> loading = c.load();
    QVERIFY(c.isLoading());
    // Taken after the load has announced itself, so that later notifications can be counted from
    // here.
    const int changes = int(w.busyAtChange.size());
    if (step == "suspend") {
        c.suspend();
    } else if (step == "dispose") {
        c.dispose();
    } else {
        QCoro::Task<void> newer = c.apply(QStringLiteral("项目管理"), QString());
        QVERIFY(waitForTask(newer));
    }
    QVERIFY(waitForTask(loading));
    if (step == "apply") {
        // Only the newer search's records.
        QCOMPARE(c.records().size(), 1);
        QCOMPARE(c.records().first().name(), QStringLiteral("项目管理"));
        return;
    }
    QVERIFY(c.records().isEmpty() && !c.error());
    // Suspending clears the loading flag and notifies once. Disposing notifies nobody and leaves
    // the flag as it stood, so it still reads true after the late reply.
    QCOMPARE(c.isLoading(), step == "dispose");
    // The late reply notified nobody.
    QCOMPARE(int(w.busyAtChange.size()), changes + (step == "suspend" ? 1 : 0));
}

void TestDesktopSystemMenuController::aWriteHoldsLoadsUntilItsReload()
{
    MenuControllerWorld w;
    DesktopSystemMenuController &c = *w.controller;
    QVERIFY(menuControllerOutcome([&] { return c.apply(QStringLiteral("管理"), QStringLiteral("0")); }) ==
            "ok");
    QVERIFY(w.prepared(QStringLiteral("100")));
    // The edits go into a copy, which leaves the form held by the editor as it was prepared.
    SystemMenuForm form = c.editor()->form.copy();
    form.set("menuName", "用户管理员");
    w.slow("PUT", "/system/menu");
    // Counted after the search and the preparation, so the one list request expected later can
    // come from nothing but the save's reload.
    const std::size_t lists = w.sent("GET", "/system/menu/list");
    QCoro::Task<void> saving = c.save(form);
    QVERIFY(c.isBusy());
    // Searches, loads and preparations wait for nothing and do nothing while the write runs.
    awaitOutcome(c.apply(QStringLiteral("x"), QString()));
    awaitOutcome(c.load());
    awaitOutcome(c.prepare(QString()));
    awaitOutcome(c.prepareDeletion());
    QCOMPARE(w.sent("GET", "/system/menu/list"), lists);
    QVERIFY(waitForTask(saving));
    QCOMPARE(w.sent("GET", "/system/menu/list"), lists + 1);
    // The search for "x" made during the write was dropped whole: it sent nothing and did not
    // replace the applied filter, which the reload then used.
    QCOMPARE(c.appliedName(), QStringLiteral("管理"));
    QVERIFY(!c.isBusy() && !c.editor() && !c.isFormOpen());
    QStringList names;
    for (const SystemMenuRecord &record : c.records()) {
        names.append(record.name());
    }
    QCOMPARE(names, (QStringList{"系统管理", "项目管理", "用户管理员", "角色管理"}));
    // Busy cleared only with the reloaded records in place.
    QCOMPARE(w.busyAtChange.last(), false);
    QVERIFY(w.busyAtChange.count(true) >= 2);
}

// An empty "prepared" skips the preparation, "new" prepares a new menu, and anything else is the
// id of the menu to edit.
void TestDesktopSystemMenuController::saveRefusals_data()
{
    QTest::addColumn<QString>("prepared");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no form prepared")
        << "" << QByteArray(R"({"menuName":"a","path":"p"})") << menuControllerReload;
    QTest::newRow("another menu's values")
        << "100" << QByteArray(R"({"menuId":101,"menuName":"a","path":"p"})") << menuControllerReload;
    QTest::newRow("a new menu's values on an edit")
        << "100" << QByteArray(R"({"menuName":"a","path":"p"})") << menuControllerReload;
    // Menu 1001 lies under 100, so taking it as the parent would close a loop. It exists, yet it
    // is refused just like the unknown parent 77 in the next row.
    QTest::newRow("a parent the editor leaves out")
        << "100" << QByteArray(R"({"menuId":100,"parentId":1001,"menuName":"a","path":"p"})")
        << "Invalid argument(s): 请选择有效的上级菜单";
    QTest::newRow("an unknown parent")
        << "new" << QByteArray(R"({"parentId":"77","menuName":"a","path":"p"})")
        << "Invalid argument(s): 请选择有效的上级菜单";
    QTest::newRow("the form's own check") << "new" << QByteArray(R"({"parentId":"0","menuName":" "})")
                                          << "Invalid argument(s): 菜单名称不能为空";
}

void TestDesktopSystemMenuController::saveRefusals()
{
    QFETCH(QString, prepared);
    QFETCH(QByteArray, values);
    QFETCH(QString, expected);
    MenuControllerWorld w;
    if (!prepared.isEmpty()) {
        QVERIFY(w.prepared(prepared == "new" ? QString() : prepared));
    }
    // Counted after the preparation, whose own requests must not blur the check that a refused
    // save sends nothing.
    const std::size_t before = w.f.service.requestCount();
    QCOMPARE(menuControllerOutcome(
                 [&] { return w.controller->save(SystemMenuForm(Json::parse(values.toStdString()))); }),
             expected);
    QCOMPARE(w.f.service.requestCount(), before);
    QVERIFY(!w.controller->isBusy());
    // A refusal leaves the editor in place, so the user can correct the values and save again.
    QCOMPARE(w.controller->editor().has_value(), !prepared.isEmpty());
}

void TestDesktopSystemMenuController::removeRefusals_data()
{
    QTest::addColumn<bool>("tree");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("cascade");
    QTest::newRow("not among the loaded records") << false << QStringList{"999"} << false;
    QTest::newRow("nothing") << false << QStringList() << false;
    // Menu 100 is among the loaded records, but a cascade is checked against the deletion tree,
    // which has not been loaded here.
    QTest::newRow("a cascade without its tree") << false << QStringList{"100"} << true;
    // One unknown id refuses the whole list, although 100 is in the tree.
    QTest::newRow("not in the deletion tree") << true << QStringList{"100", "999"} << true;
}

void TestDesktopSystemMenuController::removeRefusals()
{
    QFETCH(bool, tree);
    QFETCH(QStringList, ids);
    QFETCH(bool, cascade);
    MenuControllerWorld w;
    QVERIFY(w.loaded());
    if (tree) {
        QVERIFY(w.treeLoaded());
    }
    const std::size_t before = w.f.service.requestCount();
    QCOMPARE(menuControllerOutcome([&] { return w.controller->remove(ids, cascade); }),
             menuControllerReselect);
    QCOMPARE(w.f.service.requestCount(), before);
}

void TestDesktopSystemMenuController::cascadeRemovalReloads()
{
    MenuControllerWorld w;
    QVERIFY(w.loaded());
    QVERIFY(w.treeLoaded());
    QCOMPARE(menuControllerOutcome([&] {
                 return w.controller->remove(
                     {QStringLiteral("100"), QStringLiteral("1001"), QStringLiteral("1002")}, true);
             }),
             QStringLiteral("ok"));
    // The ids travel in one request, joined by commas in the order they were given.
    QCOMPARE(w.f.service.requests("DELETE", "/system/menu/cascade/100,1001,1002").size(), std::size_t(1));
    // Nine sample records less the three removed, as read back by the reload.
    QCOMPARE(w.controller->records().size(), 6);
    QVERIFY(!w.controller->deletionTree());
    // A single delete of a loaded record whose children the service keeps is refused by it, the list
    // staying as it was.
    QCOMPARE(menuControllerOutcome([&] { return w.controller->remove({QStringLiteral("1")}, false); }),
             QStringLiteral("ApiException: 存在子菜单,不允许删除 (statusCode: null, code: 601)"));
    QCOMPARE(w.controller->records().size(), 6);
    QVERIFY(!w.controller->isBusy());
}

void TestDesktopSystemMenuController::failuresAreKeptAsText()
{
    MenuControllerWorld w;
    // The first failure meets the load and the second the preparation, which reads the list as
    // well. The third list request is answered normally, so the same calls succeed at the end.
    w.f.service.fault("GET", "/system/menu/list", Fault::envelopeCode(500, "列表不可用").times(2));
    QVERIFY(!w.loaded());
    QCOMPARE(*w.controller->error(),
             QStringLiteral("ApiException: 列表不可用 (statusCode: null, code: 500)"));
    QVERIFY(!w.prepared(QString()));
    QCOMPARE(*w.controller->formError(),
             QStringLiteral("ApiException: 列表不可用 (statusCode: null, code: 500)"));
    // A failed preparation keeps the form open, so its error has a place to be shown.
    QVERIFY(w.controller->isFormOpen());
    QVERIFY(w.loaded());
    QVERIFY(w.prepared(QString()));
}

void TestDesktopSystemMenuController::suspendKeepsTheFilters()
{
    MenuControllerWorld w;
    QCOMPARE(menuControllerOutcome(
                 [&] { return w.controller->apply(QStringLiteral("用户"), QStringLiteral("0")); }),
             QStringLiteral("ok"));
    QVERIFY(w.prepared(QStringLiteral("100")));
    QVERIFY(w.controller->hasState());
    w.controller->suspend();
    QVERIFY(!w.controller->hasState());
    QVERIFY(!w.controller->editor() && w.controller->records().isEmpty());
    QCOMPARE(w.controller->appliedName() + "|" + w.controller->appliedStatus(), QStringLiteral("用户|0"));
    QVERIFY(w.loaded());
    // The plain load used the kept filters: 用户管理, 用户新增 and 用户删除 match 用户, where an unfiltered list
    // would have nine records.
    QCOMPARE(w.controller->records().size(), 3);
}

// The moc include below is needed because a class with Q_OBJECT is declared in a source file
// rather than a header.
APP_TEST_MAIN(TestDesktopSystemMenuController)
#include "test_desktop_system_menu_controller.moc"
