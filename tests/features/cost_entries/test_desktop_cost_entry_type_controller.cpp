/*
 * Drives the cost entry type controller against a scripted fake and checks its public state after
 * each step. A reply queued beforehand lets a task run to its end, while an empty queue leaves the
 * request open until the test answers it, which makes the loading and mutating states and late
 * replies observable. A refusal by the controller comes back as the outcome's error, whereas a
 * failed list or detail reply ends the task normally and leaves its text in the controller. Call
 * counts are checked beside the state, because they show whether a refused action sent anything.
 */
#include "core/errors.h"
#include "cost_entry_type_test_doubles.h"
#include "features/cost_entries/types/desktop_cost_entry_type_controller.h"

#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A controller over scripted requests.
struct ControllerWorld
{
    // Members are initialised in the order of declaration, so the fake has to stand above the
    // controller, whose initialiser passes it on.
    std::shared_ptr<CostEntryTypeFake> fake = CostEntryTypeFake::create();
    std::unique_ptr<DesktopCostEntryTypeController> controller =
        std::make_unique<DesktopCostEntryTypeController>(
            DesktopCostEntryTypeRepository(DesktopCostEntryTypeApi(fakeCostEntryTypeOperations(fake))));
    int notifications = 0;

    ControllerWorld()
    {
        // The lambda holds the address of this world, so a world has to stay where it was built;
        // the tests keep it as a local.
        QObject::connect(controller.get(), &ChangeNotifier::changed, [this] { ++notifications; });
    }

    // Applies the query and answers its page with these ids.
    bool showPage(DesktopCostEntryTypeQuery query, const QStringList &ids, qint64 total)
    {
        // The reply has to be queued before the apply, or the awaited task would have nothing to
        // finish with.
        fake->queued.append(costTypePage(ids, total));
        const auto applied = awaitOutcome(controller->apply(query));
        // The ids are compared as well because a failed load does not show up as the outcome's
        // error.
        return applied.done && !applied.error && controller->rowIds() == ids;
    }

    QList<CostEntryTypeFake::Call> lists() const { return fake->lists(); }
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name without that ending.
class TestDesktopCostEntryTypeController final : public QObject
{
    Q_OBJECT

private slots:
    void applyRefusesABrokenQuery();
    void sortCyclesAndKeepsThePage();
    void failureKeepsItsTextForm();
    void staleRepliesChangeNothing_data();
    void staleRepliesChangeNothing();
    void blankFormWithoutARequest();
    void formOfAnotherTypeFails();
    void saveRefusals();
    void saveRunsAndReloads();
    void deleteRefusalsSendNothing_data();
    void deleteRefusalsSendNothing();
    void deleteStepsBack_data();
    void deleteStepsBack();
    void suspendDropsTheReloadOfASave();
    void suspendEmptiesAndKeepsTheQuery();
};

// A valid page is loaded first, so the refusal of page 0 can be seen to leave the query, the rows
// and the count of list requests as they were.
void TestDesktopCostEntryTypeController::applyRefusesABrokenQuery()
{
    ControllerWorld world;
    QVERIFY(world.showPage({}, {QStringLiteral("1")}, 1));
    const auto refused = awaitOutcome(world.controller->apply(DesktopCostEntryTypeQuery{}.withPage(0)));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("分页参数无效"));
    QCOMPARE(world.controller->query().pageNum, 1);
    QCOMPARE(world.controller->rowIds(), QStringList{QStringLiteral("1")});
    QCOMPARE(world.lists().size(), 1);
}

// Starts on page 2 to show that a change of sorting does not jump back to page 1. Three toggles of
// one column go from ascending to descending to unsorted, and each one loads the list again.
void TestDesktopCostEntryTypeController::sortCyclesAndKeepsThePage()
{
    ControllerWorld world;
    QVERIFY(world.showPage(DesktopCostEntryTypeQuery{}.withPage(2), {}, 0));
    const QStringList expected{QStringLiteral("ascending"), QStringLiteral("descending"), QString()};
    for (const QString &direction : expected) {
        // Each toggle uses up one queued page, so one is added per round.
        world.fake->queued.append(costTypePage({}, 0));
        QVERIFY(!awaitOutcome(world.controller->toggleSort(QStringLiteral("typeName"))).error);
        QCOMPARE(world.controller->query().isAsc, direction);
        QCOMPARE(world.controller->query().orderByColumn,
                 direction.isEmpty() ? QString() : QStringLiteral("typeName"));
        QCOMPARE(world.controller->query().pageNum, 2);
    }
    const QueryParameters last = world.lists().back().query;
    QCOMPARE(valueOf(last, QStringLiteral("orderByColumn")), QStringLiteral("<absent>"));
    // List request 0 came from showPage and 1 from the ascending toggle, so index 2 is the
    // descending one. The last, index 3, is unsorted and leaves the column parameter out instead
    // of sending it empty.
    QCOMPARE(valueOf(world.lists()[2].query, QStringLiteral("isAsc")), QStringLiteral("descending"));
    QCOMPARE(failureMessage(awaitOutcome(world.controller->toggleSort(QStringLiteral("createTime"))).error),
             QStringLiteral("不支持的排序列"));
}

