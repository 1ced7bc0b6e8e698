/*
 * Checks the kit's small surfaces: tags, cards, tabs, panels, notices, state views, the loading
 * mask, buttons, the spinner and the shadows under them. Many tests build a widget without a
 * window and compare what its getters report with fixed values, often from a data table; others
 * click, scroll or paint into an image and compare pixels. Two kinds of state outlast a single
 * test. The text scale factor is global, so the test that changes it sets it back, and blurred
 * shadow shapes are kept for the process, which the shadow tests probe by painting the same shape
 * again.
 */
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/layout/desktop_content_tabs.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/layout/desktop_panel.h"
#include "kit/layout/desktop_summary_card.h"
#include "kit/layout/desktop_tag.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_tabular_figures.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "support/test_main.h"
#include "support/test_support.h"

class TestDesktopSurfaces final : public QObject
{
    Q_OBJECT

private slots:
    void statusTags_data();
    void statusTags();
    void webTags_data();
    void webTags();
    void businessTags_data();
    void businessTags();
    void summaryCardSwitchesAtItsWidth_data();
    void summaryCardSwitchesAtItsWidth();
    void tabularFiguresKeepDigitsInPlace_data();
    void tabularFiguresKeepDigitsInPlace();
    void tabularFiguresElideToFit();
    void metricCardBorders();
    void metricCardGrid_data();
    void metricCardGrid();
    void contentTabsReportTaps();
    void panelFrame();
    void loadingStateShowsOnlyTheSurface();
    void neutralAndErrorStates();
    void errorNoticeWithoutRetry();
    void hiddenNoticeTakesItsShadowAlong();
    void shadowsOfOtherShapesStayApart_data();
    void shadowsOfOtherShapesStayApart();
    void casterPaintsTheWholeShadow_data();
    void casterPaintsTheWholeShadow();
    void loadingMaskBlocksInputAndKeepsScroll();
    void plainButtonTones_data();
    void plainButtonTones();
    void spinnerArc_data();
    void spinnerArc();
};

// A notice made without a parent, laid out and hidden before its page is shown, left its shadow at the
// default window size over the page.
void TestDesktopSurfaces::hiddenNoticeTakesItsShadowAlong()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *notice = new DesktopErrorNotice(QStringLiteral("加载失败"));
    layout->addWidget(notice);
    // Hidden while the host is not on screen yet. The order matters: hiding the notice after
    // host.show() would check the ordinary case instead.
    notice->setVisible(false);
    host.resize(900, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QList<DesktopShadowCaster *> casters = host.findChildren<DesktopShadowCaster *>();
    // Without a caster the loops below would pass without checking anything.
    QVERIFY(!casters.isEmpty());
    for (const DesktopShadowCaster *caster : casters) {
        QVERIFY(!caster->isVisible());
    }

    notice->show();
    // Lets the layout place the notice, and the caster follow it, before their geometries are
    // compared.
    QCoreApplication::processEvents();
    for (const DesktopShadowCaster *caster : casters) {
        QVERIFY(caster->isVisible());
        // The two can be compared directly because a caster is placed in the same parent's
        // coordinates as its surface.
        QVERIFY(caster->geometry().contains(notice->geometry()));
    }
}

void TestDesktopSurfaces::statusTags_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("fill");
    QTest::newRow("pending") << QStringLiteral("待审批") << QColor(0xB9, 0x82, 0x4E)
                             << QColor(0xFB, 0xF2, 0xE8);
    QTest::newRow("returned") << QStringLiteral("已退回") << QColor(0xE2, 0x4B, 0x4A)
                              << QColor(0xFD, 0xF0, 0xF0);
    QTest::newRow("overdue") << QStringLiteral("超时待办") << QColor(0xA4, 0x5E, 0x43)
                             << QColor(0xFA, 0xEE, 0xE6);
    // A word without colours of its own falls back to grey text on a pale grey fill.
    QTest::newRow("unknown word") << QStringLiteral("草稿") << QColor(0x90, 0x93, 0x99)
                                  << QColor(0xEB, 0xEE, 0xF5);
}

