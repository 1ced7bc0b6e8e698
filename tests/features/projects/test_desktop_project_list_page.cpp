/*
 * Checks the project list page as its user meets it: opened over a local service, driven by
 * clicks, ticks and filter choices, and judged by its cells, its dialogs, the stored workspace
 * context and the requests that reached the service. A ProjectListPageWorld holds the page with
 * its controller, context and approval state; a test seeds it, opens it, acts and waits until it
 * is idle. Faults are set before the action they are to disturb. Results that come over the
 * network are awaited with idle or waitUntil, while effects of a click or tick are mostly read at
 * once.
 */
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/projects/desktop_project_list_columns.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_toolbar.h"
#include "kit/timeline/desktop_workflow_timeline_header.h"
#include "project_list_page_world.h"

#include "service/fault.h"
#include "support/chosen_save_path.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

using Json = nlohmann::ordered_json;

// Three av projects: one of a customer, one of a peer company, one naming neither.
std::vector<Json> partyProjects()
{
    std::vector<Json> projects = generateProjects(3, true, 1);
    // Both profile ids are written for each project, so the party shown does not depend on what
    // the generator puts there.
    projects[0]["clientProfileId"] = "5000";
    projects[0]["peerProfileId"] = nullptr;
    projects[1]["clientProfileId"] = nullptr;
    projects[1]["peerProfileId"] = nullptr;
    projects[2]["clientProfileId"] = nullptr;
    projects[2]["peerProfileId"] = "7002";
    // The peer's name is what the client column must show for this project.
    projects[2]["peerName"] = "同行公司 2";
    return projects;
}

// The first project takes the less usual ways through the cells: a settled status, a receipt code
// shown as it is, an empty approval status and a date with T. The second has a date with a blank.
std::vector<Json> statusProjects()
{
    std::vector<Json> projects = generateProjects(2, false, 1);
    projects[0]["projectStatus"] = "settled";
    projects[0]["receiptStatus"] = "partial";
    projects[0]["approveStatus"] = "";
    projects[0]["establishDate"] = "2026-03-04T10:00:00";
    projects[1]["establishDate"] = "2026-03-05 08:30:00";
    return projects;
}

// Null when no such button exists, which lets a waiting test poll for one that appears later.
DesktopButton *button(ProjectListPageWorld &world, const QString &name)
{
    return world.find<DesktopButton>(name);
}

} // namespace

class TestDesktopProjectListPage final : public QObject
{
    Q_OBJECT

private slots:
    void factoryColumnsShowStoredClient();
    void avPartyColumns();
    void approvingFilterCodePerDomain_data();
    void approvingFilterCodePerDomain();
    void dateText_data();
    void dateText();
    void statusCellsAreTags();
    void tickingTwoRows();
    void withoutEditOrDeleteNoSelection();
    void batchDeleteOfLastPageGoesBack();
    void singleDeleteNamesTheProjectAndKeepsFailures();
    void detailScrollComesBackForTheSameProject();
    void closingDetailEarlySkipsApproval();
    void approvalSectionShowsTheWorkflow();
    void exportWritesTheAppliedList();
    void cancelledExportAsksForNoPlace();
    void dictionaryLinesFollowTheirLoads();
};

void TestDesktopProjectListPage::factoryColumnsShowStoredClient()
{
    ProjectListPageWorld world(false, statusProjects());
    QVERIFY(world.open());
    QCOMPARE(world.page->table()->columns().size(), 16);
    QVERIFY(!world.columnTitles().contains(QStringLiteral("类型")));
    QCOMPARE(world.columnTitles().last(), QStringLiteral("操作"));
    // Ids count from 1 but the generated names from 0, so project 1 belongs to 客户公司 0.
    QCOMPARE(world.cell(QStringLiteral("1"), QStringLiteral("clientName")), QStringLiteral("客户公司 0"));
}