// A service failure inside a reply is no error of the load task: the task ends normally and the
// text, with its status code and code, is left in error() for display.
void TestDesktopCostEntryTypeController::failureKeepsItsTextForm()
{
    ControllerWorld world;
    QVERIFY(world.showPage({}, {QStringLiteral("1"), QStringLiteral("2")}, 2));
    world.fake->queued.append(JsonText::parse(R"({"code":500,"msg":"服务暂不可用"})"));
    QVERIFY(!awaitOutcome(world.controller->load()).error);
    QCOMPARE(world.controller->error(), std::optional<QString>(QStringLiteral(
                                            "ApiException: 服务暂不可用 (statusCode: null, code: 500)")));
    // A failed load keeps the rows it started with.
    QCOMPARE(world.controller->rowIds().size(), 2);
    QVERIFY(!world.controller->isLoading());
}

void TestDesktopCostEntryTypeController::staleRepliesChangeNothing_data()
{
    QTest::addColumn<bool>("bySuspend");
    QTest::newRow("after suspend") << true;
    QTest::newRow("after a newer apply") << false;
}

// A reply may only be applied while its request is still the current one. Both rows make the first
// request outdated, one by suspending and the other by a newer apply, and then let its answer
// arrive.
void TestDesktopCostEntryTypeController::staleRepliesChangeNothing()
{
    QFETCH(bool, bySuspend);
    ControllerWorld world;
    // Nothing is queued, so this request stays open and the controller keeps loading.
    auto first = world.controller->apply({});
    QVERIFY(world.controller->isLoading());
    if (bySuspend) {
        world.controller->suspend();
    } else {
        auto second = world.controller->apply(DesktopCostEntryTypeQuery{}.withPage(2));
        Q_UNUSED(second);
    }
    // Answered by index, because in the second case a later request is open as well and has to
    // stay unanswered.
    world.fake->calls[0].reply.setValue(costTypePage({QStringLiteral("9")}, 1));
    QVERIFY(waitForTask(first));
    QVERIFY(world.controller->rows().isEmpty());
    QCOMPARE(world.controller->total(), 0);
    // After a suspend nothing is awaited any more; after the newer apply its own request is still
    // open, so loading must stay true although the old reply has arrived.
    QCOMPARE(world.controller->isLoading(), !bySuspend);
}

// An empty id asks for a new type, which is filled from fixed defaults and therefore needs no
// request.
void TestDesktopCostEntryTypeController::blankFormWithoutARequest()
{
    ControllerWorld world;
    QVERIFY(!awaitOutcome(world.controller->prepareForm(QString())).error);
    QVERIFY(world.controller->isFormOpen());
    QVERIFY(world.controller->form());
    const DesktopCostEntryTypeForm &form = *world.controller->form();
    QCOMPARE(form.entryType, QStringLiteral("project_payment"));
    QCOMPARE(form.status, QStringLiteral("enabled"));
    QCOMPARE(form.sortOrder, std::optional<Decimal>(Decimal(0)));
    QVERIFY(form.typeName.isEmpty() && form.typeId.isEmpty());
    QVERIFY(world.fake->calls.isEmpty());
    world.controller->closeForm();
    QVERIFY(!world.controller->isFormOpen() && !world.controller->form());
}