void TestDesktopSurfaces::statusTags()
{
    QFETCH(QString, word);
    QFETCH(QColor, text);
    QFETCH(QColor, fill);
    // The factory returns a raw pointer that the caller has to delete; the other tag tests hold
    // theirs in the same way.
    std::unique_ptr<DesktopTag> tag(DesktopTag::status(word));
    QCOMPARE(tag->textColor(), text);
    QCOMPARE(tag->fillColor(), fill);
    // The border is optional: status and business tags have none, web tags do.
    QVERIFY(!tag->borderColor());
    QCOMPARE(tag->radius(), 5.0);
    // Lower bounds, not fixed sizes, so a longer word may make the tag wider.
    QVERIFY(tag->sizeHint().width() >= 52);
    QVERIFY(tag->sizeHint().height() >= 24);
    QCOMPARE(tag->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

void TestDesktopSurfaces::webTags_data()
{
    QTest::addColumn<int>("tone");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<int>("height");
    QTest::newRow("primary") << int(DesktopTagTone::Primary) << false << QColor(0x40, 0x9E, 0xFF)
                             << QColor(0xD9, 0xEC, 0xFF) << 24;
    // The small form changes the height, 20 in place of 24; the corner radius stays 4 for every
    // row.
    QTest::newRow("danger small") << int(DesktopTagTone::Danger) << true << QColor(0xF5, 0x6C, 0x6C)
                                  << QColor(0xFD, 0xE2, 0xE2) << 20;
    QTest::newRow("info") << int(DesktopTagTone::Info) << false << QColor(0x90, 0x93, 0x99)
                          << QColor(0xE9, 0xE9, 0xEB) << 24;
}

void TestDesktopSurfaces::webTags()
{
    QFETCH(int, tone);
    QFETCH(bool, small);
    QFETCH(QColor, text);
    QFETCH(QColor, border);
    QFETCH(int, height);
    std::unique_ptr<DesktopTag> tag(DesktopTag::web(QStringLiteral("已通过"), DesktopTagTone(tone), small));
    QCOMPARE(tag->textColor(), text);
    // Web tags carry a border, so the optional is read directly.
    QCOMPARE(*tag->borderColor(), border);
    QCOMPARE(tag->sizeHint().height(), height);
    QCOMPARE(tag->radius(), 4.0);
}

void TestDesktopSurfaces::businessTags_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("group");
    QTest::newRow("batch payment") << QStringLiteral("batchPayment") << QStringLiteral("payment");
    QTest::newRow("invoice") << QStringLiteral("invoiceApply") << QStringLiteral("invoice");
    // A code has to match as a whole and in its exact case. This one merely starts like a payment
    // code, and "Project" below differs in its capital; both give an empty group.
    QTest::newRow("prefix only") << QStringLiteral("projectPaymentX") << QString();
    QTest::newRow("case differs") << QStringLiteral("Project") << QString();
}

void TestDesktopSurfaces::businessTags()
{
    QFETCH(QString, code);
    QFETCH(QString, group);
    QCOMPARE(desktopBusinessTagGroup(code), group);
    std::unique_ptr<DesktopTag> tag(DesktopTag::business(code, QStringLiteral("业务")));
    if (group.isEmpty()) {
        QCOMPARE(tag->fillColor(), DesktopPalette::tagDefaultFill);
    } else {
        // For a known group it is enough that the fill differs from the default; the exact colour
        // is not fixed here.
        QVERIFY(tag->fillColor() != DesktopPalette::tagDefaultFill);
    }
    QVERIFY(!tag->borderColor());
}

void TestDesktopSurfaces::summaryCardSwitchesAtItsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("beside");
    QTest::newRow("599") << 599 << 1.0 << false;
    QTest::newRow("600") << 600 << 1.0 << true;
    // The limit grows with the text: 600 × 1.5 = 900, so 899 still stacks the amount and 900 puts
    // it beside the text. At scale 1.0 the same step lies between 599 and 600.
    QTest::newRow("899 at 1.5") << 899 << 1.5 << false;
    QTest::newRow("900 at 1.5") << 900 << 1.5 << true;
}

