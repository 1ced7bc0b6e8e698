/*
 * Exercises the fields a form layout builds: labelled inputs with a common label width, a
 * multi-select, and a day with a typed time. Most tests make a field, drive its control by picks,
 * keys or set values, and compare what is displayed with what the callback collected in local
 * variables. The last one works on the date-time input directly, without a layout or callback.
 */
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_form_presentation.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_list.h"
#include "kit/time/desktop_date_input.h"

#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

// The layout builder's multi-select and date-time makers.
class TestDesktopFormMakers final : public QObject
{
    Q_OBJECT

private slots:
    void dialogSideLabelsShareTheWidestWidth_data();
    void dialogSideLabelsShareTheWidestWidth();
    void multiSelectHearsTheWholeChoice_data();
    void multiSelectHearsTheWholeChoice();
    void dateTimeTakesATypedTimeBesideItsDay_data();
    void dateTimeTakesATypedTimeBesideItsDay();
    void dateTimeShowsItsValue_data();
    void dateTimeShowsItsValue();
};

void TestDesktopFormMakers::dialogSideLabelsShareTheWidestWidth_data()
{
    QTest::addColumn<QStringList>("labels");
    // Required labels carry "* ", so the last one is the widest of the first row.
    QTest::newRow("the widest last") << QStringList{"项目", "打卡点名称", "允许半径(米)"};
    QTest::newRow("the widest first") << QStringList{"允许半径(米)", "项目", "地址"};
    QTest::newRow("all short") << QStringList{"项目", "地址"};
}

// One layout object makes all the fields, and they have to end with one label width. With the
// widest label last, the earlier fields exist before that width is known, so they have to be
// widened afterwards.
void TestDesktopFormMakers::dialogSideLabelsShareTheWidestWidth()
{
    QFETCH(QStringList, labels);
    const DesktopFormLayout layout(true);
    QWidget form;
    auto *column = new QVBoxLayout(&form);
    QList<DesktopFormField *> fields;
    // The expected width starts at 84 and can only grow, so labels that are all narrower still
    // give 84.
    int widest = 84;
    for (const QString &label : std::as_const(labels)) {
        DesktopFormField *field = layout.field(label, new DesktopTextInput(1), true);
        // What the label alone would take.
        const std::unique_ptr<DesktopFormField> alone(
            desktopPresentedFormField(true, label, new DesktopTextInput(1), true, false));
        widest = qMax(widest, alone->options().labelWidth);
        column->addWidget(field);
        fields.append(field);
    }
    form.resize(600, 400);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Delivers events still queued, such as layout requests, before the positions are read below.
    QCoreApplication::sendPostedEvents();
    // Every control of the dialog starts at the same place, after the widest label.
    for (DesktopFormField *field : std::as_const(fields)) {
        QCOMPARE(field->options().labelWidth, widest);
        QCOMPARE(field->control()->x(), widest + field->options().labelGap);
    }
}

// "picked" is an index into the options 甲, 乙, 丙, and "heard" is the complete choice after the
// pick, not just the changed item.
void TestDesktopFormMakers::multiSelectHearsTheWholeChoice_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("picked");
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<bool>("searchable");
    QTest::newRow("first pick") << QStringList{} << 1 << QStringList{"乙"} << false;
    QTest::newRow("a second pick after the first")
        << QStringList{"甲"} << 2 << QStringList{"甲", "丙"} << true;
    // Index 0 is 甲, which is already selected, so picking it removes it and leaves 乙.
    QTest::newRow("a chosen one picked again goes")
        << QStringList{"甲", "乙"} << 0 << QStringList{"乙"} << false;
}