// Covers three reads of type 5: one abandoned by closing the form, one answered properly, and one
// answered with a different record.
void TestDesktopCostEntryTypeController::formOfAnotherTypeFails()
{
    ControllerWorld world;
    auto reading = world.controller->prepareForm(QStringLiteral("5"));
    QVERIFY(world.controller->isFormLoading());
    // A read dropped by closing the form changes nothing when it arrives.
    world.controller->closeForm();
    world.fake->answer(costTypeDetail(QStringLiteral("5")));
    QVERIFY(waitForTask(reading));
    QVERIFY(!world.controller->form() && !world.controller->isFormOpen());

    world.fake->queued.append(costTypeDetail(QStringLiteral("5")));
    QVERIFY(!awaitOutcome(world.controller->prepareForm(QStringLiteral("5"))).error);
    QCOMPARE(world.controller->form()->remark, QStringLiteral("备注"));
    // The reply is a success but carries id 6 for a request of id 5. The form filled by the read
    // before must be gone afterwards, so that the wrong record cannot be edited, and the reason
    // goes to formError().
    world.fake->queued.append(JsonText::parse(R"({"code":200,"data":{"typeId":"6"}})"));
    QVERIFY(!awaitOutcome(world.controller->prepareForm(QStringLiteral("5"))).error);
    QVERIFY(!world.controller->form());
    QCOMPARE(world.controller->formError(),
             std::optional<QString>(QStringLiteral(
                 "ApiException: 成本录入类型详情与当前记录不一致 (statusCode: null, code: 200)")));
    QVERIFY(!world.controller->isFormLoading());
}

// A save needs a form that is open, fully read and of the same id, and then a name. The attempts
// break these conditions one after the other.
void TestDesktopCostEntryTypeController::saveRefusals()
{
    ControllerWorld world;
    const QString refused = QStringLiteral("当前无法保存，请重新加载表单");
    QCOMPARE(failureMessage(awaitOutcome(world.controller->save(DesktopCostEntryTypeForm::blank())).error),
             refused);
    auto reading = world.controller->prepareForm(QStringLiteral("5"));
    DesktopCostEntryTypeForm form = DesktopCostEntryTypeForm::blank();
    form.typeId = QStringLiteral("5");
    form.typeName = QStringLiteral("材料");
    // The id matches the form being opened, but its detail has not arrived yet, so the save is
    // still refused.
    QCOMPARE(failureMessage(awaitOutcome(world.controller->save(form)).error), refused);
    world.fake->answer(costTypeDetail(QStringLiteral("5")));
    QVERIFY(waitForTask(reading));
    form.typeId = QStringLiteral("6");
    QCOMPARE(failureMessage(awaitOutcome(world.controller->save(form)).error), refused);
    form.typeId = QStringLiteral("5");
    // A single space counts as an empty name. The id is right again here, so the name is the one
    // thing left to refuse.
    form.typeName = QStringLiteral(" ");
    QCOMPARE(failureMessage(awaitOutcome(world.controller->save(form)).error),
             QStringLiteral("类型名称不能为空"));
    QVERIFY(!world.controller->isMutating());
    // The one call is the detail read; none of the four refused saves reached the service.
    QCOMPARE(world.fake->calls.size(), 1);
}

// Follows a save step by step: the request goes out, the form closes, the list is loaded again,
// and then the task ends.
void TestDesktopCostEntryTypeController::saveRunsAndReloads()
{
    ControllerWorld world;
    QVERIFY(world.showPage({}, {QStringLiteral("1")}, 1));
    QVERIFY(!awaitOutcome(world.controller->prepareForm(QString())).error);
    DesktopCostEntryTypeForm form = *world.controller->form();
    form.typeName = QStringLiteral("新类型");
    auto saving = world.controller->save(form);
    QVERIFY(world.controller->isMutating());
    // While it runs, nothing else starts.
    QVERIFY(!awaitOutcome(world.controller->load()).error);
    // The load just above ended without an error and without a request, so the save is still the
    // latest call.
    QCOMPARE(world.fake->calls.back().method, QStringLiteral("POST"));
    world.fake->answer(costTypeOk());
    // The three calls are the first list, the save and the reload; the blank form made none. The
    // form is already closed here, before the reload is answered.
    QVERIFY(waitUntil([&] { return world.fake->calls.size() == 3; }));
    QVERIFY(!world.controller->isFormOpen());
    world.fake->answer(costTypePage({QStringLiteral("1"), QStringLiteral("2")}, 2));
    QVERIFY(waitForTask(saving));
    QVERIFY(!world.controller->isMutating());
    QCOMPARE(world.controller->total(), 2);
}

void TestDesktopCostEntryTypeController::deleteRefusalsSendNothing_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("not on the page") << QStringList{QStringLiteral("1"), QStringLiteral("4")};
    QTest::newRow("twice the same") << QStringList{QStringLiteral("2"), QStringLiteral("2")};
}

// A delete needs at least one id, each of them on the loaded page and none twice. One bad id
// refuses the whole set: with rows 1 and 2 loaded, asking for 1 and 4 does not delete 1 either.
void TestDesktopCostEntryTypeController::deleteRefusalsSendNothing()
{
    QFETCH(QStringList, ids);
    ControllerWorld world;
    QVERIFY(world.showPage({}, {QStringLiteral("1"), QStringLiteral("2")}, 2));
    const auto refused = awaitOutcome(world.controller->removeMany(ids));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("当前无法删除，请重新选择记录"));
    QCOMPARE(world.fake->of(QStringLiteral("DELETE")).size(), 0);
    QVERIFY(!world.controller->isMutating());
}

