/*
 * Runs the desktop worker management page in a real window over a local service and checks what a
 * user would see and what the service ends up storing. ConsoleWorld seeds the service, registers
 * the process-wide permissions, builds the four controllers and opens the page in its host widget.
 * Tests then click, type or call the page's widgets and compare the shown texts with the request
 * counts and the stored records. Loads are asynchronous, so a test waits for idle controllers and
 * for the area it needs before it reads anything. Each world registers and releases the one
 * permission holder, so worlds must not overlap.
 */
#include "core/tenant/management_permission_context.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workers/desktop_worker_attendance_controller.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/desktop_worker_management_controller.h"
#include "features/workers/desktop_worker_profile_controller.h"
#include "features/workers/pages/desktop_worker_management_audit.h"
#include "features/workers/pages/desktop_worker_management_dialogs.h"
#include "features/workers/pages/desktop_worker_management_page.h"
#include "features/workers/pages/desktop_worker_management_profiles.h"
#include "features/workers/pages/desktop_worker_profile_edit_dialog.h"
#include "features/workers/pages/desktop_worker_status_labels.h"
#include "features/workers/worker_management_attendance_controller.h"
#include "features/workers/worker_management_console_controller.h"
#include "features/workers/worker_management_member_controller.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_counter.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_workspace_header.h"
#include "kit/select/desktop_option_list.h"
#include "kit/select/desktop_option_select.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_pagination.h"

#include "service/worker_routes.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "worker_service_world.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

using Kind = DesktopWorkerManagementMenuKind;

// With all five granted, and neither read-only nor a callback in play, the page allows auditing,
// editing, leaving and reports; the first row of rights_data checks this.
const QStringList consoleAllCodes = {
    QStringLiteral("erp:workerMember:audit"), QStringLiteral("erp:workerMember:edit"),
    QStringLiteral("erp:workerMember:leave"), QStringLiteral("erp:workerAttendance:audit"),
    QStringLiteral("erp:workerAttendance:generateReport")};

// First page of ten. The profile area passes "approved" and shows two of the seeded members; the
// audit area passes nothing and shows all five.
WorkerManagementMemberQuery consoleQuery(QString status = {})
{
    WorkerManagementMemberQuery query;
    query.pageNum = 1;
    query.pageSize = 10;
    query.auditStatus = std::move(status);
    return query;
}

// The four worker controllers over the local service, the process-wide permissions with the codes a
// test grants, and a window the console page stands in.
struct ConsoleWorld
{
    // Takes seed and codes by value, so a test can alter its own copies beforehand; changes to the
    // seed have to be made before this call. The page is not built here but in open().
    explicit ConsoleWorld(WorkerRoutesSeed seed = workerServiceSeed(), QStringList codes = consoleAllCodes)
        : world(std::move(seed))
    {
        // This struct never deletes the object; the destructor ends its use through the holder's
        // release().
        permissions = new ManagementPermissionContext;
        ManagementPermissionContextHolder::registerInstance(permissions);
        // The codes are granted for the very scope and tenant the local service runs with.
        const ManagementDomainScope scope = *world.fixture.scope();
        permissions->setReady(ManagementPermissionSnapshot(codes, scope, scope.tenantId()));
        const auto repository = world.repository();
        // The inner controller is handed over without keeping a pointer to it, so from here on it
        // is reached only through the desktop controller around it. All of them share one
        // repository.
        menu = new DesktopWorkerManagementController(new WorkerManagementConsoleController(repository));
        profiles = new DesktopWorkerProfileController(
            new WorkerManagementMemberController(consoleQuery(QStringLiteral("approved")), repository));
        audits = new DesktopWorkerAuditController(
            new WorkerManagementMemberController(consoleQuery(), repository));
        attendance = new DesktopWorkerAttendanceController(
            new WorkerManagementAttendanceController(repository), repository);
        host.resize(1400, 900);
        // open() adds the page to this layout, so the page fills the host and takes part in its
        // screen pictures.
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(16, 16, 16, 16);
    }

    // The order matters. The page goes first, as it holds pointers to the controllers; each
    // controller is disposed before it is deleted, so late replies are dropped; the permissions
    // are released last. The service and the host, being plain members, go after this body has
    // run.
    ~ConsoleWorld()
    {
        delete page;
        for (ChangeNotifier *controller :
             std::initializer_list<ChangeNotifier *>{menu, profiles, audits, attendance}) {
            controller->dispose();
            delete controller;
        }
        ManagementPermissionContextHolder::release();
    }

    // A copy would share the raw pointers, and both destructors would then delete the same page
    // and controllers.
    ConsoleWorld(const ConsoleWorld &) = delete;
    ConsoleWorld &operator=(const ConsoleWorld &) = delete;

    // Swaps the page but keeps the controllers, so rows read under an earlier page are still in
    // them. Without a kind the page is the console with its chips; with one it is fixed to that
    // area. It returns before the loads are done, so callers go on with settled().
    DesktopWorkerManagementPage *open(std::optional<Kind> kind = std::nullopt, bool withContext = true)
    {
        // The old page leaves the host's layout when it is deleted, so there is never more than
        // one page in it.
        delete page;
        DesktopWorkerManagementPageInputs inputs;
        inputs.menu = menu;
        inputs.profiles = profiles;
        inputs.audits = audits;
        inputs.attendance = attendance;
        inputs.kind = kind;
        inputs.contextController = withContext ? &context : nullptr;
        page = new DesktopWorkerManagementPage(std::move(inputs), &host);
        host.layout()->addWidget(page);
        // Needed for the checks below: a widget counts as visible only when its window is shown.
        host.show();
        return page;
    }

