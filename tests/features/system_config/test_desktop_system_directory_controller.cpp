/*
 * Checks the list controller of one directory kind: paging, deletes, dictionary selection,
 * suspension, failed loads and refused saves. Each controller is built on a repository of a world
 * that answers from sample records and counts requests. Tasks are either awaited at once or kept
 * in a variable, so that another call can be made while the first is still running. A load that
 * the service fails still ends without an exception and leaves its text in the controller, so such
 * tests look at the error and the rows as well.
 */
#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "system_directory_world.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

using DirKind = SystemDirectoryKind;

// The sample with 33 posts in the engineering department: four pages of ten.
SystemDirectorySample manyPosts()
{
    // Only the posts of the sample are replaced. Their ids run from 1 to 33, so with ten rows a
    // page, page 3 starts at 21 and page 4 holds 31 to 33.
    SystemDirectorySample sample = sampleSystemDirectory();
    sample.posts.clear();
    for (int i = 1; i <= 33; ++i) {
        sample.posts.push_back(
            systemPostRecord(i, 101, "p" + std::to_string(i), "岗位 " + std::to_string(i), i));
    }
    return sample;
}

QStringList directoryRowIds(const DesktopSystemDirectoryController &controller)
{
    QStringList ids;
    for (const SystemDirectoryRecord &row : controller.rows()) {
        ids.append(row.id());
    }
    return ids;
}

// The task is taken by value and moved on, so a kept task has to be handed over with std::move and
// cannot be used afterwards. The answer ok means that no exception came out, not that the service
// answered well.
template <typename Task>
QString endedWith(Task task)
{
    const auto outcome = awaitOutcome(std::move(task));
    return outcome.error ? failureListText(outcome.error) : QStringLiteral("ok");
}

} // namespace

// One kind's list state: loads that count, the guarded writes that reload (one page back when a later
// page lost its last rows, never for departments), the dictionary coupling and the form's refusals.
class TestDesktopSystemDirectoryController final : public QObject
{
    Q_OBJECT

private slots:
    void deletesStepBackAPage_data();
    void deletesStepBackAPage();
    void refusalsSendNothing();
    void dictionarySelection();
    void suspendDuringADeleteShowsNothing();
    void failedReloadKeepsTheRows();
    void saveRefusals_data();
    void saveRefusals();
};

void TestDesktopSystemDirectoryController::deletesStepBackAPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<int>("shown");
    // Thirty posts remain and fill three pages, so page 4 no longer exists and the controller goes
    // back to page 3.
    QTest::newRow("all of page 4") << 4 << QStringList{"31", "32", "33"} << 3;
    // Two of the three rows remain on page 4, so the page is kept.
    QTest::newRow("some of page 4") << 4 << QStringList{"31"} << 4;
    QTest::newRow("on page 1") << 1 << QStringList{"1", "2"} << 1;
}

void TestDesktopSystemDirectoryController::deletesStepBackAPage()
{
    QFETCH(int, page);
    QFETCH(QStringList, deleted);
    QFETCH(int, shown);
    SystemDirectoryWorld world(manyPosts());
    DesktopSystemDirectoryController controller(world.repository(DirKind::posts));
    // The page has to be loaded first, because the controller deletes only records it currently
    // holds.
    QCOMPARE(endedWith(controller.apply(SystemAccessQuery(page, 10))), QStringLiteral("ok"));
    // A load while the delete runs does nothing; the delete's own reload follows.
    QCoro::Task<void> removing = controller.remove(deleted);
    QVERIFY(controller.isBusy());
    // The generation grows with each load that counts. An unchanged number shows that the load
    // below was turned away and did not merely finish early.
    const quint64 generation = controller.loadGeneration();
    ignoringFailure(controller.load());
    QCOMPARE(controller.loadGeneration(), generation);
    QCOMPARE(endedWith(std::move(removing)), QStringLiteral("ok"));
    QCOMPARE(controller.query().pageNum(), shown);
    QVERIFY(!controller.isBusy() && !controller.isLoading());
    // Rows must be there as well, so the page stepped back to was really loaded and not just set
    // in the query.
    QVERIFY(!directoryRowIds(controller).isEmpty());

    // Departments never change page.
    DesktopSystemDirectoryController departments(world.repository(DirKind::departments));
    QCOMPARE(endedWith(departments.load()), QStringLiteral("ok"));
    QCOMPARE(endedWith(departments.remove({QStringLiteral("103")})), QStringLiteral("ok"));
    QCOMPARE(departments.query().pageNum(), 1);
    QVERIFY(!directoryRowIds(departments).contains(QStringLiteral("103")));
}