void TestDesktopSurfaces::summaryCardSwitchesAtItsWidth()
{
    QFETCH(int, width);
    QFETCH(qreal, scale);
    QFETCH(bool, beside);
    // Set before the card is made, so that the card is built with scaled fonts.
    DesktopThemeFonts::setTextScaleFactor(scale);
    DesktopSummaryCard card(QStringLiteral("合计金额"), QStringLiteral("12,345.00"),
                            QStringLiteral("当前筛选"), true);
    card.resize(width, 200);
    card.show();
    // The layout follows from the resize, so the pending events are run before the card is asked
    // how it arranged itself.
    QApplication::processEvents();
    QCOMPARE(card.amountBesideText(), beside);
    auto *amount = card.findChild<QLabel *>(QStringLiteral("desktop-summary-card-amount"));
    QVERIFY(amount->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(qobject_cast<DesktopTabularLabel *>(amount));
    QCOMPARE(amount->textFormat(), Qt::PlainText);
    // The label places its digits itself, yet selecting everything still has to give back the
    // plain text, comma included.
    amount->setSelection(0, int(amount->text().size()));
    QCOMPARE(amount->selectedText(), QStringLiteral("12,345.00"));
    if (beside) {
        // Beside the text the amount gets at most 45% of its parent's width; the 1 allows for
        // rounding. In a parent 900 wide the limit is 406.
        QVERIFY(amount->width() <= int(amount->parentWidget()->width() * 0.45) + 1);
    }
    // The factor is shared by the whole process, and later tests measure fonts and sizes at 1.0.
    DesktopThemeFonts::setTextScaleFactor(1.0);
}

void TestDesktopSurfaces::tabularFiguresKeepDigitsInPlace_data()
{
    QTest::addColumn<QString>("narrow");
    QTest::addColumn<QString>("wide");
    // The two texts of a row differ only in their digits, narrow ones against wide ones, so a
    // difference in width can only come from the digits.
    QTest::newRow("plain digits") << "111.11"
                                  << "888.88";
    QTest::newRow("grouped amount") << "¥1,111.00"
                                    << "¥9,408.00";
    QTest::newRow("with a unit") << "11 万元"
                                 << "80 万元";
    QTest::newRow("negative") << "-1.10"
                              << "-4.04";
}

void TestDesktopSurfaces::tabularFiguresKeepDigitsInPlace()
{
    QFETCH(QString, narrow);
    QFETCH(QString, wide);
    for (int size : {14, 24, 28}) {
        const QFont font = DesktopThemeFonts::font(size, QFont::DemiBold);
        // Must hold at each size, since the digit width is taken from the font.
        QCOMPARE(DesktopTabularFigures::width(font, narrow), DesktopTabularFigures::width(font, wide));
        // Every figure takes the widest digit's width, and the pieces cover the text in order.
        QString joined;
        qreal x = 0;
        for (const DesktopTabularFigures::Piece &piece : DesktopTabularFigures::pieces(font, wide)) {
            // Start and x are compared with the running totals of the pieces before. A gap, an
            // overlap or a swapped pair breaks one of them, and the joined text at the end shows
            // that nothing was lost.
            QCOMPARE(piece.start, int(joined.size()));
            QCOMPARE(piece.x, x);
            // Only digits get the common width; other characters may be as wide as they are.
            if (piece.figure) {
                QCOMPARE(piece.width, DesktopTabularFigures::figureWidth(font));
            }
            joined += piece.text;
            x += piece.width;
        }
        QCOMPARE(joined, wide);
    }
    // A label keeps its width when its amount changes.
    DesktopTabularLabel narrowLabel(narrow);
    DesktopTabularLabel wideLabel(wide);
    for (DesktopTabularLabel *label : {&narrowLabel, &wideLabel}) {
        // The font is set after the labels were made, so the size hint has to follow a change of
        // font.
        label->setFont(DesktopThemeFonts::font(24));
    }
    QCOMPARE(narrowLabel.sizeHint(), wideLabel.sizeHint());
}

void TestDesktopSurfaces::tabularFiguresElideToFit()
{
    const QFont font = DesktopThemeFonts::font(28, QFont::DemiBold);
    const QString value = QStringLiteral("1,234,567,890.00");
    const qreal full = DesktopTabularFigures::width(font, value);
    // Exactly the full width is still enough; nothing is cut.
    QCOMPARE(DesktopTabularFigures::elided(font, value, full), value);
    const QString cut = DesktopTabularFigures::elided(font, value, full / 2);
    QVERIFY(cut.endsWith(QStringLiteral("…")));
    // Taking off the ellipsis leaves the start of the value, so the cut is made at the end only.
    QVERIFY(value.startsWith(cut.chopped(1)));
    // The ellipsis is part of the measured text and has to fit as well.
    QVERIFY(DesktopTabularFigures::width(font, cut) <= full / 2);
    // With no room at all the result is empty, not a lone ellipsis.
    QCOMPARE(DesktopTabularFigures::elided(font, value, 0), QString());
}

void TestDesktopSurfaces::metricCardBorders()
{
    DesktopMetricCard::Options options;
    options.compact = true;
    DesktopMetricCard card(options, QString(), QStringLiteral("已付款"), QStringLiteral("1,200.00"));
    // A card without a tap handler is disabled, and so it ignores clicks; setOnTap() below enables
    // this one.
    QVERIFY(!card.isEnabled());
    // The border is a pair of width and colour. Selecting the card thickens it from 1 to 2 and
    // changes the colour to the accent.
    QCOMPARE(card.currentBorder().first, 1);
    QCOMPARE(card.currentBorder().second, DesktopPalette::cardBorder);
    QCOMPARE(card.minimumCardHeight(), 87);
    int taps = 0;
    card.setOnTap([&] { ++taps; });
    card.setSelected(true);
    QCOMPARE(card.currentBorder().first, 2);
    QCOMPARE(card.currentBorder().second, DesktopPalette::accent);
    QTest::mouseClick(&card, Qt::LeftButton);
    QCOMPARE(taps, 1);
    // The accessible name joins the label and the value with a space.
    QCOMPARE(card.accessibleName(), QStringLiteral("已付款 1,200.00"));

    DesktopMetricCard::Options dense;
    dense.dense = true;
    QCOMPARE(
        DesktopMetricCard(dense, QString(), QStringLiteral("a"), QStringLiteral("-")).minimumCardHeight(),
        76);
    DesktopMetricCard::Options dashboard;
    dashboard.dashboard = true;
    DesktopMetricCard board(dashboard, QString(), QStringLiteral("a"), QStringLiteral("-"));
    board.setOnTap([&] { ++taps; });
    // A dashboard card stays disabled even with a handler, unlike the compact card above.
    QVERIFY(!board.isEnabled());
    QCOMPARE(board.minimumCardHeight(), 153);
}

void TestDesktopSurfaces::metricCardGrid_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("columns");
    // The count is held between 1 and 6: a width of 100 still gives one column, and 2000 gives no
    // more than six.
    QTest::newRow("narrow") << 100.0 << 1;
    QTest::newRow("two") << 352.0 << 2;
    QTest::newRow("capped") << 2000.0 << 6;
}