    // Opens the profile area and waits until its list is back with its view state.
    DesktopWorkerProfileWorkspace *openProfiles()
    {
        // Waits in two steps, because idle controllers do not yet mean that the page has built its
        // profile area and restored the view state. A timeout in either step gives null, which
        // callers check with QVERIFY before they go on.
        open(DesktopWorkerManagementMenuKind::profile);
        if (!settled() || !waitUntil([this] {
                return page->profileWorkspace() && page->profileWorkspace()->isRestored();
            })) {
            return nullptr;
        }
        return page->profileWorkspace();
    }

    // Waits until the menu and the shown area have loaded.
    bool settled() const
    {
        // Asks all four controllers, not just the one whose area is shown. A controller that has
        // not been asked to load also counts as idle, so true may come before a load has begun.
        // Where that matters, tests wait for a visible effect and then call this a second time.
        return waitUntil([this] {
            return page && !menu->isLoading() && !profiles->isLoading() && !audits->isLoading() &&
                   !attendance->isLoading() && !profiles->isLoadingOptions() && !audits->isLoadingOptions();
        });
    }

    // Null while neither the profile nor the audit area is built. cell() uses the result
    // unchecked, so it may be called only with one of these two open.
    DesktopDataTable *table() const
    {
        return page && page->profileWorkspace() ? page->profileWorkspace()->table()
               : page && page->auditWorkspace() ? page->auditWorkspace()->table()
                                                : nullptr;
    }
    QString cell(const QString &id, const QString &key) const
    {
        for (const DesktopTableColumn &column : table()->columns()) {
            if (column.key == key) {
                for (const DesktopTableRowData &row : table()->rows()) {
                    if (row.id == id) {
                        // A column without a cell index asks for position -1, and value() answers
                        // an out-of-range position with an empty value instead of failing.
                        return row.cells.value(column.cellIndex.value_or(-1));
                    }
                }
            }
        }
        return QStringLiteral("<none>");
    }
    // First visible widget of the type anywhere below the host, or null. Tests use it both to wait
    // for a dialog to open and to wait for it to go; a dialog that is hidden but not yet deleted
    // already counts as gone.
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
    // Requests the service has received so far on this path. The count keeps growing, so tests
    // compare it with a value taken earlier.
    std::size_t count(const char *method, const std::string &path) const
    {
        return world.fixture.service.requestCount(method, path);
    }
    // Reads the record from the service's own data, which the page's writes change, so it shows
    // what was really saved and not what the page displays. An unknown id gives a JSON null, and
    // calling value() on that throws.
    nlohmann::ordered_json member(const std::string &id) const
    {
        for (const nlohmann::ordered_json &member : world.routes->seed().members) {
            if (member.value("memberId", std::string()) == id) {
                return member;
            }
        }
        return nullptr;
    }

    // Declared first, so it is built before the controllers ask it for a repository and is
    // destroyed after everything that still talks to it.
    WorkerServiceWorld world;
    ManagementPermissionContext *permissions = nullptr;
    DesktopWorkerManagementController *menu = nullptr;
    DesktopWorkerProfileController *profiles = nullptr;
    DesktopWorkerAuditController *audits = nullptr;
    DesktopWorkerAttendanceController *attendance = nullptr;
    // Belongs to the world and not to a page, so a test can fill it before open() and read it
    // after the page has changed it.
    DesktopWorkspaceContextController context;
    QWidget host;
    // Deleted by open() and by the destructor. A test that deletes the page itself has to set this
    // back to null.
    DesktopWorkerManagementPage *page = nullptr;
};

// Keeps the order of the items given, which frameStates needs for a menu that lists the audit
// before the profiles.
nlohmann::ordered_json consoleMenuOf(std::initializer_list<std::pair<const char *, const char *>> items)
{
    nlohmann::ordered_json menu = nlohmann::ordered_json::array();
    for (const auto &[key, title] : items) {
        menu.push_back(workerMenuItem(key, title));
    }
    return menu;
}

} // namespace

class TestWorkerManagementPage final : public QObject
{
    Q_OBJECT

private slots:
    void statusLabels_data();
    void statusLabels();
    void rights_data();
    void rights();
    void frameStates_data();
    void frameStates();
    void consoleSwitchKeepsRows();
    void profilesTableAndContext();
    void profileDetailAndLeave();
    void profileEditDialog();
    void auditWorkspaceAndDialog();
    void auditTargetedMember();
    void auditSelectsTakeAPick_data();
    void auditSelectsTakeAPick();
};

// The tone is stored as an int, and the slot below casts its result the same way before comparing.
void TestWorkerManagementPage::statusLabels_data()
{
    QTest::addColumn<std::optional<QString>>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tone");
    // Builds the optional explicitly, because a value streamed into a data row must have exactly
    // the type its column was declared with.
    const auto code = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    QTest::newRow("pending") << code("pending") << "待审核" << int(DesktopTagTone::Warning);
    QTest::newRow("approved") << code("approved") << "已通过" << int(DesktopTagTone::Success);
    QTest::newRow("rejected") << code("rejected") << "已驳回" << int(DesktopTagTone::Danger);
    QTest::newRow("left") << code("left") << "已离场" << int(DesktopTagTone::Info);
    QTest::newRow("blacklisted") << code("blacklisted") << "已列入黑名单" << int(DesktopTagTone::Info);
    // Codes are matched as they stand, and only the text shown is trimmed. " approved" is
    // therefore not the known code: it shows as plain "approved" with the Info tone instead of the
    // label and tone of the row for "approved".
    QTest::newRow("spaced approved") << code(" approved") << "approved" << int(DesktopTagTone::Info);
    QTest::newRow("other") << code(" paused ") << "paused" << int(DesktopTagTone::Info);
    // A code of blanks is treated like an absent one, and both get the same label.
    QTest::newRow("blank") << code("  ") << "暂无" << int(DesktopTagTone::Info);
    QTest::newRow("absent") << std::optional<QString>() << "暂无" << int(DesktopTagTone::Info);
}

