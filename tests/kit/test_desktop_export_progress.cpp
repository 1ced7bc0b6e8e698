/*
 * Drives one export run by hand and checks that the progress control in the tool bar follows it:
 * hidden before the run begins, shown with an enabled cancel button while it runs, hidden again
 * once it finishes. The steps run twice, with and without a click on cancel. The run is the shared
 * state: the test changes it, and the control built on its address has to react, even after the
 * tool bar is handed its controls afresh.
 */
#include "core/export/desktop_list_export_run.h"
#include "kit/export/desktop_export_progress.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_toolbar.h"
#include "kit/style/desktop_style.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

// The export's progress and cancel button show only while an export runs, whoever shows the tool bar.
class TestDesktopExportProgress final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsOnlyWhileRunning_data();
    void showsOnlyWhileRunning();
};

void TestDesktopExportProgress::initTestCase()
{
    // The theme goes on the application before a data row builds its widgets, so the saved images
    // show the themed look.
    applyDesktopTheme(*qApp);
}

void TestDesktopExportProgress::showsOnlyWhileRunning_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("finished") << false;
    QTest::newRow("cancelled") << true;
}

void TestDesktopExportProgress::showsOnlyWhileRunning()
{
    QFETCH(bool, cancelled);
    QWidget window;
    window.resize(900, 80);
    DesktopListExportRun run;
    auto *progress = new DesktopExportProgress(&run);
    auto *export_ = new DesktopButton(QStringLiteral("导出"), DesktopButton::Variant::Outlined);
    export_->setOnPressed([] {});
    auto *toolbar = new DesktopListToolbar({}, {progress, export_}, &window);
    toolbar->setGeometry(0, 0, 900, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    auto *cancel = progress->findChild<DesktopButton *>(QStringLiteral("desktop-export-cancel"));
    QVERIFY(cancel);
    QVERIFY(export_->isVisible());
    QVERIFY(saveScreenArtifact(toolbar, QStringLiteral("export-progress-idle.png")));
    QVERIFY2(!progress->isVisible(), "the cancel button shows before any export");

    // The control has to react within begin() itself, since no events are processed before the
    // next checks.
    QVERIFY(run.begin());
    QVERIFY(progress->isVisible());
    QVERIFY(cancel->isVisible());
    QVERIFY(cancel->isEnabled());
    run.reportProgress(20, 100);
    QCOMPARE(progress->findChild<QLabel *>(QStringLiteral("desktop-export-progress-text"))->text(),
             run.progressText());
    QTest::qWait(20);
    QVERIFY(saveScreenArtifact(toolbar, QStringLiteral("export-progress-running.png")));
    if (cancelled) {
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The click raises a request and greys the button; the run still ends through finish()
        // below.
        QVERIFY(run.isCancelRequested());
        QVERIFY(!cancel->isEnabled());
    }
    run.finish();
    QVERIFY(!progress->isVisible());

    // The page rebuilds its tool bar on every change of the run: that shows its controls again.
    toolbar->setTrailing({progress, export_});
    QCoreApplication::processEvents();
    QVERIFY(!progress->isVisible());
    QVERIFY(export_->isVisible());
}

APP_TEST_MAIN(TestDesktopExportProgress)
#include "test_desktop_export_progress.moc"