void TestDesktopProjectListPage::avPartyColumns()
{
    ProjectListPageWorld world(true, partyProjects());
    QVERIFY(world.open());
    // One column more than the factory list: the type, placed between the project and the client
    // name.
    QCOMPARE(world.page->table()->columns().size(), 17);
    QCOMPARE(world.columnTitles().mid(0, 3),
             (QStringList{QStringLiteral("项目名称"), QStringLiteral("类型"), QStringLiteral("客户名称")}));
    // Reads type and name together, since both cells have to speak of the same party.
    const auto party = [&world](const char *id) {
        return QStringList{world.cell(QString::fromLatin1(id), QStringLiteral("partyType")),
                           world.cell(QString::fromLatin1(id), QStringLiteral("clientName"))};
    };
    QCOMPARE(party("1"), (QStringList{QStringLiteral("客户"), QStringLiteral("客户公司 0")}));
    // With neither id set, both cells fall back to a dash.
    QCOMPARE(party("2"), (QStringList{QStringLiteral("-"), QStringLiteral("-")}));
    // The peer's name stands in the client column, under the type 同行.
    QCOMPARE(party("3"), (QStringList{QStringLiteral("同行"), QStringLiteral("同行公司 2")}));
    // The type column offers no sort, although the name column beside it does.
    QVERIFY(!world.column(QStringLiteral("partyType"))->onSort);
    QVERIFY(world.column(QStringLiteral("clientName"))->onSort);
}

void TestDesktopProjectListPage::approvingFilterCodePerDomain_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("sent");
    // The same filter is checked in both domains, but its code differs: approving for the factory,
    // pending for av.
    QTest::newRow("factory") << false << QStringLiteral("approving");
    QTest::newRow("av") << true << QStringLiteral("pending");
}

void TestDesktopProjectListPage::approvingFilterCodePerDomain()
{
    QFETCH(bool, av);
    QFETCH(QString, sent);
    ProjectListPageWorld world(av);
    QVERIFY(world.open());
    auto *select = world.find<DesktopSelectFilter>(QStringLiteral("desktop-project-list-approve-status"));
    QVERIFY(select);
    // Picks the option by the code it sends, not by its label.
    QVERIFY(chooseOption(select, sent));
    // A choice is only a draft until the search.
    QCOMPARE(world.controller->query().approveStatus, QString());
    // The choice is kept in the workspace context under a draft key, while the controller's query
    // is still empty.
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.approveStatus")), sent);
    // The search turns the draft into the applied query and loads the list.
    world.page->search();
    QVERIFY(world.idle());
    // Looks at the last list request, as opening the page has sent one without the filter.
    QCOMPARE(world.listRequests().back().queryValue("approveStatus"),
             std::optional<std::string>(sent.toStdString()));
    QCOMPARE(world.controller->total(), 6);
    // The rows come back filtered by the service, so each one carries the code that was sent.
    for (const DesktopProjectListRow &row : world.controller->rows()) {
        QCOMPARE(row.approveStatus, sent);
    }
}

void TestDesktopProjectListPage::dateText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // The text is cut to its first ten characters only where a dashed date is followed by a blank
    // or a T: "2026-03-04 10:00:00" becomes "2026-03-04".
    QTest::newRow("blank") << "2026-03-04 10:00:00"
                           << "2026-03-04";
    QTest::newRow("T") << "2026-03-04T10:00:00Z"
                       << "2026-03-04";
    QTest::newRow("date only") << "2026-03-04"
                               << "2026-03-04";
    // A date with slashes is not recognised and is shown whole, time included.
    QTest::newRow("slashes") << "2026/03/04 10:00:00"
                             << "2026/03/04 10:00:00";
    // The character after the date decides: with an X there nothing is cut off.
    QTest::newRow("other suffix") << "2026-03-04X"
                                  << "2026-03-04X";
}

void TestDesktopProjectListPage::dateText()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(DesktopProjectListColumns::dateText(stored), shown);
}

