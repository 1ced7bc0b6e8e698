/*
 * Builds the line-items section of a form as live widgets and checks what it shows and reports: a
 * filtered number cell, the remove buttons, error lines with marked cells, and a total line. The
 * number cell is tested alone. The other tests construct a section from options, a cell factory
 * and a cell lister, show a list of row keys, then look up cells by key and other widgets by
 * object name. The error and total tests share the same columns and cells, and differ only in the
 * options they set on top.
 */
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_line_items.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"

#include "support/test_main.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// Accepts text that is still being typed, not only finished numbers: digits and fraction are both
// optional, so an empty text, "1." and "1.2" pass. "1.234" fails on its third decimal and "-"
// fails at once.
bool lineItemsTwoPlaces(const QString &text)
{
    // Static, so the pattern is built on the first call and reused by later ones.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?$"));
    return pattern.match(text).hasMatch();
}

// One label per row. The second column of the table that uses it has no member here, as the cell
// lister returns the label alone.
struct LineItemsCells
{
    QLabel *label = nullptr;
};

// A row of two cells: its name and its quantity.
struct TwoCells
{
    QLabel *name = nullptr;
    DesktopTextInput *quantity = nullptr;
};

// Says which part of a row an error belongs to; columnOf() turns it into a column.
enum class RowField
{
    name,
    quantity,
    // A rule of the whole row (a material listed twice).
    row,
};

using RowErrors = QHash<int, FieldErrors<RowField>>;

// Declares three columns although twoCellItems() lists two widgets per row; the last column is not
// filled by the page's cells. Tests add their own total, prefix or bar position to the returned
// copy.
DesktopFormLineItemsOptions twoColumns()
{
    DesktopFormLineItemsOptions options;
    options.tableName = QStringLiteral("items");
    options.addName = QStringLiteral("add");
    options.addLabel = QStringLiteral("新增明细");
    options.removeName = QStringLiteral("remove-");
    options.columns = {
        {QStringLiteral("名称"), 120}, {QStringLiteral("数量"), 120}, {QStringLiteral("操作"), 90}};
    return options;
}

// Object names carry the row key, so key 2 gives "name-2" and "quantity-2". The number cell gets
// neither a check nor a listener, and the section's two last callbacks do nothing, because these
// tests look only at what is displayed.
std::unique_ptr<DesktopFormLineItems<TwoCells>> twoCellItems(DesktopFormLineItemsOptions options)
{
    return std::make_unique<DesktopFormLineItems<TwoCells>>(
        std::move(options),
        [](int key) {
            return TwoCells{desktopLineItemTextCell(QStringLiteral("name-%1").arg(key)),
                            desktopLineItemNumberCell(QStringLiteral("quantity-%1").arg(key), {}, {})};
        },
        [](const TwoCells &cells) {
            // The order here has to agree with columnOf(): name at 0, quantity at 1. Swapping the
            // two would mark the wrong cell as invalid.
            return QList<QWidget *>{cells.name, cells.quantity};
        },
        [] {}, [](int) {});
}

// Gives the cell to mark for an error. An error of the whole row has no column, so its message
// appears in the error line while no cell is marked.
std::optional<int> columnOf(RowField field)
{
    switch (field) {
    case RowField::name:
        return 0;
    case RowField::quantity:
        return 1;
    case RowField::row:
        break;
    }
    return std::nullopt;
}

} // namespace

// Lets the test table carry the error maps through addColumn and QFETCH, which work on Qt meta
// types. It stands outside the unnamed namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(RowErrors)

// The line-items section's number cell and its opt-in delete rules.
class TestDesktopFormLineItems final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds a table by the slot's name plus "_data" and runs the test once per row. The
    // slot without such a partner runs once.
    void numberCellKeepsThePreviousTextOnARefusedEdit_data();
    void numberCellKeepsThePreviousTextOnARefusedEdit();
    void lastRowKeptAndTheBarEndShown();
    void rowAndCellErrorsShowInTheTable_data();
    void rowAndCellErrorsShowInTheTable();
    void totalLineIsAnOptionOfTheSection_data();
    void totalLineIsAnOptionOfTheSection();
};

void TestDesktopFormLineItems::numberCellKeepsThePreviousTextOnARefusedEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("heard");
    // The first four keys each give an accepted text and one report. The "4" would make a third
    // decimal, so the text stays "1.23" and nothing more is heard.
    QTest::newRow("typed, refused at the third decimal")
        << "1.234" << false << "1.23" << QStringList{"1", "1.", "1.2", "1.23"};
    // A paste arrives as one edit, so there is no accepted beginning to keep: the cell stays empty
    // and silent.
    QTest::newRow("pasted, refused whole") << "1.234" << true << "" << QStringList{};
    QTest::newRow("pasted, accepted") << "12.5" << true << "12.5" << QStringList{"12.5"};
    // The sign is refused while the cell is empty, and the "3" after it is then accepted by
    // itself.
    QTest::newRow("a sign typed") << "-3" << false << "3" << QStringList{"3"};
}

