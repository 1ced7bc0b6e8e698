/*
 * Drives the material issue list page by ticks, button clicks and dialogs, inside a page world
 * that holds the page, its controller and a record of the openers that ran. Each test shows the
 * page through that world, acts on widgets found by object name, and reads the result from the
 * widgets or from the controller's selection and total. The object names and Chinese texts are
 * thus fixed by these tests. Steps that may end later, such as a reload or a closing dialog, are
 * awaited by polling a condition.
 */
#include "features/material_issues/desktop_material_issue_list_columns.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_items_table.h"
#include "kit/forms/desktop_button.h"
#include "kit/table/desktop_editable_table.h"
#include "material_issue_list_page_world.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// The column titles of the detail's line table.
QStringList itemTitles(QWidget *dialog)
{
    // Stays empty when there is no dialog or no line table in it yet, so a caller can poll until
    // titles appear.
    QStringList titles;
    auto *items =
        dialog ? dialog->findChild<DesktopDetailItemsTable *>(QStringLiteral("material-issue-detail-items"))
               : nullptr;
    if (items) {
        for (const DesktopEditableColumn &column : items->table()->columns()) {
            titles.append(column.title);
        }
    }
    return titles;
}

} // namespace

// The material issue list on the shared list page over the local service.
class TestDesktopMaterialIssueListPage final : public QObject
{
    Q_OBJECT

private slots:
    void columnsFollowTheApprovalVisibility_data();
    void columnsFollowTheApprovalVisibility();
    void toolbarOffersBothCreatesAndEditsOneDraft();
    void rowsWithoutRightsCannotBeTicked();
    void ticksFollowTheRights_data();
    void ticksFollowTheRights();
    void detailShowsLinesTotalAndTheDirectionsEdit();
    void batchDeleteAsksAndDeletesDrafts();
};

void TestDesktopMaterialIssueListPage::columnsFollowTheApprovalVisibility_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("titles");
    // The lists differ in one title, the approval state just before the last column. The other six
    // keep their order.
    QTest::newRow("visible") << true << QStringList{"项目名称", "申请人",   "操作类型", "总金额",
                                                    "申请时间", "审批状态", "操作"};
    QTest::newRow("hidden") << false
                            << QStringList{"项目名称", "申请人", "操作类型", "总金额", "申请时间", "操作"};
}

void TestDesktopMaterialIssueListPage::columnsFollowTheApprovalVisibility()
{
    QFETCH(bool, visible);
    QFETCH(QStringList, titles);
    MaterialIssueListPageWorld world;
    QVERIFY(world.open(true, visible));
    QCOMPARE(world.columnTitles(), titles);
    QCOMPARE(world.controller->total(), 10);
    // The cell shows the direction in words, outbound for 101 and inbound for 102, and the amount
    // with two decimals.
    QCOMPARE(world.cell(QStringLiteral("101"), QStringLiteral("operationType")), QStringLiteral("出库"));
    QCOMPARE(world.cell(QStringLiteral("102"), QStringLiteral("operationType")), QStringLiteral("入库"));
    QCOMPARE(world.cell(QStringLiteral("101"), QStringLiteral("totalAmount")), QStringLiteral("1060.50"));
    // The texts of the whole page are searched as well as the headings, so anything else that
    // names the approval state has to vanish with the column.
    const QStringList texts = shownTexts(world.page.get());
    QCOMPARE(texts.contains(QStringLiteral("审批状态")), visible);
    QVERIFY(texts.contains(QStringLiteral("申请时间")));
}