void TestDesktopSystemDirectoryController::refusalsSendNothing()
{
    SystemDirectoryWorld world(manyPosts());
    DesktopSystemDirectoryController controller(world.repository(DirKind::posts));
    QCOMPARE(endedWith(controller.load()), QStringLiteral("ok"));
    // Taken after the first load, so the later comparison covers the refused calls alone.
    const std::size_t sent = world.sent();
    QCOMPARE(endedWith(controller.remove({QStringLiteral("99")})),
             QStringLiteral("Bad state: 请重新选择当前记录"));
    // An empty selection is refused with the same text as an unknown record; it is not treated as
    // a delete with nothing to do.
    QCOMPARE(endedWith(controller.remove({})), QStringLiteral("Bad state: 请重新选择当前记录"));
    QCOMPARE(endedWith(controller.refreshCache()), QStringLiteral("Bad state: 当前页面不支持刷新缓存"));
    QCOMPARE(
        endedWith(controller.apply(SystemAccessQuery(1, 10, {{"deptId", "101"}, {"belongDeptId", "101"}}))),
        QStringLiteral("Invalid argument(s): 部门范围不能与筛选部门同时提交"));
    QCOMPARE(world.sent(), sent);
    // Two quick applies: only the second counts, and loading ends with it.
    ignoringFailure(controller.apply(SystemAccessQuery(2, 10)));
    QCoro::Task<void> second = controller.apply(SystemAccessQuery(3, 10));
    QCOMPARE(endedWith(std::move(second)), QStringLiteral("ok"));
    QVERIFY(waitUntil([&] { return !controller.isLoading(); }));
    // Page 3 begins with record 21. An 11 here would mean that the overtaken answer for page 2 had
    // replaced the newer one.
    QCOMPARE(directoryRowIds(controller).front(), QStringLiteral("21"));
}

void TestDesktopSystemDirectoryController::dictionarySelection()
{
    SystemDirectoryWorld world;
    DesktopSystemDirectoryController data(world.repository(DirKind::dictionaryData));
    QVERIFY(!data.isAvailable());
    // Without a type the load ends quietly and sends nothing, so a caller need not check for a
    // selection first.
    QCOMPARE(endedWith(data.load()), QStringLiteral("ok"));
    QCOMPARE(world.sent(), std::size_t(0));
    // Choosing a type also loads its rows; no separate load is called.
    QCOMPARE(endedWith(data.selectDictionary(QStringLiteral("erp_payment_method"))), QStringLiteral("ok"));
    QCOMPARE(directoryRowIds(data), (QStringList{"5", "6", "7"}));
    QCOMPARE(data.dictionaryType(), QStringLiteral("erp_payment_method"));
    // An empty type removes the selection, and the rows of the former type must go with it.
    QCOMPARE(endedWith(data.selectDictionary(QString())), QStringLiteral("ok"));
    QVERIFY(!data.isAvailable() && data.rows().isEmpty());
    // Another type while a write runs waits.
    QCOMPARE(endedWith(data.selectDictionary(QStringLiteral("sys_notice_type"))), QStringLiteral("ok"));
    // Record 1 belongs to the type selected just before, so the delete is accepted and keeps the
    // controller busy for the next call.
    QCoro::Task<void> removing = data.remove({QStringLiteral("1")});
    QCOMPARE(endedWith(data.selectDictionary(QStringLiteral("erp_payment_method"))),
             QStringLiteral("Bad state: 请等待当前操作完成"));
    // The refused selection must not disturb the delete that was already running.
    QCOMPARE(endedWith(std::move(removing)), QStringLiteral("ok"));
}

void TestDesktopSystemDirectoryController::suspendDuringADeleteShowsNothing()
{
    SystemDirectoryWorld world(manyPosts());
    DesktopSystemDirectoryController controller(world.repository(DirKind::posts));
    QCOMPARE(endedWith(controller.load()), QStringLiteral("ok"));
    // Counted after the first load, so a reload after the delete would show as one more.
    const std::size_t lists = world.f.service.requestCount("GET", "/system/post/list");
    QCoro::Task<void> removing = controller.remove({QStringLiteral("1")});
    // The delete is already running here. Suspending does not call it back, as the single DELETE
    // below shows, but it drops the rows and the reload that would follow.
    controller.suspend();
    QCOMPARE(endedWith(std::move(removing)), QStringLiteral("ok"));
    QVERIFY(controller.rows().isEmpty() && !controller.isBusy());
    QCOMPARE(world.f.service.requestCount("GET", "/system/post/list"), lists);
    QCOMPARE(world.f.service.requestCount("DELETE", "/system/post/1"), std::size_t(1));
}

void TestDesktopSystemDirectoryController::failedReloadKeepsTheRows()
{
    SystemDirectoryWorld world;
    DesktopSystemDirectoryController controller(world.repository(DirKind::notices));
    QCOMPARE(endedWith(controller.load()), QStringLiteral("ok"));
    world.reply("GET /system/notice/list", R"({"code":500,"msg":"公告读取失败"})");
    // The failure does not leave the task as an exception; it is kept as the error text, and the
    // three rows from the first load stay.
    QCOMPARE(endedWith(controller.load()), QStringLiteral("ok"));
    QCOMPARE(controller.error(), std::optional<QString>(QStringLiteral(
                                     "ApiException: 公告读取失败 (statusCode: null, code: 500)")));
    QCOMPARE(directoryRowIds(controller).size(), 3);
    // Clearing the prepared replies brings back the normal answer, and the next good load must
    // remove the old error.
    world.routes.directory->change([](SystemDirectoryRoutesSeed &seed) { seed.replies.clear(); });
    QCOMPARE(endedWith(controller.load()), QStringLiteral("ok"));
    QVERIFY(!controller.error());
}

