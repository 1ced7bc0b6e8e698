/*
 * Drives a controller through signed-in calls against a fixture service and compares the rows,
 * flags, error text and request counts that result. Delayed answers hold one call open while
 * another is made, which is how the overlap between loading, changing, suspending and closing a
 * form is produced. A refused call is recognised by its text and by a request count that stays
 * put. ControllerWorld supplies the wiring for each test; its seed and its current user stay
 * reachable, so a test can alter both after the controller has been built.
 */
#include "core/errors.h"
#include "features/access_control/desktop_system_access_controller.h"
#include "service/system_access_routes.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

using K = SystemAccessKind;

// Owns everything one test needs. Members are destroyed in reverse order of declaration, so the
// controller goes first, while the fixture it was built on still exists; keep `f` declared ahead
// of it.
struct ControllerWorld
{
    ApiFixture f;
    std::shared_ptr<SystemAccessRouteState> routes;
    // Held through a shared pointer because the repository's callback reads the string at call
    // time. Clearing it later makes an already built repository see an empty user id.
    std::shared_ptr<QString> currentUser = std::make_shared<QString>(QStringLiteral("1"));
    std::unique_ptr<DesktopSystemAccessController> controller;

    // The order matters: the routes are installed before the service starts, and `*f.scope()` is
    // dereferenced without a check only after the sign-in. The permission callback answers true
    // for every kind and action, so no refusal seen in these tests comes from a denied permission.
    explicit ControllerWorld(K kind = K::users, SystemAccessRoutesSeed seed = sampleSystemAccessSeed())
    {
        routes = installSystemAccessRoutes(f.service, std::move(seed));
        f.service.start();
        f.signIn();
        // A local copy lets the lambda own a share of the string instead of capturing `this`.
        auto user = currentUser;
        DesktopSystemAccessRepository repository(
            DesktopSystemAccessApi::scoped(*f.client, *f.scope(), [](K, SystemAccessAction) { return true; }),
            kind, [user] { return *user; });
        controller = std::make_unique<DesktopSystemAccessController>(std::move(repository));
    }

    // Names of the rows now held by the controller, in their order, for comparison as one list.
    QStringList names() const
    {
        QStringList shown;
        for (const SystemAccessRecordPtr &row : controller->rows()) {
            shown << row->name();
        }
        return shown;
    }
};

// A null error gives an empty string, so a call that succeeds where a refusal was expected shows
// up as a plain text mismatch.
QString controllerFailureText(const std::exception_ptr &error)
{
    return error ? failureListText(error) : QString();
}

// Replaces the sample users with `count` users numbered from 100. With six users and three rows
// per page, page 1 holds 100 to 102 and page 2 holds 103 to 105. No id is 1, so the
// administrator's protection stays out of the paging tests.
SystemAccessRoutesSeed manyUsers(int count)
{
    SystemAccessRoutesSeed seed = sampleSystemAccessSeed();
    seed.users.clear();
    for (int index = 0; index < count; ++index) {
        seed.users.push_back(systemUserRecord(100 + index, "user" + std::to_string(index), "用户", 101, {2}));
    }
    return seed;
}

// A change that does no work, for a call to `mutate` where only the refusal matters.
QCoro::Task<void> nothing()
{
    co_return;
}

} // namespace

// Qt Test pairs a `_data` slot with the slot of the same name and runs the latter once per row.
// Every test builds its own ControllerWorld, so faults and seed edits do not carry over to the
// next row or test.
class TestSystemAccessController : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheLatestLoadIsShown();
    void loadAndApplyWaitWhileAChangeRuns();
    void invalidQueryChangesNothing();
    void deletesStepBackAPage_data();
    void deletesStepBackAPage();
    void refusals_data();
    void refusals();
    void failedChangeKeepsTheForm();
    void suspendDropsARunningLoad();
    void closedFormDropsALateEditor();
    void changeOutlivingASuspensionDoesNotReload();
};

