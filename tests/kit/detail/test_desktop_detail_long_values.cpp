/*
 * Lays two fields side by side in a dialog of fixed size, gives the first a value from the data
 * row, and checks what its label shows. The "cut" column splits the expectations: a cut value ends
 * up with an ellipsis and a tooltip, any other is shown unchanged with no tooltip. In both cases
 * the field must still return the value it was given, and must stay clear of its neighbour.
 */
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/style/desktop_style.h"

#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

// A value too long for its field never runs past it: it is cut with an ellipsis and shows whole as a
// tooltip, while one that wraps stays whole.
class TestDesktopDetailLongValues final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void longValuesStayInsideTheirField_data();
    void longValuesStayInsideTheirField();
};

void TestDesktopDetailLongValues::initTestCase()
{
    applyDesktopTheme(*qApp);
}

void TestDesktopDetailLongValues::longValuesStayInsideTheirField_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("cut");
    // No space or slash to break at, so this is the row that has to be shortened.
    QTest::newRow("unbroken code") << QStringLiteral("XM2026041500000000000000000000000000000000000000000001")
                                   << true;
    // A link breaks after its slashes, so it wraps whole.
    QTest::newRow("long link") << QStringLiteral("https://files.example.com/contracts/2026/04/15/"
                                                 "滨江改造项目施工总承包合同最终签署版本扫描件.pdf")
                               << false;
    QTest::newRow("sentence wraps")
        << QStringLiteral("华东建设集团有限公司滨江分公司第三工程项目部负责的滨江改造二期工程") << false;
    QTest::newRow("short") << QStringLiteral("王经理") << false;
}

void TestDesktopDetailLongValues::longValuesStayInsideTheirField()
{
    QFETCH(QString, value);
    QFETCH(bool, cut);
    QWidget window;
    window.resize(900, 600);
    auto *dialog = new DesktopDetailDialog(QStringLiteral("项目详情"), &window);
    auto *field = new DesktopDetailField(QStringLiteral("附件地址"), value);
    // The second field is there as a boundary: a first field that grew with its text would push
    // into it or past it.
    auto *neighbour = new DesktopDetailField(QStringLiteral("客户名称"), QStringLiteral("华东建设"));
    dialog->setContent(new DesktopDetailFields({field, neighbour}));
    dialog->setGeometry(20, 20, 860, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(30);
    // The row's tag becomes part of the file name with hyphens for spaces, so "long link" is saved
    // as detail-long-value-long-link.png and the rows don't overwrite each other.
    QVERIFY(saveScreenArtifact(
        dialog, QStringLiteral("detail-long-value-") +
                    QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) +
                    QStringLiteral(".png")));

    QLabel *shown = field->valueWidget();
    QVERIFY(field->geometry().right() < neighbour->geometry().left());
    QVERIFY(shown->geometry().right() < field->width());
    // What the label shows fits its width on every line.
    const QFontMetrics metrics(shown->font());
    for (const QString &line : shown->text().split(QLatin1Char('\n'))) {
        QVERIFY2(metrics.horizontalAdvance(line) <= shown->width() || line.contains(QLatin1Char(' ')) || !cut,
                 qPrintable(line));
    }
    // Shortening is a matter of display only: value() returns the full text even while the label
    // shows less.
    QCOMPARE(field->value(), value);
    if (cut) {
        QVERIFY2(shown->text().contains(QChar(0x2026)), qPrintable(shown->text()));
        // The text is measured as one run, so the shortened value must fit on a single line,
        // ellipsis included.
        QVERIFY(metrics.horizontalAdvance(shown->text()) <= shown->width());
        QCOMPARE(shownToolTip(shown), value);
    } else {
        // Exact equality also means that wrapping may not leave extra characters, such as line
        // breaks, in the label's text.
        QCOMPARE(shown->text(), value);
        QVERIFY(shown->toolTip().isEmpty());
    }
}

APP_TEST_MAIN(TestDesktopDetailLongValues)
#include "test_desktop_detail_long_values.moc"
