/*
 * Drives the approval detail panel, its action bar and the task detail dialog against a test
 * service, from loading through resubmitting, approving and closing. A list row is looked up in
 * the world's seed, turned into dialog inputs and opened; the facade then loads the detail, and
 * the panel and footer follow the facade's state. Faults and callbacks have to be in place before
 * the load or click they are meant to affect. Outcomes arrive over later turns of the event loop,
 * so checks either poll for a state or wait for a task before they look at widgets.
 */
#include "features/approvals/pages/desktop_approval_action_dialog.h"
#include "features/approvals/pages/desktop_approval_detail_panel.h"
#include "features/approvals/pages/desktop_approval_task_business_content.h"
#include "features/approvals/pages/desktop_approval_task_detail_dialog.h"
#include "features/approvals/pages/desktop_approval_workflow_timeline.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/style/desktop_theme_fonts.h"

#include "approval_dialog_world.h"
#include "service/fault.h"
#include "support/test_main.h"

#include <QCoro/QCoroTimer>

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using ordered_json = nlohmann::ordered_json;

namespace {

// The shown widget of that name: rebuilt parts leave hidden ones behind until they are deleted.
template <typename T>
T *shownDialogChild(QWidget *root, const QString &name = {})
{
    // The default name is a null string, which findChildren takes as no filter, so a call without
    // a name searches by type alone. It goes through all descendants, not just direct children.
    for (T *found : root->findChildren<T *>(name)) {
        // isVisible also needs every ancestor to be shown, so a widget inside a hidden section is
        // passed over as well.
        if (found->isVisible()) {
            return found;
        }
    }
    // Null lets a caller use the lookup itself as a polling condition and go on until the widget
    // turns up.
    return nullptr;
}

// The shell's resubmission: opens the form after a while, or refuses.
QCoro::Task<bool> openFormLater(std::shared_ptr<int> calls, bool opens)
{
    // A QCoro task runs at once up to its first suspension, so the count has already risen when
    // the call returns. Tests rely on this to check it right after a click. The pointer is taken
    // by value, which keeps the counter alive in the coroutine frame.
    ++*calls;
    // The pause keeps the dialog in its preparing state long enough for a test to look at it and
    // try to close it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    co_return opens;
}

// Completes without suspending, so only the number of calls matters to the test that passes it as
// the completion callback.
QCoro::Task<void> reloadList(std::shared_ptr<int> calls)
{
    ++*calls;
    co_return;
}

// Waits for the dialog's shown task and then takes its outcome. The task is moved out of the
// struct, so this has to be the last use of opened.shown in a test. When the wait fails, the short
// circuit leaves the task where it is.
bool closed(OpenedTaskDialog &opened)
{
    return waitForTask(opened.shown) && awaitOutcome(std::move(opened.shown)).done;
}

} // namespace

// QtTest runs each private slot and pairs it with the slot of the same name ending in _data. Apart
// from informationRows, which needs no service, each test builds its own ApprovalDialogWorld, so
// faults, seed changes and open dialogs do not carry over to the next.
class TestApprovalDetailDialog final : public QObject
{
    Q_OBJECT

private slots:
    void informationRows_data();
    void informationRows();
    void panelPrecedence();
    void recordLayoutAndHistoryFailure();
    void commentPlacement_data();
    void commentPlacement();
    void businessContentByList_data();
    void businessContentByList();
    void returnedOwnApplicationOffersResubmit();
    void approvableReturnedTaskHidesResubmit();
    void startEditPreparesAndCloses();
    void refusedResubmitKeepsTheDialog();
    void startEditWithoutResubmission_data();
    void startEditWithoutResubmission();
    void failedLoadRetries();
    void approvalReloadsThenCloses();
    void scrollPositionRestored();
};