// The "pm" query is started but not awaited, then the "fin" query runs to its end. Waiting for the
// first task afterwards gives its late answer the chance to overwrite the list; the single "fin"
// row and total must survive it.
void TestSystemAccessController::onlyTheLatestLoadIsShown()
{
    ControllerWorld w;
    w.f.service.fault("GET", "/system/user/list", Fault::delay(300));
    auto first =
        w.controller->apply(SystemAccessQuery(1, 10, {{QStringLiteral("userName"), QStringLiteral("pm")}}));
    const auto second = awaitOutcome(
        w.controller->apply(SystemAccessQuery(1, 10, {{QStringLiteral("userName"), QStringLiteral("fin")}})));
    QVERIFY(!second.error);
    QVERIFY(waitForTask(first));
    QCOMPARE(w.names(), QStringList{QStringLiteral("fin01")});
    QVERIFY(!w.controller->isLoading());
    QCOMPARE(w.controller->total(), 1);
}

void TestSystemAccessController::loadAndApplyWaitWhileAChangeRuns()
{
    ControllerWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    const SystemAccessRecordPtr pm = w.controller->rows().at(1);
    // Delaying the PUT keeps the change in flight while the calls below are made.
    w.f.service.fault("PUT", "/system/user/changeStatus", Fault::delay(300));
    auto change = w.controller->status(pm);
    QVERIFY(w.controller->isBusy());
    // Counted while the change runs. `load` and `apply` then finish without an error but send no
    // list request, and the query remains on page 1 instead of moving to page 3.
    const std::size_t lists = w.f.service.requestCount("GET", "/system/user/list");
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QVERIFY(!awaitOutcome(w.controller->apply(SystemAccessQuery(3))).error);
    QCOMPARE(w.controller->query().pageNum(), 1);
    QCOMPARE(w.f.service.requestCount("GET", "/system/user/list"), lists);
    // Unlike `load` and `apply`, a second change during a running one fails instead of being
    // passed over quietly.
    const auto failed = awaitOutcome(w.controller->mutate(&nothing));
    QCOMPARE(controllerFailureText(failed.error), QStringLiteral("Bad state: 当前无法保存"));
    QVERIFY(waitForTask(change));
    QVERIFY(!w.controller->isBusy());
    QCOMPARE(w.routes->seed().users.at(1)["status"], "1");
    QCOMPARE(w.controller->rows().at(1)->status(), QStringLiteral("1"));
}

void TestSystemAccessController::invalidQueryChangesNothing()
{
    ControllerWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    // Page 0 is refused with an error, and the three rows from the earlier load remain.
    const auto outcome = awaitOutcome(w.controller->apply(SystemAccessQuery(0)));
    QCOMPARE(controllerFailureText(outcome.error), QStringLiteral("Invalid argument(s): 分页参数无效"));
    QCOMPARE(w.controller->rows().size(), 3);
}

// With three rows per page, removing 103 to 105 empties page 2, so page 1 is shown with its 3
// rows. Removing only 103 and 104 leaves 105, so page 2 stays with 1 row. Page 1 is the lowest
// page, so emptying it keeps the number at 1 with 0 rows.
void TestSystemAccessController::deletesStepBackAPage_data()
{
    QTest::addColumn<int>("users");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("all three of page 2") << 6 << 2 << QStringList{"103", "104", "105"} << 1 << 3;
    QTest::newRow("two of three of page 2") << 6 << 2 << QStringList{"103", "104"} << 2 << 1;
    QTest::newRow("the only row of page 1") << 1 << 1 << QStringList{"100"} << 1 << 0;
}

void TestSystemAccessController::deletesStepBackAPage()
{
    QFETCH(int, users);
    QFETCH(int, page);
    QFETCH(QStringList, removed);
    QFETCH(int, pageAfter);
    QFETCH(int, rowsAfter);
    ControllerWorld w(K::users, manyUsers(users));
    QVERIFY(!awaitOutcome(w.controller->apply(SystemAccessQuery(page, 3))).error);
    const auto outcome = awaitOutcome(w.controller->remove(removed));
    QVERIFY2(!outcome.error, qPrintable(controllerFailureText(outcome.error)));
    QCOMPARE(w.controller->query().pageNum(), pageAfter);
    QCOMPARE(w.controller->rows().size(), rowsAfter);
    QVERIFY(!w.controller->isBusy());
}

