/*
 * Drives one cost entry save in which the demo service stores the record but drops the answer,
 * once from a workspace tab and once from the create dialog. Both runs share the checks on the
 * form's notice and on a second submit that is declined. They part at the end: the tab must have
 * made its list reload by itself, while the dialog is closed through its question and hands its
 * caller a result. The list controller reads from the service the form saves to, so it shows
 * whether the record was really stored.
 */
#include "core/async/ignoring_failure.h"
#include "core/state/write_outcome.h"
#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"
#include "features/cost_entries/project_cost_entry_repository.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_business_form_dialog.h"
#include "shell/forms/desktop_form_page_base.h"

#include "cost_entry_form_page_world.h"
#include "support/demo_tenant_world.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// A cost entry saved by the demo service whose answer never reaches the form, on a tab and in the
// create dialog: the form says the record may be stored, the list behind shows it, and the question
// before closing does not say the work is lost.
class TestCostEntryUnknownOutcome final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the _data slot first and then runs the test once for each row it adds, with a
    // fresh world each time.
    void aSaveWhoseAnswerIsLostSaysSo_data();
    void aSaveWhoseAnswerIsLostSaysSo();
};

namespace {

const std::string createPath = "/erp/project/cost-entry";

// The form's controller and the list controller work side by side on one demo service. Nothing
// links them here, so a new row can reach the list only through a load.
struct UnknownOutcomeWorld : DemoTenantWorld
{
    QWidget window;
    QPointer<DesktopProjectCostEntryController> controller;
    DesktopProjectCostEntryListController list;