void TestDesktopProjectListPage::statusCellsAreTags()
{
    ProjectListPageWorld world(false, statusProjects());
    QVERIFY(world.open());
    const QString id = QStringLiteral("1");
    // One date is stored with a T and the other with a blank; both cells show the day alone.
    QCOMPARE(world.cell(id, QStringLiteral("establishDate")), QStringLiteral("2026-03-04"));
    QCOMPARE(world.cell(QStringLiteral("2"), QStringLiteral("establishDate")), QStringLiteral("2026-03-05"));

    // Builds the cell straight from the column, because the tag's colours are not part of the
    // cell's text. Gives nullopt unless the cell is made of exactly one tag. The key has to name a
    // column with a cell builder and an index, as both are used unchecked.
    const auto tagOf = [&world, &id](const QString &key) -> std::optional<DesktopTableCellTag> {
        const DesktopTableColumn *column = world.column(key);
        const std::optional<DesktopTableCell> cell = column->cellBuilder(world.row(id), *column->cellIndex);
        if (!cell || cell->kind != DesktopTableCell::Kind::Tags || cell->tags.size() != 1) {
            return std::nullopt;
        }
        return cell->tags.front();
    };
    const std::optional<DesktopTableCellTag> project = tagOf(QStringLiteral("projectStatus"));
    QVERIFY(project);
    QCOMPARE(project->label, QStringLiteral("已结算"));
    // Compared with a tag built for the same tone, so the test does not repeat a colour value.
    QCOMPARE(project->colors.text, DesktopTableCellTag::tone(QString(), DesktopTagTone::Success).colors.text);
    const std::optional<DesktopTableCellTag> receipt = tagOf(QStringLiteral("receiptStatus"));
    QVERIFY(receipt);
    // The label is the stored code itself, in the neutral Info tone.
    QCOMPARE(receipt->label, QStringLiteral("partial"));
    QCOMPARE(receipt->colors.text, DesktopTableCellTag::tone(QString(), DesktopTagTone::Info).colors.text);
    // An empty status gives no tag at all, just the plain dash.
    QVERIFY(!tagOf(QStringLiteral("approveStatus")));
    QCOMPARE(world.cell(id, QStringLiteral("approveStatus")), QStringLiteral("-"));
}

void TestDesktopProjectListPage::tickingTwoRows()
{
    ProjectListPageWorld world;
    QVERIFY(world.open());
    auto *edit = button(world, QStringLiteral("desktop-project-list-edit"));
    auto *batch = button(world, QStringLiteral("desktop-project-list-batch-delete"));
    QVERIFY(edit && batch);
    // Batch deletion stays hidden until a row is ticked.
    QVERIFY(batch->isHidden());
    const QString first = world.page->table()->rows().at(0).id;
    const QString second = world.page->table()->rows().at(1).id;
    world.tick(first);
    // Editing needs exactly one ticked row: it is active with one and inactive again with two.
    QVERIFY(edit->isActive());
    QCOMPARE(batch->text(), QStringLiteral("批量删除（1）"));
    world.tick(second);
    QVERIFY(!edit->isActive());
    QVERIFY(!batch->isHidden());
    QCOMPARE(batch->text(), QStringLiteral("批量删除（2）"));
    QCOMPARE(world.page->table()->selection().selectedIds, (QSet<QString>{first, second}));

    // A second tick on the same row takes it out of the selection, which leaves one row and makes
    // editing possible again.
    world.tick(second);
    edit->click();
    QCOMPARE(world.edited.size(), 1);
    // The edit action hands over the row that is still ticked, not the one ticked last.
    QCOMPARE(world.edited.front().projectId, first);

    // Ticks two rows again, so that the refresh below has a selection to clear.
    world.tick(second);
    world.fixture.service.clearRequests();
    auto *refresh = world.find<QAbstractButton>(QStringLiteral("desktop-project-list-refresh"));
    refresh->click();
    QVERIFY(world.idle());
    // The requests were cleared just before, so this counts the refresh alone.
    QCOMPARE(world.listRequests().size(), std::size_t(1));
    QVERIFY(world.page->selectedIds().isEmpty());
    QVERIFY(batch->isHidden());
}

