/*
 * Drives the offset dashboard page against a local test service and checks both what it shows and
 * what it sends. PageWorld owns the service, the controller over its repository, the workspace
 * context and the page; a test may seed the context first, then calls open(), which builds the
 * page and waits for the first load. After that the tests call the page's methods or click in its
 * dialogs, wait for toasts or tables, and read the recorded requests, the context or the saved
 * workbook. Loads and dialogs finish through the event loop, so results are waited for before they
 * are read.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/dashboards/offset/pages/desktop_av_offset_dashboard_page.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/table/desktop_data_table.h"
#include "offset_test_world.h"

#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// The page over the local service's offset dashboard in a window of its own; the export saves where
// `savePath` says.
struct PageWorld
{
    // The order of the members matters: the controller works on the service's repository and the
    // page on the controller and the context, so each is declared after what it uses.
    OffsetTestWorld service;
    std::unique_ptr<AvOffsetDashboardController> controller;
    DesktopWorkspaceContextController context;
    std::unique_ptr<DesktopAvOffsetDashboardPage> page;
    std::optional<QString> savePath;

    explicit PageWorld(OffsetDashboardRoutesSeed seed = sampleOffsetDashboardSeed())
        : service(std::move(seed))
    {
        controller = std::make_unique<AvOffsetDashboardController>(service.repository());
    }

    // Members are destroyed in reverse order, which would drop savePath before the page. The
    // page's save chooser reads savePath through this world, so the page goes first.
    ~PageWorld() { page.reset(); }

    // The world comes in as a parameter because a coroutine copies its parameters into its own
    // frame; the captures of a lambda coroutine would be gone with the lambda.
    static QCoro::Task<std::optional<QString>> answer(PageWorld *world)
    {
        const std::optional<QString> path = world->savePath;
        co_return path;
    }

    bool open()
    {
        // The page is built here and not in the constructor, so that a test can put filters into
        // the context before the page reads them.
        page = std::make_unique<DesktopAvOffsetDashboardPage>(
            DesktopAvOffsetDashboardPage::Inputs{controller.get(), &context, nullptr});
        page->setSaveLocationChooser([this](DesktopSaveDialogRequest) { return answer(this); });
        page->resize(1400, 900);
        page->show();
        // Waits for a summary as well as the end of loading, since not loading is also true before
        // the first request has started. A false return means the load did not finish in time.
        return waitUntil([this] { return controller->summary() && !controller->isLoading(); });
    }

    // Looks again on each turn until a visible dialog of that name is there, so it can be called
    // right after the action that opens one. Hidden dialogs of the same name are passed over, and
    // with several visible the last one found wins. Returns null when the wait runs out.
    DesktopModalDialog *modal(const QString &name) const
    {
        DesktopModalDialog *found = nullptr;
        waitUntil([&] {
            for (DesktopModalDialog *dialog : page->window()->findChildren<DesktopModalDialog *>(name)) {
                if (dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        });
        return found;
    }

    DesktopDetailDialog *detailDialog(const QString &name) const
    {
        DesktopDetailDialog *found = nullptr;
        waitUntil([&] {
            for (DesktopDetailDialog *dialog : page->window()->findChildren<DesktopDetailDialog *>(name)) {
                // Being visible is not enough: the dialog must have reached its content state, as
                // the tests go on to look for tables and buttons inside it.
                if (dialog->isVisible() && dialog->state() == DesktopDetailDialogState::Content) {
                    found = dialog;
                }
            }
            return found != nullptr;
        });
        return found;
    }

    // Answers the remark dialog with the text, or cancels it.
    bool answerRemark(const std::optional<QString> &remark) const
    {
        // True says only that a button was clicked, not that the remark was accepted: a blank one
        // also returns true and leaves the dialog open. False means no dialog came up.
        DesktopModalDialog *dialog = modal(QStringLiteral("av-offset-remark-dialog"));
        if (!dialog) {
            return false;
        }
        if (!remark) {
            dialog->cancelButton()->click();
            return true;
        }
        dialog->findChild<DesktopTextInput *>(QStringLiteral("av-offset-remark"))->setText(*remark);
        dialog->confirmButton()->click();
        return true;
    }

    bool toast(const QString &text) const
    {
        return waitUntil([&] { return toastEndingIn(page->window(), text); });
    }

    QStringList tableIds(const QString &name) const
    {
        QStringList ids;
        for (DesktopDataTable *table : page->findChildren<DesktopDataTable *>(name)) {
            // Tables of a layout that is no longer shown may still exist, so only visible ones
            // count. Ids from several tables of one name are joined in the order found.
            if (table->isVisible()) {
                for (const DesktopTableRowData &row : table->rows()) {
                    ids.append(row.id);
                }
            }
        }
        return ids;
    }
};

bool saveDesktopAvOffsetDashboardScreen(QWidget *widget, const QString &name)
{
    // Keeps the event loop running for a moment so that layout and painting can catch up before
    // the picture is taken.
    QTest::qWait(150);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The offset dashboard page: its restored state, the three layouts, picking and submitting an offset
// with its refusals, the export, and the records and detail dialogs with the resubmission.
class TestDesktopAvOffsetDashboardPage final : public QObject
{
    Q_OBJECT

private slots:
    void restoresAndStoresItsState();
    void layoutsShowTheShownGroups();
    void submitChecksThenSends();
    void exportWritesBothLists();
    void recordsAndDetailWithResubmission();
};

void TestDesktopAvOffsetDashboardPage::restoresAndStoresItsState()
{
    PageWorld world;
    // The context stores each filter as text, the page size too. This has to be in place before
    // open(), which builds the page that restores it.
    DesktopWorkspaceContextSnapshot::Filters filters;
    filters.insert(QStringLiteral("layout"), QStringLiteral("stacked"));
    filters.insert(QStringLiteral("pageSize"), QStringLiteral("10"));
    filters.insert(QStringLiteral("peerDraft"), QStringLiteral("恒通"));
    filters.insert(QStringLiteral("statusDraft"), QStringLiteral("unoffset"));
    filters.insert(QStringLiteral("beginDraft"), QStringLiteral("2026-11-01"));
    filters.insert(QStringLiteral("endDraft"), QStringLiteral("2026-11-30"));
    world.context.update(world.context.snapshot().copyWith({.filters = filters, .page = 2}));
    QVERIFY(world.open());
    QCOMPARE(world.page->layoutMode(), QStringLiteral("stacked"));
    QCOMPARE(world.page->groupsPerPage(), 10);
    QCOMPARE(world.page->peerFilter()->text(), QStringLiteral("恒通"));
    QCOMPARE(world.page->statusDraft(), QStringLiteral("unoffset"));
    QVERIFY(world.page->rangeDraft());
    // The drafts are not applied before a search.
    QVERIFY(world.service.requests("GET", "/summary").back().query.empty());
    world.page->search();
    QVERIFY(waitUntil([&] { return !world.controller->isLoading(); }));
    // The search turns the drafts into query fields under the service's names, for example
    // beginDraft into beginDate.
    QCOMPARE(world.service.requests("GET", "/summary").back().query,
             (ServiceFields{{"peerName", "恒通"},
                            {"offsetStatus", "unoffset"},
                            {"beginDate", "2026-11-01"},
                            {"endDate", "2026-11-30"}}));
    world.page->setLayoutMode(QStringLiteral("flat"));
    // The page is destroyed first, so the snapshot shows what outlives it.
    world.page.reset();
    const auto stored = world.context.snapshot().filters();
    QCOMPARE(stored.value("layout"), QStringLiteral("flat"));
    QCOMPARE(stored.value("pageSize"), QStringLiteral("10"));
    QCOMPARE(stored.value("beginDraft"), QStringLiteral("2026-11-01"));
    // The context started at page 2; after the search the stored page is back at 1.
    QCOMPARE(world.context.snapshot().page(), 1);
}

void TestDesktopAvOffsetDashboardPage::layoutsShowTheShownGroups()
{
    PageWorld world;
    QVERIFY(world.open());
    // Two peers unoffset, a project without peer, one peer's offset rows last.
    QCOMPARE(world.page->shownGroups().size(), 4);
    QCOMPARE(world.page->shownGroups().back().offsetStatus, QStringLiteral("offset"));
    // The tables are filled after the load has ended, so their rows are waited for. The ids are
    // the group key plus the row's position.
    QVERIFY(waitUntil([&] {
        return world.tableIds(QStringLiteral("group-peer:7001:unoffset")) ==
               QStringList{"peer:7001:unoffset:0", "peer:7001:unoffset:1"};
    }));
    world.page->setLayoutMode(QStringLiteral("stacked"));
    QVERIFY(waitUntil([&] { return !world.tableIds(QStringLiteral("project-list")).isEmpty(); }));
    // The stacked layout joins the shown groups into one list for each side and keeps the group
    // order, which is why the offset project 2103 comes last and not between 2102 and 2104.
    QCOMPARE(world.tableIds(QStringLiteral("project-list")),
             (QStringList{"2101", "2105", "2102", "2104", "2103"}));
    QCOMPARE(world.tableIds(QStringLiteral("payable-list")), (QStringList{"K-1", "K-2", "K-3"}));
    // Two groups to a page split the four into two pages; the second starts with the third group,
    // the project without a peer.
    world.page->setGroupPage(2, 2);
    QCOMPARE(world.page->shownGroups().size(), 2);
    QCOMPARE(world.page->shownGroups().front().key, QStringLiteral("project:2104:unoffset"));
}

void TestDesktopAvOffsetDashboardPage::submitChecksThenSends()
{
    PageWorld world;
    QVERIFY(world.open());
    QVERIFY(!world.page->submitButton()->isActive());
    // One side alone must be refused even when startSubmit is called directly, not through the
    // button.
    world.page->toggleProject(QStringLiteral("2101"));
    world.page->startSubmit();
    QVERIFY(world.toast(QStringLiteral("请同时选择立项项目和同行挂账")));
    // K-2 belongs to another peer than project 2101, so both sides are filled but the peers clash.
    world.page->togglePayable(QStringLiteral("K-2"));
    world.page->startSubmit();
    QVERIFY(world.toast(QStringLiteral("两侧数据必须属于同一个同行客户")));
    // Toggling the same two again empties the selection, so the next step starts with nothing
    // picked.
    world.page->togglePayable(QStringLiteral("K-2"));
    world.page->toggleProject(QStringLiteral("2101"));

    // 星耀舞美: 800.50 against 799.50, a remark is needed.
    world.page->toggleComparisonRow(QStringLiteral("peer:7002:unoffset:0"));
    QCOMPARE(world.page->selection().projectIds, QSet<QString>{QStringLiteral("2102")});
    QCOMPARE(world.page->selection().payableKeys, QSet<QString>{QStringLiteral("K-2")});
    QVERIFY(world.page->submitButton()->isActive());
    QVERIFY(saveDesktopAvOffsetDashboardScreen(world.page.get(), QStringLiteral("av-offset-dashboard")));
    world.page->startSubmit();
    // Spaces alone don't count as a remark. The click goes through, but the submission does not.
    QVERIFY(world.answerRemark(QStringLiteral("   ")));
    // Refused in the dialog, which stays open for the remark.
    DesktopModalDialog *asking = world.modal(QStringLiteral("av-offset-remark-dialog"));
    QVERIFY(asking);
    QCOMPARE(asking->findChild<DesktopFormField *>()->error(),
             QStringLiteral("立项金额与挂账金额存在差异时必须填写备注"));
    // The refusal happens on the page, so nothing has reached the service yet.
    QCOMPARE(world.service.count("POST", "/submit"), std::size_t(0));
    QVERIFY(world.answerRemark(QStringLiteral("差一元运费")));
    QVERIFY(world.toast(QStringLiteral("同行冲账已提交")));
    // The body is compared as text, so the order of the fields counts as well as their values.
    QCOMPARE(QString::fromStdString(world.service.requests("POST", "/submit").back().json().dump()),
             QStringLiteral(R"({"peerProfileId":"7002","projectIds":["2102"],"payableRecordKeys":["K-2"],)"
                            R"("remark":"差一元运费"})"));
    // A submission that succeeded clears both sides, so the same rows are not left picked for a
    // second one.
    QVERIFY(world.page->selection().projectIds.isEmpty() && world.page->selection().payableKeys.isEmpty());
}

void TestDesktopAvOffsetDashboardPage::exportWritesBothLists()
{
    PageWorld world;
    QVERIFY(world.open());
    QTemporaryDir dir;
    // Must be set before startExport, because the chooser reads it when the page asks where to
    // save.
    world.savePath = dir.filePath(QStringLiteral("同行看板.xlsx"));
    world.page->startExport();
    QVERIFY(world.toast(QStringLiteral("同行看板已导出")));
    // Read after the toast, which tells that the export is done.
    const QStringList lines = workbookReadBack(*world.savePath);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(lines[0], QStringLiteral("已结算立项,同行挂账"));
    QCOMPARE(lines[2], QStringLiteral("项目 2101|恒通机电|1200.00|未冲账|2026-11-20"));
    // One line of sheet names, one of headings and the five projects make seven.
    QCOMPARE(lines.size(), 7);
}

void TestDesktopAvOffsetDashboardPage::recordsAndDetailWithResubmission()
{
    PageWorld world;
    QVERIFY(world.open());
    world.page->openRecords();
    DesktopDetailDialog *records = world.detailDialog(QStringLiteral("av-offset-records-dialog"));
    QVERIFY(records);
    QVERIFY(waitUntil([&] {
        return world.tableIds(QStringLiteral("av-offset-records-table")).size() == 3 ||
               records->findChild<DesktopDataTable *>() != nullptr;
    }));
    DesktopDataTable *table =
        records->findChild<DesktopDataTable *>(QStringLiteral("av-offset-records-table"));
    QVERIFY(table);
    QCOMPARE(table->rows().size(), 3);
    QCOMPARE(table->rows()[0].cells[5], QStringLiteral("已退回"));
    // This record shows "-" for its status, while a missing value in the first column shows the
    // longer dash.
    QCOMPARE(table->rows()[2].cells[5], QStringLiteral("-"));
    QCOMPARE(table->rows()[2].cells[0], QStringLiteral("—"));
    QVERIFY(saveDesktopAvOffsetDashboardScreen(world.page.get(), QStringLiteral("av-offset-records")));
    // The records dialog is closed before the detail is opened, so the detail does not come up
    // over it.
    records->closeAction()->click();

    world.page->openDetail(QStringLiteral("8001"));
    DesktopDetailDialog *detail = world.detailDialog(QStringLiteral("av-offset-detail-dialog"));
    QVERIFY(detail);
    QVERIFY(waitUntil(
        [&] { return detail->findChild<DesktopDataTable *>(QStringLiteral("av-offset-detail-table")); }));
    const DesktopDataTable *sources =
        detail->findChild<DesktopDataTable *>(QStringLiteral("av-offset-detail-table"));
    // Three projects stand against the single payable K-9, so the third row has only dashes on the
    // payable side.
    QCOMPARE(sources->rows().size(), 3);
    QCOMPARE(sources->rows()[2].cells.mid(3), (QStringList{"—", "—", "—"}));
    auto *again = detail->findChild<DesktopButton *>(QStringLiteral("av-offset-resubmit"));
    QVERIFY(again);
    QVERIFY(saveDesktopAvOffsetDashboardScreen(world.page.get(), QStringLiteral("av-offset-detail")));
    again->click();
    QVERIFY(world.answerRemark(QStringLiteral("补充运输单据")));
    QVERIFY(world.toast(QStringLiteral("同行冲账已更新")));
    // Submitting again updates the record with PUT under its own offsetId, where a new offset goes
    // out as POST to /submit. The projects and payables come from the record, as nothing was
    // picked on the page, and the remark is the new text.
    QCOMPARE(
        QString::fromStdString(world.service.requests("PUT", "/records").back().json().dump()),
        QStringLiteral(R"({"offsetId":"8001","peerProfileId":"7001","projectIds":["2106","2107","2108"],)"
                       R"("payableRecordKeys":["K-9"],"remark":"补充运输单据"})"));
}

APP_TEST_MAIN(TestDesktopAvOffsetDashboardPage)
#include "test_desktop_av_offset_dashboard_page.moc"
