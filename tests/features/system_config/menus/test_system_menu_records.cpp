/*
 * Checks the records, trees, edit form and deletion order behind menu management without a window
 * or a service. Small text specs are turned into records or nodes, passed to the function under
 * test, and the result is turned back into text for comparison. Calls that may throw go through
 * one helper that replaces the exception with its text, so a single expected column covers both
 * results and refusals. The trees, selections and forms are built afresh in each test, so no state
 * passes between them.
 */
#include "core/errors.h"
#include "features/system_config/menus/pages/desktop_system_menu_dialogs.h"
#include "features/system_config/menus/system_menu_records.h"
#include "features/system_records/system_tree_selection.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// "id:parent" pairs, "," apart; a bare id has parent "0".
QList<SystemMenuRecord> recordsOf(const QString &spec)
{
    // SkipEmptyParts makes an empty spec an empty list instead of one record without an id, which
    // the constructor would refuse.
    QList<SystemMenuRecord> records;
    for (const QString &entry : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        // Ids are stored as text, and the name is derived from the id. "2:1" gives menuId "2",
        // parentId "1" and menuName "M2"; a bare "1" takes the fallback "0".
        Json row = {{"menuId", parts.at(0).toStdString()},
                    {"parentId", parts.value(1, QStringLiteral("0")).toStdString()},
                    {"menuName", ("M" + parts.at(0)).toStdString()}};
        records.append(SystemMenuRecord(row));
    }
    return records;
}

// The trees as "id(child child)" in order.
QString recordsShapeOf(const QList<SystemTreeNode> &nodes)
{
    // Recurses into children, so depth shows as brackets and sibling order as word order. Root 1
    // with children 2 and 4, followed by root 3, reads "1(2 4) 3".
    QStringList parts;
    for (const SystemTreeNode &recordsNode : nodes) {
        parts.append(recordsNode.children.isEmpty()
                         ? recordsNode.id
                         : recordsNode.id + "(" + recordsShapeOf(recordsNode.children) + ")");
    }
    return parts.join(QLatin1Char(' '));
}

// Runs the callable and returns its text, or the text of whatever it threw. The throwing work must
// happen inside the callable; an exception raised while preparing its arguments outside would
// escape and fail the test.
template <typename Make>
QString recordsEndingOf(Make make)
{
    try {
        return make();
    } catch (...) {
        // std::current_exception yields the exception only while it is being handled, so the
        // conversion has to stay inside this catch block.
        return failureListText(std::current_exception());
    }
}

SystemMenuForm recordsFormOf(const QByteArray &json)
{
    return SystemMenuForm(Json::parse(json.toStdString()));
}

// Gives the node the same "M" plus id naming as recordsOf, which the labels expected in
// parentOptions rely on.
SystemTreeNode recordsNode(QString id, QList<SystemTreeNode> children = {})
{
    return SystemTreeNode{id, QStringLiteral("M") + id, false, std::move(children)};
}

} // namespace

// QtTest pairs each slot with the one of the same name ending in _data and runs it once per row;
// slots without such a partner run once.
class TestSystemMenuRecords final : public QObject
{
    Q_OBJECT

private slots:
    void recordText_data();
    void recordText();
    void trees_data();
    void trees();
    void deepTreeIsRefused();
    void formChecks_data();
    void formChecks();
    void formDefaultsUnderAnEditedRecord();
    void deletionIds_data();
    void deletionIds();
    void parentOptions();
    void treeWithout();
};

void TestSystemMenuRecords::recordText_data()
{
    QTest::addColumn<QByteArray>("row");
    // menuId's text, name and orderNum's text, or the failure's text form.
    QTest::addColumn<QString>("expected");
    // The spaces around the name are part of the expectation: reading a record does not trim it.
    QTest::newRow("numbers as decimals")
        << QByteArray(R"({"menuId":12,"menuName":" 用户 ","orderNum":3})") << "12| 用户 |3";
    QTest::newRow("null and missing read empty") << QByteArray(R"({"menuId":"7","menuName":null})") << "7||";
    // A missing id, an empty one and 0 are all refused with the same text. A "0" also serves as
    // the parent of top-level records, so it can't name a record itself.
    QTest::newRow("no id") << QByteArray(R"({"menuName":"x"})") << "FormatException: 菜单身份异常";
    QTest::newRow("empty id") << QByteArray(R"({"menuId":""})") << "FormatException: 菜单身份异常";
    QTest::newRow("id 0") << QByteArray(R"({"menuId":0})") << "FormatException: 菜单身份异常";
}