void TestDesktopProjectListPage::withoutEditOrDeleteNoSelection()
{
    ProjectListPageWorld world;
    // Opens the page with all three flags off. The first is the right to delete, as the later
    // steps of this test show.
    QVERIFY(world.open(world.inputs(false, false, false)));
    QVERIFY(!world.page->table()->selection().showsCheckboxes());
    // Without checkboxes a tick must have no effect.
    world.tick(world.page->table()->rows().at(0).id);
    QVERIFY(world.page->selectedIds().isEmpty());
    auto *toolbar = world.find<DesktopListToolbar>(QStringLiteral("desktop-project-list-toolbar"));
    QVERIFY(toolbar->leadingGroup()->isHidden());
    // Only the group for the selection goes away; refresh sits in the trailing group and stays.
    QVERIFY(!toolbar->trailingGroup()->isHidden());
    QVERIFY(world.find<QWidget>(QStringLiteral("desktop-project-list-refresh"))->isVisible());

    // The shell grants the rights later: the page follows its new inputs.
    world.page->setInputs(world.inputs(true, false, false));
    QVERIFY(world.page->table()->selection().showsCheckboxes());
    // The right by itself does not show the group; it takes a ticked row as well.
    QVERIFY(toolbar->leadingGroup()->isHidden());
    world.tick(world.page->table()->rows().at(0).id);
    QVERIFY(!toolbar->leadingGroup()->isHidden());
    QVERIFY(!button(world, QStringLiteral("desktop-project-list-batch-delete"))->isHidden());
}

void TestDesktopProjectListPage::batchDeleteOfLastPageGoesBack()
{
    ProjectListPageWorld world;
    DesktopWorkspaceContextSnapshot::Changes stored;
    // Stored before the page opens, so the page has to start from the context's page instead of
    // the first.
    stored.page = 3;
    world.context.update(world.context.snapshot().copyWith(stored));
    QVERIFY(world.open());
    QCOMPARE(world.controller->query().pageNum, 3);
    // 23 projects at 10 a page leave 3 for the last page.
    QCOMPARE(world.page->table()->rows().size(), 3);
    QCOMPARE(world.page->table()->rows().front().id, QStringLiteral("3"));
    // Each tick rebuilds the table's rows: walk a copy.
    const QList<DesktopTableRowData> rows = world.page->table()->rows();
    for (const DesktopTableRowData &row : rows) {
        world.tick(row.id);
    }
    button(world, QStringLiteral("desktop-project-list-batch-delete"))->click();
    auto *dialog = world.find<DesktopModalDialog>(QStringLiteral("desktop-project-delete-dialog"));
    QVERIFY(dialog);
    // The dialog names the number of ticked rows, not the total of the list.
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("desktop-modal-message"))->text(),
             QStringLiteral("确定删除当前页选中的 3 个项目吗？"));
    dialog->confirmButton()->click();
    // The dialog closes only after the delete was answered, so its absence is awaited before the
    // list is checked.
    QVERIFY(waitUntil(
        [&] { return !world.find<DesktopModalDialog>(QStringLiteral("desktop-project-delete-dialog")); }));
    QVERIFY(world.idle());
    // One request for all three, with the ids as 1,2,3 although the table starts with 3.
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/erp/project/1,2,3"), std::size_t(1));
    // Page 3 is empty now, so the controller goes back to page 2 and the context follows it. The
    // total is 23 - 3 = 20.
    QCOMPARE(world.controller->query().pageNum, 2);
    QCOMPARE(world.context.snapshot().page(), 2);
    QCOMPARE(world.controller->total(), 20);
    // The deleted ids may stay neither ticked nor stored as the selected row.
    QVERIFY(world.page->selectedIds().isEmpty());
    QVERIFY(!world.context.snapshot().selectedRowId());
}

