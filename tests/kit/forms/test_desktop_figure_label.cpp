#include "kit/forms/desktop_figure_label.h"
#include "kit/forms/desktop_form_line_items.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

#include <memory>

class TestDesktopFigureLabel final : public QObject
{
    Q_OBJECT

private slots:
    void aFigureTooWideIsElidedWithTheWholeValueAsTip();
    void aFigureThatFitsShowsAsAPlainLabel();
    void lineItemCellsAreFigureLabels();
};

// A cell narrower than its figure never shows a run of the figure's digits as if it were the whole
// figure: it shows an ellipsis, and the tooltip holds the whole value as written.
void TestDesktopFigureLabel::aFigureTooWideIsElidedWithTheWholeValueAsTip()
{
    const QString figure = QStringLiteral("123456789012345678901234567890.00");
    DesktopFigureLabel label;
    label.resize(80, 24);
    label.setFigure(figure);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QVERIFY(label.isElided());
    QCOMPARE(label.text(), figure);
    QCOMPARE(label.toolTip(), figure);

    // Widened, the whole figure shows and the tip goes.
    label.resize(label.fontMetrics().horizontalAdvance(figure) + 4, 24);
    QTRY_VERIFY(!label.isElided());
    QVERIFY(label.toolTip().isEmpty());
}

// A figure that fits is drawn pixel for pixel as a plain label draws it.
void TestDesktopFigureLabel::aFigureThatFitsShowsAsAPlainLabel()
{
    QLabel plain;
    DesktopFigureLabel figure;
    for (QLabel *label : {&plain, static_cast<QLabel *>(&figure)}) {
        label->setAlignment(Qt::AlignCenter);
        label->resize(120, 24);
    }
    plain.setText(QStringLiteral("1200.50"));
    figure.setFigure(QStringLiteral("1200.50"));
    QVERIFY(!figure.isElided());
    QVERIFY(figure.toolTip().isEmpty());
    QCOMPARE(figure.grab().toImage(), plain.grab().toImage());
}

void TestDesktopFigureLabel::lineItemCellsAreFigureLabels()
{
    std::unique_ptr<QLabel> cell(desktopLineItemTextCell(QStringLiteral("amount")));
    auto *figure = qobject_cast<DesktopFigureLabel *>(cell.get());
    QVERIFY(figure);
    cell->resize(60, 24);
    const QString subtotal = QStringLiteral("99999999999800000000.00");
    setDesktopCellText(cell.get(), subtotal);
    QVERIFY(figure->isElided());
    QCOMPARE(cell->toolTip(), subtotal);
}

APP_TEST_MAIN(TestDesktopFigureLabel)
#include "test_desktop_figure_label.moc"
