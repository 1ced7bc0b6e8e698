/*
 * Drives the worker attendance list, its audit dialog and its report preview through their real
 * widgets against a scripted service, then checks the texts shown, the controller's state and the
 * requests sent. Each test builds its own AttendanceWorld, may change the seed, set rights or
 * plant faults, and then calls show(), which waits for the first list. The report tests go on to
 * tick records, open the preview through a detached coroutine, edit and submit; the shared
 * optional that coroutine fills tells them whether the dialog has closed. Replies come
 * asynchronously, so the tests wait on conditions with waitUntil and use fixed waits mainly to
 * outlast a planted delay.
 */
#include "features/workers/desktop_worker_attendance_controller.h"
#include "features/workers/desktop_worker_report_generation_controller.h"
#include "features/workers/pages/desktop_worker_management_attendance.h"
#include "features/workers/pages/desktop_worker_report_preview_page.h"
#include "features/workers/worker_management_attendance_controller.h"
#include "features/workers/worker_management_report_generation_controller.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list_page/desktop_list_page.h"
#include "kit/select/desktop_option_select.h"
#include "kit/select/desktop_paged_option_select.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/time/desktop_date_range_filter.h"

#include "core/async/ignoring_failure.h"
#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "worker_service_world.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// These paths serve both to plant faults and to look up recorded requests, so they have to match
// what the client calls to the letter. With a wrong path, the checks that nothing was sent would
// hold without testing anything.
const std::string listPath = "/erp/worker/attendance/list";
const std::string projectsPath = "/erp/selector/project/options";
const std::string previewPath = "/erp/worker/attendance/report-preview";
const std::string submitPath = "/erp/worker/attendance/report-submit";

// The factory world with a window holding the attendance workspace over a controller of its own, and
// the audit right a test turns off.
struct AttendanceWorld
{
    // Makes only the window and the controller. The workspace waits for show(), which leaves a
    // test room to set mayAudit, change the seed, plant a fault or apply a filter first. The
    // controller is not tied to one workspace: projectMenuPages deletes a workspace and shows
    // another over the same controller.
    explicit AttendanceWorld(WorkerRoutesSeed seed = workerServiceSeed())
        : world(std::move(seed))
    {
        host.resize(1400, 900);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        const std::shared_ptr<WorkerManagementRepository> repository = world.repository();
        controller = std::make_unique<DesktopWorkerAttendanceController>(
            new WorkerManagementAttendanceController(repository), repository);
    }

    // Builds a workspace over the controller and returns true once its first list is in. A list
    // that stays empty ends in false, because the wait asks for a total above zero. To call it a
    // second time, delete the former workspace first, or both would sit in the window's layout.
    bool show(bool report = true)
    {
        DesktopWorkerAttendanceRights rights;
        // The audit right is a function that reads mayAudit whenever the workspace asks, while the
        // report right is a plain value fixed for the life of this workspace.
        rights.canAudit = [this] { return mayAudit; };
        rights.canGenerateReport = report;
        workspace = new DesktopWorkerManagementAttendance(controller.get(), rights, nullptr, &host);
        const std::shared_ptr<WorkerManagementRepository> repository = world.repository();
        // Each call of this factory makes a fresh report controller, so one preview inherits no
        // state from the last. The lambda holds the repository by shared pointer, which keeps it
        // alive as long as the factory is kept.
        workspace->setReportControllers([repository] {
            return new DesktopWorkerReportGenerationController(
                new WorkerManagementReportGenerationController(repository, repository));
        });
        host.layout()->addWidget(workspace);
        host.show();
        // Not loading is not enough by itself, since that can also be true before the first
        // request has begun; the total above zero shows that a reply has arrived.
        return waitUntil([this] {
            return workspace->listPage()->isRestored() && !controller->isLoading() && controller->total() > 0;
        });
    }

    // Looks a widget up by object name and type through the whole window. It gives null when there
    // is none, so callers check the pointer before they use it.
    template <typename T>
    T *find(const QString &name) const
    {
        return host.findChild<T *>(name);
    }
    QString cell(const QString &id, const QString &key) const
    {
        DesktopDataTable *table = workspace->listPage()->table();
        for (const DesktopTableColumn &column : table->columns()) {
            if (column.key == key) {
                for (const DesktopTableRowData &row : table->rows()) {
                    if (row.id == id) {
                        return row.cells.value(column.cellIndex.value_or(-1));
                    }
                }
            }
        }
        return QStringLiteral("<none>");
    }
    // For columns drawn by a builder: runs the builder on the row and hands back the finished
    // cell, so that tags and tool tip can be checked without painting. It gives nullopt when the
    // column has no builder or when the column or row is not there.
    std::optional<DesktopTableCell> builtCell(const QString &id, const QString &key) const
    {
        DesktopDataTable *table = workspace->listPage()->table();
        for (const DesktopTableColumn &column : table->columns()) {
            if (column.key == key && column.cellBuilder) {
                for (const DesktopTableRowData &row : table->rows()) {
                    if (row.id == id) {
                        return column.cellBuilder(row, column.cellIndex.value_or(-1));
                    }
                }
            }
        }
        return std::nullopt;
    }
    // Reads the record from the controller, not from the table. An unknown id gives a default
    // record, so the caller has to pass an id that is on the loaded page.
    DesktopWorkerAttendance row(const QString &id) const
    {
        for (const DesktopWorkerAttendance &row : controller->attendances()) {
            if (row.attendanceId == id) {
                return row;
            }
        }
        return {};
    }
    // Plays a click on the row's check box by calling the table's own onToggle, so a second call
    // for the same row takes the tick off again. It does not ask whether the row may be ticked;
    // tests ask rowSelectable for that. An id that is not in the table does nothing.
    void tick(const QString &id)
    {
        const QSet<QString> before = workspace->listPage()->selectedIds();
        QSet<QString> after = before;
        if (after.contains(id)) {
            after.remove(id);
        } else {
            after.insert(id);
        }
        DesktopTableSelection selection = workspace->listPage()->table()->selection();
        // A tick rebuilds the table's rows: the row is copied, as the table does, and the walk ends.
        const QList<DesktopTableRowData> rows = workspace->listPage()->table()->rows();
        for (const DesktopTableRowData &data : rows) {
            if (data.id == id && selection.onToggle) {
                selection.onToggle(data);
                break;
            }
        }
    }
    QString actionText(const QString &id) const { return workspace->actionText(id); }
    // Asks the table's current selection rule, fetched anew on each call because the answer
    // changes with what is already ticked. An id that is not in the table also gives false.
    bool rowSelectable(const QString &id) const
    {
        const DesktopTableSelection selection = workspace->listPage()->table()->selection();
        for (const DesktopTableRowData &data : workspace->listPage()->table()->rows()) {
            if (data.id == id) {
                return selection.selectable(data);
            }
        }
        return false;
    }
    // Gives the first visible widget of the type inside the window. A hidden widget, or one in a
    // hidden parent, does not count, so tests wait for a pointer to see a dialog open and for null
    // to see it close.
    template <typename T>
    T *shown() const
    {
        for (T *widget : host.findChildren<T *>()) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }
    // Counts the requests since the world was made, not since the last call. To prove that a step
    // sends something, a test keeps the number from before the step and waits for it to grow.
    std::size_t count(const char *method, const std::string &path) const
    {
        return world.fixture.service.requestCount(method, path);
    }

