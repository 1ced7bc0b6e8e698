/*
 * Checks what the AvOffsetView functions make of project and payable lists, without a page or a
 * service. Two builders fill rows with defaults, so a test names just the fields that matter to
 * it. Rows go through groupsOf and then comparisonRows, whose rows read and change a Selection;
 * the selection checks, the detail rows and the workbook start from plain lists or a record. The
 * slots share no state and can run in any order.
 */
#include "features/dashboards/offset/av_offset_dashboard_view.h"

#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// selectionChecks_data uses both list types as column types, and QTest stores column values
// through the meta-type system. The macro has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(QList<AvOffsetProject>)
Q_DECLARE_METATYPE(QList<AvOffsetPayable>)

namespace {

// By default the row may be picked: not offset yet, 100 in amount and selectable. The peer name is
// derived from the id, so "7" gives 同行7, while an empty peer leaves the name empty too and stands
// for a project without a peer profile.
AvOffsetProject project(const QString &id, const QString &peer,
                        const QString &status = QStringLiteral("unoffset"),
                        std::optional<QString> amount = QStringLiteral("100"), bool selectable = true)
{
    AvOffsetProject row;
    row.projectId = id;
    row.peerProfileId = peer;
    row.peerName = peer.isEmpty() ? QString() : QStringLiteral("同行") + peer;
    row.projectName = QStringLiteral("项目") + id;
    row.offsetStatus = status;
    row.projectAmount = std::move(amount);
    row.selectable = selectable;
    return row;
}

// Mirrors project() with the same defaults, so project("1", "7") and payable("A", "7") match in
// peer and amount unless a test says otherwise.
AvOffsetPayable payable(const QString &key, const QString &peer,
                        const QString &status = QStringLiteral("unoffset"),
                        std::optional<QString> amount = QStringLiteral("100"), bool selectable = true)
{
    AvOffsetPayable row;
    row.recordKey = key;
    row.peerProfileId = peer;
    row.peerName = peer.isEmpty() ? QString() : QStringLiteral("同行") + peer;
    row.projectName = QStringLiteral("挂账") + key;
    row.offsetStatus = status;
    row.payableAmount = std::move(amount);
    row.selectable = selectable;
    return row;
}

// Keeps the order of the groups, so that a comparison with a list of keys checks the sorting as
// well as the grouping.
QStringList keysOf(const QList<AvOffsetView::Group> &groups)
{
    QStringList keys;
    for (const AvOffsetView::Group &group : groups) {
        keys.append(group.key);
    }
    return keys;
}

} // namespace

// What the offset dashboard page makes of the lists: groups and their pages, the money texts, what may
// be picked and offset, the comparison rows, the detail's pairs and the workbook.
class TestAvOffsetDashboardView final : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs a slot ending in _data first and then calls its partner once for each row added
    // there; the names must stay in step or the partner finds no data to fetch.
    void money_data();
    void money();
    void groupsByPeerAndStatus();
    void groupPagesAreClamped_data();
    void groupPagesAreClamped();
    void whatMayBePicked();
    void comparisonRowsPairByPosition();
    void selectionChecks_data();
    void selectionChecks();
    void detailPairsAndResubmission();
    void workbookHasBothSheets();
};

void TestAvOffsetDashboardView::money_data()
{
    QTest::addColumn<std::optional<QString>>("amount");
    QTest::addColumn<QString>("shown");
    // The rounding carries through all the digits, 999.995 to 1000.00, and the separator must be
    // set on the rounded number, not on the three digits that came in.
    QTest::newRow("half up to the next thousand") << std::optional<QString>("999.995") << "1,000.00";
    // 0.125 is exact in binary, so rounding halves to the even digit would give 0.12 here; 0.13
    // tells the two rules apart.
    QTest::newRow("a quarter cent up") << std::optional<QString>("0.125") << "0.13";
    QTest::newRow("negative half away from zero") << std::optional<QString>("-0.005") << "-0.01";
    QTest::newRow("seven integer digits") << std::optional<QString>("1234567.8") << "1,234,567.80";
    QTest::newRow("negative grouped") << std::optional<QString>("-1234") << "-1,234.00";
    // The text is read as a number and written anew, not cut up as characters.
    QTest::newRow("an exponent") << std::optional<QString>("1e3") << "1,000.00";
    // A missing amount shows as a dash, so it can't be taken for a real 0.00.
    QTest::newRow("absent") << std::optional<QString>() << "—";
}

