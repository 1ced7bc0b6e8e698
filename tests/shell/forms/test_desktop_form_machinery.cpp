/*
 * Tests how a form tab or form dialog runs from opening to its end, with fakes that log what was
 * asked of them. A saved tab form is completed against a shell whose ordered log is compared with
 * the expected one. The opener and the create run take callbacks that answer at once, so the tests
 * can check the shared open flag, the cleanup and the reload. The business form dialog is shown
 * over a real window: it builds a probe page, and the tests then call the callbacks it handed to
 * that page, waiting on the event loop between steps.
 */
#include "core/change_notifier.h"
#include "features/desktop_features.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_business_form_dialog.h"
#include "shell/forms/desktop_create_dialog_run.h"
#include "shell/forms/desktop_form_dialog_opener.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/main/desktop_destination_pages.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

namespace {

// The project form's edit tab as the projects feature registers it.
DesktopFormEditTab projectEditTab(const QString &recordId)
{
    // Registration comes before the lookup because the tab is unwrapped with no check for a
    // missing one. It runs again for each completion row, so registering has to bear repetition.
    registerDesktopFeatures();
    return DesktopDestinationPages::editTab(DesktopDestination::projectEstablish, recordId).value();
}

// The state is set directly by the test and read through the queries, which leave no trace. The
// commands write to one log, so a single comparison covers both which calls were made and in what
// order.
class FakeShell final : public DesktopFormCompletionHost
{
public:
    // Once this turns false, completing the form must leave the log empty.
    bool current = true;
    QStringList tabs;
    QString active;
    // Ids of the tabs whose form is a resubmission; for these the completion rows expect the tab
    // to stay open and active.
    QSet<QString> seeds;
    QStringList log;