    // Declared first, so it is built before the controller that takes its repository and destroyed
    // after it.
    WorkerServiceWorld world;
    QWidget host;
    std::unique_ptr<DesktopWorkerAttendanceController> controller;
    // Belongs to the window, which deletes it as its child. A test that deletes it earlier must
    // not touch this pointer again until show() has set it anew.
    DesktopWorkerManagementAttendance *workspace = nullptr;
    bool mayAudit = true;
};

// Types into the input as a user does: one character at a time into a line (each an edit of its own),
// as one paste into a text area.
void typeInto(DesktopTextInput *input, const QString &text, bool replace = true)
{
    // A text area gets the whole text in one edit, which is what lets auditDialog test the cut of
    // a long paste.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(input->editor())) {
        if (replace) {
            plain->selectAll();
        }
        plain->insertPlainText(text);
        return;
    }
    QLineEdit *line = input->lineEdit();
    // QVERIFY returns from this helper only: the test is marked as failed, but the caller runs on
    // with its next line.
    QVERIFY(line);
    if (replace) {
        // Clearing is an edit too, so the form sees an empty field between the old and the new
        // text. Typing "7.50" over "8.00" passes through "", "7", "7.", "7.5" and "7.50", and
        // whatever reacts to edits must cope with each of them.
        line->selectAll();
        line->del();
    }
    for (const QChar character : text) {
        line->insert(QString(character));
    }
}

// Fills the seed up to `count` projects. The base seed already has two, so 50 adds 48, with ids
// 100 to 147. The added ones go behind the seed's own, which keeps entry 0 of the menu the same
// for any count. A count of two or less adds nothing.
WorkerRoutesSeed seedWithProjects(int count)
{
    WorkerRoutesSeed seed = workerServiceSeed();
    for (int index = 0; index < count - 2; ++index) {
        seed.projects.push_back(workerProject(std::to_string(100 + index),
                                              "XM-" + std::to_string(100 + index),
                                              "批量项目" + std::to_string(100 + index), "城建集团"));
    }
    return seed;
}

// Opens the report preview of the ticked records; `result` takes what the dialog closes with. The
// page once it shows its preview, none when it shows none in time.
DesktopWorkerReportPreviewPage *openShownPreview(AttendanceWorld &world,
                                                 std::shared_ptr<std::optional<bool>> result)
{
    QPointer<DesktopWorkerManagementAttendance> workspace = world.workspace;
    // The pointers go in as parameters, not captures. A coroutine copies its parameters into its
    // own frame, while captures would die with this temporary lambda at the first suspension. The
    // returned Task is dropped on purpose, and the coroutine runs on without it.
    [](QPointer<DesktopWorkerManagementAttendance> shown,
       std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<void> {
        // Comes back only when the dialog closes. Until then the optional stays empty, and the
        // tests read that as the dialog being still open.
        const bool generated = co_await shown->openReportPreview();
        *into = generated;
    }(workspace, std::move(result));
    if (!waitUntil([&world] { return world.shown<DesktopWorkerReportPreviewPage>() != nullptr; })) {
        return nullptr;
    }
    DesktopWorkerReportPreviewPage *page = world.shown<DesktopWorkerReportPreviewPage>();
    // A preview that does not come in time also gives null, so the caller needs one check for both
    // failures.
    return waitUntil([page] { return page->controller()->preview().has_value(); }) ? page : nullptr;
}

} // namespace

// QtTest runs each private slot as a test and calls it once for each row of its _data slot. As
// each call builds its own world, no ticks, faults or seed changes carry over from row to row.
class TestWorkerAttendanceWorkspace : public QObject
{
    Q_OBJECT

private slots:
    void showsRecordsByRight_data();
    void showsRecordsByRight();
    void reportStatusTag_data();
    void reportStatusTag();
    void ticksOneProjectAndDay();
    void projectMenuPages_data();
    void projectMenuPages();
    void projectSearchLatestWins();
    void projectFailureRetries();
    void dateRangeRoundTrip();
    void auditDialog_data();
    void auditDialog();
    void previewEditsAndSubmits();
    void previewRefusesFiguresBeyondTheRule_data();
    void previewRefusesFiguresBeyondTheRule();
    void previewShowsTheServicesRefusalOfAFigure();
    void previewStates_data();
    void previewStates();
};

void TestWorkerAttendanceWorkspace::showsRecordsByRight_data()
{
    // QFETCH finds columns by name and checks the type, so a column renamed or retyped here has to
    // change in the test as well.
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("audit");
    QTest::addColumn<QString>("completedAction");
    // The completed record's action follows the audit right alone: the first two rows differ only
    // in the report right and expect the same text.
    QTest::newRow("both rights") << true << true << QStringLiteral("修正");
    QTest::newRow("audit only") << false << true << QStringLiteral("修正");
    QTest::newRow("report only") << true << false << QStringLiteral("查看");
}