// `call` selects the branch taken in `refusals`; the names without a branch of their own there
// reach the final else.
void TestSystemAccessController::refusals_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    QTest::newRow("remove a row not on the page") << "removeOther"
                                                  << "Bad state: 请重新选择记录";
    QTest::newRow("remove the administrator") << "removeAdmin"
                                              << "Bad state: 请重新选择记录";
    QTest::newRow("remove nothing") << "removeNone"
                                    << "Bad state: 请重新选择记录";
    QTest::newRow("status of a copy") << "statusCopy"
                                      << "Bad state: 请重新选择记录";
    QTest::newRow("status of the administrator") << "statusAdmin"
                                                 << "Bad state: 请重新选择记录";
    QTest::newRow("save after close") << "saveClosed"
                                      << "Bad state: 请重新加载表单";
    QTest::newRow("save another record's form") << "saveOther"
                                                << "Bad state: 请重新加载表单";
    QTest::newRow("edit before the profile") << "noProfile"
                                             << "Bad state: 当前账号信息尚未加载";
}

void TestSystemAccessController::refusals()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    ControllerWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    DesktopSystemAccessController &c = *w.controller;
    // Counts requests of every kind, so the comparison at the end proves that the refusal was made
    // before anything was sent.
    const std::size_t before = w.f.service.requestCount();
    std::exception_ptr error;
    if (call == QStringLiteral("removeOther")) {
        // User 2 is on the page and 99 is not; one such id is enough to refuse the whole call.
        error = awaitOutcome(c.remove({QStringLiteral("2"), QStringLiteral("99")})).error;
    } else if (call == QStringLiteral("removeAdmin")) {
        error = awaitOutcome(c.remove({QStringLiteral("1")})).error;
    } else if (call == QStringLiteral("removeNone")) {
        error = awaitOutcome(c.remove({})).error;
    } else if (call == QStringLiteral("statusCopy")) {
        // Same content, new object. The refusal shows that the row must be the very one the
        // controller holds.
        error = awaitOutcome(c.status(std::make_shared<const SystemUser>(c.rows().at(1)->row()))).error;
    } else if (call == QStringLiteral("statusAdmin")) {
        error = awaitOutcome(c.status(c.rows().at(0))).error;
    } else {
        // The save cases need an open editor first. Opening it may itself send requests, so they
        // take a fresh count below rather than using `before`.
        QVERIFY(!awaitOutcome(c.prepare(QStringLiteral("2"), false)).error);
        auto editor = std::get<std::shared_ptr<SystemUserEditor>>(*c.editor());
        // A copy, so the form can still be submitted after `closeForm`.
        SystemUserForm form = editor->form;
        if (call == QStringLiteral("saveClosed")) {
            c.closeForm();
        } else if (call == QStringLiteral("saveOther")) {
            form.id = QStringLiteral("3");
        } else {
            w.currentUser->clear();
        }
        const std::size_t loaded = w.f.service.requestCount();
        error = awaitOutcome(c.save(form)).error;
        QCOMPARE(w.f.service.requestCount(), loaded);
        QCOMPARE(controllerFailureText(error), expected);
        return;
    }
    QCOMPARE(controllerFailureText(error), expected);
    QCOMPARE(w.f.service.requestCount(), before);
}

