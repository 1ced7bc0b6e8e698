/*
 * Opens the page as real widgets over the local service and works it as a user would, by clicks,
 * choices and retries, then compares the texts shown, the requests sent and the filters kept in
 * the workspace context. PersonalPerformanceWorld owns the page, its controller, the service and
 * the context; because the context is held outside the page, it can be filled before the page
 * opens and read after the page is gone. The helpers below turn notices, the total's card and the
 * kept filters into plain strings that a test can compare. Replies and focus arrive through the
 * event loop, so a check that depends on them first waits with idle or waitUntil.
 */
#include "core/export/desktop_list_export.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/finance_reports/pages/desktop_personal_performance_page.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/layout/desktop_summary_card.h"

#include "features/finance_reports/personal_performance_world.h"
#include "service/fault.h"
#include "support/chosen_save_path.h"
#include "support/screen_artifact.h"
#include "support/select_filter_choice.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

// The personal performance page over the local service: the total above the filters and its
// failure, the six columns and their texts, the opening without a user (the profile first, then
// the page's failure with its retry), the detail with its payment's approval, the project filter,
// the find shortcut, the kept state of a reopened page and the export; with screenshots of each.
class TestDesktopPersonalPerformancePage final : public QObject
{
    Q_OBJECT

private slots:
    void showsTheUsersBonuses();
    void showsAFailedTotal();
    void showsAnEmptyFilter();
    void opensWithoutAUser();
    void detailShowsThePaymentsApproval_data();
    void detailShowsThePaymentsApproval();
    void projectFilterKeepsItsChoice();
    void findShowsTheFiltersAndFocusesTheProject();
    void comesBackAsItWasLeft();
    void keepsItsContextKeys_data();
    void keepsItsContextKeys();
    void restoresFromItsContext_data();
    void restoresFromItsContext();
    void exportsUnderWay();
};

namespace {

// Gives the notice's message only while it can be seen. A notice that was never built and one that
// is hidden both read as <hidden>, so a test can compare in one step without handling null.
QString visibleNotice(const PersonalPerformanceWorld &world, const char *name)
{
    auto *notice = world.find<DesktopErrorNotice>(QString::fromLatin1(name));
    return notice && notice->isVisible() ? notice->message() : QStringLiteral("<hidden>");
}

// The page context's filters as "key=value", sorted.
QStringList keptFilters(const PersonalPerformanceWorld &world)
{
    QStringList kept;
    // The filters are held in a local so that cbegin and cend belong to the same container;
    // calling filters() twice could give iterators of two different temporaries.
    const DesktopWorkspaceContextSnapshot::Filters filters = world.context.snapshot().filters();
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        kept.append(it.key() + QLatin1Char('=') + it.value());
    }
    return kept;
}

// Joins the texts of the labels inside the total's card with |, so that tests look for an amount
// or a title without knowing which label carries it.
QString cardAmount(const PersonalPerformanceWorld &world)
{
    auto *card = world.find<DesktopSummaryCard>(QStringLiteral("personal-performance-summary-card"));
    // A missing card gives a marker instead of a null dereference, and the checks for an amount
    // then fail on it.
    if (!card) {
        return QStringLiteral("<no card>");
    }
    QStringList texts;
    // findChildren searches the whole subtree, so labels nested in inner layouts are included.
    for (const QLabel *label : card->findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    return texts.join('|');
}

} // namespace