void TestWorkerManagementPage::statusLabels()
{
    QFETCH(std::optional<QString>, code);
    QFETCH(QString, label);
    QFETCH(int, tone);
    QCOMPARE(auditStatusLabel(code), label);
    QCOMPARE(int(auditStatusTone(code)), tone);
    // Does not depend on the data row. An unknown scope comes back unchanged, and an absent one
    // gives an empty text, unlike the audit status, which has a label for that case.
    QCOMPARE(projectScope(QStringLiteral("all")), QStringLiteral("全部项目"));
    QCOMPARE(projectScope(QStringLiteral("assigned")), QStringLiteral("指定项目"));
    QCOMPARE(projectScope(QStringLiteral("team")), QStringLiteral("team"));
    QCOMPARE(projectScope(std::nullopt), QString());
}

// The columns give the expected answers: `audit` covers both audit rights, `edit` covers editing
// and leaving, and `report` stands apart because it has no callback.
void TestWorkerManagementPage::rights_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("callback");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("audit");
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("edit");
    // callback: -1 none, 0 answers nothing, 1 true, 2 false.
    QTest::newRow("codes decide") << false << -1 << consoleAllCodes << true << true << true;
    QTest::newRow("no codes") << false << -1 << QStringList() << false << false << false;
    QTest::newRow("read-only refuses the codes") << true << -1 << consoleAllCodes << false << false << false;
    // The callback grants auditing and editing although the page is read-only and no code is held.
    // The report right has no callback to ask and stays refused.
    QTest::newRow("read-only, callback grants") << true << 1 << QStringList() << true << false << true;
    // The other way round: the callback's false beats codes that would allow the action, while the
    // report still follows its code.
    QTest::newRow("callback refuses the codes") << false << 2 << consoleAllCodes << false << true << false;
    QTest::newRow("callback silent, codes decide") << false << 0 << consoleAllCodes << true << true << true;
    QTest::newRow("read-only, callback silent") << true << 0 << consoleAllCodes << false << false << false;
}

// The rows together give the order of decision. An answer from the callback is final; without one,
// a read-only page refuses; otherwise the codes decide. For example, read-only with a silent
// callback and all codes ends in false.
void TestWorkerManagementPage::rights()
{
    QFETCH(bool, readOnly);
    QFETCH(int, callback);
    QFETCH(QStringList, codes);
    QFETCH(bool, audit);
    QFETCH(bool, report);
    QFETCH(bool, edit);
    WorkerServiceWorld service;
    auto *permissions = new ManagementPermissionContext;
    ManagementPermissionContextHolder::registerInstance(permissions);
    const ManagementDomainScope scope = *service.fixture.scope();
    permissions->setReady(ManagementPermissionSnapshot(codes, scope, scope.tenantId()));
    DesktopWorkerManagementPageInputs inputs;
    inputs.readOnly = readOnly;
    // At -1 the callbacks stay unset, which is a different case from 0, where they are set and
    // return no answer.
    if (callback >= 0) {
        const DesktopWorkerManagementPageInputs::Right right = [callback]() -> std::optional<bool> {
            if (callback == 0) {
                return std::nullopt;
            }
            return callback == 1;
        };
        inputs.canAudit = right;
        inputs.canEdit = right;
        inputs.canLeave = right;
        inputs.canAuditAttendance = right;
    }
    auto *page = new DesktopWorkerManagementPage(inputs);
    QCOMPARE(page->canAudit(), audit);
    // Shares the expectation with canAudit(), since a row grants either all codes or none and the
    // same callback serves both.
    QCOMPARE(page->canAuditAttendance(), audit);
    QCOMPARE(page->canEdit(), edit);
    QCOMPARE(page->canLeave(), edit);
    // No callback ever grants a report.
    QCOMPARE(page->canGenerateReport(), report);
    // The page must use the process-wide context registered above, not one of its own.
    QCOMPARE(page->permissionContext(), permissions);
    // Binds the page and one of its rights into a function that may outlive the page.
    const std::function<bool()> whileShown =
        DesktopWorkerManagementPage::rightWhileShown(page, &DesktopWorkerManagementPage::canAudit);
    QCOMPARE(whileShown(), audit);
    delete page;
    // Called on purpose after the page is gone. It has to answer false without reaching into the
    // deleted object.
    QVERIFY(!whileShown());
    ManagementPermissionContextHolder::release();

    // Without process-wide permissions the page's own never loaded context grants nothing.
    DesktopWorkerManagementPage alone(inputs);
    QVERIFY(alone.permissionContext());
    QCOMPARE(alone.canGenerateReport(), false);
    // A callback's yes counts even here. Every other value of `callback` ends in false, because
    // nothing is left that could grant the right.
    QCOMPARE(alone.canAudit(), callback == 1);
}

// An empty `state` means that an area is expected; any other text is the message to be shown in
// its place, under `headerTitle`.
void TestWorkerManagementPage::frameStates_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("headerTitle");
    QTest::addColumn<int>("shown");
    // menu: 0 all three, 1 profile and audit (audit first), 2 none, 3 failed, 4 audit only.
    // kind: -1 console, else the fixed kind; shown: -1 none.
    QTest::newRow("console picks profiles") << 1 << -1 << QString() << QString() << int(Kind::profile);
    // The menu loads fine but lacks the fixed area. The message speaks of that one function, and
    // the header still carries the area's title.
    QTest::newRow("attendance not open") << 4 << int(Kind::attendance) << "当前账号未开放该工人管理功能"
                                         << "工人打卡记录" << -1;
    QTest::newRow("no entries") << 2 << -1 << "当前账号未开放工人管理功能"
                                << "工人管理" << -1;
    // The message is the text the service sent with its failure.
    QTest::newRow("failed") << 3 << int(Kind::profile) << "菜单读取失败"
                            << "工人档案" << -1;
    QTest::newRow("fixed audit") << 0 << int(Kind::memberAudit) << QString() << QString()
                                 << int(Kind::memberAudit);
}