void TestSystemAccessController::failedChangeKeepsTheForm()
{
    ControllerWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QVERIFY(!awaitOutcome(w.controller->prepare(QStringLiteral("2"), false)).error);
    // Holds the row pointers. The later comparison is therefore by identity: a reload that built
    // equal rows would not match.
    const QList<SystemAccessRecordPtr> rows = w.controller->rows();
    SystemUserForm form = std::get<std::shared_ptr<SystemUserEditor>>(*w.controller->editor())->form;
    // The failure is carried by the `code` in the reply body, which is why the expected text has
    // code 500 beside a null statusCode.
    w.routes->change([](SystemAccessRoutesSeed &seed) {
        seed.replies["PUT /system/user"] = {{"code", 500}, {"msg", "修改用户失败"}};
    });
    const auto outcome = awaitOutcome(w.controller->save(form));
    QCOMPARE(controllerFailureText(outcome.error),
             QStringLiteral("ApiException: 修改用户失败 (statusCode: null, code: 500)"));
    QVERIFY(w.controller->isFormOpen());
    QVERIFY(w.controller->editor().has_value());
    QVERIFY(!w.controller->isBusy());
    QCOMPARE(w.controller->rows(), rows);

    // With the canned reply gone, the same open form can be saved again. The new nickname then
    // appears in the rows although the test does not call `load`.
    w.routes->change([](SystemAccessRoutesSeed &seed) { seed.replies.clear(); });
    form.nickname = QStringLiteral("王工程师");
    QVERIFY(!awaitOutcome(w.controller->save(form)).error);
    QVERIFY(!w.controller->isFormOpen());
    QCOMPARE(w.controller->rows().at(1)->text("nickName"), QStringLiteral("王工程师"));
}

void TestSystemAccessController::suspendDropsARunningLoad()
{
    ControllerWorld w;
    w.f.service.fault("GET", "/system/user/list", Fault::delay(300));
    auto loading = w.controller->load();
    QVERIFY(w.controller->isLoading());
    // `suspend` has to raise this by exactly one and drop the loading flag at once, before the
    // delayed answer arrives. After the task ends the rows must still be empty.
    const int generation = w.controller->generation();
    w.controller->suspend();
    QCOMPARE(w.controller->generation(), generation + 1);
    QVERIFY(!w.controller->isLoading());
    QVERIFY(waitForTask(loading));
    QVERIFY(w.controller->rows().isEmpty());
    QVERIFY(!w.controller->isLoading());
}

void TestSystemAccessController::closedFormDropsALateEditor()
{
    ControllerWorld w(K::roles);
    w.f.service.fault("GET", "/system/role/2", Fault::delay(300));
    auto preparing = w.controller->prepare(QStringLiteral("2"), false);
    QVERIFY(w.controller->isFormLoading());
    // Closing while the role is still being fetched; the answer that arrives afterwards must
    // neither set an editor nor reopen the form.
    w.controller->closeForm();
    QVERIFY(waitForTask(preparing));
    QVERIFY(!w.controller->editor().has_value());
    QVERIFY(!w.controller->isFormOpen());
    // A fresh prepare reads the role with its menu tree.
    QVERIFY(!awaitOutcome(w.controller->prepare(QStringLiteral("2"), false)).error);
    const auto editor = std::get<std::shared_ptr<SystemRoleEditor>>(*w.controller->editor());
    QCOMPARE(editor->form.name, QStringLiteral("项目经理"));
    QCOMPARE(editor->tree.size(), 2);
}

void TestSystemAccessController::changeOutlivingASuspensionDoesNotReload()
{
    ControllerWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    // The record id is part of the path, hence the wildcard.
    w.f.service.fault("DELETE", "/system/user/*", Fault::delay(300));
    auto removing = w.controller->remove({QStringLiteral("3")});
    w.controller->suspend();
    // Counted after the suspension. The delete still runs to its end and clears the busy flag, but
    // no list request follows and the rows stay empty.
    const std::size_t lists = w.f.service.requestCount("GET", "/system/user/list");
    QVERIFY(waitForTask(removing));
    QVERIFY(!w.controller->isBusy());
    QVERIFY(w.controller->rows().isEmpty());
    QCOMPARE(w.f.service.requestCount("GET", "/system/user/list"), lists);
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after the class.
APP_TEST_GUILESS_MAIN(TestSystemAccessController)
#include "test_system_access_controller.moc"