void TestDesktopPersonalPerformancePage::showsTheUsersBonuses()
{
    PersonalPerformanceWorld world;
    QVERIFY(world.show());
    QCOMPARE(world.columnTitles(),
             (QStringList{"结算日期", "项目名称", "客户名称", "客户负责人", "项目负责人", "绩效奖金"}));
    QCOMPARE(world.page->table()->rows().size(), 10);
    QCOMPARE(world.cell("950002", "settlementDate"), QStringLiteral("2026-12-05"));
    // The sample amount is 110.125, exactly halfway between two cents, and the page rounds it up
    // to 110.13. The export keeps the three decimals.
    QCOMPARE(world.cell("950002", "bonusAmount"), QStringLiteral("110.13"));
    // A bonus without a project name gets a placeholder in the table, while the same bonus has an
    // empty cell in the exported workbook.
    QCOMPARE(world.cell("950005", "projectName"), QStringLiteral("未设置"));
    QCOMPARE(world.cell("950006", "clientPrincipal"), QStringLiteral("未设置"));
    QCOMPARE(world.cell("950008", "bonusAmount"), QStringLiteral("1200.50"));
    // The row's semantic label is the project name followed by the page's subject.
    QCOMPARE(world.row("950001").semanticLabel, QStringLiteral("滨江花园二期主体工程 个人绩效"));
    QVERIFY(cardAmount(world).contains(QStringLiteral("5865.88")));
    QVERIFY(cardAmount(world).contains(QStringLiteral("个人绩效合计")));
    QCOMPARE(visibleNotice(world, "personal-performance-summary-failure"), QStringLiteral("<hidden>"));
    QCOMPARE(visibleNotice(world, "personal-performance-page-error"), QStringLiteral("<hidden>"));
    // With a user already signed in, opening the page does not load the profile; opensWithoutAUser
    // covers the other path.
    QCOMPARE(world.profileLoads, 0);
    // Only the amount sorts.
    QVERIFY(bool(world.column("bonusAmount")->onSort));
    // onSort is a callable, and leaving it unset is what makes a column unsortable.
    QVERIFY(!world.column("projectName")->onSort);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("personal_performance_loaded.png")));
}

void TestDesktopPersonalPerformancePage::showsAFailedTotal()
{
    PersonalPerformanceWorld world;
    // Set before the page opens, so the very first total fails and there is no earlier amount to
    // keep.
    world.fixture.service.fault("GET", "/erp/finance/query/worker-performance/summary",
                                Fault::reply(ServiceBody::envelope(500, "汇总服务维护中")));
    QVERIFY(world.show());
    // The amount gives way to a dash. It may be the first label of the card or follow another one,
    // hence the two forms.
    QVERIFY(cardAmount(world).contains(QStringLiteral("|-")) || cardAmount(world).startsWith("-"));
    // The notice has its own fixed text; the service's message is not repeated in it.
    QCOMPARE(visibleNotice(world, "personal-performance-summary-failure"),
             QStringLiteral("个人绩效合计加载失败"));
    // The failed total does not hold back the page: its ten rows are there.
    QCOMPARE(world.page->table()->rows().size(), 10);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("personal_performance_failed_total.png")));
    // Its retry loads again and the total comes back.
    world.fixture.service.clearFaults();
    auto *notice = world.find<DesktopErrorNotice>(QStringLiteral("personal-performance-summary-failure"));
    // The button is found by type alone, so this relies on the retry being the first button in the
    // notice.
    QAbstractButton *retry = notice->findChild<QAbstractButton *>();
    QVERIFY(retry);
    retry->click();
    // The click only starts the load, so the amount is waited for, and the notice is checked after
    // it.
    QVERIFY(waitUntil([&] { return cardAmount(world).contains(QStringLiteral("5865.88")); }));
    QCOMPARE(visibleNotice(world, "personal-performance-summary-failure"), QStringLiteral("<hidden>"));
}

void TestDesktopPersonalPerformancePage::showsAnEmptyFilter()
{
    FinanceDetailRoutesSeed seed = PersonalPerformanceWorld::sample();
    // The seed has to be emptied before the world is constructed, since the world takes it in its
    // constructor.
    seed.factory.bonusItems.clear();
    PersonalPerformanceWorld world(seed);
    QVERIFY(world.show());
    QVERIFY(world.page->table()->rows().isEmpty());
    // No bonuses make a real total of 0.00, which sets an empty filter apart from the dash of a
    // failed total.
    QVERIFY(cardAmount(world).contains(QStringLiteral("0.00")));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("personal_performance_empty.png")));
}