void TestWorkerAttendanceWorkspace::showsRecordsByRight()
{
    QFETCH(bool, report);
    QFETCH(bool, audit);
    QFETCH(QString, completedAction);
    AttendanceWorld world;
    // Set before show(), so the first rows are already built with this right.
    world.mayAudit = audit;
    QVERIFY(world.show(report));
    // The base seed holds five records. dateRangeRoundTrip relies on the same number, so a record
    // added to the seed changes both tests.
    QCOMPARE(world.workspace->listPage()->table()->rows().size(), 5);
    QVERIFY(shownTexts(world.workspace).contains(QStringLiteral("工人打卡记录")));
    QCOMPARE(world.cell(QStringLiteral("501"), QStringLiteral("distance")), QStringLiteral("- / -"));
    QCOMPARE(world.cell(QStringLiteral("505"), QStringLiteral("distance")), QStringLiteral("- / -"));
    QCOMPARE(world.cell(QStringLiteral("501"), QStringLiteral("workerName")), QStringLiteral("张三"));
    QCOMPARE(world.cell(QStringLiteral("501"), QStringLiteral("normalWorkHours")), QStringLiteral("8.00"));

    auto *generate = world.find<DesktopButton>(QStringLiteral("desktop-worker-attendance-generate-report"));
    // Without the report right the button may be absent or just hidden; the check takes either as
    // not offered. The check boxes follow the same right, because ticks serve only to choose
    // records for a report.
    QCOMPARE(generate != nullptr && generate->isVisible(), report);
    QCOMPARE(world.workspace->listPage()->table()->selection().showsCheckboxes(), report);
    // Rows are ticked one by one.
    QVERIFY(!world.workspace->listPage()->table()->selection().onTogglePage);

    // "修正" only for a completed record with the audit right; an open one is only viewed.
    QCOMPARE(world.actionText(QStringLiteral("501")), completedAction);
    QCOMPARE(world.actionText(QStringLiteral("505")), QStringLiteral("查看"));
}

// Pins how the tag gets its text. A service label that holds more than spaces is shown as it is;
// otherwise the code picks a fixed label and tone, and a code without a fixed label is shown
// itself in the warning tone, as "archived" is. Note that "unknown" is a code with a label of its
// own.
void TestWorkerAttendanceWorkspace::reportStatusTag_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("serviceLabel");
    QTest::addColumn<QString>("label");
    // The tone travels as an int and is cast back in the test, so the enum need not be known to
    // Qt's meta type system.
    QTest::addColumn<int>("tone");
    QTest::newRow("service label wins") << "ready"
                                        << "待生成"
                                        << "待生成" << int(DesktopTagTone::Warning);
    QTest::newRow("blank label, approved") << "approved"
                                           << "  "
                                           << "审批通过" << int(DesktopTagTone::Success);
    QTest::newRow("rejected") << "rejected"
                              << ""
                              << "已驳回/待修改" << int(DesktopTagTone::Danger);
    QTest::newRow("unknown") << "unknown"
                             << ""
                             << "核算状态未知" << int(DesktopTagTone::Danger);
    QTest::newRow("voided") << "voided"
                            << ""
                            << "已作废" << int(DesktopTagTone::Info);
    QTest::newRow("code of its own") << "archived"
                                     << ""
                                     << "archived" << int(DesktopTagTone::Warning);
}

void TestWorkerAttendanceWorkspace::reportStatusTag()
{
    QFETCH(QString, code);
    QFETCH(QString, serviceLabel);
    QFETCH(QString, label);
    QFETCH(int, tone);
    AttendanceWorld world;
    world.world.routes->change([&](WorkerRoutesSeed &seed) {
        // The first seeded record is the one with id 501, which the checks below read. If the
        // seed's order changed, this edit would land on another record.
        nlohmann::ordered_json &record = seed.attendance.at(0);
        record["reportStatus"] = code.toStdString();
        // An empty label goes out as JSON null and the row with two spaces as a real string, so
        // the rows cover both a missing and a blank label.
        record["reportStatusLabel"] = serviceLabel.isEmpty()
                                          ? nlohmann::ordered_json(nullptr)
                                          : nlohmann::ordered_json(serviceLabel.toStdString());
        record["disabledReason"] = "已生成用工核算";
    });
    QVERIFY(world.show());
    // The tags and the tool tip come from the column's builder, so the plain text that cell()
    // reads would not show them.
    const std::optional<DesktopTableCell> cell =
        world.builtCell(QStringLiteral("501"), QStringLiteral("reportStatus"));
    QVERIFY(cell);
    QCOMPARE(cell->tags.size(), 1);
    QCOMPARE(cell->tags.first().label, label);
    // The expected colours come from the same helper and the same label, so the test pins which
    // tone is chosen and does not break when the palette changes.
    const DesktopTagColors expected = DesktopTableCellTag::tone(label, DesktopTagTone(tone)).colors;
    QCOMPARE(cell->tags.first().colors.text, expected.text);
    QCOMPARE(cell->tags.first().colors.fill, expected.fill);
    // The reason the record cannot go into a report shows on hover.
    QCOMPARE(cell->toolTip, QStringLiteral("已生成用工核算"));
}

// Follows the rule that one report covers one project on one day: the ticked records decide which
// others may join, and the button and the label follow the number of ticks.
void TestWorkerAttendanceWorkspace::ticksOneProjectAndDay()
{
    AttendanceWorld world;
    QVERIFY(world.show());
    auto *generate = world.find<DesktopButton>(QStringLiteral("desktop-worker-attendance-generate-report"));
    QVERIFY(generate);
    QVERIFY(!generate->isEnabled());
    // 501 and 502: east, 05-06, ready; 503 east on another day (pending); 504 west; 505 still open.
    QVERIFY(world.rowSelectable(QStringLiteral("501")));
    // With nothing ticked there is no project to match, so a record of the other project can still
    // start a selection.
    QVERIFY(world.rowSelectable(QStringLiteral("504")));
    QVERIFY(!world.rowSelectable(QStringLiteral("505")));
    world.tick(QStringLiteral("501"));
    // The first tick fixes project and day. 502 shares both and stays open to ticking, while 504,
    // which could be ticked a moment ago, now falls out by its project.
    QCOMPARE(world.controller->selectedIds(), QStringList{QStringLiteral("501")});
    QVERIFY(world.rowSelectable(QStringLiteral("502")));
    QVERIFY(!world.rowSelectable(QStringLiteral("504")));
    QVERIFY(!world.rowSelectable(QStringLiteral("503")));
    QCOMPARE(world.workspace->selectionLabel()->text(),
             QStringLiteral("已选择：城东厂房改造 / 2026-05-06 / 1 条"));
    QVERIFY(generate->isEnabled());
    world.tick(QStringLiteral("502"));
    QCOMPARE(world.controller->selectedIds(), (QStringList{QStringLiteral("501"), QStringLiteral("502")}));
    QCOMPARE(world.workspace->selectionLabel()->text(),
             QStringLiteral("已选择：城东厂房改造 / 2026-05-06 / 2 条"));
    QVERIFY(world.workspace->selectionLabel()->isVisible());
    QVERIFY(saveScreenArtifact(&world.host, QStringLiteral("worker-attendance.png")));

    // Unticking the first leaves the second, whose project and day then rule.
    world.tick(QStringLiteral("501"));
    // The record left over still counts as a selection, so taking off the first tick must not
    // empty the rest.
    QCOMPARE(world.controller->selectedIds(), QStringList{QStringLiteral("502")});

    // A page change empties the ticks and disables the button.
    world.workspace->listPage()->search();
    QVERIFY(waitUntil([&world] { return !world.controller->isLoading(); }));
    QCOMPARE(world.controller->selectedCount(), 0);
    QVERIFY(!generate->isEnabled());
    QVERIFY(!world.workspace->selectionLabel()->isVisible());
}

