/*
 * Shows a detail dialog, hands it two footer buttons once it is on screen, and checks where they
 * land. The data rows choose the state the dialog is first shown in, Loading or Content; both end
 * in Content before anything is measured. The picture is saved ahead of the geometry checks, so a
 * failing check still leaves an image to look at.
 */
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_style.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

// Footer actions set while the dialog already shows lie side by side at their own size.
class TestDesktopDetailFooter final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void actionsSetLaterLieSideBySide_data();
    void actionsSetLaterLieSideBySide();
};

void TestDesktopDetailFooter::initTestCase()
{
    applyDesktopTheme(*qApp);
}

void TestDesktopDetailFooter::actionsSetLaterLieSideBySide_data()
{
    QTest::addColumn<bool>("fromLoading");
    QTest::newRow("after loading") << true;
    QTest::newRow("in the content state") << false;
}

void TestDesktopDetailFooter::actionsSetLaterLieSideBySide()
{
    QFETCH(bool, fromLoading);
    QWidget window;
    window.resize(1100, 700);
    auto *dialog = new DesktopDetailDialog(QStringLiteral("项目详情"), &window);
    dialog->setContent(new QLabel(QStringLiteral("记录")));
    dialog->setState(fromLoading ? DesktopDetailDialogState::Loading : DesktopDetailDialogState::Content);
    dialog->setGeometry(50, 50, 1000, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    // Made only after the window is exposed and its pending events are handled, so the buttons
    // join a footer that already had a layout pass. Setting them before show() would exercise
    // another path.
    auto *edit = new DesktopButton(QStringLiteral("编辑项目"), DesktopButton::Variant::Outlined);
    edit->setIconName(QStringLiteral("edit"));
    edit->setOnPressed([] {});
    auto *remove = new DesktopButton(QStringLiteral("删除项目"), DesktopButton::Variant::Filled);
    remove->setIconName(QStringLiteral("delete_outline"));
    remove->setToneColor(DesktopPalette::error);
    remove->setOnPressed([] {});
    dialog->setActions({edit, remove});
    dialog->setState(DesktopDetailDialogState::Content);
    // Gives the event loop time to lay out the new buttons; sizes read straight after setActions()
    // could be stale.
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(
        dialog, QStringLiteral("detail-dialog-footer-") +
                    (fromLoading ? QStringLiteral("after-loading") : QStringLiteral("content")) +
                    QStringLiteral(".png")));

    QVERIFY(edit->isVisible());
    QVERIFY(remove->isVisible());
    QCOMPARE(edit->size(), edit->sizeHint());
    QCOMPARE(remove->size(), remove->sizeHint());
    QCOMPARE(remove->y(), edit->y());
    // QRect::right() is x + width - 1, so buttons that merely touch pass: one at x 0 with width
    // 100 has right 99, and a neighbour at 100 is accepted.
    QVERIFY2(edit->geometry().right() < remove->geometry().left(), "the actions overlap");
    QVERIFY(remove->geometry().right() < dialog->closeAction()->geometry().left());
    QVERIFY(dialog->footer()->rect().contains(dialog->closeAction()->geometry()));
}

APP_TEST_MAIN(TestDesktopDetailFooter)
#include "test_desktop_detail_footer.moc"