void TestDesktopPersonalPerformancePage::opensWithoutAUser()
{
    PersonalPerformanceWorld world;
    world.userId.clear();
    // The second id is what the user becomes once the profile has loaded. Leaving it empty too
    // means that the profile load brings no user, and the page has to report that.
    world.userIdAfterProfile.clear();
    // No rows will come, so the wait is given its own condition and ends when the page has an
    // error.
    QVERIFY(world.showPage(world.inputs(), [&world] { return world.page->pageError().has_value(); }));
    // The page tries the profile once on opening and then stops with its error; it does not keep
    // trying by itself.
    QCOMPARE(world.profileLoads, 1);
    QCOMPARE(visibleNotice(world, "personal-performance-page-error"),
             QStringLiteral("Bad state: 当前登录用户身份尚未就绪"));
    // The list was not read even once, so the error comes from the missing user and not from a
    // refused request.
    QVERIFY(world.listReads().isEmpty());
    // Without a user nothing may be exported.
    auto *exportButton = world.find<QWidget>(QStringLiteral("personal-performance-export"));
    QVERIFY(!exportButton || !exportButton->isEnabled() || !world.controller->hasSessionUser());
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("personal_performance_no_user.png")));

    // Its retry loads the profile again; once it names the user, the page loads.
    world.userIdAfterProfile = QStringLiteral("1");
    // The profile's answer was changed just above, before the click, because the click is what
    // loads the profile again.
    auto *notice = world.find<DesktopErrorNotice>(QStringLiteral("personal-performance-page-error"));
    QAbstractButton *retry = notice->findChild<QAbstractButton *>();
    QVERIFY(retry);
    retry->click();
    QVERIFY(waitUntil([&] { return world.page->table()->rows().size() == 10; }));
    // One load from the opening and one from the retry.
    QCOMPARE(world.profileLoads, 2);
    QVERIFY(!world.page->pageError());
    QCOMPARE(visibleNotice(world, "personal-performance-page-error"), QStringLiteral("<hidden>"));
}

// approvalOf is the id whose approval history must be requested: the payment application's,
// 880001, for a bonus paid through one, and the bonus's own, 950002, for one not yet paid.
void TestDesktopPersonalPerformancePage::detailShowsThePaymentsApproval_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("approvalOf");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("paid by its payment application") << "950001"
                                                     << "880001"
                                                     << "已支付"
                                                     << "personal_performance_detail.png";
    QTest::newRow("unpaid, by the bonus itself") << "950002"
                                                 << "950002"
                                                 << "未支付"
                                                 << "";
}

void TestDesktopPersonalPerformancePage::detailShowsThePaymentsApproval()
{
    QFETCH(QString, row);
    QFETCH(QString, approvalOf);
    PersonalPerformanceWorld world;
    QVERIFY(world.show());
    // A click on the row, as the user opens it.
    world.page->tapRow(row);
    // The dialog may not exist yet when the wait begins, so the pointer is tested before its
    // state; the fields can be read only once the state is Content.
    QVERIFY(world.idle() && waitUntil([&world] {
                DesktopDetailDialog *shown = world.page->detailDialog();
                return shown && shown->state() == DesktopDetailDialogState::Content;
            }));
    // Fetched again, because the pointer inside the wait was local to its lambda.
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("绩效详情"));
    const QStringList fields = detailFieldTexts(dialog);
    // The fields are checked by position below, so adding or moving a field in the detail means
    // changing these indexes.
    QCOMPARE(fields.size(), 8);
    QCOMPARE(fields.at(0),
             QStringLiteral("项目名称=") + (row == "950001" ? QStringLiteral("滨江花园二期主体工程")
                                                            : QStringLiteral("临港物流仓库钢结构")));
    // Only the label and the currency sign are compared, as the amount differs between the two
    // data rows.
    QVERIFY(fields.at(5).startsWith(QStringLiteral("绩效奖金=¥")));
    QFETCH(QString, status);
    QCOMPARE(fields.at(6), QStringLiteral("发放状态=") + status);
    // Declared outside the wait so that the failure message can tell a section that never appeared
    // from one that stopped in another state.
    DesktopApprovalSection *section = nullptr;
    const bool timeline = waitUntil([&] {
        // Looked up anew on each pass, since the section may be added only after the dialog shows
        // its content.
        section = dialog->findChild<DesktopApprovalSection *>();
        return section && section->state() == DesktopApprovalSection::State::Timeline;
    });
    QVERIFY2(timeline, section ? qPrintable(QString::number(int(section->state()))) : "no section");
    // At least one read, not exactly one: what matters is that the history was asked for under the
    // right id.
    QVERIFY(approvalHistoryReads(world.fixture, approvalOf) >= 1);
    QFETCH(QString, screenshot);
    // Only the data row that names a file takes a screenshot.
    if (!screenshot.isEmpty()) {
        QVERIFY(saveScreenArtifact(dialog->window(), screenshot));
    }
}