    // The list gets a fixed clock, so whatever it derives from the current date is the same on
    // every run.
    UnknownOutcomeWorld()
        : DemoTenantWorld(false)
        , list(std::make_shared<DesktopProjectCostEntryListRepository>(
                   DesktopProjectCostEntryListApi(operations())),
               [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0)); })
    {
        window.resize(1280, 860);
        window.show();
        auto gateway = std::make_shared<ProjectCostEntryRepository>(*fixture.client);
        controller = new DesktopProjectCostEntryController(new ProjectCostEntryController(
            false, gateway, costEntryCapabilityLoader(std::make_shared<CostEntryCapabilityFake>())));
    }

    // Members are destroyed only after this body, so the controller is disposed and deleted while
    // the window, the list and the signed-in client still exist. The QPointer is null if something
    // else deleted the controller first, which prevents a second delete.
    ~UnknownOutcomeWorld()
    {
        if (controller) {
            controller->dispose();
            delete controller.data();
        }
    }

    // Looks only at the rows loaded last; it starts no load, so callers must have finished one.
    bool listHolds(const QString &payee) const
    {
        for (const auto &row : list.rows()) {
            if (row.payeeName == payee) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

void TestCostEntryUnknownOutcome::aSaveWhoseAnswerIsLostSaysSo_data()
{
    QTest::addColumn<bool>("asDialog");
    QTest::newRow("tab") << false;
    QTest::newRow("dialog") << true;
}

void TestCostEntryUnknownOutcome::aSaveWhoseAnswerIsLostSaysSo()
{
    QFETCH(bool, asDialog);
    UnknownOutcomeWorld world;
    QVERIFY(world.signedIn);
    awaitOutcome(world.list.load());
    // The starting point: without this check, finding the payee later would not prove that this
    // save stored it.
    QVERIFY(!world.listHolds(QStringLiteral("张三")));

    DesktopProjectCostEntryPage *page = nullptr;
    DesktopWorkspaceEditScope *scope = nullptr;
    auto closed = std::make_shared<Outcome<bool>>();
    // Declared outside the branch so that the dialog's task lives until the test ends; its result
    // lands in closed.
    std::optional<QCoro::Task<void>> dialog;
    if (asDialog) {
        dialog.emplace(
            recordOutcome(showDesktopProjectCostEntryDialog({}, &world.window, world.controller), closed));
        QVERIFY(waitUntil(
            [&] { return (page = world.window.findChild<DesktopProjectCostEntryPage *>()) != nullptr; }));
    } else {
        // A workspace tab: a host with its own edit scope; the tab's list reloads after such a save.
        auto *host = new QWidget(&world.window);
        scope = new DesktopWorkspaceEditScope(host, {}, {}, {});
        DesktopProjectCostEntryPageOptions options;
        options.controller = world.controller;
        // Starts the reload without waiting for it, so the tab branch below has to wait until the
        // list is idle and holds the row.
        options.onMaybeSaved = [&world] { ignoringFailure(world.list.load()); };
        page = new DesktopProjectCostEntryPage(std::move(options), host);
        host->resize(world.window.size());
        host->show();
    }
    // The form can be filled only once the cost types it offers have been loaded.
    QVERIFY(waitUntil(
        [&] { return !world.controller->isLoading() && !world.controller->costTypes().isEmpty(); }));
    QVERIFY(CostEntryFormPageWorld::fill(page));
    // Set after the list and the choices have loaded, and for this POST alone, so only the save
    // loses its answer.
    world.fixture.service.fault("POST", createPath, Fault::commitThenDrop());

    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value(); }));
    QCOMPARE(*page->errorNotice(),
             desktopFormMaybeSavedText(QStringLiteral("网络连接失败，请检查网络后重试")));
    // Exactly one request: the form must not repeat a lost save by itself, because the first one
    // was stored.
    QCOMPARE(world.fixture.service.requestCount("POST", createPath), std::size_t(1));

    // One more 提交 asks before a second record may be stored; declined, nothing is sent.
    page->requestSubmit();
    DesktopModalDialog *resend = nullptr;
    QVERIFY(waitUntil([&] {
        return (resend = world.window.findChild<DesktopModalDialog *>(
                    QStringLiteral("desktop-resend-question"))) != nullptr &&
               resend->isVisible();
    }));
    QVERIFY(shownTexts(resend).contains(WriteOutcome::resendMessage));
    QVERIFY(saveScreenArtifact(&world.window, asDialog
                                                  ? QStringLiteral("cost_entry_dialog_resend_question.png")
                                                  : QStringLiteral("cost_entry_tab_resend_question.png")));
    resend->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !resend || !resend->isVisible(); }));
    // Gives a request sent in spite of the refusal time to reach the service; counting at once
    // could miss it.
    QTest::qWait(50);
    QCOMPARE(world.fixture.service.requestCount("POST", createPath), std::size_t(1));
    QCOMPARE(*page->errorNotice(),
             desktopFormMaybeSavedText(QStringLiteral("网络连接失败，请检查网络后重试")));

    // Only the tab has an edit scope and a reload callback, so its run ends here; the rest
    // concerns closing the dialog.
    if (!asDialog) {
        QVERIFY(scope->maybeSaved());
        QVERIFY(
            waitUntil([&] { return !world.list.isLoading() && world.listHolds(QStringLiteral("张三")); }));
        return;
    }
    QVERIFY(saveScreenArtifact(page->dialogFrame(), QStringLiteral("cost_entry_dialog_maybe_saved.png")));
    page->dialogFrame()->cancelButton()->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil([&] {
        return (question = world.window.findChild<DesktopModalDialog *>(
                    QStringLiteral("desktop-form-discard-dialog"))) != nullptr;
    }));
    QVERIFY(shownTexts(question).contains(DesktopBusinessFormDialogTexts::maybeSavedMessage));
    QVERIFY(saveScreenArtifact(question, QStringLiteral("cost_entry_dialog_maybe_saved_close.png")));
    question->confirmButton()->click();
    // Closed after such a save, the dialog tells its caller to read the list again, which shows the entry.
    QVERIFY(waitUntil([&] { return closed->value.has_value(); }));
    // The dialog was left through cancel and the discard question, yet its result is true, because
    // a record may have been stored. No callback reloads the list in this run, so the test does it
    // next.
    QCOMPARE(closed->value, std::optional<bool>(true));
    awaitOutcome(world.list.load());
    QVERIFY(world.listHolds(QStringLiteral("张三")));
}

APP_TEST_MAIN(TestCostEntryUnknownOutcome)
#include "test_cost_entry_unknown_outcome.moc"