void TestDesktopMaterialIssueListPage::toolbarOffersBothCreatesAndEditsOneDraft()
{
    MaterialIssueListPageWorld world;
    QVERIFY(world.open());
    auto *create = world.find<DesktopButton>(QStringLiteral("material-issue-list-create"));
    auto *inbound = world.find<DesktopButton>(QStringLiteral("material-issue-list-create-inbound"));
    QVERIFY(create && inbound);
    QCOMPARE(create->text(), QStringLiteral("新增出库"));
    QCOMPARE(inbound->text(), QStringLiteral("新增入库"));
    // The world counts the two openers apart, so one click on each button must leave both counters
    // at 1. The inbound button is clicked last, hence the wait on its counter.
    create->click();
    inbound->click();
    QVERIFY(waitUntil([&] { return world.inboundCreates == 1; }));
    QCOMPARE(world.creates, 1);

    // Editing needs exactly one tick: with none the button is inactive, with 102 alone it is
    // active, and with 102 and 101 it is inactive again.
    auto *edit = world.find<DesktopButton>(QStringLiteral("material-issue-list-edit"));
    QVERIFY(edit);
    QVERIFY(!edit->isActive());
    // 103 is approved: it cannot be ticked; 101 (a draft) and 102 (returned) can.
    world.tick(QStringLiteral("103"));
    QVERIFY(world.controller->selectedIds().isEmpty());
    world.tick(QStringLiteral("102"));
    QVERIFY(edit->isActive());
    edit->click();
    QCOMPARE(world.edits, QStringList{QStringLiteral("102")});
    world.tick(QStringLiteral("101"));
    QVERIFY(!edit->isActive());
    // The two ticks that switch editing off still count for the batch deletion, whose button
    // carries their number.
    auto *batch = world.find<DesktopButton>(QStringLiteral("material-issue-list-batch-delete"));
    QCOMPARE(batch->text(), QStringLiteral("批量删除（2）"));
}

// Opens the page without rights: a tick on a draft is ignored at once, so nothing gets into the
// selection.
void TestDesktopMaterialIssueListPage::rowsWithoutRightsCannotBeTicked()
{
    MaterialIssueListPageWorld world;
    QVERIFY(world.open(false));
    world.tick(QStringLiteral("101"));
    QVERIFY(world.controller->selectedIds().isEmpty());
    // The create buttons are part of the page even here. They are found by name and then have to
    // be hidden.
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("material-issue-list-create"))->isVisible());
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("material-issue-list-create-inbound"))->isVisible());
}

// Ticks serve both editing and deletion, so either right is enough for them. The edit button
// depends on the edit right alone.
void TestDesktopMaterialIssueListPage::ticksFollowTheRights_data()
{
    QTest::addColumn<bool>("mayEdit");
    QTest::addColumn<bool>("mayDelete");
    QTest::addColumn<bool>("ticks");
    QTest::addColumn<bool>("edits");
    QTest::newRow("edit and delete") << true << true << true << true;
    QTest::newRow("delete right alone: no edit") << false << true << true << false;
    QTest::newRow("edit alone") << true << false << true << true;
    QTest::newRow("neither: nothing ticks") << false << false << false << false;
}

void TestDesktopMaterialIssueListPage::ticksFollowTheRights()
{
    QFETCH(bool, mayEdit);
    QFETCH(bool, mayDelete);
    QFETCH(bool, ticks);
    QFETCH(bool, edits);
    MaterialIssueListPageWorld world;
    // The inputs are changed before the page is made, because they are then moved into it.
    DesktopMaterialIssueListPageInputs inputs = world.inputs();
    inputs.mayDelete = mayDelete;
    if (!mayEdit) {
        // The edit right is carried by the opener itself: an empty one means no editing, while
        // deletion has a flag.
        inputs.edit = {};
    }
    QVERIFY(world.showPage(std::move(inputs), [&world] { return world.settled(); }));
    // 102 is a returned draft; 103, approved, never ticks.
    world.tick(QStringLiteral("103"));
    QVERIFY(world.controller->selectedIds().isEmpty());
    world.tick(QStringLiteral("102"));
    QCOMPARE(world.controller->selectedIds(), ticks ? QSet<QString>{QStringLiteral("102")} : QSet<QString>());
    auto *edit = world.find<DesktopButton>(QStringLiteral("material-issue-list-edit"));
    // A button that is absent, hidden or inactive counts as no editing, so the check does not
    // depend on how the page withholds it.
    QCOMPARE(edit && edit->isVisible() && edit->isActive(), edits);
}