void TestDesktopFormMakers::multiSelectHearsTheWholeChoice()
{
    QFETCH(QStringList, selected);
    QFETCH(int, picked);
    QFETCH(QStringList, heard);
    QFETCH(bool, searchable);
    const DesktopFormLayout layout(true);
    QList<QString> chosen;
    // Counted because a single report is expected in total: setOptions() and setSelected() have to
    // stay silent, and only the pick may call back.
    int reports = 0;
    const auto made = layout.multiSelect<QString>(
        QStringLiteral("probe-tags"), QStringLiteral("标签"), true,
        [](const QString &value) { return value; }, QStringLiteral("请选择标签"),
        [&](const QList<QString> &values) {
            chosen = values;
            ++reports;
        },
        searchable);
    // The field has no parent, so the test owns it. The variables its callback writes to are
    // declared earlier and outlive it.
    std::unique_ptr<DesktopFormField> field(made.field);
    QCOMPARE(made.field->objectName(), QStringLiteral("probe-tags-field"));
    QCOMPARE(made.control->objectName(), QStringLiteral("probe-tags"));
    QCOMPARE(made.field->control(), made.control);
    QCOMPARE(made.control->input()->placeholder(), QStringLiteral("请选择标签"));
    QCOMPARE(made.control->searchBox() != nullptr, searchable);
    // Options come first, as both the selection and the picked index refer to them.
    made.control->setOptions({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    made.control->setSelected(selected);
    made.control->listView()->pick(picked);
    QCOMPARE(reports, 1);
    QCOMPARE(QStringList(chosen), heard);
    // The select shows what the page sets, not what was heard.
    QCOMPARE(QStringList(made.control->selected()), selected);
}

// An empty "heard" stands for no report at all, not for a report of an empty text.
void TestDesktopFormMakers::dateTimeTakesATypedTimeBesideItsDay_data()
{
    QTest::addColumn<bool>("withDay");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("heard");
    // Keys arrive one at a time, and the beginnings "0", "08", "08:" and "08:3" must not be
    // reported; only the complete time is.
    QTest::newRow("a whole time beside a day") << true << "08:30"
                                               << "08:30"
                                               << "2024-05-01 08:30";
    QTest::newRow("half a time") << true << "8:3"
                                 << "8:3"
                                 << "";
    // The text fits the pattern of a time, so it stays visible, but hour 25 does not exist and
    // nothing is reported.
    QTest::newRow("no such hour") << true << "25:00"
                                  << "25:00"
                                  << "";
    QTest::newRow("letters refused") << true << "ab"
                                     << ""
                                     << "";
    // Without a colon the third digit is dropped as it is typed, which leaves "12", not yet a
    // time.
    QTest::newRow("a third digit refused") << true << "123"
                                           << "12"
                                           << "";
    // The time is complete, but without a day there is no date-time to report.
    QTest::newRow("no day yet") << false << "08:30"
                                << "08:30"
                                << "";
}

// Types into the time input with or without a day set, then compares the remaining text and the
// reported date-times.
void TestDesktopFormMakers::dateTimeTakesATypedTimeBesideItsDay()
{
    QFETCH(bool, withDay);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, heard);
    const DesktopFormLayout layout(false);
    QStringList chosen;
    const auto made = layout.dateTime(
        QStringLiteral("probe-at"), QStringLiteral("发生时间"), true, [] { return std::nullopt; },
        [&chosen](const QDateTime &at) { chosen.append(at.toString(QStringLiteral("yyyy-MM-dd HH:mm"))); });
    std::unique_ptr<DesktopFormField> field(made.field);
    field->show();
    QCOMPARE(made.field->objectName(), QStringLiteral("probe-at-field"));
    QCOMPARE(made.control->dateInput()->objectName(), QStringLiteral("probe-at-date-input"));
    QCOMPARE(made.control->timeInput()->objectName(), QStringLiteral("probe-at-time-input"));
    if (withDay) {
        made.control->setValue(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        // Setting midnight fills in "00:00", so the text is cleared for the typed keys to start
        // from an empty input. The day stays, and neither of these two calls may report.
        made.control->timeInput()->setText(QString());
    }
    QTest::keyClicks(made.control->timeInput()->lineEdit(), typed);
    QCOMPARE(made.control->timeInput()->text(), shown);
    // Comparing the whole list also catches a second report of the same value.
    QCOMPARE(chosen, heard.isEmpty() ? QStringList() : QStringList{heard});
}

void TestDesktopFormMakers::dateTimeShowsItsValue_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("time");
    // The seconds are not shown: 17:05:42 appears as "17:05".
    QTest::newRow("a value") << QDateTime(QDate(2025, 6, 30), QTime(17, 5, 42)) << "2025-06-30"
                             << "17:05";
    // Midnight is a real time and has to show as "00:00", unlike a missing value, which leaves
    // both inputs empty.
    QTest::newRow("midnight") << QDateTime(QDate(2025, 1, 2), QTime(0, 0)) << "2025-01-02"
                              << "00:00";
    // An invalid QDateTime stands for no value in this table; the test turns it into nullopt.
    QTest::newRow("none") << QDateTime() << ""
                          << "";
}

// Sets a value, compares both inputs, then sets the same value over a half-typed time.
void TestDesktopFormMakers::dateTimeShowsItsValue()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, day);
    QFETCH(QString, time);
    DesktopDateTimeInput input(QStringLiteral("probe-at"));
    // A value first, so that clearing it shows too.
    input.setValue(QDateTime(QDate(2000, 1, 1), QTime(9, 0)));
    input.setValue(value.isValid() ? std::optional<QDateTime>(value) : std::nullopt);
    QCOMPARE(input.dateInput()->value(), day);
    QCOMPARE(input.timeInput()->text(), time);
    // The same value again leaves a time being typed alone.
    input.timeInput()->setText(QStringLiteral("1"));
    input.setValue(value.isValid() ? std::optional<QDateTime>(value) : std::nullopt);
    // Holds for the empty row too: setting nullopt a second time must not wipe the "1". Otherwise
    // a page that sets its value again during typing would erase the input.
    QCOMPARE(input.timeInput()->text(), QStringLiteral("1"));
}

APP_TEST_MAIN(TestDesktopFormMakers)
#include "test_desktop_form_makers.moc"