void TestWorkerAttendanceWorkspace::projectMenuPages_data()
{
    QTest::addColumn<int>("projects");
    QTest::addColumn<bool>("more");
    // A page holds 50 projects. A full page cannot tell whether it was the last, so the menu
    // offers to load more even when nothing follows; 49 is a short page and ends the list.
    QTest::newRow("a full page") << 50 << true;
    QTest::newRow("one short of a page") << 49 << false;
}

void TestWorkerAttendanceWorkspace::projectMenuPages()
{
    QFETCH(int, projects);
    QFETCH(bool, more);
    AttendanceWorld world(seedWithProjects(projects));
    QVERIFY(world.show());
    DesktopPagedOptionSelect *select = world.workspace->projectSelect();
    QVERIFY(select);
    // Nothing loads before the menu opens.
    QCOMPARE(world.count("GET", projectsPath), std::size_t(0));
    // A leftover keyword, put there to show that opening the menu clears it and starts from the
    // unfiltered list.
    select->keywordField()->setText(QStringLiteral("stale"));
    select->menu()->open();
    QCOMPARE(select->keywordField()->text(), QString());
    // Checked without a wait in between: the loading entry has to be there as soon as open()
    // returns.
    QCOMPARE(select->entryLabels(), QStringList{QStringLiteral("加载中…")});
    QVERIFY(waitUntil([select] { return !select->isLoading(); }));
    QCOMPARE(world.world.fixture.service.requests("GET", projectsPath).back().queryValue("pageNum"),
             std::optional<std::string>("1"));
    // With 50 projects there are 51 entries, the last being the one that loads more; with 49 there
    // are just the 49.
    QCOMPARE(select->entryLabels().size(), projects + (more ? 1 : 0));
    QCOMPARE(select->entryLabels().last() == QStringLiteral("加载更多项目"), more);
    if (more) {
        // The index of the last entry is the size less one, here 50. Picking it must load the next
        // page and leave the menu open, not choose a project.
        select->pickEntry(int(select->entryLabels().size()) - 1);
        QVERIFY(select->menu()->isOpen());
        QVERIFY(waitUntil([select] { return !select->isLoading(); }));
        QCOMPARE(world.world.fixture.service.requests("GET", projectsPath).back().queryValue("pageNum"),
                 std::optional<std::string>("2"));
        // The second page was empty: the list keeps the first and offers no more.
        QCOMPARE(select->entryLabels().size(), projects);
    }
    // Choosing a project only changes the draft; the list follows on search.
    const std::size_t lists = world.count("GET", listPath);
    select->pickEntry(0);
    QCOMPARE(select->input()->value(), QStringLiteral("城东厂房改造"));
    QCOMPARE(world.count("GET", listPath), lists);
    world.workspace->listPage()->search();
    // Waits for the new request as well as for the end of loading, since "not loading" is also
    // true in the moment before the request starts.
    QVERIFY(waitUntil(
        [&world, lists] { return world.count("GET", listPath) > lists && !world.controller->isLoading(); }));
    QCOMPARE(world.world.fixture.service.requests("GET", listPath).back().queryValue("projectId"),
             std::optional<std::string>("11"));
    QCOMPARE(world.controller->filter().projectId, std::optional<QString>(QStringLiteral("11")));

    // A workspace built again shows the project applied last, by the name learnt.
    delete world.workspace;
    // The new workspace stands over the old controller, which kept the applied filter and the
    // project names it had learnt. That is why the name can be shown before this workspace has
    // opened its menu.
    QVERIFY(world.show());
    QCOMPARE(world.workspace->projectSelect()->input()->value(), QStringLiteral("城东厂房改造"));
    // Reset forgets it.
    world.workspace->listPage()->reset();
    QVERIFY(waitUntil([&world] { return !world.controller->isLoading(); }));
    QCOMPARE(world.controller->filter().projectId, std::nullopt);
    QCOMPARE(world.workspace->projectSelect()->value(), QString());
}

void TestWorkerAttendanceWorkspace::projectSearchLatestWins()
{
    AttendanceWorld world;
    QVERIFY(world.show());
    // The pointer belongs to this workspace and must not be used once the workspace is deleted
    // further down.
    DesktopPagedOptionSelect *select = world.workspace->projectSelect();
    // The first search's reply comes late: the later one for "城西" wins.
    world.world.fixture.service.fault("GET", projectsPath, Fault::delay(600));
    select->menu()->open();
    typeInto(select->keywordField(), QStringLiteral("城西"));
    // Three requests are expected: one for opening the menu, which carries the delay, and one for
    // each of the two characters typed.
    QVERIFY(waitUntil([&world] { return world.count("GET", projectsPath) >= 3; }));
    QVERIFY(waitUntil([select] { return !select->isLoading(); }));
    QCOMPARE(select->entryLabels(), QStringList{QStringLiteral("城西仓库扩建")});
    // 800 ms outlasts the 600 ms delay, so the late reply has had time to arrive. The second look
    // at the entries shows that it did not overwrite the newer result.
    QTest::qWait(800);
    QCOMPARE(select->entryLabels(), QStringList{QStringLiteral("城西仓库扩建")});
    // Makes sure that the keyword went to the service. Without this, a menu that merely filtered
    // its loaded entries would pass too.
    bool searched = false;
    for (const ServiceRequest &request : world.world.fixture.service.requests("GET", projectsPath)) {
        searched = searched || request.queryValue("projectName") == std::optional<std::string>("城西");
    }
    QVERIFY(searched);

    // A reply after the workspace went is dropped.
    world.world.fixture.service.fault("GET", projectsPath, Fault::delay(400));
    // The menu was still open, and only opening it again sends the request that takes the delay.
    select->menu()->close();
    select->menu()->open();
    delete world.workspace;
    // Cleared at once, as the deleted workspace would otherwise leave a dangling pointer in the
    // world.
    world.workspace = nullptr;
    // 600 ms outlasts the 400 ms delay, so the reply comes in while the workspace is gone. Code
    // that still touched its widgets would fail here, while the controller lives on with the names
    // it knows.
    QTest::qWait(600);
    QVERIFY(world.controller->projectNames().contains(QStringLiteral("12")));
}