void TestSystemMenuRecords::recordText()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, expected);
    // The record is constructed inside the lambda because the constructor is what refuses a bad
    // id.
    QCOMPARE(recordsEndingOf([&] {
                 const SystemMenuRecord record(Json::parse(row.toStdString()));
                 return record.id() + "|" + record.name() + "|" + record.text("orderNum");
             }),
             expected);
}

void TestSystemMenuRecords::trees_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("expected");
    // Parent 999 is not among the records, so 3 becomes a root instead of being dropped. Children
    // 2 and 4 keep their input order under 1, although 3 stands between them.
    QTest::newRow("service order, outside parents are roots") << "1,2:1,3:999,4:1"
                                                              << "1(2 4) 3";
    // The child arrives first, so a parent can't be required to have been seen already when its
    // child is read.
    QTest::newRow("a child before its parent") << "2:1,1"
                                               << "1(2)";
    QTest::newRow("filtered child alone is a root") << "5:4"
                                                    << "5";
    QTest::newRow("one id twice") << "1,1"
                                  << "FormatException: 菜单身份重复";
    // Record 1 is a valid root, yet the whole list is refused; no partial tree comes back.
    QTest::newRow("own parent") << "1,2:2"
                                << "FormatException: 菜单层级存在循环";
    QTest::newRow("each other's parent") << "1,2:3,3:2"
                                         << "FormatException: 菜单层级存在循环";
    // Every parent is in the list, so none of the three is a root. A walk from the roots alone
    // would never reach them and they would vanish silently, hence the expected failure.
    QTest::newRow("a cycle under no root") << "4:5,5:6,6:4"
                                           << "FormatException: 菜单层级存在循环";
}

void TestSystemMenuRecords::trees()
{
    QFETCH(QString, records);
    QFETCH(QString, expected);
    QCOMPARE(recordsEndingOf([&] { return recordsShapeOf(systemMenuTree(recordsOf(records))); }), expected);
}

void TestSystemMenuRecords::deepTreeIsRefused()
{
    // Builds "1,2:1,3:2" and so on up to "400:399", a single line of 400 levels. It has no
    // duplicate and no cycle, so depth is the only ground for refusal. The exact limit is not
    // fixed by this test.
    QStringList chain{QStringLiteral("1")};
    for (int i = 2; i <= 400; ++i) {
        chain.append(QString::number(i) + ":" + QString::number(i - 1));
    }
    QCOMPARE(recordsEndingOf([&] { return recordsShapeOf(systemMenuTree(recordsOf(chain.join(',')))); }),
             QStringLiteral("FormatException: 菜单层级过深"));
}