void TestDesktopProjectListPage::singleDeleteNamesTheProjectAndKeepsFailures()
{
    ProjectListPageWorld world;
    QVERIFY(world.open());
    const QString id = world.page->table()->rows().front().id;
    world.page->openDetail(id);
    QVERIFY(world.idle());
    DesktopButton *remove = nullptr;
    // The button belongs to the detail, which is filled only after its request was answered.
    QVERIFY(waitUntil([&] {
        remove = button(world, QStringLiteral("desktop-project-detail-delete"));
        return remove && remove->isVisible();
    }));
    // The service answers the DELETE with a failure in the envelope, whose message the dialog has
    // to show.
    world.fixture.service.fault("DELETE", "/erp/project/*", Fault::envelopeCode(500, "项目已被引用"));
    remove->click();
    auto *dialog = world.find<DesktopModalDialog>(QStringLiteral("desktop-project-delete-dialog"));
    QVERIFY(dialog);
    // The newest message label; a replaced one may still wait for its deletion.
    const auto message = [&dialog] {
        const QList<QLabel *> labels =
            dialog->findChildren<QLabel *>(QStringLiteral("desktop-modal-message"));
        return labels.isEmpty() ? QString() : labels.last()->text();
    };
    QVERIFY2(message().contains(QStringLiteral("确定删除项目“项目 %1”吗？").arg(id)), qPrintable(message()));
    dialog->confirmButton()->click();
    // The failure is shown in the dialog itself, which stays open and is not busy, so the user can
    // confirm again. The detail behind it stays open too.
    QVERIFY(waitUntil([&] { return message().contains(QStringLiteral("项目已被引用")); }));
    QVERIFY(!dialog->isBusy());
    QVERIFY(world.find<DesktopModalDialog>(QStringLiteral("desktop-project-delete-dialog")));
    QVERIFY(world.page->isDetailOpen());

    // The right goes away while the dialog is up.
    world.page->setInputs(world.inputs(false));
    dialog->confirmButton()->click();
    // The right is checked again at the moment of confirming. The refusal is there at once and
    // sends nothing, so the count below stays at the one failed request.
    QVERIFY(message().contains(QStringLiteral("当前无删除权限")));
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/erp/project/" + id.toStdString()),
             std::size_t(1));
}

void TestDesktopProjectListPage::detailScrollComesBackForTheSameProject()
{
    ProjectListPageWorld world;
    DesktopWorkspaceContextSnapshot::Changes stored;
    // Puts a remembered project and its scroll position into the context before the page reads it.
    stored.selectedRowId = std::optional<QString>(QStringLiteral("20"));
    stored.detailScrollOffset = 150;
    world.context.update(world.context.snapshot().copyWith(stored));
    QVERIFY(world.open());
    // The remembered row is highlighted as soon as the page is open, before any detail is opened.
    QCOMPARE(world.page->highlightedRow(), std::optional<QString>(QStringLiteral("20")));

    // Opens a detail, reads its scroll position and closes it again. Gives nullopt when the detail
    // or its history did not load, -1 when the content fits and cannot scroll, and otherwise the
    // position.
    const auto openAndScroll = [&world](const QString &id) -> std::optional<int> {
        world.page->openDetail(id);
        if (!world.idle() || !waitUntil([&world] {
                DesktopDetailDialog *dialog = world.page->detailDialog();
                return dialog && dialog->state() == DesktopDetailDialogState::Content;
            })) {
            return std::nullopt;
        }
        // The approval section reads the history on its own; a busy machine may not have sent it yet.
        if (!waitUntil([&world, &id] { return world.historyReads(id) >= 1; })) {
            return std::nullopt;
        }
        // Leaves the event loop time for the layout and for putting the scroll position back.
        QTest::qWait(50);
        // Both values are read before the dialog is closed, as they belong to its scroll area.
        const int value = world.page->detailDialog()->contentScrollArea()->verticalScrollBar()->value();
        const int maximum = world.page->detailDialog()->contentScrollArea()->verticalScrollBar()->maximum();
        world.page->detailDialog()->closeAction()->click();
        waitUntil([&world] { return !world.page->isDetailOpen(); });
        return maximum > 0 ? value : -1;
    };
    const std::optional<int> same = openAndScroll(QStringLiteral("20"));
    QVERIFY(same);
    // Without a scroll range there is no position to compare, so the rest is skipped rather than
    // failed.
    if (*same < 0) {
        QSKIP("the detail fits its dialog at this font size");
    }
    QCOMPARE(*same, 150);
    // Putting the scroll position back must not read the approval history a second time.
    QCOMPARE(world.historyReads(QStringLiteral("20")), std::size_t(1));
    QCOMPARE(world.approval->currentEntry(),
             std::optional(ApprovalDetailEntry::business(QStringLiteral("20"), QStringLiteral("project"))));
    // The offset belongs to project 20. Another project starts at the top and takes its place as
    // the selected row.
    QCOMPARE(openAndScroll(QStringLiteral("21")), std::optional<int>(0));
    QCOMPARE(world.context.snapshot().selectedRowId(), std::optional<QString>(QStringLiteral("21")));
}