void TestWorkerAttendanceWorkspace::projectFailureRetries()
{
    AttendanceWorld world;
    QVERIFY(world.show());
    DesktopPagedOptionSelect *select = world.workspace->projectSelect();
    select->menu()->open();
    QVERIFY(waitUntil([select] { return !select->isLoading(); }));
    // A good load comes first, so that there are old entries which the failure below has to hide.
    QCOMPARE(select->entryLabels().size(), 2);
    select->menu()->close();
    // The fault is spent on the next request, so the retry further down succeeds without the test
    // having to lift it.
    world.world.fixture.service.fault("GET", projectsPath, Fault::envelopeCode(500, "项目服务不可用"));
    select->menu()->open();
    QVERIFY(waitUntil([select] { return !select->isLoading(); }));
    // Only the retry shows; the projects loaded before stay hidden.
    QCOMPARE(select->entryLabels(), QStringList{QStringLiteral("项目加载失败，点击重试")});
    // Entry 0 is the retry line here, not a project, because it is the only entry shown.
    select->pickEntry(0);
    QVERIFY(waitUntil([select] { return !select->isLoading(); }));
    QCOMPARE(select->entryLabels(),
             (QStringList{QStringLiteral("城东厂房改造"), QStringLiteral("城西仓库扩建")}));
    // The retry asks for the page that failed, so it starts at page 1 again and does not move on
    // to the next.
    QCOMPARE(world.world.fixture.service.requests("GET", projectsPath).back().queryValue("pageNum"),
             std::optional<std::string>("1"));

    // No project at all.
    world.world.routes->change([](WorkerRoutesSeed &seed) { seed.projects.clear(); });
    select->menu()->close();
    select->menu()->open();
    QVERIFY(waitUntil([select] { return !select->isLoading(); }));
    QCOMPARE(select->entryLabels(), QStringList{QStringLiteral("暂无项目")});
}

void TestWorkerAttendanceWorkspace::dateRangeRoundTrip()
{
    AttendanceWorld world;
    DesktopWorkerAttendanceFilter filter;
    filter.beginDate = QStringLiteral("2026-05-06");
    filter.endDate = QStringLiteral("2026-05-07");
    // The filter is applied to the controller before any workspace exists, so the range shown
    // below can only have come from the controller's state.
    QVERIFY(awaitOutcome(world.controller->applyFilter(filter)).done);
    QVERIFY(world.show());
    DesktopDateRangeFilter *range = world.workspace->listPage()->dateRangeFilter();
    QVERIFY(range);
    QCOMPARE(range->label(), QStringLiteral("2026-05-06 - 2026-05-07"));
    QVERIFY(range->clearButton()->isVisible());
    QCOMPARE(range->clearButton()->toolTip(), QStringLiteral("清除日期范围"));
    // Four of the five seeded records fall within these two days; the fifth comes back once the
    // range is cleared.
    QCOMPARE(world.controller->attendances().size(), 4);

    // Searching again sends the days as they are, without a time of day.
    world.workspace->listPage()->search();
    QVERIFY(waitUntil([&world] { return !world.controller->isLoading(); }));
    ServiceRequest sent = world.world.fixture.service.requests("GET", listPath).back();
    QCOMPARE(sent.queryValue("params[beginTime]"), std::optional<std::string>("2026-05-06"));
    QCOMPARE(sent.queryValue("params[endTime]"), std::optional<std::string>("2026-05-07"));

    // Clearing the range and searching drops both days.
    range->clearButton()->click();
    QCOMPARE(range->label(), QStringLiteral("开始日期  -  结束日期"));
    world.workspace->listPage()->search();
    QVERIFY(waitUntil([&world] { return !world.controller->isLoading(); }));
    sent = world.world.fixture.service.requests("GET", listPath).back();
    // Both parameters must be left out of the query altogether; an empty value would not compare
    // equal to nullopt.
    QCOMPARE(sent.queryValue("params[beginTime]"), std::nullopt);
    QCOMPARE(sent.queryValue("params[endTime]"), std::nullopt);
    QCOMPARE(world.controller->attendances().size(), 5);
}

// The form opens only when the user may audit and the record is completed. 501 with the right gets
// it; 505, which is still open, and 501 without the right get the read-only view. The status set
// beforehand decides which result the form starts with.
void TestWorkerAttendanceWorkspace::auditDialog_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("audit");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("form");
    QTest::newRow("auditor, completed") << "501" << true << "approved" << true;
    QTest::newRow("auditor, rejected before") << "501" << true << "rejected" << true;
    QTest::newRow("auditor, still open") << "505" << true << "pending" << false;
    QTest::newRow("no audit right") << "501" << false << "approved" << false;
}

