/*
 * Checks how long texts are laid out by comparing the real geometry and font metrics of the
 * widgets, not just their strings. QtTest runs init() and cleanup() around every test and every
 * data row, so each one starts with a new exposed 1180 by 720 window, and whatever was parented to
 * it goes when it is destroyed. The delete questions go through askDesktopConfirmation and are
 * found again by object name, the tag is painted straight into a pixmap, and the read-only input
 * is resized to see both its short and its whole text.
 */
#include "kit/dialogs/desktop_confirmation.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/style/desktop_app_theme.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_table_paint_cache.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <cmath>

namespace {

// Appends whole copies until the text is long enough, then cuts it, so the last copy may be
// partial: the 19 characters of "LongDictionaryLabel" asked for 123 give 7 copies, 133 characters,
// cut to 123. The piece must not be empty, or the loop would never end for a positive length.
QString repeated(const QString &piece, int length)
{
    QString text;
    while (text.size() < length) {
        text += piece;
    }
    return text.left(length);
}

} // namespace

// Texts longer than the place they are shown in: a delete question about a record with a very long
// name wraps it inside the dialog, a tag too wide for its cell is elided inside a whole tag, and a
// one-line value longer than its box is elided there, the whole value in its tooltip.
class TestDesktopLongTexts final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyDesktopAppTheme(*qApp); }
    void init();
    void cleanup() { m_window.reset(); }
    void deleteQuestionsWrapLongNames_data();
    void deleteQuestionsWrapLongNames();
    void aTagWiderThanItsCellIsElided();
    void aOneLineValueLongerThanItsBoxIsElided();

private:
    std::unique_ptr<QWidget> m_window;
};

void TestDesktopLongTexts::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1180, 720);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDesktopLongTexts::deleteQuestionsWrapLongNames_data()
{
    // None of the repeated names contains a space, so the dialog cannot count on word breaks to
    // wrap them.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("artifact");
    QTest::newRow("dictionary label of 123 characters")
        << QStringLiteral("是否确认删除字典标签为\"%1\"的数据项？")
               .arg(repeated(QStringLiteral("LongDictionaryLabel"), 123))
        << QStringLiteral("long-text-delete-dictionary-label.png");
    QTest::newRow("supplier name of 200 characters")
        << QStringLiteral("是否确认删除供应商\"%1\"？").arg(repeated(QStringLiteral("Supplier2026"), 200))
        << QStringLiteral("long-text-delete-supplier.png");
    QTest::newRow("long issuer name")
        << QStringLiteral("确定删除开票主体\"%1\"吗？")
               .arg(repeated(QStringLiteral("上海筑衡建设工程有限公司AndPartnersHoldingGroup"), 150))
        << QStringLiteral("long-text-delete-issuer.png");
}

void TestDesktopLongTexts::deleteQuestionsWrapLongNames()
{
    QFETCH(QString, message);
    QFETCH(QString, artifact);
    DesktopConfirmation question;
    question.name = QStringLiteral("long-delete");
    question.title = QStringLiteral("删除确认");
    question.message = message;
    question.confirmLabel = QStringLiteral("删除");
    question.tone = DesktopModalActionTone::Danger;
    // The answer is never awaited: the test only looks at the dialog while the question is still
    // open.
    QCoro::Task<bool> asked = askDesktopConfirmation(m_window.get(), question);
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil([&] {
        // The dialog carries question.name as its object name, which is how it is told apart in
        // the window.
        dialog = m_window->findChild<DesktopModalDialog *>(QStringLiteral("long-delete"));
        return dialog && dialog->isVisible();
    }));
    // Gives the event loop time for pending layout work, since the label's size is measured next.
    QTest::qWait(50);
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("desktop-modal-message"));
    QVERIFY(label);
    QCOMPARE(label->text(), message);
    // Wrapped over enough lines for the whole text, inside the dialog and the window.
    const QFontMetricsF metrics(label->font());
    // The fewest lines the text can take: 1500 px of text in a label 400 px wide is 3.75, rounded
    // up to 4. Real wrapping can only need more, so a label lower than this many line spacings
    // would cut text off.
    const int lines = int(std::ceil(metrics.horizontalAdvance(message) / label->width()));
    QVERIFY2(label->height() >= lines * QFontMetrics(label->font()).lineSpacing(),
             qPrintable(QStringLiteral("%1 px for %2 lines").arg(label->height()).arg(lines)));
    // The label may sit several widgets deep, so its rectangle is mapped into the dialog before
    // the two are compared.
    const QRect inDialog(label->mapTo(dialog, QPoint(0, 0)), label->size());
    QVERIFY(QRect(QPoint(0, 0), dialog->size()).contains(inDialog));
    const QRect inWindow(dialog->mapTo(m_window.get(), QPoint(0, 0)), dialog->size());
    QVERIFY(m_window->rect().contains(inWindow));
    QVERIFY(saveScreenArtifact(m_window.get(), artifact));
    dialog->cancelButton()->click();
}

void TestDesktopLongTexts::aTagWiderThanItsCellIsElided()
{
    DesktopTablePaintCache cache;
    const QFont font = DesktopThemeFonts::font(12);
    const DesktopTableCellTag tag =
        DesktopTableCellTag::tone(repeated(QStringLiteral("字典标签Label"), 123), DesktopTagTone::Primary);
    const QPixmap whole = cache.tag(tag, font, 22, 1);
    // Shows that the unlimited tag is far wider than the 120 used below, so that call really has
    // something to elide.
    QVERIFY(whole.width() > 400);
    const QPixmap elided = cache.tag(tag, font, 22, 1, 120);
    QCOMPARE(elided.width(), 120);
    // A short tag is as wide as its label, whatever room it is given.
    const DesktopTableCellTag shortTag =
        DesktopTableCellTag::tone(QStringLiteral("办公费"), DesktopTagTone::Primary);
    // The limit is an upper bound and not a fixed width: a tag that already fits must not be
    // stretched to 120.
    QCOMPARE(cache.tag(shortTag, font, 22, 1, 120).width(), cache.tag(shortTag, font, 22, 1).width());
}

void TestDesktopLongTexts::aOneLineValueLongerThanItsBoxIsElided()
{
    const QString rate = QStringLiteral("99999999999999999999999999.99%");
    auto *input = new DesktopReadonlyInput(rate, QStringLiteral("待填写"), m_window.get());
    input->setGeometry(20, 20, 200, 32);
    input->show();
    QTest::qWait(20);
    auto *text = input->findChild<QLabel *>(QStringLiteral("desktop-readonly-input-text"));
    QVERIFY(text);
    // U+2026 is the ellipsis character, so the label holds a shortened text and does not merely
    // clip the whole one.
    QVERIFY2(text->text().endsWith(QChar(0x2026)), qPrintable(text->text()));
    QVERIFY(QFontMetrics(text->font()).horizontalAdvance(text->text()) <= text->width());
    // The minimum width must not follow the value, or a layout would push the box wider than its
    // place instead of eliding.
    QVERIFY(input->minimumSizeHint().width() <= 200);
    QVERIFY(input->toolTip().contains(rate));
    // The elided text lives only in the label; the input itself still reports the whole value.
    QCOMPARE(input->shownText(), rate);
    // Given the room, the whole value shows again.
    input->setGeometry(20, 20, 600, 32);
    QTest::qWait(20);
    // The text is worked out again from the full value on resize, so widening the box loses
    // nothing.
    QCOMPARE(text->text(), rate);
}

APP_TEST_MAIN(TestDesktopLongTexts)
#include "test_desktop_long_texts.moc"