void TestDesktopProjectListPage::closingDetailEarlySkipsApproval()
{
    ProjectListPageWorld world;
    QVERIFY(world.open());
    const QString id = world.page->table()->rows().front().id;
    // Holds the detail's reply back for 300 ms, so that the dialog can be closed while it still
    // shows its loading state.
    world.fixture.service.fault("GET", "/erp/project/" + id.toStdString(), Fault::delay(300));
    world.page->openDetail(id);
    QVERIFY(world.page->detailDialog());
    QCOMPARE(world.page->detailDialog()->state(), DesktopDetailDialogState::Loading);
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    // The reply still reaches the controller after the dialog is gone; only then can the page
    // wrongly start the approval.
    QVERIFY(waitUntil([&] { return world.controller->detail().has_value(); }));
    // Gives such a start time to show itself before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!world.approval->currentEntry());
}

void TestDesktopProjectListPage::approvalSectionShowsTheWorkflow()
{
    ProjectListPageWorld world;
    QVERIFY(world.open());
    const QString id = world.page->table()->rows().front().id;
    world.page->openDetail(id);
    DesktopApprovalSection *section = nullptr;
    // Waits for the timeline state and for a comment item as well, so that the headers are not
    // counted before both kinds of entry are there. On a timeout the approval's own error is
    // printed.
    QVERIFY2(waitUntil([&] {
                 section = world.find<DesktopApprovalSection>(QStringLiteral("desktop-approval-section"));
                 return section && section->state() == DesktopApprovalSection::State::Timeline &&
                        section->findChild<DesktopApprovalCommentTimelineItem *>();
             }),
             qPrintable(world.approval->error().value_or(QStringLiteral("no error"))));
    // Two history entries and the comment after them in time; a body replaced on a late change is
    // gone once its deletion ran.
    QVERIFY(waitUntil(
        [section] { return section->findChildren<DesktopWorkflowTimelineHeader *>().size() == 3; }));
    // All label texts are joined, so the checks do not depend on which label holds a name or a
    // comment.
    QStringList texts;
    for (const QLabel *label : section->findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    const QString shown = texts.join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(QStringLiteral("李四、王五")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("请补充合同附件")), qPrintable(shown));
    // Showing history and comments together takes a single read of the history.
    QCOMPARE(world.historyReads(id), std::size_t(1));
}

void TestDesktopProjectListPage::exportWritesTheAppliedList()
{
    ProjectListPageWorld world;
    QVERIFY(world.open());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("projects.xlsx"));
    QList<DesktopSaveDialogRequest> asked;
    // Stands in for the system's save dialog, which a test could not answer; it counts the
    // requests and gives the path.
    world.page->setSaveLocationChooser([&asked, path](DesktopSaveDialogRequest request) {
        asked.append(request);
        return chosenPath(path);
    });
    auto *exportButton = world.find<QAbstractButton>(QStringLiteral("desktop-project-list-export"));
    QVERIFY(exportButton && exportButton->isVisible());
    QStringList progress;
    auto *text = world.find<QLabel>(QStringLiteral("desktop-export-progress-text"));
    // Leaves out the request that opening the page sent.
    world.fixture.service.clearRequests();
    exportButton->click();
    // The export has begun when click returns, and the button is off so that no second one can
    // start.
    QVERIFY(world.page->isExporting());
    QVERIFY(!exportButton->isEnabled());
    // The texts are gathered by polling, so one that is replaced quickly can be missed. That is
    // why only the first is compared below.
    QVERIFY(waitUntil([&] {
        if (text && !text->text().isEmpty() && !progress.contains(text->text())) {
            progress.append(text->text());
        }
        return !world.page->isExporting();
    }));
    QCOMPARE(progress.front(), QStringLiteral("正在导出"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().title, QStringLiteral("保存项目立项"));
    QVERIFY(QFile::exists(path));
    // Every page of the applied query, 10 rows a request.
    QCOMPARE(world.listRequests().size(), std::size_t(3));
    QVERIFY(exportButton->isEnabled());
}