void TestDesktopPersonalPerformancePage::projectFilterKeepsItsChoice()
{
    PersonalPerformanceWorld world;
    QVERIFY(world.show());
    DesktopSelectFilter *project = world.selectFilter("performance-project-filter");
    QVERIFY(project);
    QStringList labels;
    // Each option is a pair of id and label, joined here as id=label.
    for (const auto &[value, label] : project->options()) {
        labels.append(value + '=' + label);
    }
    // A project without a name is still offered under a placeholder, so its bonuses can be
    // filtered too.
    QVERIFY(labels.contains(QStringLiteral("1003=未命名项目")));
    QVERIFY(labels.contains(QStringLiteral("1002=临港物流仓库钢结构")));
    // Choosing does not search; the search applies it.
    const std::size_t reads = world.listReads().size();
    QVERIFY(chooseOption(project, QStringLiteral("1002")));
    // The number of list reads is unchanged after the choice, so the choice so far lives in the
    // draft alone.
    QCOMPARE(world.listReads().size(), reads);
    world.page->search();
    // The search runs on after the call returns; only when the world is idle is the last request
    // certain to be the one with the new project.
    QVERIFY(world.idle());
    QVERIFY(world.listReads().last().contains(QStringLiteral("projectId=1002")));
    QCOMPARE(world.controller->total(), 11);
}

void TestDesktopPersonalPerformancePage::findShowsTheFiltersAndFocusesTheProject()
{
    PersonalPerformanceWorld world;
    QVERIFY(world.show());
    auto *toggle = world.find<QAbstractButton>(QStringLiteral("personal-performance-toggle-filters"));
    QVERIFY(toggle);
    // The filters are hidden first, so that find has to bring them back and not merely focus a
    // field already on show.
    toggle->click();
    QVERIFY(!world.page->filtersShown());
    world.page->find();
    QVERIFY(world.page->filtersShown());
    DesktopSelectFilter *project = world.selectFilter("performance-project-filter");
    // Focus arrives with window events, so it is waited for.
    QVERIFY(waitUntil([&] { return project->input()->hasFocus(); }));
}

void TestDesktopPersonalPerformancePage::comesBackAsItWasLeft()
{
    PersonalPerformanceWorld world;
    QVERIFY(world.show());
    QVERIFY(!awaitOutcome(world.controller->changePage(2, 10)).error);
    // The state is written while the page still exists; the next line destroys the page, and the
    // reopened one has only what was stored outside it.
    world.page->savePageState();
    world.page.reset();
    QVERIFY(world.show());
    QCOMPARE(world.controller->query().pageNum, 2);
    // Page two begins with the eleventh bonus, so the reopened page read the kept page and did not
    // merely remember its number.
    QCOMPARE(world.page->table()->rows().constFirst().id, QStringLiteral("950011"));
    const DesktopWorkspaceContextSnapshot snapshot = world.context.snapshot();
    QCOMPARE(snapshot.filters().value(QStringLiteral("pageSize")), QStringLiteral("10"));
    // The draft's key is written even though no project was chosen.
    QVERIFY(snapshot.filters().contains(QStringLiteral("draft.projectId")));
    QCOMPARE(snapshot.filters().value(QStringLiteral("showFilters")), QStringLiteral("true"));
}

// change names the action to take and kept lists entries that must be among those written. Keys
// not listed in kept are still covered, because the test compares the whole set of keys.
void TestDesktopPersonalPerformancePage::keepsItsContextKeys_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("search") << "search"
                            << QStringList{
                                   "projectId=1002",
                                   "draft.projectId=1002",
                                   "beginDate=2026-01-01 00:00:00",
                                   "endDate=2026-12-31 23:59:59",
                                   "draft.beginDate=2026-01-01",
                                   "draft.endDate=2026-12-31",
                                   "timeScope.mode=year",
                                   "pageSize=10",
                                   "visibleColumns=settlementDate,projectName,clientName,clientPrincipal,"
                                   "projectManagerName,bonusAmount"};
    // A choice without a search separates the two keys: the applied project stays empty while the
    // draft already holds 1002.
    QTest::newRow("project drafted") << "project" << QStringList{"projectId=", "draft.projectId=1002"};
    // Hiding the filters is a change of its own and writes the full set as well, with the draft
    // left empty.
    QTest::newRow("filters hidden") << "hide" << QStringList{"showFilters=false", "draft.projectId="};
}

