/*
 * Checks a radio group built from value and label pairs, driven through its public calls and real
 * mouse clicks. The group shows a current value that is not among its options as one extra radio
 * at the end, reports clicks through a callback and leaves its own value for the owner to change.
 * With no callback set, the radios are disabled. Two helpers flatten the group into a label list
 * and a string of chosen values, so a whole state is compared at once. The last test saves a
 * picture of an editable row and a read-only one.
 */
#include "kit/forms/desktop_option_radios.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

namespace {

// The codes "paused" and the empty string, used below, are deliberately not in this list, which
// makes them values outside the options.
const QList<DesktopOptionRadios::Option> statuses{{QStringLiteral("enabled"), QStringLiteral("启用")},
                                                  {QStringLiteral("disabled"), QStringLiteral("停用")}};

QStringList labelsOf(const DesktopOptionRadios &radios)
{
    QStringList labels;
    for (const DesktopOptionRadio *radio : radios.radios()) {
        labels.append(radio->text());
    }
    return labels;
}

// Ends every chosen value with a semicolon so that near cases stay distinct: nothing chosen gives
// "", a chosen blank radio gives ";", and two chosen at once would give something like
// "enabled;disabled;" and fail the comparison.
QString chosenOf(const DesktopOptionRadios &radios)
{
    QString chosen;
    for (const DesktopOptionRadio *radio : radios.radios()) {
        if (radio->isChosen()) {
            chosen += radio->optionValue() + QLatin1Char(';');
        }
    }
    return chosen;
}

} // namespace

class TestDesktopOptionRadios final : public QObject
{
    Q_OBJECT

private slots:
    void currentValueOutsideTheOptionsIsOneMoreRadio_data();
    void currentValueOutsideTheOptionsIsOneMoreRadio();
    void aClickReportsTheValueAndChangesNothingByItself();
    void withoutAnActionEveryRadioIsDisabled();
    void screenshot();
};

void TestDesktopOptionRadios::currentValueOutsideTheOptionsIsOneMoreRadio_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("chosen");
    // A value among the options adds no radio: two labels, with the second one chosen.
    QTest::newRow("known") << QStringLiteral("disabled")
                           << QStringList{QStringLiteral("启用"), QStringLiteral("停用")}
                           << QStringLiteral("disabled;");
    // A code with no label of its own is shown as it is, so "paused" is both the value and the
    // text of the third radio.
    QTest::newRow("unknown code") << QStringLiteral("paused")
                                  << QStringList{QStringLiteral("启用"), QStringLiteral("停用"),
                                                 QStringLiteral("paused")}
                                  << QStringLiteral("paused;");
    // An empty value also gets its own radio, with an empty label, rather than leaving the group
    // with nothing chosen.
    QTest::newRow("empty") << QString()
                           << QStringList{QStringLiteral("启用"), QStringLiteral("停用"), QString()}
                           << QStringLiteral(";");
}

void TestDesktopOptionRadios::currentValueOutsideTheOptionsIsOneMoreRadio()
{
    QFETCH(QString, value);
    QFETCH(QStringList, labels);
    QFETCH(QString, chosen);
    DesktopOptionRadios radios(statuses, value);
    // The name is set after construction, and the radios' names must still begin with it, as the
    // check on the last radio shows.
    radios.setObjectName(QStringLiteral("status"));
    QCOMPARE(labelsOf(radios), labels);
    QCOMPARE(chosenOf(radios), chosen);
    // The last radio is "status-disabled" for the known row, "status-paused" for the unknown one
    // and "status-blank" for the empty one, where the bare value would leave a name ending in a
    // dash.
    QCOMPARE(radios.radios().constLast()->objectName(),
             QStringLiteral("status-") + (labels.size() == 3 && value.isEmpty()
                                              ? QStringLiteral("blank")
                                              : radios.radios().constLast()->optionValue()));

    // Moving to a known value drops the extra radio again.
    radios.setValue(QStringLiteral("enabled"));
    QCOMPARE(labelsOf(radios), QStringList({QStringLiteral("启用"), QStringLiteral("停用")}));
    QCOMPARE(chosenOf(radios), QStringLiteral("enabled;"));
}

void TestDesktopOptionRadios::aClickReportsTheValueAndChangesNothingByItself()
{
    // Starting from "paused" gives three radios, so indexes 0 and 1 are still the two known
    // options and neither is the current value.
    DesktopOptionRadios radios(statuses, QStringLiteral("paused"));
    QStringList reported;
    radios.setOnChanged([&reported](const QString &value) { reported.append(value); });
    radios.resize(400, 40);
    radios.show();
    // The clicks below use positions taken from the radios' real sizes, so the window must be laid
    // out and exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(&radios));
    DesktopOptionRadio *disabled = radios.radios()[1];
    // The label is part of the radio: a click on its text chooses it too.
    QTest::mouseClick(disabled, Qt::LeftButton, {}, QPoint(disabled->width() - 4, disabled->height() / 2));
    // Six pixels from the left edge aims at the indicator, the opposite end from the click before.
    QTest::mouseClick(radios.radios()[0], Qt::LeftButton, {}, QPoint(6, radios.radios()[0]->height() / 2));
    QCOMPARE(reported, QStringList({QStringLiteral("disabled"), QStringLiteral("enabled")}));
    // Two clicks were reported, yet the value is the one given at construction; an owner that
    // accepts a change has to call setValue itself.
    QCOMPARE(radios.value(), QStringLiteral("paused"));

    // A radio standing for a blank code reports nothing.
    DesktopOptionRadios blank(statuses, QString());
    QStringList fromBlank;
    blank.setOnChanged([&fromBlank](const QString &value) { fromBlank.append(value); });
    // The blank radio is the last one, after the two options. It is clicked with the action set,
    // so the silence comes from its empty value and not from being disabled.
    blank.radios().constLast()->click();
    QVERIFY(fromBlank.isEmpty());
}

void TestDesktopOptionRadios::withoutAnActionEveryRadioIsDisabled()
{
    DesktopOptionRadios radios(statuses, QStringLiteral("enabled"));
    for (const DesktopOptionRadio *radio : radios.radios()) {
        QVERIFY(!radio->isEnabled());
    }
    radios.setOnChanged([](const QString &) {});
    for (const DesktopOptionRadio *radio : radios.radios()) {
        QVERIFY(radio->isEnabled());
    }
    // An empty function counts as no action, so the radios go back to disabled after having been
    // enabled.
    radios.setOnChanged({});
    QVERIFY(!radios.radios()[0]->isEnabled());
}

void TestDesktopOptionRadios::screenshot()
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, Qt::white);
    host.setPalette(palette);
    auto *layout = new QVBoxLayout(&host);
    // The layout is installed on the host, so both groups become the host's children and are
    // deleted with it.
    auto *editable = new DesktopOptionRadios(statuses, QStringLiteral("paused"));
    editable->setOnChanged([](const QString &) {});
    layout->addWidget(editable);
    // This group gets no action and is therefore drawn disabled, beside the editable one that also
    // carries the extra "paused" radio.
    layout->addWidget(new DesktopOptionRadios({{QStringLiteral("customer"), QStringLiteral("客户")},
                                               {QStringLiteral("peer"), QStringLiteral("同行")}},
                                              QStringLiteral("peer")));
    host.resize(360, 110);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(saveScreenArtifact(&host, QStringLiteral("kit_option_radios.png")));
}

APP_TEST_MAIN(TestDesktopOptionRadios)
#include "test_desktop_option_radios.moc"