void TestDesktopProjectListPage::cancelledExportAsksForNoPlace()
{
    ProjectListPageWorld world;
    QVERIFY(world.open());
    int asked = 0;
    world.page->setSaveLocationChooser([&asked](DesktopSaveDialogRequest) {
        ++asked;
        return chosenPath(std::nullopt);
    });
    // Holds the first page back for 200 ms, so that the cancel surely meets a running export.
    world.fixture.service.fault("GET", "/erp/project/list", Fault::delay(200));
    world.find<QAbstractButton>(QStringLiteral("desktop-project-list-export"))->click();
    auto *cancel = world.find<QAbstractButton>(QStringLiteral("desktop-export-cancel"));
    QVERIFY(cancel && cancel->isVisible());
    cancel->click();
    QVERIFY(waitUntil([&] { return !world.page->isExporting(); }));
    // The place is asked for only after all rows are read, so a cancelled export never gets there.
    QCOMPARE(asked, 0);
    // The cancel button is shown only while an export runs.
    QVERIFY(!cancel->isVisible());
}

void TestDesktopProjectListPage::dictionaryLinesFollowTheirLoads()
{
    ProjectListPageWorld world;
    // Both faults are set before the page opens, as its first load already asks for the
    // dictionaries.
    for (const char *type : {"erp_invoice_status", "erp_receipt_status"}) {
        world.fixture.service.fault("GET", std::string("/system/dict/data/type/") + type,
                                    Fault::envelopeCode(500, "字典服务不可用"));
    }
    QVERIFY(world.open());
    // False for a line that does not exist as well as for a hidden one.
    const auto shown = [&world](const char *name) {
        QWidget *line = world.find<QWidget>(QString::fromLatin1(name));
        return line && line->isVisible();
    };
    QVERIFY(waitUntil([&] {
        return shown("desktop-project-list-receipt-status-retry") &&
               shown("desktop-project-list-invoice-status-retry");
    }));
    // A dictionary shows either its loading line or its retry link, not both.
    QVERIFY(!shown("desktop-project-list-receipt-status-loading"));
    QVERIFY(!shown("desktop-project-list-invoice-status-loading"));
    QCOMPARE(world.find<DesktopButton>(QStringLiteral("desktop-project-list-receipt-status-retry"))->text(),
             QStringLiteral("回款状态加载失败，重试"));
    QCOMPARE(world.find<DesktopButton>(QStringLiteral("desktop-project-list-invoice-status-retry"))->text(),
             QStringLiteral("发票状态加载失败，重试"));
    // The loading line is still there but hidden, so the checks above did not pass merely because
    // it could not be found.
    QVERIFY(world.find<QLabel>(QStringLiteral("desktop-project-list-invoice-status-loading")));
    // Lets the page paint before its picture is saved.
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(world.page->window(), QStringLiteral("project-list-dictionaries-failed.png")));

    // Each link loads its own dictionary again.
    world.find<DesktopButton>(QStringLiteral("desktop-project-list-receipt-status-retry"))->click();
    QVERIFY(waitUntil([&] { return !shown("desktop-project-list-receipt-status-retry"); }));
    // The link is hidden as soon as the new load starts, so the end of that load has to be awaited
    // separately.
    QVERIFY(waitUntil([&] { return !world.controller->isReceiptStatusLoading(); }));
    // The fault was used up by the first load, so this one succeeds and clears the error.
    QVERIFY(!world.controller->receiptStatusError());
    // The two dictionaries keep separate states: the invoice link stays until it is clicked
    // itself.
    QVERIFY(shown("desktop-project-list-invoice-status-retry"));
}

// The test class is declared in this source file, so its generated .moc is included at the end,
// after the class is complete.
APP_TEST_MAIN(TestDesktopProjectListPage)
#include "test_desktop_project_list_page.moc"