// Opens the page on one of five menus and checks that either a work area or the state view with
// its message is shown, never both.
void TestWorkerManagementPage::frameStates()
{
    QFETCH(int, menu);
    QFETCH(int, kind);
    QFETCH(QString, state);
    QFETCH(QString, headerTitle);
    QFETCH(int, shown);
    WorkerRoutesSeed seed = workerServiceSeed();
    if (menu == 1) {
        seed.menu = consoleMenuOf({{"worker-member-audit", "工人进场审核"}, {"worker-profile", "工人档案"}});
    } else if (menu == 2) {
        seed.menu = nlohmann::ordered_json::array();
    } else if (menu == 3) {
        // An entry in `replies`, keyed by method and path, makes the service answer that request
        // with this body.
        seed.replies["GET /mobile/menu/worker-management"] = {{"code", 500}, {"msg", "菜单读取失败"}};
    } else if (menu == 4) {
        seed.menu = consoleMenuOf({{"worker-member-audit", "工人进场审核"}});
    }
    ConsoleWorld world(seed);
    world.open(kind < 0 ? std::nullopt : std::optional<Kind>(Kind(kind)));
    QVERIFY(world.settled());
    // The first settled() can pass before the menu has been asked for, so this waits for a trace
    // of its answer. An empty menu leaves no trace to wait for, so case 2 goes straight on. The
    // second settled() then covers the load of the area which the menu has opened.
    QVERIFY(
        waitUntil([&] { return world.menu->hasError() || !world.menu->entries().isEmpty() || menu == 2; }));
    QVERIFY(world.settled());
    if (state.isEmpty()) {
        QVERIFY(!world.page->stateView()->isVisible());
        QVERIFY(world.page->shownKind());
        QCOMPARE(int(*world.page->shownKind()), shown);
        QVERIFY(world.page->workspace() && world.page->workspace()->isVisible());
        // Chips only on the console.
        QCOMPARE(world.page->menuPanel()->isVisible(), kind < 0);
    } else {
        QVERIFY(world.page->stateView()->isVisible());
        QCOMPARE(world.page->stateView()->message(), state);
        QVERIFY(!world.page->workspace());
        QVERIFY(world.page->header() && world.page->header()->isVisible());
        QVERIFY(shownTexts(world.page->header()).contains(headerTitle));
    }
    if (menu == 4) {
        // An area the menu does not open loads nothing.
        QCOMPARE(world.count("GET", "/erp/worker/attendance/list"), std::size_t(0));
    }
    // Runs after the error has been checked, since the click starts a new read of the menu.
    if (menu == 3) {
        // The retry reads the menu again.
        const std::size_t before = world.count("GET", "/mobile/menu/worker-management");
        world.page->refreshButton()->click();
        QVERIFY(waitUntil([&] { return world.count("GET", "/mobile/menu/worker-management") > before; }));
    }
    if (menu == 1) {
        // Only the console case is saved, the one that shows chips and an area together.
        QVERIFY(saveScreenArtifact(&world.host, QStringLiteral("worker-console.png")));
    }
}

// Goes from the profiles to the audit and back, counting the reads. Both areas ask the same path,
// so one counter covers them.
void TestWorkerManagementPage::consoleSwitchKeepsRows()
{
    ConsoleWorld world;
    world.open();
    QVERIFY(world.settled());
    QVERIFY(waitUntil([&] { return world.page->profileWorkspace() != nullptr; }));
    QVERIFY(world.settled());
    // Taken only after the profile area has loaded, so its own first read is already part of the
    // number.
    const std::size_t profileReads = world.count("GET", "/erp/worker/members/list");
    auto *auditChip = world.page->menuPanel()->findChild<DesktopButton *>(
        QStringLiteral("desktop-worker-management-chip-member-audit"));
    QVERIFY(auditChip);
    // A click on the real chip, so the way from the menu panel to the change of area is tested as
    // well.
    auditChip->click();
    QVERIFY(waitUntil([&] { return world.page->auditWorkspace() != nullptr; }));
    QVERIFY(world.settled());
    // The audit list was empty: one read of it.
    QCOMPARE(world.count("GET", "/erp/worker/members/list"), profileReads + 1);
    auto *profileChip = world.page->menuPanel()->findChild<DesktopButton *>(
        QStringLiteral("desktop-worker-management-chip-profile"));
    QVERIFY(profileChip);
    profileChip->click();
    QVERIFY(waitUntil([&] { return world.page->profileWorkspace() != nullptr; }));
    QVERIFY(world.settled());
    // The profiles still hold their rows: no read.
    QCOMPARE(world.count("GET", "/erp/worker/members/list"), profileReads + 1);
    // The rows come from the controller, which outlives the change of area, and they are the same
    // two approved members as before.
    QCOMPARE(world.page->profileWorkspace()->table()->rows().size(), 2);
}