// Three pairs are laid out at two text scales. At 1.0 they take two rows of four cells, and the
// odd third pair is filled up with two empty cells. At 2.0 each pair has its own row of two cells
// and nothing is padded.
void TestApprovalDetailDialog::informationRows_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QList<QStringList>>("cells");
    QTest::newRow("two pairs a row") << qreal(1.0)
                                     << QList<QStringList>{
                                            {"业务标题", "张江三号楼精装修", "流程名称", "项目立项审批"},
                                            {"创建时间", "2026-12-09", "", ""}};
    QTest::newRow("one pair a row at a large text scale")
        << qreal(2.0)
        << QList<QStringList>{
               {"业务标题", "张江三号楼精装修"}, {"流程名称", "项目立项审批"}, {"创建时间", "2026-12-09"}};
}

void TestApprovalDetailDialog::informationRows()
{
    QFETCH(qreal, scale);
    QFETCH(QList<QStringList>, cells);
    // The text scale is shared by the whole process, so the old value is kept to be put back for
    // the tests that follow.
    const qreal before = DesktopThemeFonts::textScaleFactor();
    DesktopThemeFonts::setTextScaleFactor(scale);
    QWidget host;
    host.resize(900, 400);
    DesktopApprovalTaskInformation information(
        {{QStringLiteral("业务标题"), QStringLiteral("张江三号楼精装修")},
         {QStringLiteral("流程名称"), QStringLiteral("项目立项审批")},
         {QStringLiteral("创建时间"), QStringLiteral("2026-12-09")}},
        false, &host);
    // The width is the same for both data rows, which leaves the text scale as the only thing that
    // can change the number of pairs in a row.
    information.resize(900, 200);
    host.show();
    // Lets the event loop deliver the show and resize events before the cells are read.
    QTest::qWait(20);
    const QList<QStringList> shown = information.cellTexts();
    // Restored before the comparison, because a failing QCOMPARE returns from the function at once
    // and would leave the changed scale behind. The cells were read one line earlier, while the
    // tested scale still applied.
    DesktopThemeFonts::setTextScaleFactor(before);
    QCOMPARE(shown, cells);
}

// Takes one panel through Empty, Error, Loading and Detail by driving only the facade it was
// given. The order matters: loading starts while the error is on show, which proves that Loading
// replaces an earlier Error.
void TestApprovalDetailDialog::panelPrecedence()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    DesktopApprovalDetailPanelInputs inputs;
    inputs.facade = world.facade.get();
    auto *panel = new DesktopApprovalDetailPanel(inputs, world.window.get());
    panel->resize(900, 700);
    panel->show();
    QCOMPARE(panel->view(), DesktopApprovalDetailPanel::View::Empty);
    QCOMPARE(panel->stateView()->message(), QStringLiteral("暂无可展示的审批详情"));

    std::optional<DesktopApprovalTask> payment = world.task(QStringLiteral("wait"), QStringLiteral("5101"));
    QVERIFY(payment);
    DesktopApprovalTask broken = *payment;
    // With neither an entry nor a stored entry error, the load has nothing to open and no reason
    // of its own to report, so the general identity message is expected.
    broken.detailEntry.reset();
    broken.detailEntryError.reset();
    // The outcome is dropped on purpose: the failure is checked through what the panel shows.
    awaitOutcome(world.facade->load(broken));
    QCOMPARE(panel->view(), DesktopApprovalDetailPanel::View::Error);
    QCOMPARE(panel->stateView()->message(), QStringLiteral("详情入口缺少完整业务身份"));
    DesktopButton *retry = nullptr;
    // The assignment inside the condition leaves the found button in retry once the wait succeeds,
    // so the text check below needs no second lookup.
    QVERIFY(waitUntil([&] { return (retry = shownDialogChild<DesktopButton>(panel->stateView())); }));
    QCOMPARE(retry->text(), QStringLiteral("重试"));

    // Without the delay the request could finish between two polls and the Loading view would
    // never be seen.
    world.fixture.service.fault("GET", "/mobile/task/detail/*", Fault::delay(400));
    // Kept in a variable instead of awaited, so that the panel can be observed while the load is
    // under way.
    auto loading = world.facade->load(*payment);
    QVERIFY(waitUntil([&] { return panel->view() == DesktopApprovalDetailPanel::View::Loading; }));
    QCOMPARE(panel->stateView()->message(), QStringLiteral("正在加载审批详情"));
    QVERIFY(waitForTask(loading));
    QVERIFY(world.settled());
    QCOMPARE(panel->view(), DesktopApprovalDetailPanel::View::Detail);
}