void TestAvOffsetDashboardView::money()
{
    QFETCH(std::optional<QString>, amount);
    QTEST(AvOffsetView::money(amount), "shown");
}

void TestAvOffsetDashboardView::groupsByPeerAndStatus()
{
    // Peer 7 appears with both statuses, and project 3 and payable C have no peer, so each way of
    // forming a key comes up.
    const QList<AvOffsetView::Group> groups = AvOffsetView::groupsOf(
        {project("1", "7"), project("2", "7", "offset"), project("3", ""), project("4", "8")},
        {payable("A", "7"), payable("B", "7", "offset"), payable("C", "")});
    // Rows without a peer get a group of their own, keyed by their own id. The groups not offset
    // yet follow first appearance, projects before payables, and the offset group goes last
    // although project 2 came second.
    QCOMPARE(keysOf(groups), (QStringList{"peer:7:unoffset", "project:3:unoffset", "peer:8:unoffset",
                                          "payable:C:unoffset", "peer:7:offset"}));
    // The status is part of the key: project 1 and payable A meet here, while project 2 and
    // payable B of the same peer are in the last group.
    QCOMPARE(groups[0].projects.size(), 1);
    QCOMPARE(groups[0].payables.size(), 1);
    QCOMPARE(groups[4].peerName, QStringLiteral("同行7"));
}

void TestAvOffsetDashboardView::groupPagesAreClamped_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    // Five groups fill a page, so 12 need three pages (5, 5 and 2), and a stored page 7 falls back
    // to the last one.
    QTest::newRow("12 groups, page 7 of 3") << 12 << 7 << 3 << 3;
    QTest::newRow("12 groups, page 0") << 12 << 0 << 3 << 1;
    // An empty list has no pages, yet the shown page is still 1, so the lower bound wins over a
    // page count of 0.
    QTest::newRow("none") << 0 << 4 << 0 << 1;
}

void TestAvOffsetDashboardView::groupPagesAreClamped()
{
    QFETCH(int, groups);
    QFETCH(int, stored);
    QTEST(AvOffsetView::pageCount(groups, 5), "pages");
    QTEST(AvOffsetView::shownPage(stored, groups, 5), "shown");
}

void TestAvOffsetDashboardView::whatMayBePicked()
{
    QVERIFY(AvOffsetView::canSelect(project("1", "7")));
    QVERIFY(!AvOffsetView::canSelect(project("1", "7", "offset")));
    QVERIFY(!AvOffsetView::canSelect(project("1", "7", "unoffset", QStringLiteral("1"), false)));
    // A selection holds ids, so a row without one can't be picked even when its status and flag
    // allow it.
    QVERIFY(!AvOffsetView::canSelect(project("", "7")));
    QVERIFY(!AvOffsetView::canSelect(payable("", "7")));
    AvOffsetView::Selection selection;
    selection.projectIds = {QStringLiteral("1"), QStringLiteral("2")};
    // A set may keep ids of rows no longer picked or loaded.
    QCOMPARE(
        AvOffsetView::selectedProjects({project("1", "7"), project("2", "7", "offset")}, selection).size(),
        1);
}

