/*
 * Checks the chart widget at two levels: its static calculations for tick labels, canvas size and
 * plot area, and a live widget fed through setData. The live tests take their data from sample(),
 * then click, focus or select a category and read back the selection, the inspection panel and the
 * scroll position. The revision number in the data decides whether a later setData counts as the
 * same rows or as new ones.
 */
#include "kit/chart/desktop_chart.h"
#include "kit/style/desktop_theme_fonts.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// Builds predictable data: category n has the value 1000 × n in every series, so the third is
// 3000. With two or more series and categories, the second series has no value for the second
// category, which puts a gap in the data. Zero series gives categories with nothing to draw.
DesktopChartData sample(int categories, DesktopChartForm form, int series = 2)
{
    DesktopChartData data;
    data.name = QStringLiteral("sample-chart");
    data.form = form;
    data.emptyText = QStringLiteral("暂无");
    for (int index = 0; index < categories; ++index) {
        data.categories.append(QStringLiteral("客户%1").arg(index + 1));
        data.descriptions.append(QStringLiteral("第%1名 客户%1").arg(index + 1));
    }
    for (int position = 0; position < series; ++position) {
        DesktopChartSeries line;
        line.label = QStringLiteral("指标%1").arg(position + 1);
        // Colours repeat after five series, so the sixth has the colour of the first.
        line.color = DesktopChart::seriesColors().at(position % 5);
        for (int index = 0; index < categories; ++index) {
            // The value is wrapped in std::optional explicitly because std::nullopt and a bare
            // Decimal have no common type for the conditional.
            line.values.append(index == 1 && position == 1
                                   ? std::nullopt
                                   : std::optional<Decimal>(Decimal(1000 * (index + 1))));
        }
        data.series.append(line);
    }
    return data;
}

} // namespace

class TestDesktopChart final : public QObject
{
    Q_OBJECT

private slots:
    void tickLabels_data();
    void tickLabels();
    void canvasSizes_data();
    void canvasSizes();
    void hitAreasSelectAndInspect();
    void newDataClosesTheInspection();
    void emptyChart();
};

// Five labels split the axis into four equal steps. For 50000 the step is 12500, and from ten
// thousand up the label counts in units of 10000 with one decimal: 1.25 shows as 1.3w. With
// negatives the axis runs from -50000 to 50000 in steps of 25000, and the negative labels keep all
// their digits. Smaller values round to whole numbers: 1234.56 / 4 = 308.64 shows as 309.
void TestDesktopChart::tickLabels_data()
{
    QTest::addColumn<QString>("maxAbs");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("all zero") << "1" << false << QStringList{"0", "0", "1", "1", "1"};
    QTest::newRow("fifty thousand") << "50000" << false << QStringList{"0", "1.3w", "2.5w", "3.8w", "5.0w"};
    QTest::newRow("negative in full")
        << "50000" << true << QStringList{"-50000", "-25000", "0", "2.5w", "5.0w"};
    QTest::newRow("small") << "1234.56" << false << QStringList{"0", "309", "617", "926", "1235"};
}

void TestDesktopChart::tickLabels()
{
    QFETCH(QString, maxAbs);
    QFETCH(bool, negative);
    QTEST(DesktopChart::tickLabels(Decimal::fromText(maxAbs), negative), "labels");
}

// All rows offer a width of 900. Thirty vertical categories need 30 × 110 plus the side margins of
// 108 and 24, which is 3432, so the canvas outgrows the offer; three categories just fill it.
// Horizontal bars keep the width and grow downwards, by 76 per category with three series and 98
// with six.
void TestDesktopChart::canvasSizes_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("series");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QSize>("size");

    QTest::newRow("30 vertical bars")
        << int(DesktopChartForm::verticalBars) << 30 << 3 << 1.0 << QSize(3432, 480);
    QTest::newRow("few lines fill") << int(DesktopChartForm::lines) << 3 << 3 << 1.0 << QSize(900, 480);
    QTest::newRow("30 horizontal bars")
        << int(DesktopChartForm::horizontalBars) << 30 << 3 << 1.0 << QSize(900, 30 * 76 + 104);
    QTest::newRow("6 series band") << int(DesktopChartForm::horizontalBars) << 10 << 6 << 1.0
                                   << QSize(900, 10 * 98 + 104);
    QTest::newRow("large text") << int(DesktopChartForm::verticalBars) << 3 << 3 << 1.5 << QSize(900, 540);
}

