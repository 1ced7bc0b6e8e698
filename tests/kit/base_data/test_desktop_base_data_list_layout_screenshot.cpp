/*
 * Drives a fake base data page into set situations and saves pictures of them to be looked at.
 * Each test builds its own FakeBaseDataWorld, opens it, acts on the page or on a dialog, and
 * passes the page to saveScreenArtifact. The checks prove only that each step was reached and the
 * picture saved, not that it looks right.
 */
#include "fake_base_data_world.h"

#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_section.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

class TestDesktopBaseDataListLayoutScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void itemShapeWithCheckedRows();
    void issuerShapeWithoutTools();
    void formDialogWithFailureAndDiscardQuestion();
    void batchDeleteQuestion();
};

void TestDesktopBaseDataListLayoutScreenshot::itemShapeWithCheckedRows()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    world.page->toggleRow(QStringLiteral("2"));
    // Set after open(), so the failure text can only reach the refresh below.
    world.controller.listFailure =
        QStringLiteral("ApiException: 获取开票项目列表失败 (statusCode: 200, code: 500)");
    world.page->refresh();
    // The list must have finished loading before the row is toggled and the picture taken.
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    world.page->toggleRow(QStringLiteral("2"));
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("kit_base_data_list_toolbar.png")));
}

void TestDesktopBaseDataListLayoutScreenshot::issuerShapeWithoutTools()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open(world.issuerDefinition()));
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("kit_base_data_list_issuer_shape.png")));
}

void TestDesktopBaseDataListLayoutScreenshot::formDialogWithFailureAndDiscardQuestion()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("1"));
    DesktopModalDialog *form = world.dialog(QStringLiteral("fake-base-form-dialog"));
    QVERIFY(form);
    // The right goes away while the form is already open, so the refusal comes at confirm. The
    // form stays open with its notice, and the steps below go on using it.
    world.live.edit = false;
    form->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return form->findChild<DesktopFormNotice *>(QStringLiteral("fake-base-form-dialog-failure"));
    }));
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("kit_base_data_form_no_right.png")));
    // One typed character leaves an unsaved change, so cancel asks before it discards.
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("fake-base-name")), QStringLiteral("x"));
    form->cancelButton()->click();
    QVERIFY(world.dialog(QStringLiteral("desktop-base-data-discard-dialog")));
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("kit_base_data_form_discard.png")));
}

void TestDesktopBaseDataListLayoutScreenshot::batchDeleteQuestion()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    world.page->toggleRow(QStringLiteral("1"));
    world.page->toggleRow(QStringLiteral("3"));
    // The ids are passed explicitly and repeat the two rows toggled above, so that the list and
    // the question agree.
    world.page->deleteRows({QStringLiteral("1"), QStringLiteral("3")}, true);
    QVERIFY(world.dialog(QStringLiteral("fake-base-delete-dialog")));
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("kit_base_data_batch_delete.png")));
}

APP_TEST_MAIN(TestDesktopBaseDataListLayoutScreenshot)
#include "test_desktop_base_data_list_layout_screenshot.moc"