void TestAvOffsetDashboardView::comparisonRowsPairByPosition()
{
    // Both projects and both payables share one group, so row 0 pairs project 1 with A and row 1
    // pairs project 2 with Z, which is not selectable.
    const QList<AvOffsetView::Group> groups = AvOffsetView::groupsOf(
        {project("1", "7"), project("2", "7")},
        {payable("A", "7"), payable("Z", "7", "unoffset", QStringLiteral("1"), false)});
    const QList<AvOffsetView::ComparisonRow> rows = AvOffsetView::comparisonRows(groups);
    QCOMPARE(rows.size(), 2);
    // The row id is the group key plus the position in the group, counted from 0.
    QCOMPARE(rows[0].id, QStringLiteral("peer:7:unoffset:0"));
    // Cells 0 to 4 belong to the project and the payable starts at cell 5. Z is shown although it
    // can't be picked.
    QCOMPARE(AvOffsetView::comparisonCells(rows[1])[5], QStringLiteral("挂账Z"));
    // Only the second row's project may be picked; a check of a row with a picked side clears its sides.
    AvOffsetView::Selection selection;
    // Only one side of row 0 is picked. That already counts as checked, so the first toggle clears
    // the row and the second picks both sides.
    selection.payableKeys = {QStringLiteral("A")};
    QVERIFY(AvOffsetView::comparisonChecked(rows[0], selection));
    selection = AvOffsetView::comparisonToggled(rows[0], selection);
    QVERIFY(selection.payableKeys.isEmpty() && selection.projectIds.isEmpty());
    selection = AvOffsetView::comparisonToggled(rows[0], selection);
    QCOMPARE(selection.projectIds, QSet<QString>{QStringLiteral("1")});
    QCOMPARE(selection.payableKeys, QSet<QString>{QStringLiteral("A")});
    // A row whose sides may both not be picked cannot be checked.
    const QList<AvOffsetView::ComparisonRow> none = AvOffsetView::comparisonRows(
        AvOffsetView::groupsOf({project("9", "8", "offset")}, {payable("Y", "8", "offset")}));
    QVERIFY(!AvOffsetView::comparisonSelectable(none.front()));
    // A project with no payable at its position still gets a full row, its five payable cells
    // filled with dashes.
    QCOMPARE(AvOffsetView::comparisonCells(
                 AvOffsetView::comparisonRows(AvOffsetView::groupsOf({project("5", "9")}, {})).front())
                 .mid(5),
             (QStringList{"—", "—", "—", "—", "—"}));
}

void TestAvOffsetDashboardView::selectionChecks_data()
{
    QTest::addColumn<QList<AvOffsetProject>>("projects");
    QTest::addColumn<QList<AvOffsetPayable>>("payables");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("differ");
    // The amounts differ as well, 100 against nothing, since an empty side adds up to zero.
    QTest::newRow("no payable") << QList<AvOffsetProject>{project("1", "7")} << QList<AvOffsetPayable>{}
                                << "请同时选择立项项目和同行挂账"
                                << "7" << true;
    // Equal amounts keep the peer clash as the one thing wrong; the peer reported is then the
    // project's.
    QTest::newRow("two peers") << QList<AvOffsetProject>{project("1", "7")}
                               << QList<AvOffsetPayable>{payable("A", "8")}
                               << "两侧数据必须属于同一个同行客户"
                               << "7" << false;
    // Amounts are compared by value, not as text, so trailing zeros make no difference.
    QTest::newRow("1200.00 against 1200: equal")
        << QList<AvOffsetProject>{project("1", "7", "unoffset", QStringLiteral("1200.00"))}
        << QList<AvOffsetPayable>{payable("A", "7", "unoffset", QStringLiteral("1200"))} << ""
        << "7" << false;
    QTest::newRow("1200.00 against 1199.99")
        << QList<AvOffsetProject>{project("1", "7", "unoffset", QStringLiteral("1200.00"))}
        << QList<AvOffsetPayable>{payable("A", "7", "unoffset", QStringLiteral("1199.99"))} << ""
        << "7" << true;
    QTest::newRow("no peer profile at all passes with an empty one")
        << QList<AvOffsetProject>{project("1", "")} << QList<AvOffsetPayable>{payable("A", "")} << ""
        << "" << false;
    // One empty peer is not a clash: the check passes and the payable's 8 is used.
    QTest::newRow("the payable's peer when the project has none")
        << QList<AvOffsetProject>{project("1", "")} << QList<AvOffsetPayable>{payable("A", "8")} << ""
        << "8" << false;
}