// Looks at inbound application 6 and then at outbound application 5, because the dialog differs by
// direction: the column for the quantity that can still be returned belongs to the inbound one,
// and the edit button names the direction.
void TestDesktopMaterialIssueListPage::detailShowsLinesTotalAndTheDirectionsEdit()
{
    MaterialIssueListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("6")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    const QStringList texts = shownTexts(dialog);
    // A failure prints all texts of the dialog, joined by bars, to show what was there instead.
    QVERIFY2(texts.contains(QStringLiteral("出入库申请详情")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(itemTitles(dialog).contains(QStringLiteral("可回库数量")));
    // Application 6 was stored without a total: the line shows none.
    QVERIFY(texts.contains(QStringLiteral("合计： ")));
    auto *remove = world.find<DesktopButton>(QStringLiteral("material-issue-detail-delete"));
    QVERIFY(remove);
    QCOMPARE(remove->text(), QStringLiteral("删除申请"));
    QVERIFY(texts.contains(QStringLiteral("流程")));
    QVERIFY(texts.contains(DesktopMaterialIssueListColumns::inboundNote));
    auto *edit = world.find<DesktopButton>(QStringLiteral("material-issue-detail-edit"));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("编辑入库申请"));
    edit->click();
    QCOMPARE(world.edits, QStringList{QStringLiteral("6")});
    // Editing also closes the detail, though perhaps not at once. The next detail is opened only
    // after the page has let go of this one.
    QVERIFY(waitUntil([&] { return !world.page->detailDialog(); }));
    QVERIFY(openListDetail(world, QStringLiteral("5")));
    // The titles are awaited first, since an empty list would pass the absence check below without
    // showing anything.
    QVERIFY(waitUntil([&] { return !itemTitles(world.page->detailDialog()).isEmpty(); }));
    QVERIFY(!itemTitles(world.page->detailDialog()).contains(QStringLiteral("可回库数量")));
    // The dialog reopened while the closed one still waits for deletion has buttons of its own, and the
    // edit one names the outbound record shown now.
    QVERIFY(waitUntil([&] {
        DesktopDetailDialog *shown = world.page->detailDialog();
        auto *outboundEdit =
            shown ? shown->findChild<DesktopButton *>(QStringLiteral("material-issue-detail-edit")) : nullptr;
        return outboundEdit && outboundEdit->text() == QStringLiteral("编辑出库申请");
    }));
    QVERIFY(world.page->detailDialog()->findChild<DesktopButton *>(
        QStringLiteral("material-issue-detail-delete")));
}

// Ticks two drafts, confirms the question and expects 10 - 2 = 8 applications to remain.
void TestDesktopMaterialIssueListPage::batchDeleteAsksAndDeletesDrafts()
{
    MaterialIssueListPageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("101"));
    world.tick(QStringLiteral("102"));
    world.find<DesktopButton>(QStringLiteral("material-issue-list-batch-delete"))->click();
    // Assigned inside the polled condition below, which ends as soon as the dialog is found, so
    // the pointer is set for the checks after it.
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = world.shownDialog(QStringLiteral("material-issue-delete-dialog"))); }));
    QCOMPARE(question->title(), QStringLiteral("批量删除出入库申请"));
    QCOMPARE(listDialogMessage(question), QStringLiteral("确定删除当前页选中的 2 条出入库申请吗？"));
    question->confirmButton()->click();
    // Idle is asked together with the total, so the checks below do not run between the deletion
    // and the end of the reload.
    QVERIFY(waitUntil([&] { return world.idle() && world.controller->total() == 8; }));
    // Deleted ids have to leave the selection too, or the next batch would still name them.
    QVERIFY(world.controller->selectedIds().isEmpty());
    // The reloaded list tells the result; no toast follows.
    QCOMPARE(shownToasts(world.page->window()), QStringList());
}

APP_TEST_MAIN(TestDesktopMaterialIssueListPage)
#include "test_desktop_material_issue_list_page.moc"