void TestDesktopSurfaces::metricCardGrid()
{
    QFETCH(qreal, width);
    QFETCH(int, columns);
    QCOMPARE(DesktopMetricCard::gridColumns(width, 1.0), columns);
    // Two cards of 170 take 340 of the 352, which leaves 12 for the gap between them. This does
    // not depend on the row.
    QCOMPARE(DesktopMetricCard::gridCardWidth(352, 2), 170.0);
}

void TestDesktopSurfaces::contentTabsReportTaps()
{
    DesktopContentTabs tabs;
    tabs.setTabs(
        {{QStringLiteral("wait"), QStringLiteral("待办")}, {QStringLiteral("done"), QStringLiteral("已办")}});
    tabs.setSelected(QStringLiteral("wait"));
    auto *done = tabs.findChild<QAbstractButton *>(QStringLiteral("desktop-content-tab-done"));
    QVERIFY(done);
    // No handler is set yet: the tap must do no harm, and it must not be reported later either, as
    // the list at the end shows.
    QTest::mouseClick(done, Qt::LeftButton);
    QStringList picked;
    tabs.setOnSelected([&](const QString &value) { picked.append(value); });
    // Looked up again, so that the test does not rely on the button outliving setOnSelected().
    done = tabs.findChild<QAbstractButton *>(QStringLiteral("desktop-content-tab-done"));
    QTest::mouseClick(done, Qt::LeftButton);
    QTest::mouseClick(tabs.findChild<QAbstractButton *>(QStringLiteral("desktop-content-tab-wait")),
                      Qt::LeftButton);
    // Taps are reported in their order by the tab's key, not its caption. "wait" is among them
    // although setSelected() had named it.
    QCOMPARE(picked, (QStringList{QStringLiteral("done"), QStringLiteral("wait")}));
}

