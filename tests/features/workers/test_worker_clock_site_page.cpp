/*
 * Drives the clock-site page, its settings section and its add and edit dialog against an
 * in-process service world, checking shown texts, marks on the tab host and requests sent. Each
 * test builds its own ClockSitePageWorld, adjusts the seed, the rights or the project loader,
 * calls show(), and then acts on the widgets or the controller. Saving and loading run
 * asynchronously, so tests wait on a visible result before comparing. Seed changes and a custom
 * project loader have to be in place before show(), while service faults are mostly set after it
 * so that the first load succeeds.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workers/desktop_worker_clock_site_controller.h"
#include "features/workers/pages/desktop_worker_clock_site_dialog.h"
#include "features/workers/pages/desktop_worker_clock_site_page.h"
#include "features/workers/pages/desktop_worker_clock_site_settings_section.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_tag.h"
#include "kit/select/desktop_paged_option_select.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include "service/service_reply.h"
#include "support/screen_artifact.h"
#include "support/select_filter_choice.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "worker_service_world.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// The factory world with sites of both projects, a tab host that records its marks, and the rights a
// test turns off as it goes.
struct ClockSitePageWorld
{
    // The seed is finished in the initializer list, before the host exists. The host then gets a
    // fixed size and a layout without margins, so the page later fills it completely.
    explicit ClockSitePageWorld(int siteCount = 3)
        : world(seedWith(siteCount))
    {
        host.resize(1280, 960);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        // The edit scope sits on the host, above the page, and turns its three callbacks into
        // counters: changes, saves and a log of busy marks. The callbacks capture this, so the
        // world has to stay where it was built.
        new DesktopWorkspaceEditScope(
            &host, [this] { ++changes; }, [this] { ++saves; }, [this](bool busy) { busyMarks.append(busy); });
    }

    // Static because it runs while the first member is being initialized, when no other member may
    // be touched. Sites alternate between the first two projects: index 1 gives id 7002, the
    // second project, the name 打卡点2, latitude 31.201 and radius 201. A count of 0 adds no site.
    static WorkerRoutesSeed seedWith(int siteCount)
    {
        WorkerRoutesSeed seed = workerServiceSeed();
        for (int index = 0; index < siteCount; ++index) {
            seed.sites.push_back(workerClockSite(std::to_string(7001 + index), seed.projects.at(index % 2),
                                                 "打卡点" + std::to_string(index + 1), 31.2 + index * 0.001,
                                                 121.473701, 200 + index));
        }
        return seed;
    }

    // Builds the controller on the first call and returns the same one afterwards. The rights go
    // in as callbacks that read the flags each time they are called, so a test can flip a flag
    // later. The project loader is copied at that first call, so setting projectLoader after
    // show() has no effect on this controller.
    DesktopWorkerClockSiteController *controller()
    {
        if (!sites) {
            const WorkerManagementApi api = world.api();
            auto loader = projectLoader;
            sites = std::make_unique<DesktopWorkerClockSiteController>(
                [this] { return capability; }, [this] { return mayCreate; }, [this] { return mayEdit; },
                [this] { return mayRead; },
                loader ? loader
                       : DesktopWorkerClockSiteController::ProjectLoader([api](QString keyword, int page) {
                             // The lambda holds its own copy of the api object, because the local
                             // one is gone once controller() returns while look-ups still come in
                             // later.
                             return api.getProjectOptions(keyword, page);
                         }),
                std::make_shared<const DesktopWorkerClockSiteRepository>(
                    DesktopWorkerClockSiteApi(world.operations())));
        }
        return sites.get();
    }

    // Shows the page in the host and waits until the list and the settings are loaded.
    bool show()
    {
        // This creates a new page, so a test calls show() once per world. The page is a child of
        // the host and the member is just a pointer to it.
        page = new DesktopWorkerClockSitePage(controller(), &context, &host);
        host.layout()->addWidget(page);
        host.show();
        // Checking the two loading flags alone would also pass before loading has begun. The
        // restored page and the present config rule that out. The result goes to QVERIFY in the
        // callers, so a wait that runs out fails the test there.
        return waitUntil([this] {
            return page->isRestored() && sites->config() && !sites->isConfigLoading() &&
                   !sites->isListLoading();
        });
    }

    // Looks through all descendants of the host by object name and gives null when nothing
    // matches, which includes widgets of the page before show() has made it.
    template <typename T>
    T *find(const QString &name) const
    {
        return host.findChild<T *>(name);
    }
    QString cell(const QString &id, const QString &key) const
    {
        for (const DesktopTableColumn &column : page->table()->columns()) {
            if (column.key == key) {
                for (const DesktopTableRowData &row : page->table()->rows()) {
                    if (row.id == id) {
                        return row.cells.value(column.cellIndex.value_or(-1));
                    }
                }
            }
        }
        return QStringLiteral("<none>");
    }
    // Matches on the name and on visibility, since a dialog that has closed may still be among the
    // host's children. Null therefore means that no such dialog is showing, and tests wait for
    // that as the sign of closing.
    DesktopModalDialog *shownDialog(const QString &name) const
    {
        for (DesktopModalDialog *dialog : host.findChildren<DesktopModalDialog *>(name)) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }
    DesktopWorkerClockSiteDialog *siteDialog() const
    {
        for (DesktopWorkerClockSiteDialog *dialog : host.findChildren<DesktopWorkerClockSiteDialog *>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }
    // Tests clear the recorded requests just before the action they watch, so the count covers
    // that action and not the loads made by show().
    std::size_t count(const char *method, const std::string &path) const
    {
        return world.fixture.service.requestCount(method, path);
    }

    // Declared first, so the service is built before the controller that talks to it and destroyed
    // after it.
    WorkerServiceWorld world;
    QWidget host;
    DesktopWorkspaceContextController context;
    // Left empty, look-ups go to the service world. A test that wants its own pages or failures
    // sets it before the first controller() call.
    DesktopWorkerClockSiteController::ProjectLoader projectLoader;
    std::unique_ptr<DesktopWorkerClockSiteController> sites;
    DesktopWorkerClockSitePage *page = nullptr;
    int changes = 0;
    int saves = 0;
    QList<bool> busyMarks;
    // These four flags are read by the controller's callbacks. Set before show() they apply from
    // the start; changed later, they are followed by refreshAccess() so that the open page takes
    // them up.
    bool capability = true;
    bool mayCreate = true;
    bool mayEdit = true;
    bool mayRead = true;
};

// Makes consecutive ids beginning at first, with the id repeated in the name: first 101 and count
// 2 give 项目101 and 项目102. A count of 0 gives an empty list.
QList<WorkerManagementProjectOption> clockSiteProjectOptions(int first, int count)
{
    QList<WorkerManagementProjectOption> options;
    for (int index = first; index < first + count; ++index) {
        WorkerManagementProjectOption option;
        option.projectId = QString::number(index);
        option.projectName = QStringLiteral("项目%1").arg(index);
        options.append(option);
    }
    return options;
}

// Stands in for one look-up page. Pages start 100 ids apart, so page 1 with size 50 holds 1 to 50
// and page 2 holds 101 to 150, and the pages share no id as long as size is at most 100.
QCoro::Task<QList<WorkerManagementProjectOption>> clockSiteProjectPageOf(int size, bool fail, int page)
{
    // The short sleep makes the task finish later, through the event loop, as a real request
    // would. The select therefore passes through its loading state, and the failure below reaches
    // whoever awaits the task instead of the place that started it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (fail) {
        throw ApiException(QStringLiteral("读取失败"));
    }
    co_return clockSiteProjectOptions((page - 1) * 100 + 1, size);
}

} // namespace

// Qt Test runs the private slots as test functions and calls a slot with the _data suffix first to
// fill the rows for its partner. Such a pair has to keep matching names, and the column names have
// to match the QFETCH names.
class TestWorkerClockSitePage final : public QObject
{
    Q_OBJECT

private slots:
    void pageShowsSettingsAndSites();
    void tags_data();
    void tags();
    void switchesPerRow_data();
    void switchesPerRow();
    void settingsSave_data();
    void settingsSave();
    void settingsKeptUntilANewRevision();
    void filtersSearchAndReset();
    void searchWaitsWhileASaveRuns();
    void addNeedsTheRightAndTheCapability();
    void dialogStartValues_data();
    void dialogStartValues();
    void untouchedEditSaves_data();
    void untouchedEditSaves();
    void dialogSubmitChecks_data();
    void dialogSubmitChecks();
    void dialogAsksOnlyAfterARealChange_data();
    void dialogAsksOnlyAfterARealChange();
    void dialogWithoutTheCapability();
    void projectSelectPages_data();
    void projectSelectPages();
};

void TestWorkerClockSitePage::pageShowsSettingsAndSites()
{
    ClockSitePageWorld world;
    // Changed before show(), so the first list load already contains the extra site.
    world.world.routes->change([](WorkerRoutesSeed &seed) {
        seed.sites.push_back(workerClockSite("7100", seed.projects.at(0), "无坐标", 0, 0, 0, "2"));
        // The zeros passed above are replaced by JSON null, because 0 is a valid coordinate and
        // would be shown as a number rather than as "-".
        seed.sites.back()["latitude"] = nullptr;
        seed.sites.back()["longitude"] = nullptr;
        seed.sites.back()["radiusMeter"] = nullptr;
    });
    QVERIFY(world.show());
    QVERIFY(shownTexts(world.page).contains(QStringLiteral("打卡规则 / 打卡点")));
    QCOMPARE(world.page->settings()->factoryName()->value(), QStringLiteral("城东建设有限公司"));
    // Three sites from the seed plus 7100.
    QCOMPARE(world.page->table()->rows().size(), 4);
    // Coordinates with six decimals, the missing ones and the radius as "-", names unknown until a
    // project look-up learnt them.
    QCOMPARE(world.cell(QStringLiteral("7001"), QStringLiteral("latitude")), QStringLiteral("31.200000"));
    QCOMPARE(world.cell(QStringLiteral("7001"), QStringLiteral("longitude")), QStringLiteral("121.473701"));
    QCOMPARE(world.cell(QStringLiteral("7100"), QStringLiteral("latitude")), QStringLiteral("-"));
    QCOMPARE(world.cell(QStringLiteral("7100"), QStringLiteral("radiusMeter")), QStringLiteral("-"));
    // A status the page has no word for is shown as its raw code, while 7002 below has a known
    // status and shows the word.
    QCOMPARE(world.cell(QStringLiteral("7100"), QStringLiteral("status")), QStringLiteral("2"));
    QCOMPARE(world.cell(QStringLiteral("7002"), QStringLiteral("status")), QStringLiteral("正常"));
    // The filter's project select looked the projects up, so the table names them.
    QVERIFY(waitUntil([&world] {
        return world.cell(QStringLiteral("7001"), QStringLiteral("project")) ==
               QStringLiteral("城东厂房改造");
    }));
    QCOMPARE(world.find<DesktopButton>(QStringLiteral("clock-site-list-create"))->text(),
             QStringLiteral("新增打卡点"));
    QVERIFY(world.find<DesktopTablePagination>(QStringLiteral("clock-site-list-pagination"))->isVisible());
    QVERIFY(saveScreenArtifact(&world.host, QStringLiteral("worker-clock-sites.png")));

    // Without the names the table says so.
    ClockSitePageWorld unnamed;
    // A second, separate world whose look-ups always fail. The loader ignores its arguments, and
    // the size of 0 doesn't matter because the failure is thrown before any options are built.
    // show() still succeeds, since it waits for the settings and the list but not for project
    // names.
    unnamed.projectLoader = [](QString, int) -> QCoro::Task<QList<WorkerManagementProjectOption>> {
        return clockSiteProjectPageOf(0, true, 1);
    };
    QVERIFY(unnamed.show());
    QCOMPARE(unnamed.cell(QStringLiteral("7001"), QStringLiteral("project")),
             QStringLiteral("项目名称暂不可用"));
}

// The opening tag says open when the capability is there, the switch is on and the status is "0".
// "switch off" and "stopped" each break one of these. In "no capability" the switch stays off as
// well, because the test can't operate it there.
void TestWorkerClockSitePage::tags_data()
{
    QTest::addColumn<bool>("capability");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("capabilityTag");
    QTest::addColumn<QString>("openingTag");
    QTest::addColumn<bool>("hint");
    QTest::newRow("open") << true << true << "0"
                          << "套餐已开通"
                          << "移动端已开放" << false;
    QTest::newRow("switch off") << true << false << "0"
                                << "套餐已开通"
                                << "移动端未开放" << false;
    QTest::newRow("stopped") << true << true << "1"
                             << "套餐已开通"
                             << "移动端未开放" << false;
    QTest::newRow("no capability") << false << false << "0"
                                   << "套餐未开通"
                                   << "移动端未开放" << true;
}

void TestWorkerClockSitePage::tags()
{
    QFETCH(bool, capability);
    QFETCH(bool, switchOn);
    QFETCH(QString, status);
    ClockSitePageWorld world;
    world.capability = capability;
    QVERIFY(world.show());
    DesktopWorkerClockSiteSettingsSection *settings = world.page->settings();
    if (capability) {
        // Unsaved switches: the opening tag follows them, and a real change marks the tab.
        if (switchOn) {
            // The loaded switch is off, so one click turns it on. Rows that expect it off leave it
            // alone.
            QTest::mouseClick(settings->enabledSwitch(), Qt::LeftButton);
        }
        if (status == QLatin1String("1")) {
            // The second button of the choice stands for status "1".
            settings->statusChoice()->findChildren<QAbstractButton *>().at(1)->click();
        }
        // The count runs from the creation of the host, so loading the settings must not mark a
        // change either. The row "stopped" clicks twice and expects 1 + 1 = 2, "open" expects 1
        // and "switch off" expects 0.
        QCOMPARE(world.changes, int(switchOn) + int(status == QLatin1String("1")));
        QCOMPARE(settings->draft().enabled, switchOn);
        QCOMPARE(settings->draft().status, status);
    } else {
        QVERIFY(!settings->enabledSwitch()->isEnabled());
        QVERIFY(!settings->saveButton()->isActive());
    }
    QFETCH(QString, capabilityTag);
    QFETCH(QString, openingTag);
    QFETCH(bool, hint);
    QCOMPARE(settings->capabilityTag()->label(), capabilityTag);
    QCOMPARE(settings->openingTag()->label(), openingTag);
    // Compared with the expected flag, so the hint also has to be absent whenever the capability
    // is there.
    QCOMPARE(shownTexts(settings).contains(QStringLiteral("请先在租户套餐管理开启工人端打卡能力")), hint);
}

// The rows at 1000 and 660 sit on the edges and expect the larger number: 1000 still gives three
// per row and 660 still gives two.
void TestWorkerClockSitePage::switchesPerRow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("perRow");
    QTest::newRow("wide") << 1100 << 3;
    QTest::newRow("at 1000") << 1000 << 3;
    QTest::newRow("medium") << 800 << 2;
    QTest::newRow("at 660") << 660 << 2;
    QTest::newRow("narrow") << 600 << 1;
}

void TestWorkerClockSitePage::switchesPerRow()
{
    QFETCH(int, width);
    QFETCH(int, perRow);
    ClockSitePageWorld world;
    // Built without a parent and outside the page, so no layout overrides the width given by
    // resize(). The settings are not loaded here, as show() is not called.
    auto *section = new DesktopWorkerClockSiteSettingsSection(world.controller());
    section->resize(width, 400);
    section->show();
    QCOMPARE(section->switchesPerRow(), perRow);
    // The off and on words of each switch.
    QCOMPARE(section->auditSwitch()->offWord(), QStringLiteral("免审"));
    QCOMPARE(section->auditSwitch()->onWord(), QStringLiteral("需要"));
    QCOMPARE(section->enabledSwitch()->onWord(), QStringLiteral("开放"));
    QCOMPARE(section->projectSwitch()->offWord(), QStringLiteral("关闭"));
    QCOMPARE(section->projectSwitch()->onWord(), QStringLiteral("开启"));
    // No parent owns this section, so it is deleted by hand, and that happens before the world
    // takes away the controller the section was given.
    delete section;
}

// The fault names where the save goes wrong, and an empty toast marks the rows that must end in an
// error beside the form. A failed re-read belongs to the successes: the settings are stored by
// then, so it shows a toast of its own and no save error.
void TestWorkerClockSitePage::settingsSave_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("error");
    QTest::newRow("saved") << ""
                           << "工人端开放设置已保存"
                           << "";
    QTest::newRow("reload failed") << "reload"
                                   << "设置已保存，重新读取失败，请重试加载"
                                   << "";
    QTest::newRow("blank name") << "name"
                                << ""
                                << "未获取到当前租户企业名称，请重新加载设置";
    QTest::newRow("refused") << "write"
                             << ""
                             << "保存失败";
}

void TestWorkerClockSitePage::settingsSave()
{
    QFETCH(QString, fault);
    QFETCH(QString, toast);
    QFETCH(QString, error);
    ClockSitePageWorld world;
    if (fault == QLatin1String("name")) {
        // Has to happen before show(), because the name comes with the loaded settings. Two spaces
        // count as no name at all.
        world.world.routes->change([](WorkerRoutesSeed &seed) { seed.factoryConfig["factoryName"] = "  "; });
    }
    QVERIFY(world.show());
    DesktopWorkerClockSiteSettingsSection *settings = world.page->settings();
    QTest::mouseClick(settings->enabledSwitch(), Qt::LeftButton);
    QTest::keyClicks(settings->remark()->editor(), QStringLiteral("open at 8"));
    if (fault == QLatin1String("reload")) {
        // Set after show(), so the first read went through and the fault meets the re-read that
        // follows the stored save.
        world.world.fixture.service.fault("GET", "/erp/worker/factory-config",
                                          Fault::envelopeCode(500, "稍后"));
    } else if (fault == QLatin1String("write")) {
        // The refusal carries an empty message, so the section has to fall back on its own words,
        // 保存失败.
        world.world.fixture.service.fault("PUT", "/erp/worker/factory-config", Fault::envelopeCode(500, ""));
    }
    QCOMPARE(settings->saveButton()->text(), QStringLiteral("保存设置"));
    settings->save();
    QVERIFY(waitUntil([&world] { return !world.sites->isSaving(); }));
    // The controller finishing and the host being told are checked separately. The list must be
    // non-empty and end with false, so the blank name row also has to mark the tab busy and
    // release it again.
    QVERIFY(waitUntil([&world] { return !world.busyMarks.isEmpty() && !world.busyMarks.last(); }));
    QCOMPARE(world.busyMarks.first(), true);
    if (toast.isEmpty()) {
        // The host hears of a save when the service has taken the settings; a refused or blocked
        // one leaves the count at 0.
        QCOMPARE(world.saves, 0);
        QCOMPARE(settings->actionError()->text(), error);
        QVERIFY(settings->actionError()->isVisibleTo(settings));
        // Opening the site dialog forgets the settings' save, so its error no longer shows here.
        world.page->openSite(std::nullopt);
        QVERIFY(waitUntil([&world] { return world.siteDialog() != nullptr; }));
        QVERIFY(!settings->actionError()->isVisibleTo(settings));
    } else {
        QCOMPARE(world.saves, 1);
        QVERIFY(waitUntil([&world, toast] { return toastHolding(&world.host, toast); }));
        QVERIFY(!settings->actionError()->isVisibleTo(settings));
        if (fault.isEmpty()) {
            // Read back from the service's own seed, not from the widgets, so this shows that the
            // edited values arrived. Comparing JSON values also checks the type: enabled has to be
            // a boolean, not a text.
            const nlohmann::ordered_json stored = world.world.routes->seed().factoryConfig;
            QCOMPARE(stored.at("enabled"), nlohmann::ordered_json(true));
            QCOMPARE(stored.at("remark"), nlohmann::ordered_json("open at 8"));
            QCOMPARE(settings->openingTag()->label(), QStringLiteral("移动端已开放"));
        } else {
            // The service's own message for the failed re-read stays visible in the section, in
            // addition to the toast.
            QVERIFY(shownTexts(settings).contains(QStringLiteral("稍后")));
        }
    }
}

// The section holds unsaved edits apart from the controller's settings. It has to tell a plain
// notification from newly loaded settings, or a list reload would wipe what the user typed.
void TestWorkerClockSitePage::settingsKeptUntilANewRevision()
{
    ClockSitePageWorld world;
    QVERIFY(world.show());
    DesktopWorkerClockSiteSettingsSection *settings = world.page->settings();
    QTest::keyClicks(settings->remark()->editor(), QStringLiteral("draft"));
    QTest::mouseClick(settings->auditSwitch(), Qt::LeftButton);
    // A list reload notifies without new settings: the edits stay.
    QCoro::Task<void> list = world.sites->loadList();
    QVERIFY(waitForTask(list));
    QCOMPARE(settings->remark()->text(), QStringLiteral("draft"));
    QVERIFY(!settings->draft().requireAudit);
    // "draft" has five characters.
    QCOMPARE(settings->remarkCounterText(), QStringLiteral("5 / 255"));
    // New settings replace them.
    QCoro::Task<void> config = world.sites->loadConfig();
    // The service still returns the same settings as at the start, so it is the new load, not a
    // difference in content, that replaces the edits. The audit switch goes back to on and the
    // remark back to empty.
    QVERIFY(waitForTask(config));
    QCOMPARE(settings->remark()->text(), QString());
    QVERIFY(settings->draft().requireAudit);
    // Choosing the value the status already has marks nothing.
    const int before = world.changes;
    settings->statusChoice()->findChildren<QAbstractButton *>().at(0)->click();
    QCOMPARE(world.changes, before);
}

void TestWorkerClockSitePage::filtersSearchAndReset()
{
    ClockSitePageWorld world(25);
    QVERIFY(world.show());
    world.page->table();
    auto *name = world.find<DesktopTextFilter>(QStringLiteral("clock-site-filter-name"));
    QVERIFY(name);
    // The blanks around the 1 are typed on purpose: the query is expected to hold the trimmed
    // text.
    QTest::keyClicks(name->input()->editor(), QStringLiteral(" 1 "));
    auto *status = world.find<DesktopSelectFilter>(QStringLiteral("clock-site-filter-status"));
    QVERIFY(status);
    QVERIFY(chooseOption(status, QStringLiteral("0")));
    // A choice is kept for the next search and searches nothing by itself.
    QCOMPARE(world.sites->query().status, QString());
    world.page->search();
    // Asks for the new status as well as an idle list, because an idle list alone would also
    // describe the state before the search.
    QVERIFY(
        waitUntil([&world] { return !world.sites->isListLoading() && world.sites->query().status == "0"; }));
    QCOMPARE(world.sites->query().siteName, QStringLiteral("1"));
    QCOMPARE(world.sites->query().pageNum, 1);
    QVERIFY(world.sites->total() > 0);

    // The page size is set to 20 first, and 20 is still expected after the reset: reset() clears
    // the filters and asks for page 1, but leaves the page size as it was.
    QCoro::Task<void> paged = world.sites->loadList(world.sites->query().atPage(1, 20));
    QVERIFY(waitForTask(paged));
    world.page->reset();
    QVERIFY(waitUntil(
        [&world] { return !world.sites->isListLoading() && world.sites->query().siteName.isEmpty(); }));
    const DesktopWorkerClockSiteQuery query = world.sites->query();
    QCOMPARE(query.status, QString());
    QCOMPARE(query.projectId, QString());
    QCOMPARE(query.pageNum, 1);
    QCOMPARE(query.pageSize, 20);
    // The total counts all matching sites, not the 20 rows of the page, so 25 shows that no filter
    // is left.
    QCOMPARE(world.sites->total(), qint64(25));
}

void TestWorkerClockSitePage::searchWaitsWhileASaveRuns()
{
    ClockSitePageWorld world;
    QVERIFY(world.show());
    // The delay holds the PUT open, so the checks below run while the save is still under way.
    world.world.fixture.service.fault("PUT", "/erp/worker/factory-config", Fault::delay(300));
    world.page->settings()->save();
    QVERIFY(world.sites->isSavingConfig());
    QCOMPARE(world.page->settings()->saveButton()->text(), QStringLiteral("保存中…"));
    // Forgets the list request made by show(), so that the final count of 0 speaks for search()
    // alone.
    world.world.fixture.service.clearRequests();
    // Called directly, past the inactive button, so the page itself has to hold the search back.
    // No list request may have gone out by the time the save ends.
    world.page->search();
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("clock-site-list-search"))->isActive());
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("clock-site-list-create"))->isActive());
    QVERIFY(!world.find<DesktopTablePagination>(QStringLiteral("clock-site-list-pagination"))->isAvailable());
    QVERIFY(waitUntil([&world] { return !world.sites->isSaving(); }));
    QCOMPARE(world.count("GET", "/erp/worker/clock-site/list"), std::size_t(0));
}

// The two conditions act differently on the button: without the capability it stays visible but
// inactive, without the create right it disappears.
void TestWorkerClockSitePage::addNeedsTheRightAndTheCapability()
{
    ClockSitePageWorld world;
    world.capability = false;
    QVERIFY(world.show());
    auto *create = world.find<DesktopButton>(QStringLiteral("clock-site-list-create"));
    QVERIFY(create->isVisibleTo(&world.host));
    QVERIFY(!create->isActive());
    // Opening from code has to be refused too, not just the click on the button. The short wait
    // gives a dialog time to appear if one were on its way.
    world.page->openSite(std::nullopt);
    QTest::qWait(20);
    QVERIFY(!world.siteDialog());
    // Without the create right the button goes.
    world.capability = true;
    world.mayCreate = false;
    // Changing the flags alone tells the page nothing. refreshAccess() makes it look again, and
    // the result is checked at once, without a wait.
    world.sites->refreshAccess();
    QVERIFY(!create->isVisibleTo(&world.host));
}

// The expected list goes by position: project id first, name third, latitude fifth, longitude
// sixth and radius seventh. A new site starts with radius 300 and empty coordinates. Its latitude
// of 0.0 changes the existing site and must not turn up in the form.
void TestWorkerClockSitePage::dialogStartValues_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("new") << false << 0.0 << "新增打卡点" << QStringList{"", "0", "", "", "", "", "300", ""};
    QTest::newRow("edit") << true << 31.2 << "修改打卡点"
                          << QStringList{"11",   "0",          "打卡点1", "城东厂房改造现场",
                                         "31.2", "121.473701", "200",     ""};
    // A whole number keeps one decimal, so 30 is shown as 30.0.
    QTest::newRow("whole") << true << 30.0 << "修改打卡点"
                           << QStringList{"11",   "0",          "打卡点1", "城东厂房改造现场",
                                          "30.0", "121.473701", "200",     ""};
    QTest::newRow("seven decimals") << true << 30.5566771 << "修改打卡点"
                                    << QStringList{"11",        "0",          "打卡点1", "城东厂房改造现场",
                                                   "30.556677", "121.473701", "200",     ""};
}

void TestWorkerClockSitePage::dialogStartValues()
{
    QFETCH(bool, edit);
    QFETCH(double, latitude);
    QFETCH(QString, title);
    QFETCH(QStringList, values);
    ClockSitePageWorld world(1);
    world.world.routes->change(
        [latitude](WorkerRoutesSeed &seed) { seed.sites.at(0)["latitude"] = latitude; });
    QVERIFY(world.show());
    // Wrapped in std::optional because the two branches of the conditional need a common type,
    // which a site and std::nullopt don't have.
    world.page->openSite(edit ? std::optional<DesktopWorkerClockSite>(world.sites->sites().at(0))
                              : std::nullopt);
    QVERIFY(waitUntil([&world] { return world.siteDialog() != nullptr; }));
    DesktopWorkerClockSiteDialog *dialog = world.siteDialog();
    QCOMPARE(dialog->values(), values);
    // Loading may rewrite a figure, as with 30.5566771 becoming 30.556677, and that must not count
    // as an edit.
    QVERIFY(!dialog->hasChanges());
    QVERIFY(world.shownDialog(QStringLiteral("clock-site-dialog")));
    QCOMPARE(world.shownDialog(QStringLiteral("clock-site-dialog"))->title(), title);
    // Limited to one row, so the other rows don't write over the same picture.
    if (QTest::currentDataTag() == QLatin1String("edit")) {
        QTest::qWait(50);
        QVERIFY(saveScreenArtifact(&world.host, QStringLiteral("worker-clock-site-dialog.png")));
    }
}

// A latitude is rounded to six decimals, then trailing zeros go except for one decimal place.
// 31.310000000000002 becomes 31.310000 and then 31.31, and -33.8688197 becomes -33.868820 and then
// -33.86882. The last column is the shown text read as a number.
void TestWorkerClockSitePage::untouchedEditSaves_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("sent");
    QTest::newRow("sum's residue") << 31.310000000000002 << "31.31" << 31.31;
    QTest::newRow("seven decimals") << 30.5566771 << "30.556677" << 30.556677;
    QTest::newRow("six decimals") << 30.556677 << "30.556677" << 30.556677;
    QTest::newRow("whole") << 30.0 << "30.0" << 30.0;
    QTest::newRow("negative") << -33.8688197 << "-33.86882" << -33.86882;
}

// A coordinate as the service sends it loads at the field's places, so saving the untouched form
// passes its own check and sends that figure.
void TestWorkerClockSitePage::untouchedEditSaves()
{
    QFETCH(double, latitude);
    QFETCH(QString, shown);
    QFETCH(double, sent);
    ClockSitePageWorld world(1);
    world.world.routes->change(
        [latitude](WorkerRoutesSeed &seed) { seed.sites.at(0)["latitude"] = latitude; });
    QVERIFY(world.show());
    world.page->openSite(world.sites->sites().at(0));
    QVERIFY(waitUntil([&world] { return world.siteDialog() != nullptr; }));
    DesktopWorkerClockSiteDialog *dialog = world.siteDialog();
    QCOMPARE(dialog->input(QStringLiteral("latitude"))->text(), shown);
    QVERIFY(!dialog->hasChanges());
    if (QTest::currentDataTag() == QLatin1String("sum's residue")) {
        QTest::qWait(50);
        QVERIFY(
            saveScreenArtifact(&world.host, QStringLiteral("worker-clock-site-dialog-service-double.png")));
    }
    world.world.fixture.service.clearRequests();
    dialog->submit();
    // Checked straight after submit(), so the form's own checks have run by the time the call
    // returns. An empty optional means they found nothing wrong.
    QCOMPARE(dialog->localError(), std::optional<QString>());
    QVERIFY(waitUntil([&world] { return !world.siteDialog(); }));
    QVERIFY(toastHolding(&world.host, QStringLiteral("打卡点已保存")));
    const auto puts = world.world.fixture.service.requests("PUT", "/erp/worker/clock-site");
    QCOMPARE(puts.size(), std::size_t(1));
    const nlohmann::ordered_json body = puts.back().json();
    // A whole latitude has to travel as the decimal number 30.0. An integer or a text in the body
    // would fail here.
    QVERIFY(body["latitude"].is_number_float());
    // QCOMPARE allows doubles a tiny relative difference, but an unrounded 30.5566771 is far
    // enough from 30.556677 to fail.
    QCOMPARE(body["latitude"].get<double>(), sent);
    QCOMPARE(body["longitude"].get<double>(), 121.473701);
}

// The form of the figure is judged before its range. "1e5" and "+31" would read as numbers but get
// the message about valid digits, while "91" is well formed and gets the message about the range.
// The radius rows use a valid latitude, so that the radius is the one thing wrong.
void TestWorkerClockSitePage::dialogSubmitChecks_data()
{
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("radius");
    QTest::addColumn<QString>("error");
    const QString pattern = QStringLiteral("经纬度须为有效数字，最多保留6位小数");
    QTest::newRow("six decimals") << "30.556677"
                                  << "300"
                                  << "";
    QTest::newRow("seven decimals") << "30.5566771"
                                    << "300" << pattern;
    QTest::newRow("exponent") << "1e5"
                              << "300" << pattern;
    QTest::newRow("plus") << "+31"
                          << "300" << pattern;
    QTest::newRow("beyond") << "91"
                            << "300"
                            << "请填写有效纬度（-90～90）";
    QTest::newRow("fraction radius") << "30.5"
                                     << "12.5"
                                     << "允许半径必须是大于0的整数";
    QTest::newRow("empty radius") << "30.5"
                                  << ""
                                  << "允许半径必须是大于0的整数";
}

void TestWorkerClockSitePage::dialogSubmitChecks()
{
    QFETCH(QString, latitude);
    QFETCH(QString, radius);
    QFETCH(QString, error);
    ClockSitePageWorld world(1);
    QVERIFY(world.show());
    world.page->openSite(std::nullopt);
    QVERIFY(waitUntil([&world] { return world.siteDialog() != nullptr; }));
    DesktopWorkerClockSiteDialog *dialog = world.siteDialog();
    DesktopPagedOptionSelect *project = dialog->projectSelect();
    // The entries have to be there before one is picked by position. Entry 0 is then the first
    // project, whose id is 11.
    QVERIFY(waitUntil([project] { return !project->isLoading(); }));
    project->pickEntry(0);
    QCOMPARE(dialog->values().at(0), QStringLiteral("11"));
    QTest::keyClicks(dialog->input(QStringLiteral("name"))->editor(), QStringLiteral("South gate"));
    QTest::keyClicks(dialog->input(QStringLiteral("latitude"))->editor(), latitude);
    QTest::keyClicks(dialog->input(QStringLiteral("longitude"))->editor(), QStringLiteral("121.4"));
    DesktopTextInput *radiusInput = dialog->input(QStringLiteral("radius"));
    // The new form starts with 300 in this field, so typing 300 without clearing it would give
    // 300300.
    radiusInput->setText(QString());
    QTest::keyClicks(radiusInput->editor(), radius);
    world.world.fixture.service.clearRequests();
    dialog->submit();
    if (!error.isEmpty()) {
        QCOMPARE(dialog->localError(), std::optional<QString>(error));
        QTest::qWait(20);
        // A refused form sends nothing and stays open, so the user can correct it.
        QCOMPARE(world.count("POST", "/erp/worker/clock-site"), std::size_t(0));
        QVERIFY(world.siteDialog());
        return;
    }
    QVERIFY(waitUntil([&world] { return !world.siteDialog(); }));
    QVERIFY(toastHolding(&world.host, QStringLiteral("打卡点已保存")));
    QCOMPARE(world.count("POST", "/erp/worker/clock-site"), std::size_t(1));
    // Compares the whole log: one busy period, begun and ended. An extra mark, for instance from
    // loading or from opening the dialog, would fail here.
    QCOMPARE(world.busyMarks, (QList<bool>{true, false}));
    // One site from the seed plus the new one. The dialog's save therefore has to bring the list
    // up to date as well.
    QCOMPARE(world.sites->total(), qint64(2));
}

// The form is compared with its starting values, not with a note that something was typed. A
// trailing space is a difference and asks, while an x that is erased again leaves the start value
// and closes without asking.
void TestWorkerClockSitePage::dialogAsksOnlyAfterARealChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("erased");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing") << "" << false << false;
    QTest::newRow("a space") << " " << false << true;
    QTest::newRow("typed back") << "x" << true << false;
}

void TestWorkerClockSitePage::dialogAsksOnlyAfterARealChange()
{
    QFETCH(QString, typed);
    QFETCH(bool, erased);
    QFETCH(bool, asks);
    ClockSitePageWorld world(1);
    QVERIFY(world.show());
    world.page->openSite(world.sites->sites().at(0));
    QVERIFY(waitUntil([&world] { return world.siteDialog() != nullptr; }));
    DesktopWorkerClockSiteDialog *dialog = world.siteDialog();
    QWidget *name = dialog->input(QStringLiteral("name"))->editor();
    if (!typed.isEmpty()) {
        // The End key puts the cursor behind the loaded name, so the typed character is appended
        // and the Backspace below removes exactly that one.
        name->setFocus();
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, typed);
    }
    if (erased) {
        QTest::keyClick(name, Qt::Key_Backspace);
    }
    world.shownDialog(QStringLiteral("clock-site-dialog"))->cancelButton()->click();
    if (!asks) {
        QVERIFY(waitUntil([&world] { return !world.siteDialog(); }));
        return;
    }
    QVERIFY(waitUntil([&world] { return world.shownDialog(QStringLiteral("desktop-form-discard-dialog")); }));
    DesktopModalDialog *question = world.shownDialog(QStringLiteral("desktop-form-discard-dialog"));
    QCOMPARE(question->title(), QStringLiteral("放弃打卡点修改？"));
    // Confirming the question has to close the question and the form behind it in one go.
    question->confirmButton()->click();
    QVERIFY(waitUntil([&world] { return !world.siteDialog(); }));
}

void TestWorkerClockSitePage::dialogWithoutTheCapability()
{
    ClockSitePageWorld world(1);
    QVERIFY(world.show());
    world.page->openSite(world.sites->sites().at(0));
    QVERIFY(waitUntil([&world] { return world.siteDialog() != nullptr; }));
    DesktopWorkerClockSiteDialog *dialog = world.siteDialog();
    QVERIFY(!dialog->refusal()->isVisibleTo(dialog));
    // The capability goes while the dialog is open: it turns inert at once.
    world.capability = false;
    // The open dialog has to follow the access change itself, so its refusal is checked right
    // after this call and without a wait.
    world.sites->refreshAccess();
    QVERIFY(dialog->refusal()->isVisibleTo(dialog));
    QCOMPARE(dialog->refusal()->text(), QStringLiteral("当前权限或工人端打卡能力不可用，请关闭后重试。"));
    world.world.fixture.service.clearRequests();
    // Called directly, past any inactive button, so submit() has to refuse on its own. The wait
    // after it gives a stray PUT time to reach the service before the count.
    dialog->submit();
    QTest::qWait(20);
    QCOMPARE(world.count("PUT", "/erp/worker/clock-site"), std::size_t(0));
}

// A page of 50 is taken as full and is followed by an entry that loads more, while 49 means the
// list has ended. After a failure the list ends with an entry that offers the retry.
void TestWorkerClockSitePage::projectSelectPages_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("tail");
    QTest::newRow("full page") << 50 << false << QStringList{"项目50", "继续加载项目"};
    QTest::newRow("short page") << 49 << false << QStringList{"项目48", "项目49"};
    QTest::newRow("failure") << 50 << true << QStringList{"项目加载失败，请重试，点击重试"};
}

void TestWorkerClockSitePage::projectSelectPages()
{
    QFETCH(int, pageSize);
    QFETCH(bool, fails);
    QFETCH(QStringList, tail);
    ClockSitePageWorld world(0);
    // Shared pointers, because the loader is copied into the controller: the test and that copy
    // have to see the same flag and the same log of pages.
    auto failing = std::make_shared<bool>(fails);
    auto pages = std::make_shared<QList<int>>();
    // The flag is read at each call, so clearing it later lets the next look-up succeed. The
    // page's filter looks projects up through this loader too, which is why the tests below
    // compare the last page asked for and not the number of calls.
    world.projectLoader = [pageSize, failing, pages](QString, int page) {
        pages->append(page);
        return clockSiteProjectPageOf(pageSize, *failing, page);
    };
    QVERIFY(world.show());
    world.page->openSite(std::nullopt);
    QVERIFY(waitUntil([&world] { return world.siteDialog() != nullptr; }));
    DesktopPagedOptionSelect *select = world.siteDialog()->projectSelect();
    QVERIFY(waitUntil([select] { return !select->isLoading(); }));
    QStringList labels = select->entryLabels();
    // Compares just the end of the list. With 50 projects there are 51 entries, so the two from
    // position 49 on are 项目50 and the one that loads more.
    QCOMPARE(labels.mid(labels.size() - tail.size()), tail);
    QCOMPARE(select->input()->placeholder(), QStringLiteral("请选择项目"));
    if (fails) {
        // The retry repeats a first page.
        *failing = false;
        // Nothing was loaded, so the retry entry stands at position 0, where a project would
        // otherwise be.
        select->pickEntry(0);
        QVERIFY(waitUntil([select] { return !select->isLoading(); }));
        QCOMPARE(pages->last(), 1);
        QCOMPARE(select->options().size(), 50);
        return;
    }
    if (pageSize == 50) {
        // The entry that loads more is the last one. Picking it asks for page 2 and adds to the
        // options: 50 from page 1 and 50 from page 2 make 100.
        select->pickEntry(int(labels.size()) - 1);
        QVERIFY(waitUntil([select] { return !select->isLoading(); }));
        QCOMPARE(pages->last(), 2);
        QCOMPARE(select->options().size(), 100);
    }
    // A chosen project shows its name; one without a known name says so.
    select->pickEntry(0);
    QCOMPARE(select->input()->value(), QStringLiteral("项目1"));
    // No loaded page contains this id. The select keeps it as chosen and shows a fallback text
    // instead of the bare number or an empty field.
    select->setValue(QStringLiteral("999999"));
    QCOMPARE(select->input()->value(), QStringLiteral("已选项目（名称暂不可用）"));
}

// The class with Q_OBJECT is defined in this .cpp, so its generated meta-object code is included
// at the end, where the class definition is already known.
APP_TEST_MAIN(TestWorkerClockSitePage)
#include "test_worker_clock_site_page.moc"