void TestWorkerAttendanceWorkspace::auditDialog()
{
    QFETCH(QString, id);
    QFETCH(bool, audit);
    QFETCH(QString, before);
    QFETCH(bool, form);
    AttendanceWorld world;
    world.mayAudit = audit;
    world.world.routes->change([&](WorkerRoutesSeed &seed) {
        for (nlohmann::ordered_json &record : seed.attendance) {
            // Looks the record up by id because the rows use different records. The three
            // characters of this remark are what the counter "3 / 300" reports below.
            if (record.value("attendanceId", std::string()) == id.toStdString()) {
                record["auditStatus"] = before.toStdString();
                record["auditRemark"] = "原备注";
            }
        }
    });
    QVERIFY(world.show());
    // Not awaited, because the test has to go on and work the dialog that this call opens.
    ignoringFailure(world.workspace->openRecord(id));
    if (!form) {
        QVERIFY(waitUntil([&world] { return world.shown<DesktopDetailDialog>() != nullptr; }));
        DesktopDetailDialog *view = world.shown<DesktopDetailDialog>();
        QCOMPARE(view->title(), QStringLiteral("查看打卡记录"));
        const QStringList texts = shownTexts(view);
        QVERIFY(texts.contains(QStringLiteral("禁用原因")));
        QVERIFY(texts.contains(QStringLiteral("原备注")));
        QCOMPARE(view->closeAction()->text(), QStringLiteral("关闭"));
        view->closeAction()->click();
        QVERIFY(waitUntil([&world] { return world.shown<DesktopDetailDialog>() == nullptr; }));
        return;
    }
    QVERIFY(waitUntil([&world] { return world.shown<DesktopWorkerAttendanceDialog>() != nullptr; }));
    DesktopWorkerAttendanceDialog *dialog = world.shown<DesktopWorkerAttendanceDialog>();
    QVERIFY(shownTexts(dialog->frame()->dialog()).contains(QStringLiteral("打卡审核/修正")));
    // A record rejected before opens as rejected; the approved one opens as approved. The pending
    // row never gets here, as it ends in the read-only branch above.
    QCOMPARE(dialog->status(),
             before == QLatin1String("rejected") ? QStringLiteral("rejected") : QStringLiteral("approved"));
    QCOMPARE(dialog->normalHours()->text(), QStringLiteral("8.00"));
    QCOMPARE(dialog->remark()->text(), QStringLiteral("原备注"));
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("3 / 300")));
    // Taken in one row only, so that a later row does not overwrite the picture with another
    // state.
    if (before == QLatin1String("approved")) {
        QVERIFY(saveScreenArtifact(&world.host, QStringLiteral("worker-attendance-dialog.png")));
    }
    // A refused figure's notice stands while the figure breaks that rule, and goes once it holds.
    typeInto(dialog->normalHours()->input(), QStringLiteral("1e3"));
    dialog->submit();
    const std::optional<QString> refused(QStringLiteral("正常工时请直接写出数字，不用科学计数法"));
    QVERIFY(waitUntil([&] { return dialog->frame()->errorNotice() == refused; }));
    typeInto(dialog->normalHours()->input(), QStringLiteral("2e3"));
    // The figure has changed but breaks the same rule, so the same notice has to be there without
    // another submit.
    QCOMPARE(dialog->frame()->errorNotice(), refused);
    typeInto(dialog->normalHours()->input(), QStringLiteral("7.50"));
    QCOMPARE(dialog->frame()->errorNotice(), std::nullopt);
    dialog->normalHours()->setText(QStringLiteral("7.50"));
    dialog->resultChoice()->setValue(QStringLiteral("rejected"));
    // A longer text is cut at 300.
    typeInto(dialog->remark(), QString(310, QLatin1Char('a')));
    // 310 characters go in and 300 stay. The counter shows the length after the cut, not the
    // length pasted.
    QCOMPARE(dialog->remark()->text().size(), 300);
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("300 / 300")));
    typeInto(dialog->remark(), QStringLiteral("工时修正"));
    // Taken before the submit, so that the list request that follows the audit can be told from
    // the earlier ones.
    const std::size_t lists = world.count("GET", listPath);
    dialog->submit();
    QVERIFY(waitUntil([&world] { return toastHolding(&world.host, QStringLiteral("打卡记录已更新")); }));
    QVERIFY(waitUntil([&world] { return world.shown<DesktopWorkerAttendanceDialog>() == nullptr; }));
    // Reads the record from the service, so the check covers what was saved and not just what the
    // dialog showed. The hours stay a text: "7.50" keeps its last zero, which a number would lose.
    const nlohmann::ordered_json record = world.world.attendanceRecord(id.toStdString());
    QCOMPARE(record.value("normalWorkHours", std::string()), std::string("7.50"));
    QCOMPARE(record.value("auditRemark", std::string()), std::string("工时修正"));
    // The list read the records again after the audit.
    QVERIFY(waitUntil([&world, lists] { return world.count("GET", listPath) > lists; }));
}

// Takes a report from ticks to submit and shows that the texts travel just as typed, while the
// total stays with the service.
void TestWorkerAttendanceWorkspace::previewEditsAndSubmits()
{
    WorkerRoutesSeed seed = workerServiceSeed();
    seed.rule["sceneType"] = "worker_clock";
    AttendanceWorld world(std::move(seed));
    // The scene dictionary comes late: the chosen scene reads "工人打卡" meanwhile.
    world.world.fixture.service.fault("GET", "/system/dict/data/type/erp_report_scene_type",
                                      Fault::delay(800));
    QVERIFY(world.show());
    world.tick(QStringLiteral("501"));
    world.tick(QStringLiteral("502"));
    auto result = std::make_shared<std::optional<bool>>();
    DesktopWorkerReportPreviewPage *page = openShownPreview(world, result);
    QVERIFY(page);
    QCOMPARE(page->sceneType(), QStringLiteral("worker_clock"));
    auto *scene =
        page->findChild<DesktopOptionSelect<QString> *>(QStringLiteral("desktop-worker-report-scene"));
    QVERIFY(scene);
    QCOMPARE(scene->input()->value(), QStringLiteral("工人打卡"));
    // Holds only while the 800 ms delay is still running, so slow steps added before this line
    // could break the check.
    QVERIFY(page->controller()->sceneTypes().isEmpty());
    const QString totalBefore =
        page->findChild<QLabel *>(QStringLiteral("desktop-worker-report-total"))->text();
    QVERIFY(totalBefore.startsWith(QStringLiteral("合计：")));
    QVERIFY(waitUntil([page] { return !page->controller()->sceneTypes().isEmpty(); }));
    // The chosen scene must survive the arrival of the dictionary, which now offers it as one of
    // three choices.
    QCOMPARE(page->sceneChoices(), (QStringList{QStringLiteral("worker_clock"), QStringLiteral("daily_work"),
                                                QStringLiteral("rush_work")}));
    QCOMPARE(page->rowInput(0, QStringLiteral("userName"))->text(), QStringLiteral("张三"));
    // A window roomy enough for the whole proposal, its total included.
    world.host.resize(1600, 1080);
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(&world.host, QStringLiteral("worker-report-preview.png")));

    // Typed texts go as typed; the amounts stay the service's.
    DesktopTextInput *shifts = page->rowInput(0, QStringLiteral("normalShiftCount"));
    // The leading space is deliberate: the submit body below has to carry it, which shows that the
    // page does not trim.
    typeInto(shifts, QStringLiteral(" 1.5"));
    DesktopTextInput *price = page->rowInput(1, QStringLiteral("normalUnitPrice"));
    // Typing a character and taking it back leaves a field that was edited and is now empty. It
    // must go out as an empty text and not be dropped or filled with the old price.
    typeInto(price, QStringLiteral("x"));
    price->lineEdit()->backspace();
    // Both edits are in place and the total has not moved, so the page does not work out amounts
    // by itself.
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("desktop-worker-report-total"))->text(), totalBefore);
    page->submit();
    QVERIFY(waitUntil([&world] { return toastHolding(&world.host, QStringLiteral("用工核算已生成")); }));
    // The first star below reads the shared pointer and the second the optional, which must not be
    // read before it is filled. It fills when the dialog closes, a little later than the toast may
    // show.
    QVERIFY(waitUntil([result] { return result->has_value(); }));
    QCOMPARE(**result, true);
    const std::vector<ServiceRequest> sent = world.world.fixture.service.requests("POST", submitPath);
    QCOMPARE(sent.size(), std::size_t(1));
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(sent.front().body);
    // The items are accepted under "report" or at the top level. contains() is asked first,
    // because operator[] on a const JSON value must not be given a missing key.
    const nlohmann::ordered_json &items = body.contains("report") ? body["report"]["items"] : body["items"];
    QCOMPARE(items.at(0).value("normalShiftCount", std::string()), std::string(" 1.5"));
    // The default "<absent>" tells a missing key from an empty text: a price left out of the body
    // would fail here.
    QCOMPARE(items.at(1).value("normalUnitPrice", std::string("<absent>")), std::string());
    // A generated report clears the ticks.
    QVERIFY(waitUntil([&world] { return world.controller->selectedCount() == 0; }));
}