void TestDesktopSurfaces::panelFrame()
{
    QWidget host;
    auto *panel =
        new DesktopPanel(new QLabel(QStringLiteral("内容")), 4, true, QMargins(16, 16, 16, 16), &host);
    QVERIFY(panel->hasShadow());
    QCOMPARE(panel->padding(), QMargins(16, 16, 16, 16));
    // The shadow can be taken away after construction, not just left out at the start.
    panel->setShadow(false);
    QVERIFY(!panel->hasShadow());
}

void TestDesktopSurfaces::loadingStateShowsOnlyTheSurface()
{
    DesktopStateView view;
    view.setTone(DesktopStateTone::Error);
    view.setMessage(QStringLiteral("正在加载审批详情"));
    view.setOnRetry([] {});
    // Set last, over an error tone, a message and a retry: loading wins over all three, and the
    // error notice is not there.
    view.setLoading(true);
    QVERIFY(view.findChild<QWidget *>(QStringLiteral("desktop-initial-loading-surface")));
    QVERIFY(view.findChild<QWidget *>(QStringLiteral("desktop-loading-spinner")));
    QVERIFY(!view.findChild<QWidget *>(QStringLiteral("desktop-error-notice")));
}

void TestDesktopSurfaces::neutralAndErrorStates()
{
    DesktopStateView view;
    view.setIconName(QStringLiteral("inbox"));
    // The tags have to appear as typed. With another text format QLabel could read them as markup
    // and show bold text.
    view.setMessage(QStringLiteral("<b>暂无消息</b>"));
    auto *message = view.findChild<QLabel *>(QStringLiteral("desktop-state-message"));
    QVERIFY(message);
    QCOMPARE(message->textFormat(), Qt::PlainText);
    QVERIFY(view.findChild<QWidget *>(QStringLiteral("desktop-state-icon")));
    // The content stops at 320 wide, so a long message wraps instead of stretching across the
    // page.
    QCOMPARE(view.findChild<QWidget *>(QStringLiteral("desktop-state-content"))->maximumWidth(), 320);
    int retries = 0;
    view.setTone(DesktopStateTone::Error);
    view.setOnRetry([&] { ++retries; });
    // Searched for only after the tone has changed, because the neutral state has no notice. The
    // label found above is not used from here on.
    auto *notice = view.findChild<DesktopErrorNotice *>(QStringLiteral("desktop-error-notice"));
    QVERIFY(notice);
    auto *retry = notice->findChild<QAbstractButton *>(QStringLiteral("desktop-error-notice-retry"));
    QCOMPARE(retry->text(), QStringLiteral("重试"));
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(retries, 1);
}