    bool isCurrent() const override { return current; }
    bool isTabOpen(const QString &tabId) const override { return tabs.contains(tabId); }
    QString activeTabId() const override { return active; }
    bool hasResubmitSeed(const QString &tabId) const override { return seeds.contains(tabId); }
    // Touches neither the tabs nor the active id, so a resubmission row that starts on the form
    // has to end on it.
    void finishResubmission(const QString &tabId) override
    {
        log.append(QStringLiteral("resubmitted ") + tabId);
    }
    void closeFormTab(const QString &tabId) override
    {
        tabs.removeAll(tabId);
        // The active tab changes only if it was the one closed. A user who moved to "other" during
        // the save therefore stays there.
        if (active == tabId) {
            active = QStringLiteral("__desktop_workbench__");
        }
        log.append(QStringLiteral("closed ") + tabId);
    }
    void activateTab(const QString &tabId) override
    {
        active = tabId;
        log.append(QStringLiteral("activated ") + tabId);
    }
    // Closing the active form has already set this same id, so in the "no list tab" row it is the
    // log entry that proves the workbench was really asked for.
    void openWorkbench() override
    {
        active = QStringLiteral("__desktop_workbench__");
        log.append(QStringLiteral("workbench"));
    }
};

QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

QCoro::Task<bool> failing()
{
    throw std::runtime_error("dialog failed");
    // Never reached, but the co_return makes this function a coroutine. Without it the throw would
    // leave the plain call itself instead of being carried by the returned task.
    co_return false;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and a _data ending.
class TestDesktopFormMachinery final : public QObject
{
    Q_OBJECT

private slots:
    void completion_data();
    void completion();
    void openerOpensOneDialog();
    void openerCleansUpAfterFailure();
    void createRunEndsItsController_data();
    void createRunEndsItsController();
    void dialogEndsAsItsPageAnswers_data();
    void dialogEndsAsItsPageAnswers();
    void dialogAsksBeforeDiscarding();
    void dialogTellsWhatItsFormSaid_data();
    void dialogTellsWhatItsFormSaid();
};

void TestDesktopFormMachinery::completion_data()
{
    QTest::addColumn<bool>("formActive");
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<bool>("seeded");
    QTest::addColumn<bool>("reloadsForResubmission");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("active");
    // The tab id comes from the same call the test makes for its own tab, so the expected log
    // entries follow whatever id the feature builds.
    const QString form = projectEditTab(QStringLiteral("501")).id;
    // Traced: closing the form drops the active id to the workbench, the list reloads, then it is
    // activated, which leaves project_establish active.
    QTest::newRow("back to the list")
        << true << true << false << false
        << QStringList{"closed " + form, "reload", "activated project_establish"} << "project_establish";
    QTest::newRow("no list tab") << true << false << false << false
                                 << QStringList{"closed " + form, "workbench"} << "__desktop_workbench__";
    // The open list still reloads, as its data changed, but it isn't activated: the user stays on
    // the tab they chose.
    QTest::newRow("user switched tabs during the save")
        << false << true << false << false << QStringList{"closed " + form, "reload"} << "other";
    QTest::newRow("resubmission") << true << true << true << false << QStringList{"resubmitted " + form}
                                  << form;
    // The reload has to come before the resubmission is finished, and the form tab isn't closed.
    QTest::newRow("resubmission reloading its list")
        << true << true << true << true << QStringList{"reload", "resubmitted " + form} << form;
    // The row asks for a reload, but with no list tab open there is nothing to reload.
    QTest::newRow("resubmission without its list")
        << true << false << true << true << QStringList{"resubmitted " + form} << form;
}

void TestDesktopFormMachinery::completion()
{
    QFETCH(bool, formActive);
    QFETCH(bool, listOpen);
    QFETCH(bool, seeded);
    QFETCH(bool, reloadsForResubmission);
    QFETCH(QStringList, log);
    QFETCH(QString, active);
    const DesktopFormEditTab tab = projectEditTab(QStringLiteral("501"));
    QCOMPARE(tab.title, QStringLiteral("编辑项目"));
    FakeShell shell;
    // The tab named "other" is open in each row, as the place a user may have switched to.
    shell.tabs = {QStringLiteral("other"), tab.id};
    if (listOpen) {
        shell.tabs.append(QStringLiteral("project_establish"));
    }
    shell.active = formActive ? tab.id : QStringLiteral("other");
    if (seeded) {
        shell.seeds.insert(tab.id);
    }
    DesktopFormCompletionRow row{QStringLiteral("project_establish"),
                                 [&shell] { shell.log.append(QStringLiteral("reload")); }};
    row.reloadsForResubmission = reloadsForResubmission;
    const DesktopFormTabHandle handle(&shell, tab.id, row);
    // Runs the callback a form would be given; the second half of the test calls complete()
    // directly on the same handle.
    handle.completion()();
    QCOMPARE(shell.log, log);
    QCOMPARE(shell.active, active);

    shell.log.clear();
    // The log is emptied first, so anything found in it afterwards would come from completing for
    // a shell that is no longer current.
    shell.current = false;
    handle.complete();
    QVERIFY(shell.log.isEmpty());
}

// Goes through three openings on one flag: a normal one that saves, one nested inside an open
// dialog, and one for a caller that is no longer current.
void TestDesktopFormMachinery::openerOpensOneDialog()
{
    auto flag = std::make_shared<DesktopFormDialogFlag>();
    int disposed = 0;
    int reloaded = 0;
    bool current = true;
    DesktopFormDialogRequest request;
    request.isCurrent = [&current] { return current; };
    request.isAllowed = [] { return true; };
    // Preparing returns its own cleanup, and the counter shows that it ran exactly once for the
    // first opening.
    request.prepare = [&disposed] { return std::function<void()>([&disposed] { ++disposed; }); };
    request.onSaved = [&reloaded] { ++reloaded; };
    request.show = [] { return answer(true); };

    const auto first = awaitOutcome(openDesktopFormDialog(flag, request));
    QCOMPARE(first.value, std::optional<bool>(true));
    QCOMPARE(disposed, 1);
    QCOMPARE(reloaded, 1);
    QVERIFY(!flag->isOpen());

    // While a dialog is open a second opening does nothing.
    int shown = 0;
    // A copy of the request still shares the captured variables, so it counts reloads in the same
    // place and sees a later change of current.
    DesktopFormDialogRequest counting = request;
    counting.show = [&shown]() -> QCoro::Task<bool> {
        ++shown;
        return answer(false);
    };
    DesktopFormDialogRequest nested = request;
    // The inner opening is awaited while the outer show is still running, so the flag is taken at
    // that moment. The outer dialog answers false, which is why the reload count stays at 1.
    nested.show = [flag, counting]() -> QCoro::Task<bool> {
        auto inner = awaitOutcome(openDesktopFormDialog(flag, counting));
        Q_UNUSED(inner);
        return answer(false);
    };
    const auto outcome = awaitOutcome(openDesktopFormDialog(flag, nested));
    QCOMPARE(outcome.value, std::optional<bool>(false));
    QCOMPARE(shown, 0);
    QCOMPARE(reloaded, 1);

    // The flag is free again and opening is allowed, so the refusal here can come from isCurrent
    // alone.
    current = false;
    const auto stale = awaitOutcome(openDesktopFormDialog(flag, counting));
    QCOMPARE(stale.value, std::optional<bool>(false));
    QCOMPARE(shown, 0);
}

// The exception from show has to reach the caller, yet the cleanup must have run and the flag must
// be free, or no dialog could open on that flag again. The other callbacks are left unset.
void TestDesktopFormMachinery::openerCleansUpAfterFailure()
{
    auto flag = std::make_shared<DesktopFormDialogFlag>();
    int disposed = 0;
    DesktopFormDialogRequest request;
    request.prepare = [&disposed] { return std::function<void()>([&disposed] { ++disposed; }); };
    request.show = [] { return failing(); };
    const auto outcome = awaitOutcome(openDesktopFormDialog(flag, request));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("dialog failed"));
    QCOMPARE(disposed, 1);
    QVERIFY(!flag->isOpen());
}

void TestDesktopFormMachinery::createRunEndsItsController_data()
{
    QTest::addColumn<bool>("withRelease");
    QTest::addColumn<bool>("saved");
    QTest::newRow("disposed, saved") << false << true;
    QTest::newRow("disposed, cancelled") << false << false;
    QTest::newRow("released, saved") << true << true;
    QTest::newRow("released, cancelled") << true << false;
}

// The controller built for a dialog is shown to it and ended as it closes: disposed and deleted later,
// or handed to the run's release instead; the list reloads only after a save.
void TestDesktopFormMachinery::createRunEndsItsController()
{
    QFETCH(bool, withRelease);
    QFETCH(bool, saved);
    auto flag = std::make_shared<DesktopFormDialogFlag>();
    // Turns null when the controller is deleted, so the test can tell deletion without touching
    // freed memory.
    QPointer<ChangeNotifier> built;
    // Compared with null and never dereferenced, since the controller may be gone by then. It
    // stays null if canSubmit refuses.
    ChangeNotifier *shown = nullptr;
    QStringList log;
    DesktopCreateDialogRun<ChangeNotifier> run;
    run.isCurrent = [] { return true; };
    run.canCreate = [] { return true; };
    // The assignment fills the tracking pointer and the same expression hands the raw pointer to
    // the run.
    run.createController = [&built] { return (built = new ChangeNotifier).data(); };
    run.show = [&shown, saved](std::function<bool()> canSubmit, QWidget *, ChangeNotifier *controller) {
        shown = canSubmit() ? controller : nullptr;
        return answer(saved);
    };
    run.onSaved = [&log] { log.append(QStringLiteral("saved")); };
    if (withRelease) {
        // With a release set, ending the controller is its job alone; deleting at once makes the
        // tracking pointer null without an event loop turn.
        run.release = [&log](ChangeNotifier *controller) {
            log.append(QStringLiteral("released"));
            delete controller;
        };
    }
    const auto outcome = awaitOutcome(runDesktopCreateDialog(flag, std::move(run)));
    QVERIFY(!outcome.error);
    // A missing value turns into the opposite of the expected answer, so it can't pass by
    // accident.
    QCOMPARE(outcome.value.value_or(!saved), saved);
    QVERIFY(shown != nullptr);
    QVERIFY(!flag->isOpen());
    // The saved entry comes first: the reload is expected before the controller is released.
    QStringList expected;
    if (saved) {
        expected.append(QStringLiteral("saved"));
    }
    if (withRelease) {
        expected.append(QStringLiteral("released"));
        QVERIFY(!built);
    } else {
        // The controller must be disposed but still exist here; it goes away once the pending
        // deferred deletes are sent.
        QVERIFY(built && built->isDisposed());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!built);
    }
    QCOMPARE(log, expected);
}

