/*
 * Drives form bindings that carry state into controls, and checks when they write, when they mark
 * the page as changed and when they stay quiet. State flows outwards through binding.update(),
 * which reads the bound lambdas and hands changed values to their writers. Edits flow inwards
 * through DesktopFormValue and DesktopFormRows, which store the new value and may report a mark.
 * The marks are counted by MarkedPage through the edit scope it sets on the page's host. Where the
 * state is a plain variable, a test has to change it and then call update() before looking.
 */
#include "kit/forms/desktop_form_binding.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_select.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A page inside a workspace tab that counts the change marks it reports.
struct MarkedPage
{
    // Declared first because the page and the scope are both built with its address, and members
    // are initialised in declaration order.
    QWidget host;
    QWidget *page = new QWidget(&host);
    int marks = 0;
    // The counting callback captures this, so the struct must stay at one address; its QWidget
    // member already rules out copying.
    DesktopWorkspaceEditScope *scope = new DesktopWorkspaceEditScope(
        &host, [this] { ++marks; }, [] {}, [](bool) {});
};

// A line item's values: a typed name and a chosen kind.
struct Values
{
    QString name;
    // Empty while nothing is chosen, which differs from a chosen empty text.
    std::optional<QString> kind;
    friend bool operator==(const Values &, const Values &) = default;
};

} // namespace

class TestDesktopFormBinding final : public QObject
{
    Q_OBJECT

private slots:
    void aControlIsWrittenOnlyWhenItsValueChanges_data();
    void aControlIsWrittenOnlyWhenItsValueChanges();
    void anEditMarksThePageOnlyWhenTheValueIsAnother_data();
    void anEditMarksThePageOnlyWhenTheValueIsAnother();
    void whatTheBindingWritesDoesNotComeBackAsAnEdit();
    void aBindingEndsWithItsGuardAndOnesMadeMeanwhileShowAtOnce();
    void rowsKeepTheirKeysAndMarkOnlyTheirChoices();
    void aFieldShowsItsErrorAndNothingWhileUnbound();
};

// A value read again and again is written once per change, in the control's own way.
void TestDesktopFormBinding::aControlIsWrittenOnlyWhenItsValueChanges_data()
{
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the same value") << QStringList{"a", "a", "a"} << 1 << "a";
    QTest::newRow("each another") << QStringList{"a", "b", "c"} << 3 << "c";
    QTest::newRow("back and forth") << QStringList{"a", "b", "b", "a"} << 3 << "a";
    // The first read counts as a write even when it is empty: "" writes once, the repeated "" not
    // at all and "x" once more, which makes 2.
    QTest::newRow("empty first") << QStringList{"", "", "x"} << 2 << "x";
}

void TestDesktopFormBinding::aControlIsWrittenOnlyWhenItsValueChanges()
{
    QFETCH(QStringList, states);
    QFETCH(int, writes);
    QFETCH(QString, shown);
    QWidget page;
    DesktopFormBinding binding(&page);
    QString state;
    int written = 0;
    // Two bindings read the same state: this one counts the writes, while the one on the input
    // shows that the text really reaches a control.
    binding.show([&state] { return state; }, [&written](const QString &) { ++written; });
    auto *input = desktopFormTextInput(QStringLiteral("name"), QString(), {});
    input->setParent(&page);
    binding.value(input, [&state] { return state; });
    for (const QString &next : std::as_const(states)) {
        state = next;
        binding.update();
    }
    QCOMPARE(written, writes);
    QCOMPARE(input->text(), shown);
}

void TestDesktopFormBinding::anEditMarksThePageOnlyWhenTheValueIsAnother_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("marks");
    QTest::newRow("another value") << "a"
                                   << "b" << false << false << 1;
    QTest::newRow("the same value") << "a"
                                    << "a" << false << false << 0;
    // Told apart by the key (the text before "|"): another label of the same key is no change.
    QTest::newRow("same key, other label") << "1|甲"
                                           << "1|乙" << true << false << 0;
    QTest::newRow("another key") << "1|甲"
                                 << "2|甲" << true << false << 1;
    // A typed edit is marked by its input, not by the value.
    QTest::newRow("typed") << "a"
                           << "b" << false << true << 0;
}

void TestDesktopFormBinding::anEditMarksThePageOnlyWhenTheValueIsAnother()
{
    QFETCH(QString, initial);
    QFETCH(QString, edited);
    QFETCH(bool, keyed);
    QFETCH(bool, typed);
    QFETCH(int, marks);
    MarkedPage world;
    DesktopFormBinding binding(world.page);
    DesktopFormValue<QString>::KeyOf keyOf;
    if (keyed) {
        // Keeps the part before the first "|", so "1|甲" and "1|乙" both give "1" and count as the
        // same choice, while "2|甲" gives "2" and counts as another.
        keyOf = [](const QString &value) { return value.section(QLatin1Char('|'), 0, 0); };
    }
    DesktopFormValue<QString> value(binding, keyOf, initial);
    QString shown;
    binding.show([&value] { return *value; }, [&shown](const QString &text) { shown = text; });
    // Both calls store the new value and refresh what is shown without an update() from here; they
    // differ in that type() leaves the marking to the input.
    typed ? value.type(edited) : value.edit(edited);
    QCOMPARE(world.marks, marks);
    // Holds for the unmarked rows too: "1|乙" replaces "1|甲" although the key is the same, so a new
    // label is not lost.
    QCOMPARE(*value, edited);
    // The edit shows at once.
    QCOMPARE(shown, edited);
}

