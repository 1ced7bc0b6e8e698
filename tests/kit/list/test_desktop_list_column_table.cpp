/*
 * Checks the two pieces a list definition is put together from. One is a column table, where a
 * key, a title and a cell function per column yield the keys, the column specs and the finished
 * rows, so headers and cells cannot drift apart. The other is the set of delete texts built from a
 * noun, a measure word and the place of the item's name. Both are plain values here, with no
 * window or event loop involved.
 */
#include "kit/list/desktop_list_column_table.h"
#include "kit/list_page/desktop_list_page_definition.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

struct ColumnTableEntry
{
    QString id;
    QString name;
    QString amount;
};

// Builds a column with the least a table needs. The key doubles as the title, so a test names a
// column once.
DesktopListColumnOf<ColumnTableEntry> entryColumn(const char *key,
                                                  std::function<QString(const ColumnTableEntry &)> cell)
{
    DesktopListColumnOf<ColumnTableEntry> column;
    column.core.key = QLatin1String(key);
    column.core.title = QString::fromUtf8(key);
    // The function is taken by value and moved in, which spares a second copy of whatever it
    // holds.
    column.core.cell = std::move(cell);
    return column;
}

} // namespace

// The parts every list definition is written with: the column table and the delete question.
class TestDesktopListColumnTable final : public QObject
{
    Q_OBJECT

private slots:
    void specsAndRowsComeFromOneTable();
    void deleteTextsFromNounAndMeasure_data();
    void deleteTextsFromNounAndMeasure();
};

void TestDesktopListColumnTable::specsAndRowsComeFromOneTable()
{
    // The third column ignores its entry and gives a fixed text, so that a cell wrongly left in
    // after the column is removed would be seen.
    const DesktopListColumnTable<ColumnTableEntry> table({
        entryColumn("name", [](const ColumnTableEntry &entry) { return entry.name; }),
        entryColumn("amount",
                    [](const ColumnTableEntry &entry) { return entry.amount + QStringLiteral(" 元"); }),
        entryColumn("approveStatus", [](const ColumnTableEntry &) { return QStringLiteral("审批中"); }),
    });
    QCOMPARE(table.keys(), (QStringList{"name", "amount", "approveStatus"}));
    QCOMPARE(table.specs().size(), 3);
    // Gives a new table without the named keys; the order of the remaining columns is kept.
    const DesktopListColumnTable<ColumnTableEntry> shown = table.without({QStringLiteral("approveStatus")});
    QCOMPARE(shown.keys(), (QStringList{"name", "amount"}));

    // The two functions after the entries supply the row's id and its semantic label, neither of
    // which has to be a column: the id "7" appears in no cell.
    const QList<DesktopTableRowData> rows = shown.rowsOf(
        {{QStringLiteral("7"), QStringLiteral("电缆"), QStringLiteral("12.50")}},
        [](const ColumnTableEntry &entry) { return entry.id; },
        [](const ColumnTableEntry &entry) { return entry.name; });
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().id, QStringLiteral("7"));
    // One cell per column, then the actions' empty one.
    QCOMPARE(rows.first().cells, (QStringList{"电缆", "12.50 元", QString()}));
    QCOMPARE(rows.first().semanticLabel, QStringLiteral("电缆"));
}

void TestDesktopListColumnTable::deleteTextsFromNounAndMeasure_data()
{
    using Name = DesktopListPageDefinition::Delete::Name;
    QTest::addColumn<QString>("noun");
    QTest::addColumn<QString>("measure");
    // The enum value itself is a data column, so each row states which sentence form it expects.
    QTest::addColumn<Name>("name");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("batch");
    // With the name after the noun, the sentence reads noun and then the quoted name. The batch
    // text puts the measure word between the count and the noun: 3, 个, 项目.
    QTest::newRow("name after the noun") << "项目"
                                         << "个" << Name::afterNoun << "确定删除项目“一号楼”吗？"
                                         << "确定删除当前页选中的 3 个项目吗？";
    // With the name first, the noun follows it as a possession of the named thing. The batch text
    // has no name in it and keeps the same form as above.
    QTest::newRow("name before the noun") << "发票申请"
                                          << "条" << Name::beforeNoun << "确定删除“一号楼”的发票申请吗？"
                                          << "确定删除当前页选中的 3 条发票申请吗？";
}

void TestDesktopListColumnTable::deleteTextsFromNounAndMeasure()
{
    using Name = DesktopListPageDefinition::Delete::Name;
    QFETCH(QString, noun);
    QFETCH(QString, measure);
    QFETCH(Name, name);
    QFETCH(QString, single);
    QFETCH(QString, batch);
    const DesktopListPageDefinition::Delete remove =
        DesktopListPageDefinition::Delete::of(QStringLiteral("x-delete-dialog"), noun, measure, name);
    QCOMPARE(remove.dialogName, QStringLiteral("x-delete-dialog"));
    // Both titles are a fixed prefix and the noun; neither the measure word nor the name's place
    // affects them.
    QCOMPARE(remove.singleTitle, QStringLiteral("删除") + noun);
    QCOMPARE(remove.batchTitle, QStringLiteral("批量删除") + noun);
    QCOMPARE(remove.singleText(QStringLiteral("一号楼")), single);
    QCOMPARE(remove.batchText(3), batch);
}

APP_TEST_MAIN(TestDesktopListColumnTable)
#include "test_desktop_list_column_table.moc"