// Shows the limits and the order in which they are tested. 99999 has five digits, so it passes the
// limit of 15 significant digits and fails the limit of 24; the thirty-digit number breaks both,
// and the message names the digits. 1.005 has three decimals where a price may have two. The
// messages count rows from 1, so row 0 is reported as the first.
void TestWorkerAttendanceWorkspace::previewRefusesFiguresBeyondTheRule_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("shifts beyond a day") << "normalShiftCount"
                                         << "99999"
                                         << "第 1 条明细：班数不能大于 24";
    QTest::newRow("thirty-digit shifts") << "normalShiftCount"
                                         << "123456789012345678901234567890"
                                         << "第 1 条明细：班数最多 15 位有效数字";
    QTest::newRow("hours beyond a day") << "overtimeHours"
                                        << "25"
                                        << "第 1 条明细：加班时长不能大于 24";
    QTest::newRow("sub-cent price") << "normalUnitPrice"
                                    << "1.005"
                                    << "第 1 条明细：单价最多保留 2 位小数";
}

// A figure that breaks the number rule is refused where the user typed it, before anything is sent;
// corrected, the report goes.
void TestWorkerAttendanceWorkspace::previewRefusesFiguresBeyondTheRule()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    WorkerRoutesSeed seed = workerServiceSeed();
    seed.rule["sceneType"] = "worker_clock";
    AttendanceWorld world(std::move(seed));
    QVERIFY(world.show());
    world.tick(QStringLiteral("501"));
    auto result = std::make_shared<std::optional<bool>>();
    DesktopWorkerReportPreviewPage *page = openShownPreview(world, result);
    QVERIFY(page);
    DesktopTextInput *input = page->rowInput(0, key);
    const QString before = input->text();
    typeInto(input, typed);
    page->submit();
    QVERIFY(waitUntil([&world, message] { return toastHolding(&world.host, message); }));
    // Checked after the toast has appeared, when the submit has already been decided, so an empty
    // list means that the page itself refused the figure.
    QVERIFY(world.world.fixture.service.requests("POST", submitPath).empty());

    // A field that was empty at the start is corrected to 1, which is within the limits tested
    // here; otherwise the first value goes back in.
    typeInto(input, before.isEmpty() ? QStringLiteral("1") : before);
    page->submit();
    QVERIFY(waitUntil([&world] { return toastHolding(&world.host, QStringLiteral("用工核算已生成")); }));
    // Exactly one request: the refused attempt must not be sent late together with the corrected
    // one.
    QCOMPARE(world.world.fixture.service.requests("POST", submitPath).size(), std::size_t(1));
}

// The page sends the typed texts untested; a shift count the service cannot read is the service's
// refusal, shown as the error toast and under the rows with the dialog left open; corrected, it goes.
void TestWorkerAttendanceWorkspace::previewShowsTheServicesRefusalOfAFigure()
{
    WorkerRoutesSeed seed = workerServiceSeed();
    seed.rule["sceneType"] = "worker_clock";
    // Makes the service refuse figures it cannot read. The page lets "abc" through, so without
    // this the refusal under test would not come.
    seed.refusesUnreadableFigures = true;
    AttendanceWorld world(std::move(seed));
    QVERIFY(world.show());
    world.tick(QStringLiteral("501"));
    world.host.resize(1600, 1000);
    auto result = std::make_shared<std::optional<bool>>();
    DesktopWorkerReportPreviewPage *page = openShownPreview(world, result);
    QVERIFY(page);
    DesktopTextInput *shifts = page->rowInput(0, QStringLiteral("normalShiftCount"));
    const QString before = shifts->text();
    typeInto(shifts, QStringLiteral("abc"));
    // Gives the layout time to settle, because the button's place is measured next and compared
    // after the refusal.
    QTest::qWait(100);
    QWidget *confirm = page->findChild<DesktopModalDialog *>()->confirmButton();
    const QPoint confirmAt = confirm->mapToGlobal(QPoint(0, 0));
    // A real click at the button instead of submit(), since the test is also about the button
    // staying under the pointer while the refusal appears.
    QTest::mouseClick(confirm, Qt::LeftButton);
    const QString refusal = QStringLiteral("第 1 条明细：班数、工时及单价必须为有效非负数");
    QVERIFY(waitUntil([&world, refusal] { return toastHolding(&world.host, refusal); }));
    QVERIFY(waitUntil([page, refusal] {
        auto *notice =
            page->findChild<DesktopErrorNotice *>(QStringLiteral("desktop-worker-report-submit-error"));
        return notice && notice->isVisible() && notice->message() == refusal;
    }));
    // The refusal comes in view under the line items; the button just pressed stays where it was.
    QTest::qWait(100);
    auto *notice =
        page->findChild<DesktopErrorNotice *>(QStringLiteral("desktop-worker-report-submit-error"));
    QCOMPARE(confirm->mapToGlobal(QPoint(0, 0)), confirmAt);
    // The visible region leaves out whatever a parent or scroll area clips. It equals the notice's
    // own rectangle only when no part of the notice is cut off.
    QCOMPARE(notice->visibleRegion().boundingRect(), notice->rect());
    QVERIFY(saveScreenArtifact(&world.host, QStringLiteral("worker-report-preview-refusal-in-place.png")));
    // The refusal's toast stands clear of the dialog's title, edges and controls.
    QWidget *window = page->window();
    auto *frame = page->findChild<DesktopModalDialog *>();
    // Dialog and toasts have different parents, so both rectangles are mapped into the window's
    // coordinates before they are compared.
    const QRect dialogFrame(frame->mapTo(window, QPoint(0, 0)), frame->size());
    const QList<QWidget *> toasts =
        window->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"));
    // Without a toast the loop below would pass without checking anything.
    QVERIFY(!toasts.isEmpty());
    for (QWidget *toast : toasts) {
        QVERIFY(!QRect(toast->mapTo(window, QPoint(0, 0)), toast->size()).intersects(dialogFrame));
    }
    // The figure did reach the service, once, but no report was stored. The empty result shows
    // that the dialog still waits for the user.
    QCOMPARE(world.world.fixture.service.requests("POST", submitPath).size(), std::size_t(1));
    QVERIFY(world.world.routes->seed().reports.empty());
    QVERIFY(!result->has_value());
    world.host.resize(1600, 1080);
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(&world.host, QStringLiteral("worker-report-preview-refused-figure.png")));

    // Uses the input found before the refusal, so the rows must keep their editors through a
    // failed submit; rebuilding them would also lose what the user typed.
    typeInto(shifts, before);
    page->submit();
    QVERIFY(waitUntil([&world] { return toastHolding(&world.host, QStringLiteral("用工核算已生成")); }));
    QVERIFY(waitUntil([result] { return result->has_value(); }));
    QCOMPARE(**result, true);
}