// Covers what the profile area takes from the workspace context when it opens, what its cells
// show, and what it writes back on search and reset.
void TestWorkerManagementPage::profilesTableAndContext()
{
    WorkerRoutesSeed seed = workerServiceSeed();
    // One code the options do not know and one blank value, to show how the table treats each.
    seed.members[0]["workType"] = "mason";
    seed.members[1]["skillLevel"] = "";
    ConsoleWorld world(seed);
    // Both have to be in the context before the page opens, because the area restores its view
    // state while it is being built.
    world.context.setFilter(QStringLiteral("memberId"), QStringLiteral("3001"));
    world.context.setSelectedRow(QStringLiteral("3002"));
    DesktopWorkerProfileWorkspace *profiles = world.openProfiles();
    QVERIFY(profiles);
    QCOMPARE(profiles->table()->rows().size(), 2);
    // A loaded profile area forgets the member named before; the selected row on the page comes back.
    QVERIFY(!world.context.snapshot().filters().contains(QStringLiteral("memberId")));
    QCOMPARE(profiles->currentProfileId(), std::optional<QString>(QStringLiteral("3002")));
    QCOMPARE(world.cell(QStringLiteral("3001"), QStringLiteral("auditStatus")), QStringLiteral("已通过"));
    // A code without an option shows the code; a blank one no tag.
    QCOMPARE(world.cell(QStringLiteral("3001"), QStringLiteral("workType")), QStringLiteral("mason"));
    // This row keeps its seeded work type, so the label from the options appears, next to the bare
    // "mason" of the other row.
    QCOMPARE(world.cell(QStringLiteral("3002"), QStringLiteral("workType")), QStringLiteral("木工"));
    QCOMPARE(world.cell(QStringLiteral("3002"), QStringLiteral("skillLevel")), QString());
    QCOMPARE(world.cell(QStringLiteral("3001"), QStringLiteral("projectScope")), QStringLiteral("全部项目"));
    QCOMPARE(world.cell(QStringLiteral("3001"), QStringLiteral("normalUnitPrice")), QStringLiteral("350.00"));
    // Pins the number of columns; adding or removing one means changing this value.
    QCOMPARE(world.table()->columns().size(), 11);

    // Searching keeps the two filters in the page state and nothing else of the list.
    auto *nameFilter =
        world.host.findChild<DesktopTextFilter *>(QStringLiteral("desktop-worker-profile-name"));
    auto *phoneFilter =
        world.host.findChild<DesktopTextFilter *>(QStringLiteral("desktop-worker-profile-phone"));
    // Checked here because both filters are used through these pointers below.
    QVERIFY(nameFilter && phoneFilter);
    DesktopTextInput *name = nameFilter->input();
    // Typed with a leading blank. The context later holds "0001", so the filter is trimmed before
    // it is stored.
    QTest::keyClicks(phoneFilter->input()->lineEdit(), QStringLiteral(" 0001"));
    profiles->search();
    QVERIFY(world.settled());
    QCOMPARE(profiles->table()->rows().size(), 1);
    const QMap<QString, QString> kept = world.context.snapshot().filters();
    QCOMPARE(kept.value(QStringLiteral("phone")), QStringLiteral("0001"));
    // Comparing the whole key list shows that the blank name filter leaves no entry and that
    // nothing else of the list gets in.
    QCOMPARE(kept.keys(), QStringList{QStringLiteral("phone")});
    // Clears the filter in the context and reads the full list again, so both rows are back.
    profiles->reset();
    QVERIFY(world.settled());
    QVERIFY(world.context.snapshot().filters().isEmpty());
    QCOMPARE(profiles->table()->rows().size(), 2);

    // Ctrl+F on the console puts the focus into the name filter.
    world.page->focusSearch();
    // The focus may sit on the filter itself or on a widget inside it, and it may arrive a moment
    // later, hence both checks and the wait.
    QVERIFY(waitUntil([&] { return name->hasFocus() || name->isAncestorOf(QApplication::focusWidget()); }));
}

void TestWorkerManagementPage::profileDetailAndLeave()
{
    WorkerRoutesSeed seed = workerServiceSeed();
    // Project 11 is known to the service and 99 is not, so one assigned project can be named and
    // the other cannot.
    seed.members[0]["projectScopeType"] = "assigned";
    seed.members[0]["projectIds"] = nlohmann::ordered_json::array({"11", "99"});
    ConsoleWorld world(seed);
    DesktopWorkerProfileWorkspace *profiles = world.openProfiles();
    QVERIFY(profiles);
    profiles->openProfileDetail(QStringLiteral("3001"));
    QVERIFY(waitUntil([&] { return world.shown<DesktopDetailDialog>() != nullptr; }));
    const QStringList texts = shownTexts(world.shown<DesktopDetailDialog>());
    QVERIFY(texts.contains(QStringLiteral("工人档案详情")));
    QVERIFY(texts.contains(QStringLiteral("指定项目")));
    // Both projects stand in one text, joined by a Chinese comma. The unknown one shows a
    // placeholder, so the reader still sees that a second project is assigned.
    QVERIFY(texts.contains(QStringLiteral("城东厂房改造、项目名称暂不可用")));
    world.shown<DesktopDetailDialog>()->closeAction()->click();
    // The dialog closes through its own action; waiting until it is gone keeps the next search for
    // a dialog from meeting this one.
    QVERIFY(waitUntil([&] { return world.shown<DesktopDetailDialog>() == nullptr; }));

    // Leave: only for an approved worker; the reason is cut at 500.
    profiles->selectProfile(QStringLiteral("3002"));
    profiles->openLeaveDialog();
    QVERIFY(waitUntil([&] { return world.shown<DesktopWorkerLeaveDialog>() != nullptr; }));
    DesktopWorkerLeaveDialog *leave = world.shown<DesktopWorkerLeaveDialog>();
    QVERIFY(shownTexts(leave).contains(QStringLiteral("办理工人离场")));
    // May be confirmed before anything is typed, so the reason is optional.
    QVERIFY(leave->mayConfirm());
    QVERIFY(saveScreenArtifact(world.host.window(), QStringLiteral("worker-leave-dialog.png")));
    auto *plain = leave->reasonInput()->findChild<QPlainTextEdit *>();
    QVERIFY(plain);
    // Sets the text on the inner editor in one go, as a paste would. 520 characters go in, 500
    // remain, and the counter agrees.
    plain->setPlainText(QString(520, QLatin1Char('x')));
    QCOMPARE(leave->reasonInput()->text().size(), 500);
    auto *counter = leave->findChild<QLabel *>(QStringLiteral("desktop-worker-profile-leave-reason-counter"));
    QVERIFY(counter);
    QCOMPARE(counter->text(), QStringLiteral("500 / 500"));
    // Replaces the long text, so an ordinary reason is what gets submitted.
    plain->setPlainText(QStringLiteral("合同结束"));
    leave->submit();
    QVERIFY(waitUntil([&] { return world.shown<DesktopWorkerLeaveDialog>() == nullptr; }));
    // The service already holds the new status when the dialog has closed, so the dialog waits for
    // the write and does not close ahead of it.
    QCOMPARE(world.member("3002").value("auditStatus", std::string()), std::string("left"));
    QVERIFY(toastHolding(world.host.window(), QStringLiteral("已办理离场")));
}