namespace {

// Shared by the dialog's spec and the test. The pointers and callbacks are empty until the dialog
// builds its page, and the widget pointers turn null if the dialog deletes the page.
struct DialogProbe
{
    QPointer<QWidget> page;
    // The page's form frame, whose notices the probe sets as a save would.
    QPointer<DesktopFormFrame> frame;
    std::function<void()> cancel;
    std::function<void()> submitted;
    // Read through the shared probe on each question, so a test can change it while the dialog is
    // open.
    bool submitting = false;
};

// The callbacks hold the probe by shared pointer, so it lives at least as long as they do.
DesktopBusinessFormDialogSpec probeSpec(std::shared_ptr<DialogProbe> probe)
{
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = QStringLiteral("放弃新增项目？");
    spec.isSubmitting = [probe] { return probe->submitting; };
    spec.buildPage = [probe](QWidget *, std::function<void()> onCancel, std::function<void()> onSubmitted) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("probe-page"));
        page->setMinimumSize(300, 200);
        auto *layout = new QVBoxLayout(page);
        DesktopFormFrameSpec frame;
        frame.names = DesktopFormFrameNames::of(QStringLiteral("probe-form"));
        frame.form = new QWidget;
        probe->frame = new DesktopFormFrame(std::move(frame));
        // Adding the frame to the page's layout makes the page its parent, so both are deleted
        // together.
        layout->addWidget(probe->frame);
        probe->page = page;
        probe->cancel = std::move(onCancel);
        probe->submitted = std::move(onSubmitted);
        return page;
    };
    return spec;
}