void TestSystemMenuRecords::formChecks_data()
{
    QTest::addColumn<QByteArray>("values");
    // The body's text, or the failure's text form.
    QTest::addColumn<QString>("expected");
    // Both strings sit exactly on their limits of 100 and 255. The refused rows add one character,
    // and the accepted button row uses them unchanged.
    const QString p100(100, QLatin1Char('p'));
    const QString q255(255, QLatin1Char('q'));
    QTest::newRow("defaults need a name") << QByteArray("{}") << "Invalid argument(s): 菜单名称不能为空";
    // The type is wrong here too, but the name's message is expected. Several rows carry a second
    // mistake in this way, which fixes the order of the checks: name, type, order, then parent.
    QTest::newRow("blank name") << QByteArray(R"({"menuName":"  ","menuType":"X"})")
                                << "Invalid argument(s): 菜单名称不能为空";
    QTest::newRow("type") << QByteArray(R"({"menuName":"a","menuType":"X","orderNum":-1})")
                          << "Invalid argument(s): 菜单类型无效";
    QTest::newRow("order minus one") << QByteArray(R"({"menuName":"a","orderNum":"-1"})")
                                     << "Invalid argument(s): 显示排序须为非负整数";
    QTest::newRow("order a letter") << QByteArray(R"({"menuName":"a","orderNum":"x","parentId":""})")
                                    << "Invalid argument(s): 显示排序须为非负整数";
    // The value has only digits but is larger than a 32-bit int can hold, and it must give the
    // same message as a negative or non-numeric order.
    QTest::newRow("order beyond the range") << QByteArray(R"({"menuName":"a","orderNum":"99999999999"})")
                                            << "Invalid argument(s): 显示排序须为非负整数";
    QTest::newRow("empty parent") << QByteArray(R"({"menuName":"a","orderNum":"0","parentId":""})")
                                  << "Invalid argument(s): 请选择有效的上级菜单";
    // The id is a number and the parent is text, so the two must be compared by their text for the
    // match to be noticed.
    QTest::newRow("own parent") << QByteArray(R"({"menuId":5,"menuName":"a","parentId":"5"})")
                                << "Invalid argument(s): 请选择有效的上级菜单";
    // No menuType is given, so the default "M" applies and a route is required; one made of spaces
    // counts as empty.
    QTest::newRow("directory without a route")
        << QByteArray(R"({"menuName":"a","path":"  "})") << "Invalid argument(s): 路由地址不能为空";
    QTest::newRow("perms of 101") << QByteArray(R"({"menuName":"a","menuType":"F","perms":")") +
                                         (p100 + "p").toUtf8() + "\"}"
                                  << "Invalid argument(s): 权限字符最多100字，路由参数最多255字";
    QTest::newRow("route parameters of 256")
        << QByteArray(R"({"menuName":"a","path":"x","queryParam":")") + (q255 + "q").toUtf8() + "\"}"
        << "Invalid argument(s): 权限字符最多100字，路由参数最多255字";
    QTest::newRow("option") << QByteArray(R"({"menuName":"a","path":"x","isCache":"2"})")
                            << "Invalid argument(s): 菜单选项无效";
    // The number 0 passes the option check and goes out as a number, while the untouched options
    // go out as the text "0" or "1".
    QTest::newRow("status as a number") << QByteArray(R"({"menuName":"a","path":"x","status":0})")
                                        << R"({"parentId":"0","menuName":"a","icon":"","menuType":"M",)"
                                           R"("isFrame":"1","isCache":"0","visible":"0","status":0,)"
                                           R"("path":"x","orderNum":1})";
    // Type "F" passes with an empty path. The text "0" becomes the number 0 in the body, and the
    // name keeps its spaces.
    QTest::newRow("button without a route, limits exactly, order zero")
        << QByteArray(R"({"menuName":" b ","menuType":"F","orderNum":"0","perms":")") + p100.toUtf8() +
               R"(","queryParam":")" + q255.toUtf8() + R"("})"
        << R"({"parentId":"0","menuName":" b ","icon":"","menuType":"F","isFrame":"1","isCache":"0",)"
           R"("visible":"0","status":"0","path":"","queryParam":")" +
               q255 + R"(","perms":")" + p100 + R"(","orderNum":0})";
    // Of the keys outside the defaults, remark is sent while extra, children and createTime are
    // left out. The types change as well: orderNum "4" becomes 4, menuId 12 becomes "12", and
    // parentId stays the number 3.
    QTest::newRow("an edit: known keys in order, unknown ones kept back, the id last")
        << QByteArray(R"({"menuId":12,"remark":"r","extra":"x","children":[],"parentId":3,"menuName":"c",)"
                      R"("menuType":"C","path":"p","component":"a/b","orderNum":"4","createTime":"t"})")
        << R"({"parentId":3,"menuName":"c","icon":"","menuType":"C","isFrame":"1","isCache":"0",)"
           R"("visible":"0","status":"0","path":"p","component":"a/b","remark":"r","orderNum":4,)"
           R"("menuId":"12"})";
}

void TestSystemMenuRecords::formChecks()
{
    QFETCH(QByteArray, values);
    QFETCH(QString, expected);
    // Parsing, building the form and toJson all run inside the lambda, so a refusal from any of
    // them is compared as text.
    QCOMPARE(recordsEndingOf([&] { return QString::fromStdString(recordsFormOf(values).toJson().dump()); }),
             expected);
}