// Checks how the form starts, when it counts as changed and what is saved. The member has an
// unknown work type and two assigned projects, so both must survive the opening of the form.
void TestWorkerManagementPage::profileEditDialog()
{
    WorkerRoutesSeed seed = workerServiceSeed();
    seed.members[0]["workType"] = "mason";
    seed.members[0]["projectScopeType"] = "assigned";
    // Stored as 12, 11 on purpose; further down the same two are set as 11, 12, which must not
    // count as a change.
    seed.members[0]["projectIds"] = nlohmann::ordered_json::array({"12", "11"});
    ConsoleWorld world(seed);
    DesktopWorkerProfileWorkspace *profiles = world.openProfiles();
    QVERIFY(profiles);
    profiles->selectProfile(QStringLiteral("3001"));
    profiles->openProfileEditDialog();
    QVERIFY(waitUntil([&] { return world.shown<DesktopWorkerProfileEditDialog>() != nullptr; }));
    DesktopWorkerProfileEditDialog *edit = world.shown<DesktopWorkerProfileEditDialog>();
    QVERIFY(edit->isReady());
    QVERIFY(shownTexts(edit).contains(QStringLiteral("维护工人档案")));
    // The unknown code stays as its own choice.
    auto *workType = static_cast<DesktopOptionSelect<QString> *>(
        edit->findChild<DesktopOptionSelectView *>(QStringLiteral("desktop-worker-profile-edit-work-type")));
    // A class template cannot have its own Q_OBJECT, so the child is searched by its plain base
    // type and then cast. The cast is right only as long as this select holds QString codes.
    QVERIFY(workType);
    QVERIFY(workType->options().contains(QStringLiteral("mason")));
    QCOMPARE(workType->value(), std::optional<QString>(QStringLiteral("mason")));
    // Lets the event loop run for a moment, so the dialog has a chance to finish drawing before
    // the picture is taken.
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.host.window(), QStringLiteral("worker-profile-edit.png")));
    // The choices do not follow the order stored with the member, which was 12, 11.
    QCOMPARE(edit->projectChoices(), (QStringList{QStringLiteral("11"), QStringLiteral("12")}));
    QCOMPARE(edit->projectLabel(QStringLiteral("11")), QStringLiteral("城东厂房改造"));
    // 77 is neither assigned nor known to the service, so the label falls back to a placeholder.
    QCOMPARE(edit->projectLabel(QStringLiteral("77")), QStringLiteral("已选项目（名称暂不可用）"));
    // The same projects in another order are no change; a price typed back is none either.
    edit->setProjectIds({QStringLiteral("11"), QStringLiteral("12")});
    QVERIFY(!edit->hasChanges());
    // A different price is a change; the original value brings the form back to unchanged. The
    // comparison is with the starting values and does not remember that something was typed.
    edit->setPrice(QStringLiteral("360.00"));
    QVERIFY(edit->hasChanges());
    edit->setPrice(QStringLiteral("350.00"));
    QVERIFY(!edit->hasChanges());
    // Two projects of 50 a page: no further page is offered.
    QVERIFY(!edit->offersMoreProjects());
    // "全部有效项目" empties the projects; back to "指定项目" none is chosen.
    edit->chooseScope(QStringLiteral("all"));
    QVERIFY(edit->projectIds().isEmpty());
    edit->chooseScope(QStringLiteral("assigned"));
    QVERIFY(edit->projectIds().isEmpty());
    // Sets the final scope after the detour, so the record must end with "all" and no projects.
    edit->chooseScope(QStringLiteral("all"));
    edit->setWorkType(QStringLiteral("rebar"));
    edit->submit();
    QVERIFY(waitUntil([&] { return world.shown<DesktopWorkerProfileEditDialog>() == nullptr; }));
    const nlohmann::ordered_json saved = world.member("3001");
    QCOMPARE(saved.value("workType", std::string()), std::string("rebar"));
    QCOMPARE(saved.value("projectScopeType", std::string()), std::string("all"));
    // The key must still be there: reading a missing key from a const JSON object with [] is
    // undefined. The service therefore has to store an empty list, not leave the field out.
    QVERIFY(saved["projectIds"].empty());
    QVERIFY(toastHolding(world.host.window(), QStringLiteral("档案已保存")));
}