// Matches on the object name, because other modal dialogs may sit under the same window. Returns
// null if no question is open, which lets the tests wait for it both to appear and to vanish.
DesktopModalDialog *discardQuestion(QWidget *window)
{
    // Closed dialogs go away with deleteLater, which a plain processEvents leaves pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (DesktopModalDialog *dialog : window->findChildren<DesktopModalDialog *>()) {
        if (dialog->objectName() == QStringLiteral("desktop-form-discard-dialog")) {
            return dialog;
        }
    }
    return nullptr;
}

// The form dialog shown over a window of its own, with the probe's page, until the dialog ends.
struct ProbedDialog
{
    explicit ProbedDialog(std::function<QString()> savedToast = {})
    {
        window.resize(1200, 800);
        window.show();
        DesktopBusinessFormDialogSpec spec = probeSpec(probe);
        spec.savedToast = std::move(savedToast);
        // The running task refers to the window and writes to the shared outcome; keeping it in a
        // member lets the constructor return while the dialog is still open.
        runner.emplace(recordOutcome(showDesktopBusinessFormDialog(&window, std::move(spec)), outcome));
    }

    // Needed before a test uses the probe: calling an empty std::function would throw.
    bool waitForPage() const
    {
        return waitUntil([this] { return probe->page != nullptr && probe->cancel; });
    }

    bool waitForEnd() const
    {
        return waitUntil([this] { return outcome->done; });
    }

    QWidget window;
    std::shared_ptr<DialogProbe> probe = std::make_shared<DialogProbe>();
    std::shared_ptr<Outcome<bool>> outcome = std::make_shared<Outcome<bool>>();
    // Declared last, so it is destroyed first, while the window and the outcome are still there.
    std::optional<QCoro::Task<void>> runner;
};

} // namespace

void TestDesktopFormMachinery::dialogEndsAsItsPageAnswers_data()
{
    QTest::addColumn<bool>("editedAndSaved");
    QTest::addColumn<bool>("submitted");
    QTest::newRow("cancelled without edits") << false << false;
    QTest::newRow("saved and submitted") << true << true;
}

