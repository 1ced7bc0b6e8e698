/*
 * Sends mouse and focus events to a period filter in year and month mode and checks which button
 * of its input reacts. The data rows choose the mode and whether focus or hover brings up the
 * clear button. Each run first clicks the calendar spot, expecting a popup and no reported scope,
 * then clicks the clear button, expecting one scope of the same mode without an anchor.
 */
#include "core/time/app_clock.h"
#include "core/time/desktop_time_scope.h"
#include "kit/style/desktop_style.h"
#include "kit/time/desktop_date_input.h"
#include "kit/time/desktop_picker_popup.h"
#include "kit/time/desktop_time_scope_filter.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// The calendar button of a period input that holds a value opens the picker; the year is cleared only
// by the clear button beside it.
class TestDesktopYearInput final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void calendarButtonOpensThePicker_data();
    void calendarButtonOpensThePicker();
};

void TestDesktopYearInput::initTestCase()
{
    applyDesktopTheme(*qApp);
    // Pins the application clock to 15 June 2024, so code that reads it gives the same result on
    // whatever day the tests run.
    AppClock::setSource([] { return QDateTime(QDate(2024, 6, 15), QTime(9, 0)); });
}

void TestDesktopYearInput::calendarButtonOpensThePicker_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("focused");
    QTest::newRow("year, hovered") << QString(DesktopTimeScope::modeYear) << false;
    QTest::newRow("year, focused") << QString(DesktopTimeScope::modeYear) << true;
    QTest::newRow("month, hovered") << QString(DesktopTimeScope::modeMonth) << false;
}

void TestDesktopYearInput::calendarButtonOpensThePicker()
{
    QFETCH(QString, mode);
    QFETCH(bool, focused);
    QWidget window;
    window.resize(900, 500);
    QList<DesktopTimeScope> reported;
    auto *filter = new DesktopTimeScopeFilter(
        DesktopTimeScope(mode, QDateTime(QDate(2024, 1, 1), QTime(0, 0))),
        [&](const DesktopTimeScope &scope) { reported.append(scope); }, {}, &window);
    filter->setGeometry(20, 20, 860, 60);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DesktopDateInput *input = filter->periodInput();
    QVERIFY(input->isVisible());
    QVERIFY(input->hasValue());

    // A point in input coordinates, 18 pixels in from the right edge: an input 200 wide gives x =
    // 182.
    const QPoint calendar(input->width() - 18, input->height() / 2);
    if (focused) {
        input->setFocus();
    } else {
        QTest::mouseMove(input, calendar);
    }
    QTRY_VERIFY(input->clearButtonShown());
    auto *clear = input->findChild<QWidget *>(QStringLiteral("desktop-choice-clear"));
    QVERIFY(clear && clear->isVisible());
    // QTest hands a click straight to the widget it is given, so a clear button lying on top would
    // go unnoticed below without this check.
    QVERIFY2(!clear->geometry().contains(calendar), "the clear button covers the calendar button");
    QVERIFY(
        saveScreenArtifact(filter, QStringLiteral("year-input-hovered-") + mode + QStringLiteral(".png")));

    QTest::mouseClick(input, Qt::LeftButton, {}, calendar);
    QTRY_VERIFY(window.findChild<DesktopPickerPopup *>());
    QVERIFY(reported.isEmpty());
    window.findChild<DesktopPickerPopup *>()->finish();
    // Gives a late report 20 ms to arrive; checking right after finish() could miss it.
    QTest::qWait(20);
    QVERIFY(reported.isEmpty());

    // The clear button still clears.
    input->setFocus();
    QTRY_VERIFY(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.front().mode(), mode);
    QVERIFY(!reported.front().anchor());
}

APP_TEST_MAIN(TestDesktopYearInput)
#include "test_desktop_year_input.moc"
