/*
 * Brings the labour report page into chosen states and saves a picture of each: the tab as new,
 * edit and resubmit form, the dialog with its discard question, and the demo's returned report.
 * Each test builds its own world, waits until the page has settled, changes it where the picture
 * needs it, and passes it to one helper that captures the whole window. The checks before a
 * picture make sure it shows the intended state, not a loading or failed page.
 */
#include "labor_page_world.h"
#include "support/demo_tenant_world.h"
#include "support/fake_form_resubmission.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveLaborAccountingScreen(QWidget *widget, const QString &name)
{
    // qWait keeps the event loop running, so pending layout and paint events are handled before
    // the capture.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name);
}

} // namespace

// The labour report form as users meet it, for a look before a change lands.
class TestLaborAccountingScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void tabInItsModes_data();
    void tabInItsModes();
    void dialog();
    void demoReturnedReport();
};

void TestLaborAccountingScreenshot::tabInItsModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("file");
    QTest::newRow("new") << "new"
                         << "labor-report-form.png";
    QTest::newRow("edit") << "edit"
                          << "labor-report-form-edit.png";
    QTest::newRow("resubmit") << "resubmit"
                              << "labor-report-form-resubmit.png";
}

void TestLaborAccountingScreenshot::tabInItsModes()
{
    QFETCH(QString, mode);
    QFETCH(QString, file);
    LaborPageWorld world(smallLaborReportSeed(), QSize(1480, 1480));
    DesktopLaborAccountingPageOptions options = world.options();
    // The "new" row sets neither option. The other two reach the same report, 42, by different
    // ways: an id to edit, or a resubmission object.
    if (mode == QStringLiteral("edit")) {
        options.editBusinessId = QStringLiteral("42");
    } else if (mode == QStringLiteral("resubmit")) {
        options.resubmit = std::make_shared<FakeFormResubmission>(QStringLiteral("42"));
    }
    DesktopLaborAccountingPage *page = world.openTab(options);
    QVERIFY(page->frame()->isShowingForm());
    if (mode == QStringLiteral("new")) {
        LaborPageWorld::fillValid(page, {{"3", "2.5", "150"}, {"1", "0", "200"}});
        page->setRemark(QStringLiteral("夜间抢工"));
        page->addRow();
        // A refused save names its line.
        page->requestSubmit();
    } else {
        // Counting from zero, index 1 is the added row as long as the loaded report brings exactly
        // one line. With more lines in the seed these calls would overwrite a stored one.
        page->addRow();
        page->setRowName(1, QStringLiteral("赵敏"));
        page->setRowNormalShifts(1, QStringLiteral("1.5"));
        page->setRowUnitPrice(1, QStringLiteral("420"));
    }
    QVERIFY(saveLaborAccountingScreen(page, file));
}

void TestLaborAccountingScreenshot::dialog()
{
    LaborPageWorld world(smallLaborReportSeed(), QSize(1480, 1120));
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopLaborAccountingPage *page = world.openDialog(world.controller(), outcome);
    QVERIFY(page);
    // The form needs content first: cancelling a filled form asks before discarding, and that
    // question is the second picture.
    LaborPageWorld::fillValid(page);
    QVERIFY(saveLaborAccountingScreen(page, QStringLiteral("labor-report-dialog.png")));
    page->dialogFrame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return world.discardQuestion() != nullptr; }));
    QVERIFY(saveLaborAccountingScreen(page, QStringLiteral("labor-report-dialog-discard.png")));
    world.discardQuestion()->confirmButton()->click();
    // Confirming ends the dialog asynchronously; waiting here lets it finish before the world is
    // destroyed.
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

// The report the demo returns to its applicant, as its resubmission tab shows it in the demo.
void TestLaborAccountingScreenshot::demoReturnedReport()
{
    DemoTenantWorld demo(false);
    QVERIFY(demo.signedIn);
    auto *controller = new DesktopLaborAccountingController(
        new LaborAccountingController(std::make_shared<LaborRepository>(*demo.fixture.client)));
    // Declared after the demo, so the window and its child page are destroyed first, while the
    // demo's client still exists.
    QWidget window;
    window.resize(1480, 1200);
    window.show();
    DesktopLaborAccountingPageOptions options;
    options.createController = [controller] { return controller; };
    options.resubmit = std::make_shared<FakeFormResubmission>(QStringLiteral("6802"));
    auto *page = new DesktopLaborAccountingPage(std::move(options), &window);
    page->resize(window.size());
    // A child added to a window that is already visible stays hidden until it is shown itself.
    page->show();
    QVERIFY(waitUntil([page] { return !page->isLoading(); }));
    QVERIFY2(!page->loadError(), qPrintable(page->loadError().value_or(QString())));
    QCOMPARE(page->rows().size(), 2);
    QCOMPARE(page->rows().front().userName, QStringLiteral("王磊"));
    // The figures the demo's approval card names.
    QCOMPARE(page->totalText(), QStringLiteral("合计：1065.50"));
    QVERIFY(saveLaborAccountingScreen(page, QStringLiteral("labor-report-form-demo-resubmit.png")));
}

APP_TEST_MAIN(TestLaborAccountingScreenshot)
#include "test_labor_accounting_screenshot.moc"