void TestDesktopSurfaces::errorNoticeWithoutRetry()
{
    DesktopErrorNotice notice(QStringLiteral("消息加载失败"));
    notice.show();
    // The button exists but is hidden. Showing the notice would have shown it too, had it not been
    // hidden on its own account.
    QVERIFY(notice.findChild<QWidget *>(QStringLiteral("desktop-error-notice-retry"))->isHidden());
    QCOMPARE(notice.message(), QStringLiteral("消息加载失败"));
}

void TestDesktopSurfaces::loadingMaskBlocksInputAndKeepsScroll()
{
    // Handed to the mask as the content it covers. With 200 rows the list is far taller than the
    // mask, so it can be scrolled to 40.
    auto *list = new QListWidget;
    for (int i = 0; i < 200; ++i) {
        list->addItem(QStringLiteral("行 %1").arg(i));
    }
    DesktopLoadingMask mask(list, QStringLiteral("正在加载项目付款列表"));
    mask.resize(300, 200);
    mask.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mask));
    list->verticalScrollBar()->setValue(40);
    const int rowBefore = list->currentRow();
    mask.setLoading(true);
    auto *veil = mask.findChild<QWidget *>(QStringLiteral("desktop-loading-mask"));
    QVERIFY(veil);
    // childAt() gives the deepest widget at a point, so the answer is the veil or something on it,
    // such as its message, but not the list beneath.
    QCOMPARE(mask.childAt(QPoint(150, 100)),
             veil->childAt(QPoint(150, 100)) ? veil->childAt(QPoint(150, 100)) : veil);
    // Sent to the window, not to a widget, so Qt picks the receiver as it would for a real mouse.
    // A click sent straight to the list would go past the veil.
    QTest::mouseClick(mask.windowHandle(), Qt::LeftButton, {}, QPoint(150, 100));
    QWheelEvent wheel(QPointF(150, 100), mask.mapToGlobal(QPointF(150, 100)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() delivers to the widget it is given, so the one under the pointer is looked up
    // first. The delta of -240 is two wheel steps down, enough to move a list that received it.
    QApplication::sendEvent(mask.childAt(QPoint(150, 100)), &wheel);
    QCOMPARE(list->currentRow(), rowBefore);
    QCOMPARE(list->verticalScrollBar()->value(), 40);
    mask.setLoading(false);
    // Checked without running the event loop, so the veil has to be gone when setLoading(false)
    // returns.
    QVERIFY(!mask.findChild<QWidget *>(QStringLiteral("desktop-loading-mask")));
    QCOMPARE(list->verticalScrollBar()->value(), 40);
}

namespace {

// The picture of one shadow, on a transparent canvas with room for its reach.
QImage shadowPicture(const QSizeF &shape, const QColor &color, qreal radius)
{
    // The largest shape tried is 400 × 300 and ends at (460, 360), which leaves 180 to the right
    // and 120 below for its shadow.
    QImage canvas(640, 480, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill two equal pictures could compare as
    // different.
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is returned.
        QPainter painter(&canvas);
        // A single layer moved down by 6, so the shadow shows more below the shape than above it.
        paintDesktopShadow(painter, QRectF(QPointF(60, 60), shape), radius, {{color, QPointF(0, 6), 16, 0}});
    }
    return canvas;
}

} // namespace

// Blurred shapes are kept for the process: a shadow of another colour, size or corner must never get
// the picture made for an earlier one, and painting one again gives the same picture.
void TestDesktopSurfaces::shadowsOfOtherShapesStayApart_data()
{
    QTest::addColumn<QSizeF>("firstShape");
    QTest::addColumn<QColor>("firstColor");
    QTest::addColumn<qreal>("firstRadius");
    QTest::addColumn<QSizeF>("secondShape");
    QTest::addColumn<QColor>("secondColor");
    QTest::addColumn<qreal>("secondRadius");
    const QColor red(220, 0, 0, 120);
    const QColor blue(0, 0, 220, 120);
    // A row changes just one property between the two shadows, so each property has to tell them
    // apart by itself. It is tried on large and on small shapes, and once with a width that is not
    // whole.
    QTest::newRow("large, other colour") << QSizeF(400, 300) << red << 8.0 << QSizeF(400, 300) << blue << 8.0;
    QTest::newRow("large, other corner") << QSizeF(400, 300) << red << 8.0 << QSizeF(400, 300) << red << 2.0;
    QTest::newRow("small, other size") << QSizeF(30, 20) << red << 8.0 << QSizeF(60.5, 20) << red << 8.0;
    QTest::newRow("small, other colour") << QSizeF(30, 20) << red << 8.0 << QSizeF(30, 20) << blue << 8.0;
}

void TestDesktopSurfaces::shadowsOfOtherShapesStayApart()
{
    QFETCH(QSizeF, firstShape);
    QFETCH(QColor, firstColor);
    QFETCH(qreal, firstRadius);
    QFETCH(QSizeF, secondShape);
    QFETCH(QColor, secondColor);
    QFETCH(qreal, secondRadius);
    // The first shadow is painted before the second so that a picture kept for it could wrongly be
    // used again; painting both once more then checks that each still finds its own.
    const QImage first = shadowPicture(firstShape, firstColor, firstRadius);
    const QImage second = shadowPicture(secondShape, secondColor, secondRadius);
    QVERIFY(first != second);
    QCOMPARE(shadowPicture(firstShape, firstColor, firstRadius), first);
    QCOMPARE(shadowPicture(secondShape, secondColor, secondRadius), second);
    // Below the shape, where the offset shadow is darkest, each picture has its own colour.
    const QPoint below(60 + int(secondShape.width() / 2), 60 + int(secondShape.height()) + 4);
    // For a shape of 400 × 300 this reads (260, 364), four pixels under the lower edge at 360.
    const QColor shown = second.pixelColor(below);
    QVERIFY(shown.alpha() > 0);
    // Only the order of red and blue is compared, since the exact values change with alpha and
    // rounding.
    QCOMPARE(shown.red() > shown.blue(), secondColor.red() > secondColor.blue());
    // Beside the shape the shadow reaches as far as the shape's own edge and its blur.
    const int right = 60 + int(std::ceil(secondShape.width()));
    // A width of 60.5 is rounded up to 61, so the edge counts as 121: column 123 still has shadow,
    // column 161 has none.
    QVERIFY(second.pixelColor(right + 2, 60 + int(secondShape.height() / 2)).alpha() > 0);
    QCOMPARE(second.pixelColor(right + 40, 60 + int(secondShape.height() / 2)).alpha(), 0);
}

// A caster keeps only the bands along its edges; what it paints is the whole shadow all the same,
// for a target larger and smaller than its corners.
void TestDesktopSurfaces::casterPaintsTheWholeShadow_data()
{
    QTest::addColumn<QSize>("target");
    QTest::addColumn<qreal>("radius");
    QTest::newRow("card") << QSize(420, 460) << 8.0;
    QTest::newRow("round corners") << QSize(300, 200) << 24.5;
    // Two corners of 12 need 24, more than the height of 20, so the corners run into each other
    // and the edges have no straight part between them.
    QTest::newRow("smaller than its corners") << QSize(30, 20) << 12.0;
}

void TestDesktopSurfaces::casterPaintsTheWholeShadow()
{
    QFETCH(QSize, target);
    QFETCH(qreal, radius);
    QWidget host;
    host.resize(800, 700);
    auto *surface = new QWidget(&host);
    surface->setGeometry(QRect(QPoint(120, 100), target));
    const QList<DesktopShadowLayer> layers = desktopPanelShadow();
    auto *caster = new DesktopShadowCaster(surface, layers, radius);
    const QMargins extent = desktopShadowExtent(layers);
    // The caster places itself: around the surface, wider on each side by the reach of its layers.
    QCOMPARE(caster->geometry(), surface->geometry().marginsAdded(extent));

    QImage expected(caster->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        // Taking the extent off the caster's rect gives the surface's rect in the caster's own
        // coordinates, so this paints the shadow in one go as the reference.
        paintDesktopShadow(painter, QRectF(caster->rect().marginsRemoved(extent)), radius, layers);
    }
    QImage painted(caster->size(), QImage::Format_ARGB32_Premultiplied);
    // The second round repeats the paint with whatever the caster kept from the first, and has to
    // give the same pixels.
    for (int round = 0; round < 2; ++round) {
        painted.fill(Qt::transparent);
        // The empty flags leave out the window background and the children, so only the caster's
        // own painting lands in the image.
        caster->render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
        QCOMPARE(painted, expected);
    }
}

void TestDesktopSurfaces::plainButtonTones_data()
{
    QTest::addColumn<int>("tone");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("disabledBorder");
    QTest::newRow("primary") << int(DesktopPlainButtonTone::Primary) << QColor(0x40, 0x9E, 0xFF)
                             << QColor(0xD8, 0xEB, 0xFF);
    QTest::newRow("danger") << int(DesktopPlainButtonTone::Danger) << QColor(0xF5, 0x6C, 0x6C)
                            << QColor(0xFC, 0xD3, 0xD3);
}

void TestDesktopSurfaces::plainButtonTones()
{
    QFETCH(int, tone);
    QFETCH(QColor, foreground);
    QFETCH(QColor, disabledBorder);
    DesktopPlainButton button(QStringLiteral("删除"), DesktopPlainButtonTone(tone));
    const DesktopPlainButtonColors colors = desktopPlainButtonColors(DesktopPlainButtonTone(tone));
    // Without a handler the button is disabled and shows its disabled colours; setOnPressed()
    // below enables it.
    QVERIFY(!button.isEnabled());
    QCOMPARE(button.currentBorder(), disabledBorder);
    QCOMPARE(button.currentForeground(), colors.disabledForeground);
    // The fill is compared while the button is disabled: this state changes the border and the
    // text but keeps the tone's normal fill.
    QCOMPARE(button.currentFill(), colors.fill);
    button.setOnPressed([] {});
    QCOMPARE(button.currentForeground(), foreground);
    QCOMPARE(button.sizeHint().height(), 32);
    QVERIFY(button.sizeHint().width() >= 80);
}

void TestDesktopSurfaces::spinnerArc_data()
{
    QTest::addColumn<qreal>("value");
    QTest::addColumn<qreal>("start");
    QTest::addColumn<qreal>("sweep");
    // The arc starts at -90 degrees and is 0.03 × 360 = 10.8 degrees long.
    QTest::newRow("start") << 0.0 << -90.0 << 0.03 * 360;
    // Worked out, the start is 135 - 36 - 90 = 9 degrees and the sweep 255.6.
    QTest::newRow("longest") << 0.125 << 0.125 * 3 * 360 - 0.1 * 360 - 90 << 0.71 * 360;
}

void TestDesktopSurfaces::spinnerArc()
{
    QFETCH(qreal, value);
    QFETCH(qreal, start);
    QFETCH(qreal, sweep);
    const DesktopSpinnerArc arc = DesktopLoadingSpinner::arcAt(value, 42);
    // The angles pass through several steps of floating-point arithmetic, so they are compared
    // within a tolerance.
    QVERIFY(qAbs(arc.startDegrees - start) < 0.01);
    QVERIFY(qAbs(arc.sweepDegrees - sweep) < 0.01);
    // Both sizes scale with the 42 passed in: the stroke is 0.04 of it and the diameter 0.8.
    QVERIFY(qAbs(arc.strokeWidth - 1.68) < 1e-9);
    QVERIFY(qAbs(arc.diameter - 33.6) < 1e-9);
}

APP_TEST_MAIN(TestDesktopSurfaces)
#include "test_desktop_surfaces.moc"