// Builds the panel directly, outside the dialog, which gives the record layout instead of the task
// layout. It then checks that a failed history read spoils only the timeline: the fields and the
// actions are there all the same, and a retry brings the timeline back.
void TestApprovalDetailDialog::recordLayoutAndHistoryFailure()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> payment =
        world.task(QStringLiteral("wait"), QStringLiteral("5101"));
    QVERIFY(payment);
    DesktopApprovalDetailPanelInputs inputs;
    inputs.facade = world.facade.get();
    inputs.task = payment;
    auto *panel = new DesktopApprovalDetailPanel(inputs, world.window.get());
    panel->resize(900, 700);
    panel->show();
    // Set before the load, since the history is read as part of it. The retry further down
    // succeeds although nothing here clears the fault, so it covers just the first read.
    world.fixture.service.fault("GET", "/workflow/instance/flowHisTaskList/*",
                                Fault::envelopeCode(500, "流程记录读取失败"));
    QVERIFY(world.load(*payment));
    QVERIFY(!panel->usesTaskLayout());
    // The record's subtitle: the payment's project.
    QCOMPARE(shownDialogChild<QLabel>(panel, QStringLiteral("desktop-approval-detail-title"))->text(),
             QStringLiteral("嘉定汽配厂房扩建"));
    QCOMPARE(
        shownDialogChild<QLabel>(panel, QStringLiteral("desktop-approval-detail-workflow-heading"))->text(),
        QStringLiteral("流程记录"));
    auto *fields =
        shownDialogChild<DesktopDetailFields>(panel, QStringLiteral("desktop-approval-detail-fields"));
    QVERIFY(fields);
    QStringList labels;
    for (const DesktopDetailField *field : fields->fields()) {
        labels.append(field->label());
    }
    // The task's own facts, then every field of the payment's sections in order.
    QStringList expected{"任务类别", "当前节点", "申请人", "流程", "时间"};
    // The expected labels come from the facade's own presentation, so this check is about the
    // panel's order and completeness, not about which fields a payment has.
    const std::optional<BusinessDetailPresentation> presentation = world.facade->businessPresentation();
    QVERIFY(presentation);
    for (const BusinessDetailSectionPresentation &section : presentation->sections) {
        for (const BusinessDetailFieldPresentation &field : section.fields) {
            expected.append(field.label);
        }
    }
    QCOMPARE(labels, expected);
    // Index 5 is the first label after the five task facts. Naming two labels literally means that
    // an empty presentation, which would satisfy the comparison above, still fails here.
    QCOMPARE(labels.mid(5, 2), (QStringList{"项目名称", "客户名称"}));
    // The first field is labelled as the task's category, yet its value is the title of the row.
    QCOMPARE(fields->fields().first()->value(), payment->title);

    // The failed history stands in place of the timeline; the rest of the detail stays.
    QWidget *error =
        shownDialogChild<QWidget>(panel, QStringLiteral("desktop-approval-detail-history-error"));
    QVERIFY(error);
    QVERIFY(shownDialogChild<QLabel>(error)->text().contains(QStringLiteral("流程记录读取失败")));
    QVERIFY(!panel->timeline()->isVisible());
    QCOMPARE(panel->actionBar()->shownLabels(), (QStringList{"驳回", "同意"}));
    // Without a task (a notice's approval) the same detail never offers urging or resubmitting.
    DesktopApprovalActionBarInputs withoutTask;
    withoutTask.facade = world.facade.get();
    withoutTask.reminders = &world.inbox->reminders();
    // This bar is created after the load and reads its actions from the same facade, so it has its
    // labels at once.
    QCOMPARE(DesktopApprovalActionBar(withoutTask).shownLabels(), (QStringList{"驳回", "同意"}));
    shownDialogChild<DesktopButton>(error, QStringLiteral("desktop-approval-detail-history-retry"))->click();
    // The click only starts the new read; the timeline takes the place of the error after the
    // answer has come in.
    QVERIFY(waitUntil([&] { return panel->timeline()->isVisible(); }));
    QVERIFY(!panel->timeline()->shownKeys().isEmpty());
}