void TestDesktopFormLineItems::numberCellKeepsThePreviousTextOnARefusedEdit()
{
    QFETCH(QString, typed);
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QStringList, heard);
    // Declared before the cell, whose listener holds a reference to it, so that it outlives the
    // cell.
    QStringList edits;
    std::unique_ptr<DesktopTextInput> cell(
        desktopLineItemNumberCell(QStringLiteral("cell"), &lineItemsTwoPlaces,
                                  [&edits](const QString &edited) { edits.append(edited); }));
    cell->show();
    QCOMPARE(cell->objectName(), QStringLiteral("cell"));
    QCOMPARE(cell->lineEdit()->placeholderText(), QStringLiteral("0.00"));
    QVERIFY(cell->lineEdit()->inputMethodHints().testFlag(Qt::ImhFormattedNumbersOnly));
    if (paste) {
        // Goes through the application's clipboard, replacing its content, so that the line edit
        // takes its normal paste path.
        QGuiApplication::clipboard()->setText(typed);
        cell->lineEdit()->paste();
    } else {
        QTest::keyClicks(cell->lineEdit(), typed);
    }
    QCOMPARE(cell->text(), text);
    QCOMPARE(edits, heard);
}

// Follows one remove button through three calls of show(): off with a single row, on with two, and
// off again when the second argument is false despite the two rows.
void TestDesktopFormLineItems::lastRowKeptAndTheBarEndShown()
{
    auto *total = new QLabel(QStringLiteral("合计：0.00"));
    DesktopFormLineItemsOptions options;
    options.tableName = QStringLiteral("items");
    options.addName = QStringLiteral("add");
    options.addLabel = QStringLiteral("新增明细");
    options.removeName = QStringLiteral("remove-");
    options.removeLabel = QStringLiteral("删除明细");
    options.keepsOneRow = true;
    options.addBelow = true;
    options.addBarEnd = total;
    options.columns = {{QStringLiteral("名称"), 120}, {QStringLiteral("操作"), 90}};
    DesktopFormLineItems<LineItemsCells> items(
        options, [](int key) { return LineItemsCells{desktopLineItemTextCell(QString::number(key))}; },
        [](const LineItemsCells &cells) { return QList<QWidget *>{cells.label}; }, [] {}, [](int) {});
    // This pointer deletes the widget. Locals go in reverse order, so the widget is destroyed
    // before the section object.
    std::unique_ptr<QWidget> shown(items.widget());
    shown->show();
    const auto update = [](int key, LineItemsCells &cells) {
        setDesktopCellText(cells.label, QString::number(key));
    };
    items.show({1}, true, {}, update);
    // The name is removeName followed by the row key.
    auto *remove = shown->findChild<DesktopPlainButton *>(QStringLiteral("remove-1"));
    QVERIFY(remove);
    QCOMPARE(remove->text(), QStringLiteral("删除明细"));
    QVERIFY(!remove->isEnabled());
    QVERIFY(total->isVisibleTo(shown.get()));
    QCOMPARE(items.cellsAt(1)->label->text(), QStringLiteral("1"));

    items.show({1, 2}, true, {}, update);
    // Still the button found before the second show(), so row 1 has to keep its widgets when row 2
    // joins it.
    QVERIFY(remove->isEnabled());
    items.show({1, 2}, false, {}, update);
    QVERIFY(!remove->isEnabled());
}

void TestDesktopFormLineItems::rowAndCellErrorsShowInTheTable_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<RowErrors>("errors");
    QTest::addColumn<bool>("ownPrefix");
    QTest::addColumn<QStringList>("lines");
    // The keys whose quantity cell, and whose name cell, is drawn invalid.
    QTest::addColumn<QList<int>>("badQuantities");
    QTest::addColumn<QList<int>>("badNames");
    QTest::newRow("none") << QList<int>{1, 2} << RowErrors{} << false << QStringList{} << QList<int>{}
                          << QList<int>{};
    QTest::newRow("a cell of the second row")
        << QList<int>{1, 2} << RowErrors{{2, FieldErrors<RowField>({{RowField::quantity, "数量必须大于 0"}})}}
        << false << QStringList{"第 2 行：数量必须大于 0"} << QList<int>{2} << QList<int>{};
    QTest::newRow("the whole row and two cells, rows in the table's order")
        << QList<int>{5, 3}
        << RowErrors{{3, FieldErrors<RowField>({{RowField::row, "物料重复"}})},
                     {5, FieldErrors<RowField>(
                             {{RowField::name, "请选择物料"}, {RowField::quantity, "请输入数量"}})}}
        << false << QStringList{"第 1 行：请选择物料；请输入数量", "第 2 行：物料重复"} << QList<int>{5}
        << QList<int>{5};
    // Key 9 is not among the shown keys, so its error yields neither a line nor a mark.
    QTest::newRow("a row no longer shown is passed over")
        << QList<int>{1} << RowErrors{{9, FieldErrors<RowField>({{RowField::name, "请选择物料"}})}} << false
        << QStringList{} << QList<int>{} << QList<int>{};
    QTest::newRow("the page's own prefix")
        << QList<int>{1, 2} << RowErrors{{1, FieldErrors<RowField>({{RowField::quantity, "数量必须大于 0"}})}}
        << true << QStringList{"第 1 条明细：数量必须大于 0"} << QList<int>{1} << QList<int>{};
}