void TestDesktopFormMachinery::dialogEndsAsItsPageAnswers()
{
    QFETCH(bool, editedAndSaved);
    QFETCH(bool, submitted);
    ProbedDialog dialog;
    QVERIFY(dialog.waitForPage());
    if (editedAndSaved) {
        // A change followed by a save leaves nothing to discard, so the dialog must end without a
        // question that nobody here would answer.
        DesktopWorkspaceEditScope::markChanged(dialog.probe->page);
        DesktopWorkspaceEditScope::markSaved(dialog.probe->page);
    }
    if (submitted) {
        dialog.probe->submitted();
    } else {
        dialog.probe->cancel();
    }
    QVERIFY(dialog.waitForEnd());
    QCOMPARE(dialog.outcome->value, std::optional<bool>(submitted));
}

// Cancels an edited page three times: during a submission, which must not ask; with the question
// declined, which keeps the dialog; and with it confirmed, which ends the dialog with false.
void TestDesktopFormMachinery::dialogAsksBeforeDiscarding()
{
    ProbedDialog dialog;
    QVERIFY(dialog.waitForPage());
    DesktopWorkspaceEditScope::markChanged(dialog.probe->page);

    dialog.probe->submitting = true;
    dialog.probe->cancel();
    // That something does not appear can't be polled for, so the test gives a wrong question time
    // to show.
    QTest::qWait(50);
    QVERIFY(!discardQuestion(&dialog.window));
    dialog.probe->submitting = false;

    dialog.probe->cancel();
    QVERIFY(waitUntil([&] { return discardQuestion(&dialog.window) != nullptr; }));
    DesktopModalDialog *question = discardQuestion(&dialog.window);
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("放弃修改并关闭"));
    // Declining the question means going on editing.
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return discardQuestion(&dialog.window) == nullptr; }));
    // The close request resumes on a later turn of the event loop.
    QTest::qWait(100);
    QVERIFY(!dialog.outcome->done);

    // The page still counts as changed after the declined question, so a new cancel asks again.
    dialog.probe->cancel();
    QVERIFY(waitUntil([&] { return discardQuestion(&dialog.window) != nullptr; }));
    // Looked up afresh, as the earlier question was deleted when it closed.
    discardQuestion(&dialog.window)->confirmButton()->click();
    QVERIFY(dialog.waitForEnd());
    QCOMPARE(dialog.outcome->value, std::optional<bool>(false));
}

void TestDesktopFormMachinery::dialogTellsWhatItsFormSaid_data()
{
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("ownToast");
    QTest::addColumn<QString>("toast");
    QTest::newRow("the form's success notice") << "项目结算已提交" << QString() << "项目结算已提交";
    QTest::newRow("a form without a success text") << QString() << QString() << QString();
    // Both texts are present and the dialog's own one wins.
    QTest::newRow("the dialog's own text") << "出库申请已提交"
                                           << "入库已提交"
                                           << "入库已提交";
}

// A form dialog closes as soon as its form saved, and its success notice would go with it: the dialog
// tells it in a toast once closed, and tells nothing for a form that says nothing.
void TestDesktopFormMachinery::dialogTellsWhatItsFormSaid()
{
    QFETCH(QString, said);
    QFETCH(QString, ownToast);
    QFETCH(QString, toast);
    // An empty column becomes an empty function, not one that returns an empty text, so the dialog
    // falls back on the form's notice.
    ProbedDialog dialog(ownToast.isEmpty() ? std::function<QString()>() : [ownToast] { return ownToast; });
    QVERIFY(dialog.waitForPage());
    QVERIFY(dialog.probe->frame);
    // The error notice comes first and the success notice second. It is set before submitted(),
    // which sets the closing going.
    dialog.probe->frame->setNotices(std::nullopt,
                                    said.isEmpty() ? std::nullopt : std::optional<QString>(said));
    dialog.probe->submitted();
    QVERIFY(dialog.waitForEnd());
    QCOMPARE(dialog.outcome->value, std::optional<bool>(true));
    const QList<QWidget *> toasts =
        dialog.window.findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"));
    if (toast.isEmpty()) {
        QVERIFY(toasts.isEmpty());
    } else {
        // The count catches a notice told twice, which the text check alone would let through.
        QCOMPARE(toasts.size(), qsizetype(1));
        QVERIFY(toastEndingIn(&dialog.window, toast));
    }
}

APP_TEST_MAIN(TestDesktopFormMachinery)
#include "test_desktop_form_machinery.moc"
