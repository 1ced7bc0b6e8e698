#include "features/desktop_features.h"
#include "kit/base_data/desktop_base_data_page.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/table/desktop_data_table.h"
#include "shell/main/desktop_shell_page.h"
#include "shell/main/desktop_shell_state.h"

#include "support/demo_shell_world.h"
#include "support/row_actions.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

// The base-data detail dialogs of the main screen, opened from a row's eye icon as a user does: each
// stands as high as its record needs (up to the window), its title whole and its record unscrolled.
class TestDemoDetailDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerDesktopFeatures(); }
    void detailDialogsTakeTheirContentHeight_data();
    void detailDialogsTakeTheirContentHeight();
    void cleanupTestCase();

private:
    DemoShellWorld &world(bool av) { return keptDemoShellWorld(m_world, av); }

    std::unique_ptr<DemoShellWorld> m_world;
};

void TestDemoDetailDialogs::cleanupTestCase()
{
    m_world.reset();
}

void TestDemoDetailDialogs::detailDialogsTakeTheirContentHeight_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width");
    for (const bool av : {false, true}) {
        const QString domain = av ? QStringLiteral("av") : QStringLiteral("factory");
        QTest::newRow(qPrintable(domain + QStringLiteral("/material")))
            << av << QStringLiteral("base_material_standard") << QStringLiteral("物料标准详情") << 680;
        QTest::newRow(qPrintable(domain + QStringLiteral("/supplier")))
            << av << QStringLiteral("base_supplier") << QStringLiteral("供应商详情") << 720;
        QTest::newRow(qPrintable(domain + QStringLiteral("/invoice-item")))
            << av << QStringLiteral("base_invoice_item") << QStringLiteral("开票项目详情") << 620;
        QTest::newRow(qPrintable(domain + QStringLiteral("/invoice-profile")))
            << av << QStringLiteral("base_invoice_profile") << QString() << 760;
        QTest::newRow(qPrintable(domain + QStringLiteral("/ratio")))
            << av << QStringLiteral("base_ratio") << QString() << 560;
    }
}

void TestDemoDetailDialogs::detailDialogsTakeTheirContentHeight()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(int, width);
    DemoShellWorld &world = this->world(av);
    QVERIFY(world.signedIn && world.accessRead);
    std::optional<DesktopNavigationEntry> entry = world.entry(code);
    if (!entry) {
        entry = world.entry(QStringLiteral("av_") + code);
    }
    if (!entry) {
        QSKIP("the demo menu of this domain does not offer the page");
    }
    world.page->resize(1600, 1000);
    world.page->state()->openNavigationEntry(*entry);
    world.settle();
    DesktopBaseDataPage *page = nullptr;
    for (DesktopBaseDataPage *candidate : world.page->findChildren<DesktopBaseDataPage *>()) {
        if (candidate->isVisible()) {
            page = candidate;
        }
    }
    QVERIFY(page);
    QVERIFY(waitUntil([&] { return !page->table()->rows().isEmpty(); }));
    const QString id = page->table()->rows().constFirst().id;
    QVERIFY(pressRowAction(page->table(), id, QStringLiteral("查看")));
    world.settle();
    DesktopDetailDialog *dialog = page->detailDialog();
    QVERIFY(dialog);
    QVERIFY(waitUntil([&] { return dialog->state() == DesktopDetailDialogState::Content; }));
    if (!title.isEmpty()) {
        QCOMPARE(dialog->title(), title);
    }
    QCOMPARE(dialog->width(), width);
    const int windowHeight = dialog->parentWidget()->height();
    // As high as the record needs, up to the window less its margins: 24 at the bottom, the toasts'
    // clearance at the top. The record's widget shows and the dialog is placed again a few turns of
    // the event loop after the state changed: on a busy machine those take far longer than on an idle
    // one, so the height is awaited, not sampled.
    const int topInset = DesktopToast::clearance(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->content() && dialog->content()->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->height(),
                              qMin(dialog->heightForWidth(width), windowHeight - topInset - 24), 10000);
    const int needed = dialog->heightForWidth(width);
    QVERIFY2(needed > 200, qPrintable(QString::number(needed)));
    QCOMPARE(dialog->height(), qMin(needed, windowHeight - topInset - 24));
    // Its title stands whole inside the window below the toasts, and a record that fits shows without
    // a scroll bar.
    QVERIFY(dialog->geometry().top() >= topInset);
    QScrollArea *body = dialog->contentScrollArea();
    if (needed <= windowHeight - topInset - 24) {
        QTRY_COMPARE_WITH_TIMEOUT(body->verticalScrollBar()->maximum(), 0, 10000);
    }
    QVERIFY(body->viewport()->height() >= qMin(dialog->content()->height(), windowHeight / 2));
    const QString name = QStringLiteral("base-data-detail-%1-%2.png")
                             .arg(av ? QStringLiteral("av") : QStringLiteral("factory"), code);
    QVERIFY(saveScreenArtifact(world.page.get(), name));
    dialog->closeAction()->click();
    QVERIFY(waitUntil([&] { return !page->detailDialog(); }));
    world.page->state()->closeActiveWorkspace();
}

APP_TEST_MAIN(TestDemoDetailDialogs)
#include "test_demo_detail_dialogs.moc"