void TestDesktopSystemDirectoryController::saveRefusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("id");
    // An empty key leaves the prepared form as it is, and an empty id keeps the form of a new
    // record; only the filled columns change anything.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal");
    using K = DirKind;
    // The editor was prepared for a new post, so a form carrying the identity of post 1 does not
    // belong to it.
    QTest::newRow("other record") << int(K::posts) << "1"
                                  << ""
                                  << ""
                                  << "Bad state: 请重新加载表单";
    // Department 104 exists but is disabled, so being in the tree is not enough to be chosen.
    QTest::newRow("disabled parent") << int(K::departments) << ""
                                     << "parentId"
                                     << "104"
                                     << "Invalid argument(s): 请选择有效上级部门";
    QTest::newRow("disabled department") << int(K::posts) << ""
                                         << "deptId"
                                         << "104"
                                         << "Invalid argument(s): 请选择有效归属部门";
    QTest::newRow("unknown status") << int(K::notices) << ""
                                    << "status"
                                    << "1"
                                    << "Invalid argument(s): 请选择有效公告类型和状态";
    // The order arrives as text and is refused before sending if it is not a whole number from
    // zero up.
    QTest::newRow("order of letters") << int(K::posts) << ""
                                      << "postSort"
                                      << "x"
                                      << "Invalid argument(s): 显示顺序必须为非负整数";
    // The controller has erp_payment_method selected, so a form naming another type no longer fits
    // the list it was opened from.
    QTest::newRow("type changed") << int(K::dictionaryData) << ""
                                  << "dictType"
                                  << "sys_notice_type"
                                  << "Bad state: 字典类型已变化";
}

void TestDesktopSystemDirectoryController::saveRefusals()
{
    QFETCH(int, kind);
    QFETCH(QString, id);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    SystemDirectoryWorld world;
    // Done before the controller reads anything, so the editor gets the shortened dictionary. The
    // default given to value() keeps an entry without the key from throwing.
    world.routes.directory->change([](SystemDirectoryRoutesSeed &seed) {
        // A status the dictionary does not list.
        std::erase_if(seed.dictData, [](const nlohmann::ordered_json &data) {
            return data.value("dictType", std::string()) == "sys_notice_status" &&
                   data.value("dictValue", std::string()) == "1";
        });
    });
    DesktopSystemDirectoryController controller(world.repository(DirKind(kind)));
    // Dictionary data cannot open an editor until a type is selected.
    if (DirKind(kind) == DirKind::dictionaryData) {
        QCOMPARE(endedWith(controller.selectDictionary(QStringLiteral("erp_payment_method"))),
                 QStringLiteral("ok"));
    }
    QCOMPARE(endedWith(controller.prepare(QString(), QStringLiteral("101"))), QStringLiteral("ok"));
    // The form is read through the editor on the next line, so a failed preparation has to stop
    // the test here, with its text.
    QVERIFY2(controller.editor(), qPrintable(controller.formError().value_or(QString())));
    // A copy, so the changes below leave the controller's own form as it was prepared.
    SystemDirectoryForm form = controller.editor()->form;
    // One list fills the needed fields for every kind in the table, so the value set by the row is
    // the only thing left to refuse. The values go through fromUtf8 because Latin-1 cannot hold
    // the Chinese text.
    for (const auto &[name, text] :
         std::initializer_list<std::pair<const char *, const char *>>{{"deptName", "新部门"},
                                                                      {"postName", "新岗位"},
                                                                      {"postCode", "new"},
                                                                      {"noticeTitle", "公告"},
                                                                      {"noticeType", "1"},
                                                                      {"dictLabel", "标签"},
                                                                      {"dictValue", "v"}}) {
        form.setText(QString::fromLatin1(name), QString::fromUtf8(text));
    }
    if (!id.isEmpty()) {
        // Replaces the filled form completely, leaving a record with nothing but its identity.
        form = SystemDirectoryForm(DirKind(kind), {{"postId", id.toStdString()}});
    }
    // Set last, so the value of the row wins over the one from the common list.
    if (!key.isEmpty()) {
        form.setText(key, value);
    }
    // Preparing the editor may send requests of its own, so the count starts only now.
    const std::size_t sent = world.sent();
    QCOMPARE(endedWith(controller.save(form)), refusal);
    QCOMPARE(world.sent(), sent);
    // A refused save keeps the form open, so what was typed can be corrected.
    QVERIFY(controller.isFormOpen());
}

APP_TEST_GUILESS_MAIN(TestDesktopSystemDirectoryController)
#include "test_desktop_system_directory_controller.moc"