// A control that reports a programmatic change (a text input's callback) hands the binding's own write
// back; it is passed over, so it neither marks the page nor loops.
void TestDesktopFormBinding::whatTheBindingWritesDoesNotComeBackAsAnEdit()
{
    MarkedPage world;
    DesktopFormBinding binding(world.page);
    DesktopFormValue<QString> value(binding);
    int edits = 0;
    auto *input =
        desktopFormTextInput(QStringLiteral("name"), QString(), [&value, &edits](const QString &text) {
            ++edits;
            // The added "!" makes an echo visible: if the binding's own write were taken as an
            // edit, the value would become "stored!" and could grow with each round.
            value.edit(text + QStringLiteral("!"));
        });
    input->setParent(world.page);
    binding.value(input, [&value] { return *value; });
    // load() puts in a stored value and, unlike edit(), leaves the mark count at 0.
    value.load(QStringLiteral("stored"));
    binding.update();
    QCOMPARE(input->text(), QStringLiteral("stored"));
    QCOMPARE(*value, QStringLiteral("stored"));
    QCOMPARE(world.marks, 0);
    // The callback may run once for the programmatic change or not at all; a higher count would
    // mean that the write is going round in a loop.
    QVERIFY(edits <= 1);
}

void TestDesktopFormBinding::aBindingEndsWithItsGuardAndOnesMadeMeanwhileShowAtOnce()
{
    QWidget page;
    DesktopFormBinding binding(&page);
    int state = 0;
    // Stands for whatever object a binding depends on; destroying it has to end the binding, since
    // its lambdas could refer to things that go with it.
    auto guard = std::make_unique<QObject>();
    int guardedWrites = 0;
    binding.show(
        guard.get(), [&state] { return state; }, [&guardedWrites](int) { ++guardedWrites; });
    // A write that binds more, as a line item's new row binds its cells.
    QList<int> madeShown;
    // Lets only the first write add the inner binding. Without it the write for state 2 would add
    // a second one, and 20 would be recorded more than once.
    bool made = false;
    binding.show([&state] { return state; },
                 [&binding, &made, &madeShown, &state](int) {
                     if (!made) {
                         made = true;
                         binding.show([&state] { return state * 10; },
                                      [&madeShown](int shown) { madeShown.append(shown); });
                     }
                 });
    state = 1;
    binding.update();
    QCOMPARE(guardedWrites, 1);
    // State 1 gives 10 with a single update(), so a binding made during the pass does not wait for
    // the next one.
    QCOMPARE(madeShown, QList<int>{10});
    guard.reset();
    state = 2;
    binding.update();
    // The other bindings go on to state 2 and the inner one adds 20, while the guarded count stays
    // at 1.
    QCOMPARE(guardedWrites, 1);
    QCOMPARE(madeShown, (QList<int>{10, 20}));
}

void TestDesktopFormBinding::rowsKeepTheirKeysAndMarkOnlyTheirChoices()
{
    MarkedPage world;
    DesktopFormBinding binding(world.page);
    DesktopFormRows<Values> rows(binding);
    // A new set of rows is not empty: it starts with one row, and making it leaves no mark.
    QCOMPARE(rows.size(), 1);
    const int first = rows.keys().front();
    rows.add();
    rows.add();
    QCOMPARE(world.marks, 2);
    const QList<int> keys = rows.keys();
    QCOMPARE(keys.size(), 3);
    // The last argument says whether the edit was typed. True leaves the count at 2, as typing is
    // marked by the input; the choice below passes false and brings it to 3.
    rows.edit(rows.indexOf(keys.at(2)), &Values::name, QStringLiteral("张三"), true);
    QCOMPARE(world.marks, 2);
    rows.edit(rows.indexOf(keys.at(2)), &Values::kind, QStringLiteral("木工"), false);
    QCOMPARE(world.marks, 3);
    // The same choice again is no change.
    rows.edit(rows.indexOf(keys.at(2)), &Values::kind, QStringLiteral("木工"), false);
    QCOMPARE(world.marks, 3);
    // Rows are addressed by key and turned into an index just before use, because removing a row
    // shifts the indexes behind it while the keys stay as they are.
    rows.remove(rows.indexOf(keys.at(1)));
    QCOMPARE(world.marks, 4);
    QCOMPARE(rows.keys(), (QList<int>{first, keys.at(2)}));
    QCOMPARE(rows.valuesOf(keys.at(2)).name, QStringLiteral("张三"));
    // The key of a removed row can still be asked for and reads as empty values, so a cell that
    // outlives its row for a moment gets a harmless answer.
    QCOMPARE(rows.valuesOf(keys.at(1)).name, QString());
    // A stored record's rows come under new keys, without a mark; none stored leaves one empty row.
    rows.load({});
    QCOMPARE(rows.size(), 1);
    QVERIFY(!rows.keys().contains(first));
    QCOMPARE(world.marks, 4);
}

void TestDesktopFormBinding::aFieldShowsItsErrorAndNothingWhileUnbound()
{
    QWidget page;
    bool bound = false;
    // The second argument gates the binding: while it returns false, update() leaves the field
    // without its error, though a message is waiting.
    DesktopFormBinding binding(&page, [&bound] { return bound; });
    auto *field = new DesktopFormField(QStringLiteral("名称"), new QWidget, &page);
    QString error = QStringLiteral("请输入名称");
    binding.error(field, [&error] { return error; });
    binding.update();
    QVERIFY(field->error().isEmpty());
    bound = true;
    binding.update();
    QCOMPARE(field->error(), QStringLiteral("请输入名称"));
    error.clear();
    binding.update();
    // An empty message makes the field valid again; it does not count as an error without text.
    QVERIFY(!field->isInvalid());
}

APP_TEST_MAIN(TestDesktopFormBinding)
#include "test_desktop_form_binding.moc"