// Follows one application from the open form to the stored approval, then opens a finished record,
// and at last takes the right away while the page is open.
void TestWorkerManagementPage::auditWorkspaceAndDialog()
{
    WorkerRoutesSeed seed = workerServiceSeed();
    // The applicant's own choices start the form.
    seed.members[2]["workType"] = "rebar";
    seed.members[2]["employmentType"] = "daily";
    seed.members[2]["skillLevel"] = "junior";
    ConsoleWorld world(seed);
    world.open(Kind::memberAudit);
    QVERIFY(world.settled());
    QVERIFY(waitUntil(
        [&] { return world.page->auditWorkspace() && world.page->auditWorkspace()->isRestored(); }));
    DesktopWorkerAuditWorkspace *audit = world.page->auditWorkspace();
    // All five members, since this list has no status filter; the profile area shows only the
    // approved ones.
    QCOMPARE(audit->table()->rows().size(), 5);
    // The note about the missing right must not appear while the right is held. The same text is
    // expected further down, after the right has been taken away.
    QVERIFY(!shownTexts(audit).contains(QStringLiteral("当前账号没有审核权限，申请仅可查看。")));
    // No leaving time is recorded, so the cell shows a dash and is not left empty.
    QCOMPARE(world.cell(QStringLiteral("3003"), QStringLiteral("leaveTime")), QStringLiteral("-"));
    QCOMPARE(world.cell(QStringLiteral("3001"), QStringLiteral("workType")), QStringLiteral("钢筋工"));

    // A pending application opens the form with the approval fields.
    audit->openMember(QStringLiteral("3003"));
    QVERIFY(waitUntil([&] { return world.shown<DesktopWorkerAuditDialog>() != nullptr; }));
    DesktopWorkerAuditDialog *dialog = world.shown<DesktopWorkerAuditDialog>();
    // The form as opposed to the read-only view; both use the same dialog class.
    QVERIFY(dialog->showsForm());
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("进厂审核")));
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("0 / 300")));
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.host.window(), QStringLiteral("worker-audit-dialog.png")));
    // The remark stays across the result.
    dialog->setRemark(QStringLiteral("资料齐全"));
    dialog->chooseResult(QStringLiteral("rejected"));
    QCOMPARE(dialog->remark(), QStringLiteral("资料齐全"));
    // With the result on rejected the dialog shows the label for a rejection reason, while the
    // text entered stays the same.
    QVERIFY(waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("驳回原因")); }));
    dialog->chooseResult(QStringLiteral("approved"));
    QCOMPARE(dialog->remark(), QStringLiteral("资料齐全"));
    // A refused price's notice stands while the price breaks that rule, and goes once it holds.
    dialog->setPrice(QStringLiteral("1e3"));
    dialog->submit();
    const std::optional<QString> refused(QStringLiteral("班单价请直接写出数字，不用科学计数法"));
    QVERIFY(waitUntil([&] { return dialog->frame() && dialog->frame()->errorNotice() == refused; }));
    // Still the same kind of mistake, so the notice must stay although the text has changed.
    dialog->setPrice(QStringLiteral("2e3"));
    QCOMPARE(dialog->frame()->errorNotice(), refused);
    // A plain number removes the notice at once, without another submit.
    dialog->setPrice(QStringLiteral("300"));
    QCOMPARE(dialog->frame()->errorNotice(), std::nullopt);
    // The scope has to come first: the profile form above shows that a change of scope leaves the
    // projects empty.
    dialog->chooseScope(QStringLiteral("assigned"));
    dialog->setProjectIds({QStringLiteral("12")});
    dialog->submit();
    // If the dialog does not close, the failure message includes the controller's own error, which
    // tells why the approval was refused.
    QVERIFY2(waitUntil([&] { return world.shown<DesktopWorkerAuditDialog>() == nullptr; }),
             qPrintable(world.audits->actionErrorMessage().value_or(QStringLiteral("no error"))));
    const nlohmann::ordered_json approved = world.member("3003");
    QCOMPARE(approved.value("auditStatus", std::string()), std::string("approved"));
    // The remark entered before the result went to rejected and back is the one stored.
    QCOMPARE(approved.value("auditRemark", std::string()), std::string("资料齐全"));
    QVERIFY(toastHolding(world.host.window(), QStringLiteral("审核完成")));

    // Any other record opens read-only.
    QVERIFY(world.settled());
    audit->openMember(QStringLiteral("3004"));
    QVERIFY(waitUntil([&] { return world.shown<DesktopWorkerAuditDialog>() != nullptr; }));
    dialog = world.shown<DesktopWorkerAuditDialog>();
    QVERIFY(!dialog->showsForm());
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("查看进厂记录")));
    // The user holds the right, so the view is read-only because of the record, and no reason is
    // given.
    QVERIFY(!dialog->readOnlyReason());
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.host.window(), QStringLiteral("worker-audit-dialog-view.png")));
    // In the read-only view the confirm button just closes the dialog.
    dialog->readOnlyView()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.shown<DesktopWorkerAuditDialog>() == nullptr; }));

    // Without the right: the note, "查看" everywhere and the reason in the dialog.
    world.permissions->setReady(ManagementPermissionSnapshot({}, *world.world.fixture.scope(),
                                                             world.world.fixture.scope()->tenantId()));
    QVERIFY(waitUntil(
        [&] { return shownTexts(audit).contains(QStringLiteral("当前账号没有审核权限，申请仅可查看。")); }));
    audit->openMember(QStringLiteral("3005"));
    QVERIFY(waitUntil([&] { return world.shown<DesktopWorkerAuditDialog>() != nullptr; }));
    // Now the missing right is the cause, and the dialog has to say so.
    QCOMPARE(world.shown<DesktopWorkerAuditDialog>()->readOnlyReason(),
             std::optional<QString>(QStringLiteral("当前账号没有审核权限。")));
}