void TestSystemMenuRecords::formDefaultsUnderAnEditedRecord()
{
    // The given parentId wins over its default, and the remaining keys are filled in. The whole
    // dump is compared, so a changed default or key order shows up here.
    const SystemMenuForm fresh = recordsFormOf(R"({"parentId":"7"})");
    QCOMPARE(
        QString::fromStdString(fresh.dump()),
        QStringLiteral(R"({"parentId":"7","menuName":"","menuType":"M","orderNum":1,"path":"","icon":"",)"
                       R"("isFrame":"1","isCache":"0","visible":"0","status":"0"})"));
    SystemMenuForm copy = fresh.copy();
    copy.set("orderNum", "1");
    // A number replaced by its text is a change.
    QVERIFY(copy.dump() != fresh.dump());
    // Both read "1" as text although one is stored as a string and the other as a number, so
    // text() can't be used to detect an edit; dump() can.
    QCOMPARE(copy.text("orderNum"), fresh.text("orderNum"));
    QCOMPARE(fresh.id(), QString());
}

void TestSystemMenuRecords::deletionIds_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing") << QStringList() << QStringList();
    QTest::newRow("a directory brings its subtree, parent first")
        << QStringList{"1"} << QStringList{"1", "10", "100", "101", "11"};
    QTest::newRow("one child alone leaves its parents out") << QStringList{"100"} << QStringList{"100"};
    // Ticking 100 and 101 completes 10, which is then listed ahead of them. 1 stays out because
    // its other child, 11, is not ticked.
    QTest::newRow("both children of a parent tick it")
        << QStringList{"100", "101"} << QStringList{"10", "100", "101"};
    // Ticked as 2 and then 11, but returned as 11 and then 2: the order comes from the tree, not
    // from the clicks.
    QTest::newRow("two roots in tree order") << QStringList{"2", "11"} << QStringList{"11", "2"};
}

void TestSystemMenuRecords::deletionIds()
{
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, expected);
    SystemTreeSelection selection(
        {recordsNode("1", {recordsNode("10", {recordsNode("100"), recordsNode("101")}), recordsNode("11")}),
         recordsNode("2")},
        {}, true);
    for (const QString &id : ticked) {
        // The result of find is dereferenced unchecked, so each ticked id in the data rows must
        // exist in the tree above.
        selection.toggle(*selection.find(id), true);
    }
    QCOMPARE(systemMenuDeletionIds(selection), expected);
    // The top-level root of an editor's parents is never sent.
    SystemTreeSelection rooted({SystemTreeNode{"0", "主类目", false, {recordsNode("3")}}}, {}, true);
    // Ticking the root "0" brings in its child 3, and only 3 may remain in the result.
    rooted.toggle(rooted.roots().first(), true);
    QCOMPARE(systemMenuDeletionIds(rooted), QStringList{"3"});
}

void TestSystemMenuRecords::parentOptions()
{
    const QList<SystemTreeNode> parents{
        SystemTreeNode{"0", "主类目", false, {recordsNode("1", {recordsNode("10")}), recordsNode("2")}}};
    // The tree is flattened with each parent ahead of its children. A label gets one ideographic
    // space (U+3000) per level: none for "0", one for 1 and 2, two for 10.
    QList<QPair<QString, QString>> expected{{"0", "主类目"},
                                            {"1", QString(QChar(0x3000)) + "M1"},
                                            {"10", QString(2, QChar(0x3000)) + "M10"},
                                            {"2", QString(QChar(0x3000)) + "M2"}};
    QCOMPARE(systemMenuParentOptions(parents), expected);
}

void TestSystemMenuRecords::treeWithout()
{
    const QList<SystemTreeNode> tree{
        recordsNode("1", {recordsNode("10", {recordsNode("100")}), recordsNode("11")}), recordsNode("2")};
    // Removing a node takes its subtree along, so 100 disappears with 10. An id that isn't in the
    // tree leaves the shape as it was.
    QCOMPARE(recordsShapeOf(systemMenuTreeWithout(tree, "10")), QStringLiteral("1(11) 2"));
    QCOMPARE(recordsShapeOf(systemMenuTreeWithout(tree, "1")), QStringLiteral("2"));
    QCOMPARE(recordsShapeOf(systemMenuTreeWithout(tree, "9")), QStringLiteral("1(10(100) 11) 2"));
    // 100 lies two levels below its root, so the search has to descend past the direct children.
    QVERIFY(systemMenuTreeHas(tree, "100"));
    QVERIFY(!systemMenuTreeHas(tree, "9"));
}

APP_TEST_MAIN(TestSystemMenuRecords)
#include "test_system_menu_records.moc"