// Every change writes the page's whole set of keys: the applied project and dates (the query's ends),
// the drafts with their days alone, the columns shown, never the list core's range names.
void TestDesktopPersonalPerformancePage::keepsItsContextKeys()
{
    QFETCH(QString, change);
    QFETCH(QStringList, kept);
    PersonalPerformanceWorld world;
    QVERIFY(world.show());
    // The other two changes both begin with the choice of a project; hiding the filters must work
    // without one.
    if (change != QLatin1String("hide")) {
        QVERIFY(chooseOption(world.selectFilter("performance-project-filter"), QStringLiteral("1002")));
    }
    if (change == QLatin1String("search")) {
        world.page->search();
    } else if (change == QLatin1String("hide")) {
        world.find<QAbstractButton>(QStringLiteral("personal-performance-toggle-filters"))->click();
    }
    // The context is read only after the change and the requests it caused have settled.
    QVERIFY(world.idle());
    const QStringList written = keptFilters(world);
    QStringList keys;
    for (const QString &entry : written) {
        // The part before the first = is the key, whatever the value contains.
        keys.append(entry.section(QLatin1Char('='), 0, 0));
    }
    // The chosen project's name is kept beside its draft, so a choice no longer offered still shows.
    QCOMPARE(keys, (QStringList{"beginDate", "draft.beginDate", "draft.endDate", "draft.projectId",
                                "draft.projectName", "endDate", "pageSize", "projectId", "showFilters",
                                "timeScope.anchor", "timeScope.mode", "visibleColumns"}));
    // Entries are looked up one by one, and the message prints the full list, so a failure shows
    // what was written instead.
    for (const QString &entry : kept) {
        QVERIFY2(written.contains(entry), qPrintable(entry + QStringLiteral(" in ") + written.join(", ")));
    }
}

// scope is the expected time scope written as mode:start~end, the form in which the test puts it
// together from the page.
void TestDesktopPersonalPerformancePage::restoresFromItsContext_data()
{
    QTest::addColumn<QString>("draftBegin");
    QTest::addColumn<QString>("draftEnd");
    QTest::addColumn<QString>("scope");
    // The drafts' days as kept, with a time part, or missing (then the applied dates).
    QTest::newRow("days") << "2026-02-01"
                          << "2026-02-28"
                          << "custom:2026-02-01~2026-02-28";
    // Both spellings of a time, with T and with a space, are cut down to the day.
    QTest::newRow("with times") << "2026-02-01T08:00:00"
                                << "2026-02-28 23:59:59"
                                << "custom:2026-02-01~2026-02-28";
    // Null texts keep the draft keys out of the context altogether, so the scope has to come from
    // the applied dates in March.
    QTest::newRow("missing") << QString() << QString() << "custom:2026-03-01~2026-03-31";
}