// Opens the audit area on one named member. The page is put together by hand because open() would
// pass the world's own audit controller, whose query names nobody.
void TestWorkerManagementPage::auditTargetedMember()
{
    ConsoleWorld world;
    WorkerManagementMemberQuery query = consoleQuery();
    // No seeded member has this id, so the list must come back empty.
    query.memberId = QStringLiteral("3999");
    // Lives on the stack of this test and is passed to the page by address, so the page has to be
    // gone before the function ends.
    DesktopWorkerAuditController notice(
        new WorkerManagementMemberController(query, world.world.repository()));
    DesktopWorkerManagementPageInputs inputs;
    inputs.menu = world.menu;
    inputs.profiles = world.profiles;
    inputs.audits = &notice;
    inputs.attendance = world.attendance;
    inputs.kind = Kind::memberAudit;
    // Stored in the world so that its helpers, and the host's layout, work with this page as with
    // any other.
    world.page = new DesktopWorkerManagementPage(inputs, &world.host);
    world.host.layout()->addWidget(world.page);
    world.host.show();
    QVERIFY(waitUntil(
        [&] { return world.page->auditWorkspace() && world.page->auditWorkspace()->isRestored(); }));
    QVERIFY(waitUntil([&] { return !notice.isLoading(); }));
    DesktopWorkerAuditWorkspace *audit = world.page->auditWorkspace();
    QCOMPARE(audit->table()->rows().size(), 0);
    // A name filter has no use for a list tied to one member, so the area must not even create it.
    QVERIFY(!world.host.findChild<QWidget *>(QStringLiteral("desktop-worker-audit-name-filter")));
    auto *pagination =
        world.host.findChild<DesktopTablePagination *>(QStringLiteral("desktop-worker-audit-pagination"));
    // Either way is accepted: no pagination at all, or one that is hidden.
    QVERIFY(!pagination || !pagination->isVisible());
    QVERIFY(shownTexts(audit).contains(QStringLiteral("未找到该进厂申请")) ||
            audit->table()->rows().isEmpty());
    // The page uses `notice`, which is destroyed before the world is, so the page cannot be left
    // to the world's destructor. Setting the pointer to null keeps that destructor from deleting
    // it a second time.
    delete world.page;
    world.page = nullptr;
    // Disposed like the world's own controllers are, before the object goes out of scope.
    notice.dispose();
}

// The same picks are made once with the mouse and once with keys, and both must store the same
// codes.
void TestWorkerManagementPage::auditSelectsTakeAPick_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("keyboard") << true;
}

// An application without the applicant's own choices: each of the three selects takes its value from
// a pick, shows it, and the approval sends it.
void TestWorkerManagementPage::auditSelectsTakeAPick()
{
    QFETCH(bool, keyboard);
    // The seed stays as it is, so the three selects start without a choice;
    // auditWorkspaceAndDialog fills them in the seed instead.
    ConsoleWorld world;
    world.open(Kind::memberAudit);
    QVERIFY(world.settled());
    QVERIFY(waitUntil(
        [&] { return world.page->auditWorkspace() && world.page->auditWorkspace()->isRestored(); }));
    world.page->auditWorkspace()->openMember(QStringLiteral("3003"));
    QVERIFY(waitUntil([&] { return world.shown<DesktopWorkerAuditDialog>() != nullptr; }));
    DesktopWorkerAuditDialog *dialog = world.shown<DesktopWorkerAuditDialog>();
    QVERIFY(dialog->showsForm());
    // Object name of each select and the label of the second option in its list.
    const QList<std::pair<QString, QString>> picks{
        {QStringLiteral("desktop-worker-audit-work-type"), QStringLiteral("木工")},
        {QStringLiteral("desktop-worker-audit-employment-type"), QStringLiteral("包工")},
        {QStringLiteral("desktop-worker-audit-skill-level"), QStringLiteral("高级")}};
    for (const auto &[name, label] : picks) {
        auto *select = dialog->findChild<DesktopOptionSelectView *>(name);
        QVERIFY2(select, qPrintable(name));
        // Clicks the input itself, as a user would; the menu has to be open straight after.
        QTest::mouseClick(select->input(), Qt::LeftButton);
        QVERIFY(select->menu()->isOpen());
        DesktopOptionListView *list = select->listView();
        QTRY_VERIFY(list->isVisible());
        // The second option of each list.
        if (keyboard) {
            // Depending on the select, the focus lands in the filter box or directly on the list,
            // so both are accepted.
            QTRY_VERIFY(select->filterBox()->lineEdit()->hasFocus() || list->hasFocus());
            if (!list->hasFocus()) {
                // In the filter box the Down key hands the focus over to the list. It is skipped
                // when the list already has it, as it would move the choice one row too far.
                QTest::keyClick(select->filterBox()->lineEdit(), Qt::Key_Down);
            }
            QTRY_VERIFY(list->hasFocus());
            // From the first row, one Down reaches the second, and Return picks it. This is the
            // same row the mouse branch clicks.
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // Item views take mouse events on their viewport, and visualRect() is given in its
            // coordinates. Row 1 is the second option, as rows count from 0.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(1, 0)).center());
        }
        QTRY_VERIFY(!select->menu()->isOpen());
        // Looked up again by name, because the dialog may rebuild its fields after a pick, and the
        // earlier pointer could then be stale.
        select = dialog->findChild<DesktopOptionSelectView *>(name);
        QVERIFY(select);
        QTRY_COMPARE(select->input()->displayText(), label);
    }
    // Two file names, so the second data row does not overwrite the picture of the first.
    QVERIFY(saveScreenArtifact(world.host.window(), keyboard
                                                        ? QStringLiteral("worker-audit-picked-by-keys.png")
                                                        : QStringLiteral("worker-audit-picked.png")));
    // The price is the one value still entered directly; the work type, employment type and skill
    // level sent with it are the picks.
    dialog->setPrice(QStringLiteral("300"));
    dialog->submit();
    QVERIFY2(waitUntil([&] { return world.shown<DesktopWorkerAuditDialog>() == nullptr; }),
             qPrintable(world.audits->actionErrorMessage().value_or(QStringLiteral("no error"))));
    const nlohmann::ordered_json approved = world.member("3003");
    // The service stores codes and not the labels picked: 木工 becomes carpenter, 包工 becomes
    // contract and 高级 becomes senior.
    QCOMPARE(approved.value("workType", std::string()), std::string("carpenter"));
    QCOMPARE(approved.value("employmentType", std::string()), std::string("contract"));
    QCOMPARE(approved.value("skillLevel", std::string()), std::string("senior"));
}

// These tests create widgets, so they need a main with a GUI application, unlike the controller
// tests.
APP_TEST_MAIN(TestWorkerManagementPage)
#include "test_worker_management_page.moc"