// The first three lists are opened as a reviewer, the own applications not. The flag goes into the
// dialog inputs and decides where a comment can be written.
void TestApprovalDetailDialog::commentPlacement_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<bool>("reviewer");
    QTest::newRow("wait") << "wait"
                          << "5101" << true;
    QTest::newRow("done") << "done"
                          << "6202" << true;
    QTest::newRow("copy") << "copy"
                          << "6901" << true;
    QTest::newRow("mine") << "mine"
                          << "6701" << false;
}

// Comments have one entry point in each case: the dialog's comment button for a reviewer, the
// composer inside the timeline for the applicant. Both halves are checked, so showing the two
// together or neither fails.
void TestApprovalDetailDialog::commentPlacement()
{
    QFETCH(QString, tab);
    QFETCH(QString, businessId);
    QFETCH(bool, reviewer);
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> row = world.task(tab, businessId);
    QVERIFY(row);
    OpenedTaskDialog opened = world.openTask(world.dialogInputs(*row, reviewer));
    QVERIFY(opened.dialog);
    QVERIFY(world.dialogSettled(opened));
    // Comments are available in every row of the data, so a missing button or composer comes from
    // the placement rule and not from the facade.
    QVERIFY(world.facade->comments().isAvailable());
    QCOMPARE(opened.dialog->commentButton()->isVisible(), reviewer);
    // Looks the button up afresh on each call, because the timeline may add it after an earlier
    // lookup found nothing.
    const auto composer = [&] {
        return bool(shownDialogChild<DesktopButton>(opened.dialog->panel(),
                                                    QStringLiteral("desktop-approval-timeline-compose")));
    };
    // The timeline shows what it adds on a later turn of the event loop.
    if (reviewer) {
        // Absence cannot be polled for, so a fixed pause gives a wrongly added composer time to
        // appear before the check.
        QTest::qWait(100);
        QVERIFY(!composer());
    } else {
        QVERIFY(waitUntil(composer));
    }
    QCOMPARE(opened.dialog->panel()->usesTaskLayout(), true);
    opened.dialog->requestClose();
    QVERIFY(closed(opened));
}

// Record 1003 appears twice, from the waiting list as a reviewer and from the own applications,
// with different results. The type of business alone therefore does not decide on the rich
// content. The third row shows that being a reviewer is not enough either: a type without a
// presentation gets the plain fields.
void TestApprovalDetailDialog::businessContentByList_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<bool>("reviewer");
    QTest::addColumn<bool>("rich");
    QTest::newRow("waiting project: rich") << "wait"
                                           << "1003" << true << true;
    QTest::newRow("own project: the section fields") << "mine"
                                                     << "1003" << false << false;
    QTest::newRow("waiting type without presentation: the fields") << "wait"
                                                                   << "6501" << true << false;
}