// Deleting both rows of page 3 would leave that page empty, so the reload asks for page 2. With
// one row left it stays on 3, and page 1 has no page before it.
void TestDesktopCostEntryTypeController::deleteStepsBack_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<int>("reloaded");
    QTest::newRow("every row of page 3") << 3 << QStringList{"21", "22"} << 2;
    QTest::newRow("some rows of page 3") << 3 << QStringList{"21"} << 3;
    QTest::newRow("every row of page 1") << 1 << QStringList{"21", "22"} << 1;
}

void TestDesktopCostEntryTypeController::deleteStepsBack()
{
    QFETCH(int, page);
    QFETCH(QStringList, deleted);
    ControllerWorld world;
    QVERIFY(world.showPage(DesktopCostEntryTypeQuery{}.withPage(page),
                           {QStringLiteral("21"), QStringLiteral("22")}, 22));
    // The order matters: the first reply answers the delete, the second the reload that follows
    // it.
    world.fake->queued = {costTypeOk(), costTypePage({}, 0)};
    QVERIFY(!awaitOutcome(world.controller->removeMany(deleted)).error);
    // Several ids go out in one request, joined by commas at the end of the path, as in 21,22.
    QCOMPARE(world.fake->of(QStringLiteral("DELETE")).front().path,
             QStringLiteral("/erp/base/cost-entry-type/") + deleted.join(QLatin1Char(',')));
    // QTEST compares with the column of that name in the current data row. The request is checked
    // too, so that the query and what was really asked cannot differ.
    QTEST(world.controller->query().pageNum, "reloaded");
    QCOMPARE(valueOf(world.lists().back().query, QStringLiteral("pageNum")),
             QString::number(world.controller->query().pageNum));
}

// Suspending does not call back a save already sent: the controller stays mutating until the reply
// comes. It only skips the list reload that would otherwise follow, so the single list request is
// the one from showPage.
void TestDesktopCostEntryTypeController::suspendDropsTheReloadOfASave()
{
    ControllerWorld world;
    QVERIFY(world.showPage({}, {QStringLiteral("1")}, 1));
    world.fake->queued.append(costTypeDetail(QStringLiteral("1")));
    QVERIFY(!awaitOutcome(world.controller->prepareForm(QStringLiteral("1"))).error);
    DesktopCostEntryTypeForm form = *world.controller->form();
    auto saving = world.controller->save(form);
    world.controller->suspend();
    QVERIFY(world.controller->isMutating());
    QVERIFY(!world.controller->isFormOpen());
    world.fake->answer(costTypeOk());
    QVERIFY(waitForTask(saving));
    QVERIFY(!world.controller->isMutating());
    QCOMPARE(world.lists().size(), 1);
    QVERIFY(world.controller->rows().isEmpty());
}

// Suspending drops rows, total and error but keeps the filters, so the same search can be run
// again later.
void TestDesktopCostEntryTypeController::suspendEmptiesAndKeepsTheQuery()
{
    ControllerWorld world;
    DesktopCostEntryTypeQuery query;
    query.typeName = QStringLiteral("材料");
    QVERIFY(world.showPage(query, {QStringLiteral("1")}, 1));
    world.fake->queued.append(JsonText::parse(R"({"code":500,"msg":"x"})"));
    QVERIFY(!awaitOutcome(world.controller->load()).error);
    QVERIFY(world.controller->error());
    QVERIFY(!world.controller->isIdleAndEmpty());
    // The count is taken just before, because clearing rows, total and error together must be
    // announced once and not once per value.
    const int before = world.notifications;
    world.controller->suspend();
    QCOMPARE(world.notifications, before + 1);
    QVERIFY(world.controller->rows().isEmpty() && !world.controller->error() &&
            world.controller->total() == 0);
    QVERIFY(world.controller->isIdleAndEmpty());
    QCOMPARE(world.controller->query().typeName, QStringLiteral("材料"));
    // After dispose the calls are still allowed but do nothing: no notification, no form and no
    // error.
    world.controller->dispose();
    world.controller->suspend();
    QCOMPARE(world.notifications, before + 1);
    QVERIFY(!awaitOutcome(world.controller->prepareForm(QString())).error);
    QVERIFY(!world.controller->isFormOpen());
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, below the class.
APP_TEST_GUILESS_MAIN(TestDesktopCostEntryTypeController)
#include "test_desktop_cost_entry_type_controller.moc"