void TestDesktopChart::canvasSizes()
{
    QFETCH(int, form);
    QFETCH(int, categories);
    QFETCH(int, series);
    QFETCH(qreal, scale);
    QTEST(DesktopChart::canvasSize(DesktopChartForm(form), categories, series, 900, scale), "size");
    // The bottom label strip of vertical charts grows with the text.
    const QRectF plot = DesktopChart::plotRect(DesktopChartForm::verticalBars, QSize(900, 540), 1.5);
    // QRectF::bottom() is y plus height, with no pixel to correct for as in QRect: the plot ends
    // at 462, leaving 78.
    QCOMPARE(540 - plot.bottom(), 78.0);
}

void TestDesktopChart::hitAreasSelectAndInspect()
{
    DesktopChart chart;
    chart.resize(900, 700);
    chart.setData(sample(5, DesktopChartForm::verticalBars));
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QList<QWidget *> areas = chart.hitAreas();
    QCOMPARE(areas.size(), 5);
    QCOMPARE(areas.at(2)->objectName(), QStringLiteral("sample-chart-row-2"));
    QCOMPARE(areas.at(2)->accessibleName(), QStringLiteral("第3名 客户3"));
    QVERIFY(areas.at(2)->toolTip().contains(QStringLiteral("第3名 客户3")));
    QCOMPARE(areas.at(2)->focusPolicy(), Qt::StrongFocus);
    // A description that looks like markup shows as it is.
    DesktopChartData marked = sample(5, DesktopChartForm::verticalBars);
    marked.descriptions[0] = QStringLiteral("<b>客户</b>");
    chart.setData(marked);
    QVERIFY(chart.hitAreas().at(0)->toolTip().contains(QStringLiteral("&lt;b&gt;")));
    chart.setData(sample(5, DesktopChartForm::verticalBars));
    // The areas are fetched again after setData, so that no pointer from the earlier data is used.
    areas = chart.hitAreas();
    // Slots share the plot: (900 − 24 − 108) / 5 wide, from the plot's left.
    QCOMPARE(areas.at(0)->geometry().left(), 108);
    // Integer division gives 768 / 5 = 153; the tolerance of 2 allows for rounding the slot edges
    // to pixels.
    QVERIFY2(qAbs(areas.at(1)->geometry().width() - (900 - 24 - 108) / 5) <= 2,
             qPrintable(
                 QStringLiteral("%1 %2").arg(areas.at(1)->geometry().width()).arg(chart.canvas()->width())));

    auto *inspection = chart.findChild<QWidget *>(QStringLiteral("sample-chart-inspection"));
    QVERIFY(inspection && !inspection->isVisible());
    QTest::mouseClick(areas.at(3), Qt::LeftButton);
    QCOMPARE(chart.selectedIndex(), 3);
    QVERIFY(chart.isInspecting());
    QVERIFY(inspection->isVisible());
    // Focus selects as a click does: moving it to another slot changes the selection and leaves
    // the panel open.
    areas.at(1)->setFocus(Qt::TabFocusReason);
    QCOMPARE(chart.selectedIndex(), 1);
    QVERIFY(chart.isInspecting());
}

void TestDesktopChart::newDataClosesTheInspection()
{
    DesktopChart chart;
    chart.resize(900, 700);
    DesktopChartData data = sample(5, DesktopChartForm::lines);
    data.revision = 1;
    chart.setData(data);
    chart.show();
    chart.select(4, true);
    // Another form of the same rows keeps the selection.
    data.form = DesktopChartForm::horizontalBars;
    chart.setData(data);
    QCOMPARE(chart.selectedIndex(), 4);
    QVERIFY(chart.isInspecting());
    // New rows select the first and close the panel; the scroll returns to its start.
    data = sample(30, DesktopChartForm::verticalBars);
    data.revision = 2;
    chart.setData(data);
    QCOMPARE(chart.selectedIndex(), 0);
    QVERIFY(!chart.isInspecting());
    // Thirty categories make the canvas wider than the view, so there is room to scroll to 400.
    // The change of form below keeps revision 2 and must still bring the scroll back to 0.
    chart.scrollArea()->horizontalScrollBar()->setValue(400);
    data.form = DesktopChartForm::lines;
    chart.setData(data);
    QVERIFY(waitUntil([&] { return chart.scrollArea()->horizontalScrollBar()->value() == 0; }));
}

void TestDesktopChart::emptyChart()
{
    DesktopChart chart;
    chart.resize(900, 700);
    DesktopChartData data = sample(3, DesktopChartForm::verticalBars, 0);
    data.emptyText = QStringLiteral("当前条件下暂无图表数据");
    chart.setData(data);
    chart.show();
    QVERIFY(chart.hitAreas().isEmpty());
    // isVisibleTo asks whether the canvas would show if the chart did, so the answer does not
    // depend on the window having appeared yet.
    QVERIFY(!chart.canvas()->isVisibleTo(&chart));
}

APP_TEST_MAIN(TestDesktopChart)
#include "test_desktop_chart.moc"