void TestApprovalDetailDialog::businessContentByList()
{
    QFETCH(QString, tab);
    QFETCH(QString, businessId);
    QFETCH(bool, reviewer);
    QFETCH(bool, rich);
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> row = world.task(tab, businessId);
    QVERIFY(row);
    OpenedTaskDialog opened = world.openTask(world.dialogInputs(*row, reviewer));
    QVERIFY(opened.dialog);
    QVERIFY(world.dialogSettled(opened));
    QCOMPARE(opened.dialog->frame()->state(), DesktopDetailDialogState::Content);
    DesktopApprovalDetailPanel *panel = opened.dialog->panel();
    QCOMPARE(bool(shownDialogChild<DesktopApprovalTaskBusinessContent>(panel)), rich);
    // Either widget counts, as a record without any field to show has the empty variant in place
    // of the field list.
    const bool fields =
        shownDialogChild<QWidget>(panel, QStringLiteral("desktop-approval-detail-fields")) ||
        shownDialogChild<QWidget>(panel, QStringLiteral("desktop-approval-detail-fields-empty"));
    // Rich content and fields exclude each other, so exactly one of them must be there.
    QCOMPARE(fields, !rich);
    opened.dialog->requestClose();
    QVERIFY(closed(opened));
}

// Follows the resubmit button through its enabled, reloading and preparing states. The callback
// refuses, so the dialog is still open at the end and has to be closed by the test.
void TestApprovalDetailDialog::returnedOwnApplicationOffersResubmit()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> returned =
        world.task(QStringLiteral("mine"), QStringLiteral("5102"));
    QVERIFY(returned);
    DesktopApprovalTaskDetailDialogInputs inputs = world.dialogInputs(*returned, false);
    auto calls = std::make_shared<int>(0);
    inputs.onResubmit = [calls] { return openFormLater(calls, false); };
    OpenedTaskDialog opened = world.openTask(inputs);
    QVERIFY(opened.dialog);
    QVERIFY(world.dialogSettled(opened));
    QVERIFY(world.facade->canStartResubmit());
    DesktopApprovalActionBar *bar = opened.dialog->footerActions();
    QCOMPARE(bar->shownLabels(), QStringList{"修改并重提"});
    QVERIFY(bar->resubmitButton()->isEnabled());

    // Disabled while the detail reloads.
    world.fixture.service.fault("GET", "/mobile/task/detail/*", Fault::delay(400));
    world.fixture.service.fault("GET", "/workflow/instance/flowHisTaskList/*", Fault::delay(400));
    auto reloading = world.facade->retry();
    QVERIFY(waitUntil([&] { return world.facade->isLoading(); }));
    QVERIFY(!bar->resubmitButton()->isEnabled());
    QVERIFY(waitForTask(reloading));
    // The button is checked only after the world has settled, since the facade may have further
    // reads to finish after the detail.
    QVERIFY(world.settled());
    QVERIFY(bar->resubmitButton()->isEnabled());

    bar->resubmitButton()->click();
    // No wait is needed: the click runs the callback directly, and openFormLater counts before it
    // first suspends.
    QCOMPARE(*calls, 1);
    QVERIFY(opened.dialog->isPreparingEdit());
    // A close requested while the edit is being prepared is ignored, not queued. After the refusal
    // the shown task is still unfinished, and only the second request below ends it.
    opened.dialog->requestClose();
    QVERIFY(waitUntil([&] { return !opened.dialog->isPreparingEdit(); }));
    QVERIFY(!opened.shown.isReady());
    opened.dialog->requestClose();
    QVERIFY(closed(opened));
}

