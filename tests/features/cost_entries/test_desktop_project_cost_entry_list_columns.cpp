/*
 * Checks the columns of the cost entry list: their order in two layouts, their widths, the text of
 * each cell, and which cost types may be chosen for an entry type. Rows and options are built from
 * JSON by the same fromJson readers as elsewhere, so no service or fake is involved. The cell
 * texts are compared in column order, so moving a column in the code means reordering the expected
 * lists too.
 */
#include "features/cost_entries/desktop_project_cost_entry_list_columns.h"
#include "kit/table/desktop_table_width_resolver.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

DesktopProjectCostEntryListRow rowOf(const Json &map)
{
    return DesktopProjectCostEntryListRow::fromJson(map);
}

// Builds an option through fromJson, so the name arrives with whatever blanks the test gave it.
CostEntryTypeOption typeOf(const char *id, const char *name, const char *entryType)
{
    return CostEntryTypeOption::fromJson(Json{{"typeId", id}, {"typeName", name}, {"entryType", entryType}});
}

} // namespace

class TestDesktopProjectCostEntryListColumns final : public QObject
{
    Q_OBJECT

private slots:
    void columnOrderByLayout();
    void cells_data();
    void cells();
    void costTypesFitTheEntryType();
};

void TestDesktopProjectCostEntryListColumns::columnOrderByLayout()
{
    using namespace DesktopProjectCostEntryListColumns;
    // The flag swaps the first two columns, putting the entry type ahead of the project name when
    // it is true.
    QCOMPARE(columnTable(false).keys().mid(0, 2), (QStringList{"projectNameSnapshot", "entryType"}));
    QCOMPARE(columnTable(true).keys().mid(0, 2), (QStringList{"entryType", "projectNameSnapshot"}));
    // Index 1 is the project name in this layout. The last column draws its cells with a builder
    // here and as plain text in the other layout.
    QVERIFY(columnTable(true).specs()[1].emphasized);
    QVERIFY(columnTable(true).specs().last().cellBuilder);
    QVERIFY(!columnTable(false).specs().last().cellBuilder);
    QStringList sortable;
    // The data columns fill what the actions, the ticks and the row numbers leave of the least width.
    qreal width = actionsWidth + DesktopTableWidthResolver::checkboxWidth + rowNumberWidth;
    for (const DesktopListColumnSpec &column : columnTable(false).specs()) {
        if (column.sortable) {
            sortable.append(column.key);
        }
        // Every column counts, sortable or not; a changed width must be matched in
        // minimumTableWidth or the final comparison fails.
        width += column.width;
    }
    QCOMPARE(sortable, (QStringList{"projectNameSnapshot", "entryType", "costType", "costDate", "costAmount",
                                    "paymentMethod", "approveStatus"}));
    QCOMPARE(width, minimumTableWidth);
}

void TestDesktopProjectCostEntryListColumns::cells_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("cells");
    // The date is cut to its day, and a filled supplier name takes the place of the payee 张三.
    QTest::newRow("project entry")
        << R"({"costEntryId":1,"entryType":"project_payment","projectNameSnapshot":"一号楼","costTypeName":"材料","costDate":"2026-03-05 00:00:00","costAmount":"1200.50","paymentMethod":"credit","payeeName":"张三","supplierName":"甲供应商","createByName":"李四","approveStatus":"approving"})"
        << QStringList{"一号楼",     "项目付款", "材料", "2026-03-05", "1200.50",
                       "供应商挂账", "甲供应商", "李四", "审批中"};
    // The blank project name gives way to a label for company costs, and the blank supplier name
    // to the payee 王五. A date too short to cut is shown as it is, and a missing amount stays empty
    // instead of becoming zero.
    QTest::newRow("company cost")
        << R"({"costEntryId":2,"entryType":"admin_payment","projectNameSnapshot":" ","costDate":"2026-3","paymentMethod":"peer_company","payeeName":"王五","supplierName":"  "})"
        << QStringList{"综合付款成本", "综合付款", "未设置", "2026-3", "", "同行公司", "王五", "", "-"};
    // Without an entry type the same gap in the project name reads 未关联项目, so that label depends on
    // the entry type.
    QTest::newRow("no project") << R"({"costEntryId":3,"paymentMethod":"cash"})"
                                << QStringList{"未关联项目", "-", "未设置", "", "", "现金", "", "", "-"};
}

void TestDesktopProjectCostEntryListColumns::cells()
{
    QFETCH(QString, row);
    QTEST(
        DesktopProjectCostEntryListColumns::columnTable(false).cellsOf(rowOf(JsonText::parse(row.toUtf8()))),
        "cells");
}

void TestDesktopProjectCostEntryListColumns::costTypesFitTheEntryType()
{
    // The third option is filed under admin_payment, has blanks around its name and is the special
    // case below.
    const QList<CostEntryTypeOption> options{typeOf("1", "材料", "project_payment"),
                                             typeOf("2", "办公", "admin_payment"),
                                             typeOf("3", " 备用金借款 ", "admin_payment")};
    // Reduces the options to their ids in the order given, so the comparisons also check that
    // filtering does not reorder them.
    const auto ids = [](const QList<CostEntryTypeOption> &fitting) {
        QStringList result;
        for (const CostEntryTypeOption &option : fitting) {
            result.append(option.id);
        }
        return result;
    };
    using DesktopProjectCostEntryListColumns::availableCostTypes;
    // An empty entry type filters nothing, so all three are offered.
    QCOMPARE(ids(availableCostTypes(options, QString())), (QStringList{"1", "2", "3"}));
    // 3 is offered here despite its admin_payment type, while 2, of that same type, is not.
    QCOMPARE(ids(availableCostTypes(options, QStringLiteral("project_payment"))), (QStringList{"1", "3"}));
    QCOMPARE(ids(availableCostTypes(options, QStringLiteral("admin_payment"))), (QStringList{"2", "3"}));
}

APP_TEST_GUILESS_MAIN(TestDesktopProjectCostEntryListColumns)
#include "test_desktop_project_cost_entry_list_columns.moc"