void TestAvOffsetDashboardView::selectionChecks()
{
    QFETCH(QList<AvOffsetProject>, projects);
    QFETCH(QList<AvOffsetPayable>, payables);
    // No error is folded into an empty text, which equals the "" in the data rows.
    QTEST(AvOffsetView::selectionError(projects, payables).value_or(QString()), "error");
    QTEST(AvOffsetView::peerProfileOf(projects, payables), "peer");
    QTEST(AvOffsetView::amountsDiffer(projects, payables), "differ");
}

void TestAvOffsetDashboardView::detailPairsAndResubmission()
{
    AvOffsetRecord record;
    for (const QString &id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        record.items.append({id, QStringLiteral("project"), QString(), QStringLiteral("项目") + id,
                             QStringLiteral("甲"), QStringLiteral("10")});
    }
    // One payable against three projects leaves two rows without a partner, and its missing amount
    // must show as a dash.
    record.items.append({QString(), QStringLiteral("payable"), QStringLiteral("K"), QStringLiteral("挂账K"),
                         QString(), std::nullopt});
    // An item of neither side must not add a row or fill a cell.
    record.items.append(
        {QString(), QStringLiteral("other"), QString(), QStringLiteral("不显示"), QString(), std::nullopt});
    // The longer side sets the number of rows: three projects and one payable make three.
    const QList<QStringList> rows = AvOffsetView::detailRows(record);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], (QStringList{"项目1", "甲", "10.00", "挂账K", "—", "—"}));
    QCOMPARE(rows[2].mid(3), (QStringList{"—", "—", "—"}));
    // The Chinese label counts like the two codes for a sent back record, while an approved or
    // empty status gives no second submission.
    for (const auto &[status, again] : QList<QPair<QString, bool>>{{QStringLiteral("returned"), true},
                                                                   {QStringLiteral("rejected"), true},
                                                                   {QStringLiteral("已驳回"), true},
                                                                   {QStringLiteral("approved"), false},
                                                                   {QString(), false}}) {
        record.approveStatus = status;
        QCOMPARE(AvOffsetView::canResubmit(record), again);
    }
}

void TestAvOffsetDashboardView::workbookHasBothSheets()
{
    AvOffsetProject named = project("1", "7", "unoffset", QStringLiteral("1200.50"));
    named.projectName = QStringLiteral("=SUM(A1)");
    named.settlementDate = QStringLiteral("2026-11-20");
    QTemporaryDir dir;
    const QStringList lines =
        workbookReadBack(AvOffsetView::workbook({named, project("2", "7", "offset", std::nullopt)}, {}), dir);
    // No lines means the reader could not run, so the test is skipped, not failed.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(lines[0], QStringLiteral("已结算立项,同行挂账"));
    QCOMPARE(lines[1], QStringLiteral("项目名称|客户名称|项目金额|冲账状态|结算时间"));
    // A name starting with "=" stays text; amounts as they came.
    QCOMPARE(lines[2], QStringLiteral("=SUM(A1)|同行7|1200.50|未冲账|2026-11-20"));
    // A missing amount leaves the cell empty in the workbook, where the page would show a dash.
    QCOMPARE(lines[3], QStringLiteral("项目2|同行7||已冲账|"));
}

APP_TEST_GUILESS_MAIN(TestAvOffsetDashboardView)
#include "test_av_offset_dashboard_view.moc"