// Shows that approving goes before resubmitting in the action bar. The same bar is kept over two
// loads: first the detail lets the applicant only resubmit, then it offers approval, and the bar
// changes its labels without being rebuilt.
void TestApprovalDetailDialog::approvableReturnedTaskHidesResubmit()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    std::optional<DesktopApprovalTask> returned = world.task(QStringLiteral("mine"), QStringLiteral("5102"));
    QVERIFY(returned);
    // The returned flow opened with its applicant task, whose detail the service may let approve.
    ApprovalDetailEntryValues values;
    values.businessId = QStringLiteral("5102");
    values.instanceId = QStringLiteral("1861000000000005102");
    values.taskId = QStringLiteral("1861100000000005102");
    values.flowCode = QStringLiteral("erp_project_payment_add");
    values.flowName = QStringLiteral("项目付款审批");
    values.flowStatus = QStringLiteral("back");
    returned->detailEntry = ApprovalDetailEntry::instance(values);
    DesktopApprovalActionBarInputs inputs;
    inputs.facade = world.facade.get();
    inputs.task = returned;
    DesktopApprovalActionBar bar(inputs);
    QVERIFY(world.load(*returned));
    QVERIFY(world.facade->canStartResubmit());
    QCOMPARE(bar.shownLabels(), QStringList{"修改并重提"});

    // The new seed has no effect on the detail already loaded; the bar can change only after the
    // next load.
    world.routes->change([](WorkflowSeed &seed) {
        seed.taskDetails["1861100000000005102"]["actions"] = ordered_json::array({"approve"});
        seed.taskDetails["1861100000000005102"]["resubmitTask"] = false;
    });
    QVERIFY(world.load(*returned));
    // Resubmitting is still possible according to the facade, so its absence from the bar below is
    // the bar's own choice and not a missing permission.
    QVERIFY(world.facade->canStartResubmit());
    QVERIFY(world.facade->actions().availability().canApprove);
    QCOMPARE(bar.shownLabels(), QStringList{"同意"});
}

// With startEdit set, the dialog calls the resubmission by itself as soon as the detail allows it,
// without a click. While the form is being opened the dialog cannot be closed from outside, and
// once the callback answers true it closes on its own.
void TestApprovalDetailDialog::startEditPreparesAndCloses()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> returned =
        world.task(QStringLiteral("mine"), QStringLiteral("5102"));
    QVERIFY(returned);
    DesktopApprovalTaskDetailDialogInputs inputs = world.dialogInputs(*returned, false);
    inputs.startEdit = true;
    auto calls = std::make_shared<int>(0);
    inputs.onResubmit = [calls] { return openFormLater(calls, true); };
    OpenedTaskDialog opened = world.openTask(inputs);
    QVERIFY(opened.dialog);
    // Preparing lasts for about the 300 ms of openFormLater. The checks from here to the last
    // unready one have to fit into that time, so no wait should be put between them.
    QVERIFY(waitUntil([&] { return opened.dialog && opened.dialog->isPreparingEdit(); }));
    QCOMPARE(*calls, 1);
    auto *preparing = shownDialogChild<QLabel>(opened.dialog->frame(),
                                               QStringLiteral("desktop-approval-task-detail-preparing"));
    QVERIFY(preparing);
    QCOMPARE(preparing->text(), QStringLiteral("正在准备修改页…"));
    QVERIFY(!opened.dialog->commentButton()->isVisible());
    QVERIFY(!opened.dialog->footerActions()->isVisible());
    // Nothing closes it meanwhile.
    opened.dialog->frame()->closeButton()->click();
    QTest::keyClick(opened.dialog->frame()->focusProxy(), Qt::Key_Escape);
    opened.dialog->requestClose();
    QVERIFY(!opened.dialog->isClosing());
    QVERIFY(!opened.shown.isReady());
    // The form tab opened: the dialog closes itself; the edit is attempted once.
    QVERIFY(closed(opened));
    QCOMPARE(*calls, 1);
}

