/*
 * Drives the labour accounting list, the labour rule editor and the av labour form through real
 * widgets and saves one picture per test. The list and rule tests each build their own page world,
 * open it, bring the page into the wanted state and wait on a condition before saving. The av test
 * assembles fixture, repository, controller and page by hand and so also takes them down itself.
 * Since QVERIFY returns from the test function on failure, a picture is saved just when the steps
 * before it held.
 */
#include "features/labor/av_labor_accounting_form_repository.h"
#include "features/labor/av_labor_accounting_repositories.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_frame.h"
#include "labor_list_page_world.h"
#include "labor_page_world.h"
#include "labor_rule_page_world.h"

#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// What the window shows, dialogs of its overlay included, once the layout has settled.
bool saveLaborScreen(QWidget *widget, const QString &name)
{
    // The wait runs the event loop instead of sleeping, so posted layout and paint events are
    // handled before the grab. Callers may pass a page nested anywhere in the window, because the
    // picture is taken of its top-level window.
    QTest::qWait(150);
    return saveScreenArtifact(widget->window(), name);
}

} // namespace

// The labour accounting list, its detail and delete question, and the rule editor as users meet them.
class TestLaborScreensScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void list();
    void detailWithApproval();
    void deleteQuestion();
    void ruleEditorLoaded();
    void ruleEditorRefreshPending();
    void ruleEditorWithoutAccess();
    void avForm();
};

void TestLaborScreensScreenshot::list()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    // Wide enough for the table's least width beside the page's margins.
    world.page->resize(1720, 900);
    world.tick(QStringLiteral("45"));
    QVERIFY(saveLaborScreen(world.page.get(), QStringLiteral("labor-accounting-list.png")));
}

void TestLaborScreensScreenshot::detailWithApproval()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("43")));
    // The approval text can appear later than the dialog itself, so the test polls for it.
    // Scrolling before it is there would stop at the end of a shorter content.
    QVERIFY(waitUntil(
        [&] { return shownTexts(world.page->detailDialog()).contains(QStringLiteral("财务审核")); }));
    // The approval flow under the lines.
    QTest::qWait(150);
    // The maximum follows from the laid-out height of the content, so it is read after the wait
    // above and not when the dialog opens.
    QScrollBar *bar = world.page->detailDialog()->contentScrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(saveLaborScreen(world.page.get(), QStringLiteral("labor-accounting-detail.png")));
}

void TestLaborScreensScreenshot::deleteQuestion()
{
    LaborListPageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("43"));
    world.tick(QStringLiteral("47"));
    world.find<DesktopButton>(QStringLiteral("labor-accounting-list-batch-delete"))->click();
    // The question is left unanswered, so the picture shows it open over the two ticked rows and
    // no deletion is confirmed.
    QVERIFY(waitUntil([&] { return world.shownDialog(QStringLiteral("labor-accounting-delete-dialog")); }));
    QVERIFY(saveLaborScreen(world.page.get(), QStringLiteral("labor-accounting-delete-question.png")));
}

void TestLaborScreensScreenshot::ruleEditorLoaded()
{
    LaborRulePageWorld world;
    QVERIFY(world.open());
    world.page->addPeriod();
    QVERIFY(saveLaborScreen(world.page, QStringLiteral("labor-rule-editor.png")));
}

void TestLaborScreensScreenshot::ruleEditorRefreshPending()
{
    LaborRulePageWorld world;
    QVERIFY(world.open());
    world.page->setNormalMinutes(QStringLiteral("540"));
    // Set after open(), so the loads made there are not hit by it. It names GET, so it applies to
    // reading the current rule back and not to a write sent with another verb.
    world.fixture.service.fault("GET", "/erp/labor-calculation-rule/current", Fault::status(502));
    world.page->frame()->actionBar()->submitButton()->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil([&] {
        // Several dialogs may carry this name, hidden ones among them, so visibility decides which
        // is taken. The pointer is set inside the polled lambda, and a failed wait leaves the test
        // before it is dereferenced.
        for (DesktopModalDialog *dialog :
             world.host->findChildren<DesktopModalDialog *>(QStringLiteral("labor-rule-publish-dialog"))) {
            if (dialog->isVisible()) {
                question = dialog;
            }
        }
        return question != nullptr;
    }));
    question->confirmButton()->click();
    // Both conditions are needed: a pending refresh alone could be seen while the publish is still
    // running, and the picture would then show the busy state.
    QVERIFY(waitUntil([&] {
        return world.page->controller()->isRefreshPending() && !world.page->controller()->isPublishing();
    }));
    QVERIFY(saveLaborScreen(world.page, QStringLiteral("labor-rule-refresh-pending.png")));
}

void TestLaborScreensScreenshot::ruleEditorWithoutAccess()
{
    LaborRulePageWorld world;
    QVERIFY(world.open());
    // The right is withdrawn after the rule has loaded, so the picture shows a page that lost
    // access and not one that never had it. refreshAccess() makes the page look at the right
    // again, and the controller's dropped rule is the sign that it did.
    world.mayRead->store(false);
    world.page->refreshAccess();
    QVERIFY(waitUntil([&] { return !world.page->controller()->rule(); }));
    QCoreApplication::processEvents();
    QVERIFY(saveLaborScreen(world.page, QStringLiteral("labor-rule-no-access.png")));
}

void TestLaborScreensScreenshot::avForm()
{
    ApiFixture fixture{LocalService::Protocol::Http};
    LaborReportRoutesSeed seed = smallLaborReportSeed();
    // The seeded rule gives a normal shift of 480 minutes, which is 8 hours, and an overtime shift
    // of 360 minutes, which is 6 hours.
    seed.avRule = {
        {"ruleId", 3}, {"ruleVersion", 2}, {"normalShiftMinutes", 480}, {"overtimeShiftMinutes", 360}};
    const auto routes = installLaborReportRoutes(fixture.service, std::move(seed));
    fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
    const auto allowed = [] { return true; };
    AvLaborAccountingRepositories adapter(allowed, allowed, allowed, *fixture.scope(), *fixture.registry,
                                          fixture.client.get());
    std::shared_ptr<AvLaborAccountingFormRepository> form = adapter.form(allowed, allowed);
    // The reload callback holds its own shared pointer to the form repository, so the repository
    // lives as long as the controller can call it.
    QPointer<DesktopLaborAccountingController> controller = new DesktopLaborAccountingController(
        new LaborAccountingController(form), [form] { return form->loadCurrentRule(); }, true);
    {
        // The inner block ends the window, and the page as its child, before the controller is
        // disposed below. The page works with this controller, so the controller has to outlive
        // it.
        QWidget window;
        window.resize(1480, 900);
        window.show();
        DesktopLaborAccountingPageOptions options;
        options.controller = controller;
        auto *page = new DesktopLaborAccountingPage(std::move(options), &window);
        page->resize(window.size());
        page->show();
        QVERIFY(waitUntil([page] { return !page->isLoading(); }));
        // The form is filled after the load has ended and the rule is known to be there, so the
        // rows are entered against a loaded rule.
        QVERIFY(controller->calculationRule().has_value());
        LaborPageWorld::fillValid(page, {{"1.5", "3", "350"}, {"2", "0", "420"}});
        QVERIFY(saveLaborScreen(page, QStringLiteral("labor-av-form.png")));
    }
    // Disposed first, then deleted. The QPointer reads null if the object is already gone, and
    // deleting null does nothing.
    controller->dispose();
    delete controller.data();
}

APP_TEST_MAIN(TestLaborScreensScreenshot)
#include "test_labor_screens_screenshot.moc"
