/*
 * Shows DesktopPlaceholderPage at a fixed size, finds its labels and column by object name and
 * checks text, fonts and geometry. The page is shown before measuring, because its layout has to
 * place the children first.
 */
#include "shell/pages/desktop_placeholder_page.h"
#include "support/test_main.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

class TestDesktopPlaceholderPage final : public QObject
{
    Q_OBJECT

private slots:
    void showsTheTabTitleAboveTheNotice();
    void keepsItsColumnNarrow();
};

void TestDesktopPlaceholderPage::showsTheTabTitleAboveTheNotice()
{
    // The markup in the title is deliberate: as plain text the tags stay visible characters
    // instead of turning the title into rich text.
    DesktopPlaceholderPage page(QStringLiteral("<b>工人预录</b>"));
    page.resize(1000, 700);
    page.show();
    auto *title = page.findChild<QLabel *>(QStringLiteral("desktop-placeholder-title"));
    auto *notice = page.findChild<QLabel *>(QStringLiteral("desktop-placeholder-text"));
    QVERIFY(title);
    QVERIFY(notice);
    QCOMPARE(title->text(), QStringLiteral("<b>工人预录</b>"));
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(notice->text(), QStringLiteral("该功能已纳入桌面端目录，正在接入中"));
    QVERIFY(title->font().bold());
    QVERIFY(title->font().pixelSize() > notice->font().pixelSize());
    QVERIFY(title->geometry().bottom() <= notice->geometry().top());
}

void TestDesktopPlaceholderPage::keepsItsColumnNarrow()
{
    DesktopPlaceholderPage page(QStringLiteral("同行看板"));
    page.resize(1400, 800);
    page.show();
    auto *column = page.findChild<QWidget *>(QStringLiteral("desktop-placeholder-column"));
    QVERIFY(column);
    QVERIFY(column->width() <= 420);
    // Centred in the page.
    QVERIFY(qAbs(column->geometry().center().x() - page.rect().center().x()) <= 2);
}

APP_TEST_MAIN(TestDesktopPlaceholderPage)
#include "test_desktop_placeholder_page.moc"