// The counterpart with a refusing callback: the dialog returns to its normal content with the
// resubmit action, and the automatic edit is used up.
void TestApprovalDetailDialog::refusedResubmitKeepsTheDialog()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> returned =
        world.task(QStringLiteral("mine"), QStringLiteral("5102"));
    QVERIFY(returned);
    DesktopApprovalTaskDetailDialogInputs inputs = world.dialogInputs(*returned, false);
    inputs.startEdit = true;
    auto calls = std::make_shared<int>(0);
    inputs.onResubmit = [calls] { return openFormLater(calls, false); };
    OpenedTaskDialog opened = world.openTask(inputs);
    QVERIFY(opened.dialog);
    // Both conditions are needed. The attempt is already marked while the preparation is still
    // running, so the first one alone could end the wait too early.
    QVERIFY(waitUntil([&] { return opened.dialog->editAttempted() && !opened.dialog->isPreparingEdit(); }));
    QVERIFY(!opened.shown.isReady());
    QVERIFY(opened.dialog->footerActions()->isVisible());
    QCOMPARE(opened.dialog->footerActions()->shownLabels(), QStringList{"修改并重提"});
    // A retry of the loaded detail does not attempt the edit again.
    awaitOutcome(world.facade->retry());
    QVERIFY(world.settled());
    // Still one call after the second load, so the automatic edit belongs to the dialog's lifetime
    // and not to each load.
    QCOMPARE(*calls, 1);
    opened.dialog->requestClose();
    QVERIFY(closed(opened));
}

// Two separate reasons for having nothing to resubmit: an application that is still waiting, and
// one that was returned but is opened through a facade of the av domain.
void TestApprovalDetailDialog::startEditWithoutResubmission_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("businessId");
    QTest::newRow("waiting own application") << false << "1003";
    QTest::newRow("returned, av facade") << true << "5102";
}

void TestApprovalDetailDialog::startEditWithoutResubmission()
{
    QFETCH(bool, av);
    QFETCH(QString, businessId);
    ApprovalDialogWorld world(sampleWorkflowSeed(),
                              av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> own = world.task(QStringLiteral("mine"), businessId);
    QVERIFY(own);
    DesktopApprovalTaskDetailDialogInputs inputs = world.dialogInputs(*own, false);
    inputs.startEdit = true;
    auto calls = std::make_shared<int>(0);
    // The callback would succeed if it were called, so the count of 0 below shows that the dialog
    // decided against the edit before asking.
    inputs.onResubmit = [calls] { return openFormLater(calls, true); };
    OpenedTaskDialog opened = world.openTask(inputs);
    QVERIFY(opened.dialog);
    QVERIFY(world.dialogSettled(opened));
    // The attempt counts as made although the callback never ran; the notice is its result.
    QVERIFY(opened.dialog->editAttempted());
    QCOMPARE(*calls, 0);
    QCOMPARE(opened.dialog->notice(),
             std::optional<QString>(QStringLiteral("当前流程暂不支持在桌面修改，可先查看业务内容。")));
    auto *notice = shownDialogChild<QLabel>(opened.dialog->frame(),
                                            QStringLiteral("desktop-approval-task-detail-notice"));
    QVERIFY(notice);
    QCOMPARE(notice->text(), QStringLiteral("当前流程暂不支持在桌面修改，可先查看业务内容。"));
    // The notice does not replace the detail: the business content stays readable behind it.
    QCOMPARE(opened.dialog->frame()->state(), DesktopDetailDialogState::Content);
    opened.dialog->requestClose();
    QVERIFY(closed(opened));
}

// A failed load shows the error state inside the dialog, and its retry button brings the same
// dialog to its content.
void TestApprovalDetailDialog::failedLoadRetries()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> payment =
        world.task(QStringLiteral("wait"), QStringLiteral("5101"));
    QVERIFY(payment);
    // With the extra argument of 1 the first load ends in an error and the next one succeeds,
    // without a fault being set on the service here.
    OpenedTaskDialog opened = world.openTask(world.dialogInputs(*payment, true, 1));
    QVERIFY(opened.dialog);
    QVERIFY(waitUntil([&] { return opened.dialog->loadError().has_value(); }));
    DesktopDetailDialog *frame = opened.dialog->frame();
    QCOMPARE(frame->state(), DesktopDetailDialogState::Error);
    QCOMPARE(frame->stateMessage(), QStringLiteral("审批详情加载失败，请重试"));
    // The title is there even though no detail could be read, so it cannot depend on the loaded
    // data.
    QCOMPARE(frame->title(), QStringLiteral("项目付款 - 审批查看"));
    DesktopButton *retry = nullptr;
    QVERIFY(waitUntil([&] { return (retry = shownDialogChild<DesktopButton>(frame->stateView())); }));
    retry->click();
    QVERIFY(world.dialogSettled(opened));
    QVERIFY(!opened.dialog->loadError());
    QCOMPARE(frame->state(), DesktopDetailDialogState::Content);
    QCOMPARE(opened.dialog->footerActions()->shownLabels(), (QStringList{"驳回", "同意"}));
    // Outside the preparing state the close button works, unlike in startEditPreparesAndCloses.
    frame->closeButton()->click();
    QVERIFY(closed(opened));
}