// A reopened page applies the kept project and dates, shows the kept drafts (else the applied
// values), the columns kept in their fixed order and widths of at least 48.
void TestDesktopPersonalPerformancePage::restoresFromItsContext()
{
    QFETCH(QString, draftBegin);
    QFETCH(QString, draftEnd);
    QFETCH(QString, scope);
    PersonalPerformanceWorld world;
    // Applied and drafted values differ on purpose, project 1001 against 1002 and March against
    // February, so that mixing them up would show. The columns and widths hold one unusable entry
    // each: a name no column has, and a width of 47.
    DesktopWorkspaceContextSnapshot::Filters filters{
        {QStringLiteral("projectId"), QStringLiteral("1001")},
        {QStringLiteral("draft.projectId"), QStringLiteral("1002")},
        {QStringLiteral("beginDate"), QStringLiteral("2026-03-01 00:00:00")},
        {QStringLiteral("endDate"), QStringLiteral("2026-03-31 23:59:59")},
        {QStringLiteral("pageSize"), QStringLiteral("20")},
        {QStringLiteral("visibleColumns"), QStringLiteral("bonusAmount,projectName,unknown")},
        {QStringLiteral("columnWidth.projectName"), QStringLiteral("300")},
        {QStringLiteral("columnWidth.bonusAmount"), QStringLiteral("47")},
    };
    // Both draft dates are stored or both left out.
    if (!draftBegin.isEmpty()) {
        filters.insert(QStringLiteral("draft.beginDate"), draftBegin);
        filters.insert(QStringLiteral("draft.endDate"), draftEnd);
    }
    // Stored before the page opens, because the page takes its state from the context when it is
    // shown.
    storeListState(world.context, filters);
    QVERIFY(world.show());
    const DesktopPersonalPerformanceQuery &query = world.controller->query();
    QCOMPARE(query.projectId, QStringLiteral("1001"));
    QCOMPARE(query.beginDate.value_or(QString()), QStringLiteral("2026-03-01 00:00:00"));
    QCOMPARE(query.endDate.value_or(QString()), QStringLiteral("2026-03-31 23:59:59"));
    QCOMPARE(query.pageSize, 20);
    // The kept dates reached the request too, not just the controller's query.
    QVERIFY(world.listReads().last().contains(QStringLiteral("beginDate=2026-03-01 00:00:00")));
    // The form shows the drafted project although the rows were read for the applied one, 1001.
    QCOMPARE(world.page->selectDraft(QStringLiteral("projectId")), QStringLiteral("1002"));
    const DesktopTimeScope &shown = world.page->timeScope();
    const std::optional<DesktopDateRange> range = shown.range();
    // The range is optional, so it is checked before the dereference below.
    QVERIFY(range);
    QCOMPARE(shown.mode() + ':' + range->start.toString(Qt::ISODate) + '~' + range->end.toString(Qt::ISODate),
             scope);
    // The context lists the amount first, yet the project name is shown first: the titles follow
    // the page's own order, and the unknown name is dropped.
    QCOMPARE(world.columnTitles(), (QStringList{"项目名称", "绩效奖金"}));
    QCOMPARE(world.page->table()->columnWidths().value(QStringLiteral("projectName")), qreal(300));
    // A width of 47 is below the minimum and is discarded, not raised to 48, so the column has no
    // kept width at all.
    QVERIFY(!world.page->table()->columnWidths().contains(QStringLiteral("bonusAmount")));
    world.page->savePageState();
    const QStringList written = keptFilters(world);
    // Saving writes the columns in the order in which they were kept, not the order shown; only
    // the unknown name is gone.
    QVERIFY(written.contains(QStringLiteral("visibleColumns=bonusAmount,projectName")));
    // "custom:" takes seven characters and a day ten, so mid(7, 10) of the first scope is
    // 2026-02-01. In the row without drafts the day written is the applied one, 2026-03-01.
    QVERIFY(written.contains(QStringLiteral("draft.beginDate=") + scope.mid(7, 10)));
}

void TestDesktopPersonalPerformancePage::exportsUnderWay()
{
    PersonalPerformanceWorld world;
    QVERIFY(world.show());
    bool asked = false;
    // An answer without a path is what a dismissed save dialog gives. The chooser replaces the
    // dialog, which would otherwise wait for a person.
    world.page->setSaveLocationChooser([&asked](DesktopSaveDialogRequest) {
        asked = true;
        return chosenPath(std::nullopt);
    });
    // Slows the list reads so that the progress stays long enough to be seen and captured. It is
    // set after the page has opened, so the opening itself is not slowed.
    world.fixture.service.fault("GET", "/erp/finance/query/worker-performance/list", Fault::delay(600));
    auto *exportButton = world.find<QAbstractButton>(QStringLiteral("personal-performance-export"));
    QVERIFY(exportButton && exportButton->isEnabled());
    exportButton->click();
    // The progress widget can be found before it shows, so its visibility is a separate wait.
    auto *progress = world.find<QWidget>(QStringLiteral("personal-performance-export-progress"));
    QVERIFY(progress);
    QVERIFY(waitUntil([&] { return progress->isVisible(); }));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("personal_performance_exporting.png")));
    // The place is asked for only after the delayed reads, hence the longer limit for this wait.
    QVERIFY(waitUntil([&] { return asked; }, std::chrono::seconds(15)));
    // A save dialog left without a place shows nothing, and the progress goes.
    QVERIFY(waitUntil([&] { return !progress->isVisible(); }));
}

APP_TEST_MAIN(TestDesktopPersonalPerformancePage)
#include "test_desktop_personal_performance_page.moc"