// Shows the rows first, then the errors, and compares the lines, the error label and the mark of
// each cell; an empty error map then has to undo all of it.
void TestDesktopFormLineItems::rowAndCellErrorsShowInTheTable()
{
    QFETCH(QList<int>, keys);
    QFETCH(RowErrors, errors);
    QFETCH(bool, ownPrefix);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, badQuantities);
    QFETCH(QList<int>, badNames);
    DesktopFormLineItemsOptions options = twoColumns();
    if (ownPrefix) {
        // The row passed in counts from 0, hence the 1 added: row 0 reads "第 1 条明细：".
        options.rowErrorPrefix = [](int row) { return QStringLiteral("第 %1 条明细：").arg(row + 1); };
    }
    std::unique_ptr<DesktopFormLineItems<TwoCells>> items = twoCellItems(std::move(options));
    std::unique_ptr<QWidget> shown(items->widget());
    shown->show();
    items->show(keys, true, {}, [](int, TwoCells &) {});
    items->showErrors<RowField>(errors, &columnOf);
    QCOMPARE(items->errorLines(), lines);
    auto *listed = shown->findChild<QLabel *>(QStringLiteral("items-errors"));
    // The label has to exist even without errors; it is then hidden rather than absent.
    QVERIFY(listed);
    QCOMPARE(listed->isVisibleTo(shown.get()), !lines.isEmpty());
    for (const int key : keys) {
        const TwoCells *cells = items->cellsAt(key);
        QCOMPARE(DesktopFieldFeedback::invalidOf(cells->quantity->lineEdit()), badQuantities.contains(key));
        QCOMPARE(DesktopFieldFeedback::invalidOf(cells->name), badNames.contains(key));
        // A tooltip is expected on exactly the quantity cells that are marked invalid.
        QCOMPARE(cells->quantity->toolTip().isEmpty(), !badQuantities.contains(key));
    }
    // Cleared: no line, no cell drawn invalid.
    items->showErrors<RowField>({}, &columnOf);
    QVERIFY(items->errorLines().isEmpty());
    QVERIFY(!listed->isVisibleTo(shown.get()));
    for (const int key : keys) {
        QVERIFY(!DesktopFieldFeedback::invalidOf(items->cellsAt(key)->quantity));
        QVERIFY(items->cellsAt(key)->quantity->toolTip().isEmpty());
    }
}

void TestDesktopFormLineItems::totalLineIsAnOptionOfTheSection_data()
{
    QTest::addColumn<bool>("inAddBar");
    QTest::addColumn<bool>("addBelow");
    QTest::newRow("in the add button's bar, above") << true << false;
    QTest::newRow("in the add button's bar, below") << true << true;
    QTest::newRow("a line the page places") << false << true;
}

// Checks the total line both inside the add button's bar and as a label the page places itself.
// Text, alignment and bold font have to be the same in either case.
void TestDesktopFormLineItems::totalLineIsAnOptionOfTheSection()
{
    QFETCH(bool, inAddBar);
    QFETCH(bool, addBelow);
    DesktopFormLineItemsOptions options = twoColumns();
    options.addBelow = addBelow;
    options.total = DesktopFormLineItemsTotal{QStringLiteral("items-total"), inAddBar};
    std::unique_ptr<DesktopFormLineItems<TwoCells>> items = twoCellItems(std::move(options));
    std::unique_ptr<QWidget> page(new QWidget);
    auto *column = new QVBoxLayout(page.get());
    // The layout makes the page the parent of the section's widget, so the page deletes it and no
    // separate owning pointer is needed here.
    column->addWidget(items->widget());
    QLabel *total = items->totalLine();
    QVERIFY(total);
    QCOMPARE(total->objectName(), QStringLiteral("items-total"));
    if (!inAddBar) {
        // Not in the section until the page puts it somewhere.
        QVERIFY(!items->widget()->isAncestorOf(total));
        column->addWidget(total);
    }
    page->show();
    items->show({1}, true, {}, [](int, TwoCells &) {});
    items->setTotal(QStringLiteral("合计：12.50"));
    QCOMPARE(total->text(), QStringLiteral("合计：12.50"));
    QVERIFY(total->isVisibleTo(page.get()));
    QCOMPARE(items->widget()->isAncestorOf(total), inAddBar);
    auto *add = page->findChild<QWidget *>(QStringLiteral("add"));
    // The button is looked up from the page, and its parent serves as the bar: a total in the bar
    // shares that parent, one placed by the page does not.
    QVERIFY(add);
    // In the bar it stands level with the add button, at its right.
    QCOMPARE(total->parentWidget() == add->parentWidget(), inAddBar);
    QCOMPARE(total->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(total->font().bold());
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
APP_TEST_MAIN(TestDesktopFormLineItems)
#include "test_desktop_form_line_items.moc"