// Approves from the footer and confirms without typing a comment. The dialog then closes by
// itself, with the list reloaded once and one completion request sent.
void TestApprovalDetailDialog::approvalReloadsThenCloses()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> payment =
        world.task(QStringLiteral("wait"), QStringLiteral("5101"));
    QVERIFY(payment);
    DesktopApprovalTaskDetailDialogInputs inputs = world.dialogInputs(*payment, true);
    auto reloads = std::make_shared<int>(0);
    inputs.onActionCompleted = [reloads] { return reloadList(reloads); };
    OpenedTaskDialog opened = world.openTask(inputs);
    QVERIFY(opened.dialog);
    QVERIFY(world.dialogSettled(opened));
    opened.dialog->footerActions()->approveButton()->click();
    // A guarded pointer, because the action dialog may be deleted while the event loop runs. It is
    // looked up under the window, since it is a dialog of its own and not part of the detail.
    QPointer<DesktopApprovalActionDialog> approve;
    QVERIFY(waitUntil([&] { return (approve = world.window->findChild<DesktopApprovalActionDialog *>()); }));
    QVERIFY(approve->isApprove());
    approve->frame()->confirmButton()->click();
    QVERIFY(closed(opened));
    QCOMPARE(*reloads, 1);
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(1));
    // With no comment entered, the request leaves the message key out altogether instead of
    // sending an empty one.
    QVERIFY(!world.lastBody("POST", "/workflow/task/completeTask").contains("message"));
}

// A dialog opened with a remembered offset scrolls there by itself and reports later movements
// through onScrolled.
void TestApprovalDetailDialog::scrollPositionRestored()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> project =
        world.task(QStringLiteral("wait"), QStringLiteral("1003"));
    QVERIFY(project);
    DesktopApprovalTaskDetailDialogInputs inputs = world.dialogInputs(*project, true);
    inputs.initialScrollOffset = 120;
    auto reported = std::make_shared<QList<double>>();
    inputs.onScrolled = [reported](double offset) { reported->append(offset); };
    OpenedTaskDialog opened = world.openTask(inputs);
    QVERIFY(opened.dialog);
    QVERIFY(world.dialogSettled(opened));
    QScrollBar *bar = opened.dialog->scrollArea()->verticalScrollBar();
    // A scroll bar clamps its value to its range, so 120 can be reached only once the content has
    // been laid out and is tall enough.
    QVERIFY(waitUntil([&] { return bar->value() == 120; }));
    // The top position held before the restore must not be reported, or a caller storing the
    // reports would overwrite the remembered 120 with 0.
    QVERIFY(!reported->contains(0.0));
    bar->setValue(40);
    // The scroll bar signals a changed value synchronously, so the report has arrived when
    // setValue returns.
    QCOMPARE(reported->last(), 40.0);
    opened.dialog->requestClose();
    QVERIFY(closed(opened));
}

// The test class is declared in a source file, not in a header, so its moc output has to be
// included after the declaration.
APP_TEST_MAIN(TestApprovalDetailDialog)
#include "test_approval_detail_dialog.moc"