// The words are keys that the test compares by hand. A word that matches no branch there runs the
// last one, the failing submit.
void TestWorkerAttendanceWorkspace::previewStates_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("preview fails") << "preview";
    QTest::newRow("no scene") << "scene";
    QTest::newRow("submit fails") << "submit";
    QTest::newRow("answer lost, records linked") << "lost";
}

void TestWorkerAttendanceWorkspace::previewStates()
{
    QFETCH(QString, fault);
    WorkerRoutesSeed seed = workerServiceSeed();
    AttendanceWorld world(std::move(seed));
    if (fault == QLatin1String("preview")) {
        // Planted before the dialog opens, because the preview is requested on opening. The submit
        // faults come later, once the preview stands.
        world.world.fixture.service.fault("POST", previewPath, Fault::envelopeCode(500, "预览服务不可用"));
    }
    QVERIFY(world.show());
    world.tick(QStringLiteral("501"));
    auto result = std::make_shared<std::optional<bool>>();
    QPointer<DesktopWorkerManagementAttendance> workspace = world.workspace;
    // Opens the dialog by hand because openShownPreview waits for a preview, which does not come
    // in the failing row. The arguments are parameters for the same reason as there.
    [](QPointer<DesktopWorkerManagementAttendance> shown,
       std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<void> {
        const bool generated = co_await shown->openReportPreview();
        *into = generated;
    }(workspace, result);
    QVERIFY(waitUntil([&world] { return world.shown<DesktopWorkerReportPreviewPage>() != nullptr; }));
    DesktopWorkerReportPreviewPage *page = world.shown<DesktopWorkerReportPreviewPage>();
    if (fault == QLatin1String("preview")) {
        QVERIFY(waitUntil([page] { return !page->controller()->isPreviewLoading(); }));
        // With no preview there are no rows to edit, so the state view with the service's own
        // message takes the form's place.
        QVERIFY(!page->frame()->isShowingForm());
        QCOMPARE(page->frame()->stateView()->message(), QStringLiteral("预览服务不可用"));
        // The fault was spent on the first request, so the same record loads this time. The retry
        // needs the record itself, which is why row() reads it from the controller.
        ignoringFailure(page->controller()->retry({world.row(QStringLiteral("501")).toRoot()}));
        QVERIFY(waitUntil([page] { return page->controller()->preview().has_value(); }));
        QVERIFY(page->frame()->isShowingForm());
        return;
    }
    QVERIFY(waitUntil([page] { return !page->controller()->isPreviewLoading(); }));
    // Prints the preview's error when it fails, since a bare false would not say why the service
    // refused.
    QVERIFY2(page->controller()->preview().has_value(),
             qPrintable(page->controller()->previewErrorMessage().value_or(QStringLiteral("<none>"))));
    if (fault == QLatin1String("scene")) {
        // The service always proposes a scene; a blank one is refused before anything is sent.
        QCOMPARE(page->sceneType(), QStringLiteral("daily_work"));
        // An empty choice is set through the page, as the proposal itself arrives with a scene.
        page->chooseScene(QString());
        page->submit();
        QVERIFY(waitUntil([&world] { return toastHolding(&world.host, QStringLiteral("请选择用工场景")); }));
        QCOMPARE(world.count("POST", submitPath), std::size_t(0));
        page->chooseScene(QStringLiteral("daily_work"));
        QCOMPARE(page->sceneType(), QStringLiteral("daily_work"));
        return;
    }
    if (fault == QLatin1String("lost")) {
        // The service made the report but its answer never came: the re-read shows the records linked.
        world.world.fixture.service.fault("POST", submitPath, Fault::commitThenDrop().persistent());
        page->submit();
        QVERIFY(waitUntil([&world] { return toastHolding(&world.host, QStringLiteral("用工核算已生成")); }));
        QVERIFY(waitUntil([result] { return result->has_value(); }));
        QCOMPARE(**result, true);
        // Exactly one report: losing the answer must not lead to a second one.
        QCOMPARE(world.world.routes->seed().reports.size(), std::size_t(1));
        return;
    }
    // The answer is held back for 500 ms, which gives the steps below time to see the dialog while
    // the submit is under way.
    world.world.fixture.service.fault(
        "POST", submitPath, Fault::envelopeCode(500, "用工核算已存在").after(std::chrono::milliseconds(500)));
    page->submit();
    // While it is sent nothing closes the dialog.
    QVERIFY(waitUntil([page] { return page->controller()->isSubmitting(); }));
    QVERIFY(page->frame()->isBusy());
    // The click has to be ignored. The 100 ms that follow are well within the 500 ms delay, so the
    // dialog is looked at while the request is still out.
    page->frame()->dialog()->cancelButton()->click();
    QTest::qWait(100);
    QVERIFY(world.shown<DesktopWorkerReportPreviewPage>() != nullptr);
    QVERIFY(waitUntil([&world] { return toastHolding(&world.host, QStringLiteral("用工核算已存在")); }));
    QVERIFY(world.shown<DesktopWorkerReportPreviewPage>() != nullptr);
    // After the failure the dialog is still open and its coroutine still waits, so the user can
    // try again with the same rows.
    QVERIFY(!result->has_value());
    // The failure also stays under the rows while the dialog is open.
    QVERIFY(waitUntil([page] {
        auto *notice =
            page->findChild<DesktopErrorNotice *>(QStringLiteral("desktop-worker-report-submit-error"));
        return notice && notice->isVisible() && notice->message() == QStringLiteral("用工核算已存在");
    }));
}

// The test class is declared in a .cpp file and uses Q_OBJECT, so its moc output has to be
// included here, after the class definition it refers to.
APP_TEST_MAIN(TestWorkerAttendanceWorkspace)
#include "test_worker_attendance_workspace.moc"
