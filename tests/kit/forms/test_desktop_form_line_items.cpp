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

#include <memory>

namespace {

bool lineItemsTwoPlaces(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?$"));
    return pattern.match(text).hasMatch();
}

struct LineItemsCells
{
    QLabel *label = nullptr;
};

} // namespace

// The line-items section's number cell and its opt-in delete rules.
class TestDesktopFormLineItems final : public QObject
{
    Q_OBJECT

private slots:
    void numberCellKeepsThePreviousTextOnARefusedEdit_data();
    void numberCellKeepsThePreviousTextOnARefusedEdit();
    void lastRowKeptAndTheBarEndShown();
};

void TestDesktopFormLineItems::numberCellKeepsThePreviousTextOnARefusedEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("typed, refused at the third decimal")
        << "1.234" << false << "1.23" << QStringList{"1", "1.", "1.2", "1.23"};
    QTest::newRow("pasted, refused whole") << "1.234" << true << "" << QStringList{};
    QTest::newRow("pasted, accepted") << "12.5" << true << "12.5" << QStringList{"12.5"};
    QTest::newRow("a sign typed") << "-3" << false << "3" << QStringList{"3"};
}

void TestDesktopFormLineItems::numberCellKeepsThePreviousTextOnARefusedEdit()
{
    QFETCH(QString, typed);
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QStringList, heard);
    QStringList edits;
    std::unique_ptr<DesktopTextInput> cell(
        desktopLineItemNumberCell(QStringLiteral("cell"), &lineItemsTwoPlaces,
                                  [&edits](const QString &edited) { edits.append(edited); }));
    cell->show();
    QCOMPARE(cell->objectName(), QStringLiteral("cell"));
    QCOMPARE(cell->lineEdit()->placeholderText(), QStringLiteral("0.00"));
    QVERIFY(cell->lineEdit()->inputMethodHints().testFlag(Qt::ImhFormattedNumbersOnly));
    if (paste) {
        QGuiApplication::clipboard()->setText(typed);
        cell->lineEdit()->paste();
    } else {
        QTest::keyClicks(cell->lineEdit(), typed);
    }
    QCOMPARE(cell->text(), text);
    QCOMPARE(edits, heard);
}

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
    std::unique_ptr<QWidget> shown(items.widget());
    shown->show();
    const auto update = [](int key, LineItemsCells &cells) {
        setDesktopCellText(cells.label, QString::number(key));
    };
    items.show({1}, true, {}, update);
    auto *remove = shown->findChild<DesktopPlainButton *>(QStringLiteral("remove-1"));
    QVERIFY(remove);
    QCOMPARE(remove->text(), QStringLiteral("删除明细"));
    QVERIFY(!remove->isEnabled());
    QVERIFY(total->isVisibleTo(shown.get()));
    QCOMPARE(items.cellsAt(1)->label->text(), QStringLiteral("1"));

    items.show({1, 2}, true, {}, update);
    QVERIFY(remove->isEnabled());
    items.show({1, 2}, false, {}, update);
    QVERIFY(!remove->isEnabled());
}

APP_TEST_MAIN(TestDesktopFormLineItems)
#include "test_desktop_form_line_items.moc"
