/*
 * Runs the demo service as a user of one tenant would and checks that its modules agree with one
 * another. Each test builds its own DemoWorld, checks that sign-in worked, then reads or writes
 * through the same repositories and APIs as the features, waiting for each call with awaitOutcome.
 * DemoWorld picks the av adapters or the plain operations by tenant, so a test body can serve
 * both. Tests that write first take a reading or a start time, submit or delete, and then read a
 * different module to see the change there.
 */
#include "core/net/api_operations.h"
#include "core/profile/user_api.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/dashboards/av_calendar_repository.h"
#include "features/dashboards/business_dashboard_api.h"
#include "features/dashboards/calendar_api.h"
#include "features/dashboards/calendar_repository.h"
#include "features/dashboards/desktop_business_dashboard_summary.h"
#include "features/dashboards/desktop_calendar_controller.h"
#include "features/dashboards/desktop_customer_ranking_repository.h"
#include "features/dashboards/workbench_api.h"
#include "features/invoices/av_invoice_apply_list_repository.h"
#include "features/invoices/desktop_invoice_apply_list_api.h"
#include "features/invoices/desktop_invoice_apply_list_repository.h"
#include "features/labor/av_labor_accounting_form_repository.h"
#include "features/labor/av_labor_accounting_repositories.h"
#include "features/labor/desktop_labor_accounting_list_api.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"
#include "features/payments/desktop_project_payment_list_api.h"
#include "features/payments/general_payment_repository.h"
#include "features/payments/project_payment_repository.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/projects/av_project_list_repository.h"
#include "features/projects/desktop_project_list_api.h"
#include "features/projects/desktop_project_list_columns.h"
#include "features/projects/desktop_project_list_export.h"
#include "features/projects/desktop_project_list_repository.h"
#include "features/projects/establish/project_establish_repository.h"
#include "features/system_records/desktop_system_access_api.h"
#include "shell/company/desktop_company_api.h"

#include "service/demo/demo_people.h"
#include "service/sample_names.h"
#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtTest/QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// The demo as one world per tenant: one set of people every module names, records in approval kept
// as their approval saw them, and what the user creates found in 我发起的 and the dashboards' counts.
class TestDemoRecords final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and does not run a slot ending in _data by itself:
    // it calls it first to get the rows of the slot named without the suffix. Both declarations
    // are needed, and the names must match exactly, or QFETCH finds no data.
    void theProjectWorkbookIsTheTable_data();
    void theProjectWorkbookIsTheTable();
    void anApplicantSearchFindsThePersonsFlows_data();
    void anApplicantSearchFindsThePersonsFlows();
    void everyApplicantIsAPersonOfTheTenant_data();
    void everyApplicantIsAPersonOfTheTenant();
    // Has no data slot, so it runs once. The tests without rows build the factory world only, by
    // passing false to DemoWorld.
    void noWorkerBearsAUsersName();
    void theSignedInUserHasOneCompanyAndDepartment_data();
    void theSignedInUserHasOneCompanyAndDepartment();
    void aRecordInApprovalIsRefusedWithTheServicesText_data();
    void aRecordInApprovalIsRefusedWithTheServicesText();
    void aCreatedRecordIsAmongMyApplications_data();
    void aCreatedRecordIsAmongMyApplications();
    void theDashboardCountsTheListedProjects();
    void theDashboardMoneyAndRankingFollowTheProjects();
    void theCalendarShowsTheListedProjects();
    void aProjectIsOnItsOwnDaysOfTheCalendar_data();
    void aProjectIsOnItsOwnDaysOfTheCalendar();
    void eachProjectsDatesFollowOneAnother_data();
    void eachProjectsDatesFollowOneAnother();
    void aProjectCreatedAfterADeleteTakesAFreshId();
    void aNewCommentCarriesTheMoment();
};

namespace {

// Adds to the tenant world the repositories these tests share, chosen by the inherited av flag.
// The constructor is inherited too, so DemoWorld(true) is the av tenant and DemoWorld(false) the
// factory. What the methods return is built on the client, scope and registry of the fixture, so
// keep the world alive for as long as it is used.
struct DemoWorld : DemoTenantWorld
{
    using DemoTenantWorld::DemoTenantWorld;

    TodoApi todo() const { return TodoApi::of(*fixture.client, fixture.scope()); }

    // Grants all five rights, so that a refusal a test sees is the service's answer and not a
    // missing right. Each call makes a new adapter. The caller keeps the pointer while it uses the
    // repositories built on it.
    std::shared_ptr<AvProjectManagementRepositories> avProjects() const
    {
        const auto yes = [] { return true; };
        return std::make_shared<AvProjectManagementRepositories>(
            AvProjectManagementRights{yes, yes, yes, yes, yes}, *fixture.scope(), *fixture.registry,
            fixture.client.get());
    }

    // One adapter for the world, which the repositories it hands out refer to.
    AvLaborAccountingRepositories &avLabor()
    {
        // Made on the first call and kept, so that laborReports() and form() in one test work on
        // the same adapter. The reference stays valid until the world is destroyed, because
        // nothing resets the pointer.
        if (!labor) {
            const auto yes = [] { return true; };
            labor = std::make_unique<AvLaborAccountingRepositories>(yes, yes, yes, *fixture.scope(),
                                                                    *fixture.registry, fixture.client.get());
        }
        return *labor;
    }

    // Takes no adapter, unlike projects() and invoices(), because the world itself owns the labour
    // adapter. A test may therefore call it twice in a row, as the delete test does for the
    // removal and then for the detail.
    std::shared_ptr<DesktopLaborAccountingListRepository> laborReports()
    {
        if (av) {
            return avLabor().reports();
        }
        return std::make_shared<DesktopLaborAccountingListRepository>(
            DesktopLaborAccountingListApi(operations()));
    }

    // The adapter is dereferenced in the av world, so it must not be null there. The factory world
    // ignores it, and callers pass nullptr.
    std::shared_ptr<DesktopProjectListRepository>
    projects(const std::shared_ptr<AvProjectManagementRepositories> &adapter) const
    {
        if (av) {
            return avProjectListRepository(*adapter);
        }
        return std::make_shared<DesktopProjectListRepository>(DesktopProjectListApi(operations()));
    }

    // Every project 项目立项 lists (one page of 100), through the domain's own list reader.
    QList<DesktopProjectListRow> listedProjects() const
    {
        // Held in a local until the page has arrived, because the repository made from it in the
        // next call refers to it.
        const auto adapter = av ? avProjects() : nullptr;
        DesktopProjectListQuery all;
        // One page has to hold the whole list, since no second page is read. With more than 100
        // projects the tests built on this would see only the first hundred.
        all.pageSize = 100;
        const auto listed = awaitOutcome(projects(adapter)->loadPage(all));
        if (!listed.value) {
            qWarning("%s", qPrintable(failureMessage(listed.error)));
        }
        // An empty list stands for a failed read as well as for no projects. The callers check
        // that the list is not empty before they loop, and the warning printed above tells the two
        // cases apart in the log.
        return listed.value ? listed.value->rows : QList<DesktopProjectListRow>();
    }

    // Follows the same rule as projects(): the adapter must be set in the av world and may be null
    // in the factory. The factory repository gets just the two operations it needs here, reading
    // and deleting.
    std::shared_ptr<DesktopInvoiceApplyListRepository>
    invoices(const std::shared_ptr<AvProjectManagementRepositories> &adapter) const
    {
        if (av) {
            return avInvoiceApplyListRepository(*adapter);
        }
        return std::make_shared<DesktopInvoiceApplyListRepository>(
            DesktopInvoiceApplyListApi(operations().rawGet, operations().del));
    }

    // Empty until avLabor() is first called. As a member of the derived struct it is destroyed
    // before the base part, so the fixture's client, which it was given as a raw pointer, still
    // exists when it goes.
    std::unique_ptr<AvLaborAccountingRepositories> labor;
};

// Every row of the four task lists under the filter.
QList<ApprovalTask> tasksOf(const TodoApi &api, const TodoFilter &filter)
{
    // Collects the lists in a fixed order: waiting, finished, copied to the user, and the user's
    // own applications. A task that stands in two lists appears twice here, so callers use the
    // result for names and for emptiness and not as a count.
    QList<ApprovalTask> tasks;
    for (int list = 0; list < 4; ++list) {
        // Each list gives its first 50 tasks and no further page is asked for. The last branch
        // takes the index 3, the only value left by the loop bound.
        const auto page = awaitOutcome(list == 0   ? api.pageByTaskWait(filter, 1, 50)
                                       : list == 1 ? api.pageByTaskFinish(filter, 1, 50)
                                       : list == 2 ? api.pageByTaskCopy(filter, 1, 50)
                                                   : api.pageByCurrent(filter, 1, 50));
        // A list that could not be read adds nothing, so a caller that needs tasks has to check
        // that the result is not empty.
        if (page.value) {
            tasks.append(page.value->items);
        }
    }
    return tasks;
}

// The users the picker finds by that name whose name it is exactly.
QList<SystemUserVo> usersNamed(const TodoApi &api, const QString &name)
{
    QList<SystemUserVo> named;
    const auto users = awaitOutcome(api.listUsersByKeyword(name));
    // A keyword search may also return users whose name merely contains the word, so the names are
    // compared again in full. A failed search gives the same empty list as a search without a
    // match.
    for (const SystemUserVo &user : users.value ? *users.value : QList<SystemUserVo>()) {
        if (user.nickName == name) {
            named.append(user);
        }
    }
    return named;
}

// The demo's sample data and JSON values are std::string, while the features use QString. The
// bytes are read as UTF-8, which the Chinese names need.
QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

// A factory project the user establishes today, entering its site today, for the seeded client and
// manager of that number.
ErpProjectBo projectOfToday(const QString &name, const QString &amount, int client = 2)
{
    // One index selects the client's title, its principal and the manager, so the three belong
    // together. The ids are offset from the same number: the default client 2 gives the profile
    // 5002 and the manager 103, and client 1 gives 5001 and 102. Passing false to SampleNames
    // selects the factory's names.
    const auto index = static_cast<std::size_t>(client);
    ErpProjectBo project;
    project.projectName = name;
    project.clientName = QString::fromStdString(SampleNames::clientTitle(false, index));
    project.clientProfileId = QString::number(5000 + client);
    project.clientPrincipal = QString::fromStdString(SampleNames::clientPrincipal(false, index));
    project.projectManagerId = QString::number(101 + client);
    project.projectManagerName = QString::fromStdString(SampleNames::managerName(false, index));
    // Both dates are today's local midnight. That puts the project in the current year, which the
    // dashboard tests filter by, and on today's calendar day, which the calendar test looks for.
    project.establishDate = ErpDateTime::localMidnight(QDate::currentDate());
    project.entryDate = project.establishDate;
    project.initialProjectAmount = amount;
    return project;
}

// The listed project of that name; an empty row when none is listed.
DesktopProjectListRow listedProject(const DesktopProjectListApi &list, const QString &name)
{
    DesktopProjectListQuery all;
    // The name is looked for in this one page, so a project past the hundredth would count as not
    // listed. If two projects had the same name the first listed would be returned.
    all.pageSize = 100;
    const auto listed = awaitOutcome(list.list(all));
    for (const DesktopProjectListRow &row :
         listed.value ? listed.value->rows : QList<DesktopProjectListRow>()) {
        if (row.projectName == name) {
            return row;
        }
    }
    // A failed read ends here too. Callers notice it by the empty fields: the entry date of an
    // empty row does not parse, and its id is empty.
    return DesktopProjectListRow();
}

// The id of the listed project of that name; empty when none is listed.
QString listedProjectId(const DesktopProjectListApi &list, const QString &name)
{
    return listedProject(list, name).projectId;
}

} // namespace

void TestDemoRecords::anApplicantSearchFindsThePersonsFlows_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("name");
    // Each name has to belong to exactly one user of its tenant and be the applicant of at least
    // one task there; the test fails on either count. The tenant is part of the row's label, so a
    // failure shows which world it came from.
    QTest::newRow("factory 张伟") << false << QStringLiteral("张伟");
    QTest::newRow("factory 李娜") << false << QStringLiteral("李娜");
    QTest::newRow("factory 陈杰") << false << QStringLiteral("陈杰");
    QTest::newRow("av 周敏") << true << QStringLiteral("周敏");
    QTest::newRow("av 吴静") << true << QStringLiteral("吴静");
    QTest::newRow("av 黄涛") << true << QStringLiteral("黄涛");
}

// 申请人 in 我的待办: the picker's user id is the id the flows name the applicant by.
void TestDemoRecords::anApplicantSearchFindsThePersonsFlows()
{
    QFETCH(bool, av);
    QFETCH(QString, name);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi api = world.todo();
    // The task filter takes a user id and not a name, so the name is first resolved through the
    // user search. The size check that follows must come before front(), which needs a list that
    // is not empty.
    const QList<SystemUserVo> users = usersNamed(api, name);
    QCOMPARE(users.size(), 1);
    const QList<ApprovalTask> found = tasksOf(api, TodoFilter().copyWith({users.front().userId}));
    // Without this check an empty result would skip the loop and the test would pass without
    // comparing a single task. The message is the id that was searched for.
    QVERIFY2(!found.isEmpty(), qPrintable(users.front().userId));
    for (const ApprovalTask &task : found) {
        QCOMPARE(task.applicantName, name);
    }
}

void TestDemoRecords::everyApplicantIsAPersonOfTheTenant_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Whoever a task names as its applicant is one user of the tenant's user list, whose search finds
// that task.
void TestDemoRecords::everyApplicantIsAPersonOfTheTenant()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi api = world.todo();
    QSet<QString> applicants;
    // The default filter names no applicant, so this gathers the tasks of all of them. The set
    // keeps each name once, which spares a repeated user search and a repeated task search per
    // person.
    for (const ApprovalTask &task : tasksOf(api, TodoFilter())) {
        applicants.insert(task.applicantName);
    }
    // One applicant would not show that the different modules name the same people, so at least
    // two are required.
    QVERIFY(applicants.size() > 1);
    for (const QString &name : std::as_const(applicants)) {
        const QList<SystemUserVo> users = usersNamed(api, name);
        QVERIFY2(users.size() == 1, qPrintable(name));
        // Closes the circle: task to name, name to user id, and user id back to at least one task.
        // It fails when the id in the user list differs from the id the flows carry for the same
        // person.
        QVERIFY2(!tasksOf(api, TodoFilter().copyWith({users.front().userId})).isEmpty(), qPrintable(name));
    }
}

// A site worker of 工人档案 is no user of the tenant: a name the user list and the worker profiles
// shared would stand for two people (the welder 张伟 beside 张伟 of 工程部 before).
void TestDemoRecords::noWorkerBearsAUsersName()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    const auto members = awaitOutcome(world.operations().rawGet(
        QStringLiteral("/erp/worker/members/list"), {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                     {QStringLiteral("pageSize"), QStringLiteral("100")}}));
    QVERIFY2(members.value, qPrintable(failureMessage(members.error)));
    QStringList workers;
    // The defaults keep a missing key from throwing: without "rows" the loop has nothing to do,
    // and a member without a name gives an empty string.
    for (const Json &member : members.value->value("rows", Json::array())) {
        workers.append(text(member.value("workerNameSnapshot", std::string())));
    }
    // Guards the loop below, which would prove nothing with an empty list of workers.
    QVERIFY(workers.size() >= 5);
    for (const QString &name : std::as_const(workers)) {
        QVERIFY2(usersNamed(world.todo(), name).isEmpty(), qPrintable(name));
    }
}

void TestDemoRecords::theSignedInUserHasOneCompanyAndDepartment_data()
{
    // Borrows the two rows, factory and av, from the other test. This works because both tests
    // fetch the same single column.
    everyApplicantIsAPersonOfTheTenant_data();
}

// 个人中心, the top bar's badge, the department tree and the clock-in settings name one company, and
// the profile's department is one of the tree's.
void TestDemoRecords::theSignedInUserHasOneCompanyAndDepartment()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    // The expected names come from the demo's own people table and not from literals here, so
    // renaming the company or the user there needs no change in this test.
    const DemoTenantPeople &people = demoPeople(av);
    const auto profile = awaitOutcome(UserApi(*world.fixture.client).getUserProfile());
    QVERIFY2(profile.value && profile.value->user, qPrintable(failureMessage(profile.error)));
    const ProfileUserVo &user = *profile.value->user;
    QCOMPARE(user.userName, text(people.signedIn().userName));
    // Comparing with a filled optional also fails when the profile has no tenant id. That check is
    // what allows the id to be dereferenced for the company lookup below.
    QCOMPARE(user.tenantId, std::optional<QString>(text(people.tenantId)));

    ApiClient *client = world.fixture.client.get();
    const DesktopCompanyApi companies([client](QString path) { return client->get(std::move(path)); });
    const auto company = awaitOutcome(companies.getCompanyName(*user.tenantId));
    QVERIFY2(company.value, qPrintable(failureMessage(company.error)));
    QCOMPARE(*company.value, std::optional<QString>(text(people.company)));

    // The right check is answered with yes for each kind and action, so the department tree is
    // read whatever rights the signed-in user has.
    const DesktopSystemAccessApi access =
        DesktopSystemAccessApi::scoped(*world.fixture.client, *world.fixture.scope(),
                                       [](SystemAccessKind, SystemAccessAction) { return true; });
    const auto tree = awaitOutcome(access.departments());
    QVERIFY2(tree.value && !tree.value->isEmpty(), qPrintable(failureMessage(tree.error)));
    // The first root of the tree must be the company itself, with the departments below it.
    QCOMPARE(tree.value->first().label, text(people.company));
    QStringList labels;
    QList<SystemTreeNode> open = *tree.value;
    // Walks the tree level by level: a node is taken from the front and its children go to the
    // back. With a root and two departments that have no children, the queue goes from 1 to 2 to 1
    // to 0 and three labels are collected. The queue is a copy, so the tree that was read stays
    // whole.
    while (!open.isEmpty()) {
        const SystemTreeNode node = open.takeFirst();
        labels.append(node.label);
        open.append(node.children);
    }
    QVERIFY2(user.deptName && labels.contains(*user.deptName), qPrintable(labels.join(QLatin1Char(','))));

    // The users list names the signed-in user in that same department.
    const QList<SystemUserVo> me = usersNamed(world.todo(), user.nickName);
    // Exactly one user may have this nickname. The id is then compared as well, because a namesake
    // with another id would otherwise pass for the signed-in user.
    QCOMPARE(me.size(), 1);
    QCOMPARE(me.front().userId, user.userId);
}

void TestDemoRecords::aRecordInApprovalIsRefusedWithTheServicesText_data()
{
    QTest::addColumn<bool>("av");
    // "labor", "project" or "invoice".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("id");
    // The service's refusal; empty when the delete goes through.
    QTest::addColumn<QString>("refusal");
    // Records in approval and approved records share this one text, whatever their kind or tenant.
    // The rows with an empty text are the drafts, the returned and the unsubmitted records, which
    // the service lets go.
    const QString held = QStringLiteral("审批中或已通过的单据不能删除");
    QTest::newRow("factory approved labour report") << false << "labor"
                                                    << "6805" << held;
    QTest::newRow("factory labour report in approval") << false << "labor"
                                                       << "6806" << held;
    QTest::newRow("factory returned labour report") << false << "labor"
                                                    << "6807" << QString();
    QTest::newRow("av approved labour report") << true << "labor"
                                               << "8705" << held;
    QTest::newRow("av labour report in approval") << true << "labor"
                                                  << "8702" << held;
    QTest::newRow("av draft labour report") << true << "labor"
                                            << "8703" << QString();
    QTest::newRow("factory approved project") << false << "project"
                                              << "1001" << held;
    QTest::newRow("factory project in approval") << false << "project"
                                                 << "1003" << held;
    QTest::newRow("factory returned project") << false << "project"
                                              << "1004" << QString();
    QTest::newRow("av project in approval") << true << "project"
                                            << "2007" << held;
    QTest::newRow("av draft project") << true << "project"
                                      << "2002" << QString();
    QTest::newRow("factory invoice in approval") << false << "invoice"
                                                 << "6903" << held;
    QTest::newRow("factory approved invoice") << false << "invoice"
                                              << "6901" << held;
    QTest::newRow("factory unsubmitted invoice") << false << "invoice"
                                                 << "6905" << QString();
    QTest::newRow("av invoice in approval") << true << "invoice"
                                            << "8804" << held;
    QTest::newRow("av unsubmitted invoice") << true << "invoice"
                                            << "8802" << QString();
}

// Deleting through the list's own repository: a record in approval or approved is refused with the
// service's text, which the delete question shows; a draft or returned one goes.
void TestDemoRecords::aRecordInApprovalIsRefusedWithTheServicesText()
{
    QFETCH(bool, av);
    QFETCH(QString, kind);
    QFETCH(QString, id);
    QFETCH(QString, refusal);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    // Kept for the whole test, because both the delete and the later detail read go through
    // repositories made from it. It is null in the factory world, and the labour rows do not use
    // it.
    const auto adapter = av ? world.avProjects() : nullptr;
    // A kind other than "labor" or "invoice" is handled as a project, here and in the detail read
    // below. A new kind in the data therefore needs its own branch in both places.
    const auto removed = kind == QLatin1String("labor") ? awaitOutcome(world.laborReports()->remove(id))
                         : kind == QLatin1String("invoice")
                             ? awaitOutcome(world.invoices(adapter)->remove(id))
                             : awaitOutcome(world.projects(adapter)->remove(id));
    if (refusal.isEmpty()) {
        QVERIFY2(removed.done && !removed.error, qPrintable(failureMessage(removed.error)));
    } else {
        QVERIFY(removed.error);
        QCOMPARE(failureMessage(removed.error), refusal);
    }
    // What was refused is still listed.
    const auto detail =
        kind == QLatin1String("labor")     ? awaitOutcome(world.laborReports()->loadDetail(id)).error
        : kind == QLatin1String("invoice") ? awaitOutcome(world.invoices(adapter)->loadDetail(id)).error
                                           : awaitOutcome(world.projects(adapter)->loadDetail(id)).error;
    // The record must be readable exactly when its delete was refused. For 6806 a refusal is
    // expected, so the detail has to load without an error; for 6807 the refusal is empty, so the
    // detail read has to fail because the record is gone.
    QCOMPARE(!detail, !refusal.isEmpty());
}

void TestDemoRecords::aCreatedRecordIsAmongMyApplications_data()
{
    QTest::addColumn<bool>("av");
    // "project", "labor", "payment" or "general".
    QTest::addColumn<QString>("kind");
    QTest::newRow("factory project") << false << "project";
    QTest::newRow("factory project payment") << false << "payment";
    QTest::newRow("factory general payment") << false << "general";
    QTest::newRow("av labour report") << true << "labor";
}

// A new record goes into approval at once: it is the first of the user's own applications, waiting,
// made by the user now.
void TestDemoRecords::aCreatedRecordIsAmongMyApplications()
{
    QFETCH(bool, av);
    QFETCH(QString, kind);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    // Starts two seconds early because the service writes times in whole seconds. A record made at
    // 10:00:05.700 reads back as 10:00:05, which would be earlier than a start taken at
    // 10:00:05.600.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    QString expectedTitle;
    if (kind == QLatin1String("payment")) {
        ProjectPaymentRepository form(*world.fixture.client);
        const auto projects = awaitOutcome(form.loadProjects(QString(), 1, 50));
        QVERIFY(projects.value && !projects.value->isEmpty());
        const ProjectVo project = projects.value->first();
        ErpProjectPaymentBo payment;
        // The id, the number and the name are all taken from the same listed project, so the
        // payment's snapshot agrees with the project it points to. The name is used again for the
        // expected title.
        payment.projectId = project.projectId;
        payment.projectNo = project.projectNo;
        payment.projectNameSnapshot = project.projectName;
        // The amount goes as typed and is kept as money.
        payment.paymentAmount = QStringLiteral("2345.6");
        payment.paymentMethod = QStringLiteral("cash");
        payment.payeeName = QStringLiteral("演示收款人");
        payment.paymentStage = QStringLiteral("final");
        payment.submitDate = QDateTime::currentDateTime();
        const auto saved = awaitOutcome(form.submit(payment));
        QVERIFY2(saved.done && !saved.error, qPrintable(failureMessage(saved.error)));
        expectedTitle = QStringLiteral("项目付款-") + project.projectName;
        // The date goes out in ISO form and comes back as the service writes date-times.
        const auto listed = awaitOutcome(DesktopProjectPaymentListApi(world.operations())
                                             .list(DesktopProjectPaymentListQuery::currentYear()));
        QVERIFY2(listed.value && !listed.value->rows.isEmpty(), qPrintable(failureMessage(listed.error)));
        // The new payment has to be the first row, so this also checks that the list puts the
        // newest on top. The comparison uses the very moment that was submitted, cut to whole
        // seconds by the format.
        const QString submitted = listed.value->rows.front().submitDate;
        QCOMPARE(submitted, payment.submitDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(listed.value->rows.front().paymentAmount, QStringLiteral("2345.60"));
    } else if (kind == QLatin1String("general")) {
        GeneralPaymentRepository form(*world.fixture.client);
        ErpGeneralPaymentBo payment;
        payment.feeType = QStringLiteral("office");
        payment.paymentAmount = QStringLiteral("880");
        payment.paymentMethod = QStringLiteral("bank_transfer");
        payment.payeeName = QStringLiteral("演示收款人");
        payment.invoiceStatus = QStringLiteral("unissued");
        payment.invoiceType = QStringLiteral("normal");
        payment.taxRate = QStringLiteral("none");
        const auto saved = awaitOutcome(form.submit(payment));
        QVERIFY2(saved.done && !saved.error, qPrintable(failureMessage(saved.error)));
        // The card names the fee type as its dictionary does, not by its code ("综合付款-office").
        expectedTitle = QStringLiteral("综合付款-办公费");
    } else if (kind == QLatin1String("labor")) {
        const auto yes = [] { return true; };
        // The form comes from the adapter that the world keeps, so the adapter outlives the form.
        // The steps then follow the order a user's form does: rule, dictionaries, project options
        // and last the submit.
        const auto form = world.avLabor().form(yes, yes);
        const auto rule = awaitOutcome(form->loadCurrentRule());
        QVERIFY(rule.value);
        // The form checks its choices against the dictionaries it read.
        for (const QString &type :
             {QStringLiteral("erp_report_scene_type"), QStringLiteral("erp_price_work_type"),
              QStringLiteral("erp_employment_type"), QStringLiteral("erp_skill_level")}) {
            QVERIFY(awaitOutcome(form->loadDict(type)).value);
        }
        const auto options = awaitOutcome(form->loadProjectOptions());
        QVERIFY(options.value && !options.value->isEmpty());
        LaborReportSubmitBo created;
        created.calculationRule = rule.value;
        created.projectId = options.value->front().projectId;
        // The zeros and colons are no format letters for a date, so they are written as they stand
        // and the text ends in midnight.
        created.reportDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        created.sceneType = QStringLiteral("site_install");
        // This code and the item's work type, employment type and skill level must be entries of
        // the four dictionaries loaded above. The item is one normal shift at a unit price of 800
        // with no overtime.
        LaborReportItemBo item;
        item.userName = QStringLiteral("马超");
        item.workType = QStringLiteral("tuner");
        item.employmentType = QStringLiteral("daily");
        item.skillLevel = QStringLiteral("senior");
        item.normalShiftCount = QStringLiteral("1");
        item.overtimeHours = QStringLiteral("0");
        item.normalUnitPrice = QStringLiteral("800");
        created.items = {item};
        const auto submitted = awaitOutcome(form->submit(created));
        QVERIFY2(submitted.done && !submitted.error, qPrintable(failureMessage(submitted.error)));
        // Only the start of the title is known here. The check below compares prefixes, so the
        // rest may be anything.
        expectedTitle = QStringLiteral("用工核算-");
    } else {
        const ProjectEstablishRepository repository(*world.fixture.client);
        // Client 1 is used in place of the default 2, which gives the profile id 5001 and the
        // manager id 102. The name is repeated in the expected title below.
        const ErpProjectBo project =
            projectOfToday(QStringLiteral("新建演示项目"), QStringLiteral("12000.00"), 1);
        const auto saved = awaitOutcome(repository.submit(project));
        QVERIFY2(saved.done && !saved.error, qPrintable(failureMessage(saved.error)));
        expectedTitle = QStringLiteral("项目立项-新建演示项目");
    }
    const auto mine = awaitOutcome(world.todo().pageByCurrent({}, 1, 10));
    QVERIFY2(mine.value && !mine.value->items.isEmpty(), qPrintable(failureMessage(mine.error)));
    // Refers into the page held by mine, which lives to the end of the method. Taking the front
    // item means that the list must put the newest application first; a new record further down
    // fails the title check.
    const ApprovalTask &newest = mine.value->items.front();
    QVERIFY2(newest.cardTitle && newest.cardTitle->startsWith(expectedTitle),
             qPrintable(newest.cardTitle.value_or(QString())));
    if (kind == QLatin1String("general")) {
        QVERIFY(newest.cardFields.contains(
            ApprovalTaskInfoItem{QStringLiteral("费用类型"), QStringLiteral("办公费")}));
    }
    QCOMPARE(newest.flowStatus, std::optional<QString>(QStringLiteral("waiting")));
    QCOMPARE(newest.applicantName, text(demoPeople(av).signedIn().nickName));
    // A missing start time becomes an empty text and so an invalid moment, which the next check
    // rejects and prints.
    const QDateTime started =
        QDateTime::fromString(newest.startTime.value_or(QString()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(started.isValid() && started >= before && started <= QDateTime::currentDateTime().addSecs(2),
             qPrintable(newest.startTime.value_or(QString())));
}

// 经营数据 counts the projects 项目立项 lists for the same year, a new one included.
void TestDemoRecords::theProjectWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("partyKinds");
    // The workbook's own cells: the client name, the establishment time and the final payment time
    // as sent.
    QTest::addColumn<QStringList>("ownCells");
    const QStringList own{QStringLiteral("clientName"), QStringLiteral("establishDate"),
                          QStringLiteral("contractFinalPaymentTime")};
    // The last row reads the av tenant again with partyKinds switched on, the flag that
    // columnTable takes, so both forms of the av table are compared with the workbook.
    QTest::newRow("factory") << false << false << own;
    QTest::newRow("av") << true << false << own;
    QTest::newRow("party kinds") << true << true << own;
}

void TestDemoRecords::theProjectWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(bool, partyKinds);
    QFETCH(QStringList, ownCells);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const QList<DesktopProjectListRow> rows = world.listedProjects();
    QVERIFY(!rows.isEmpty());
    // The same labels go to the table's columns and to the export. If one side had other labels,
    // the status cells would differ for that reason alone.
    const DesktopStatusLabels labels{{QStringLiteral("issued"), QStringLiteral("已开票")}};
    // The export reads through the plain operations in both tenants, while in the av world the
    // rows came through the av adapter. The comparison there also shows that the two ways of
    // reading give the same projects.
    compareExportWithTable(DesktopProjectListColumns::columnTable(partyKinds, desktopLabelMapOf(labels)),
                           DesktopProjectListExport(std::make_shared<DesktopProjectListRepository>(
                                                        DesktopProjectListApi(world.operations())),
                                                    labels),
                           rows, ownCells);
}

void TestDemoRecords::theDashboardCountsTheListedProjects()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    const DesktopProjectListApi list(world.operations());
    const BusinessDashboardApi dashboard(world.operations());
    const QDateTime now = QDateTime::currentDateTime();
    // Taken once and used for all four reads, so the list and the summary cover the same span
    // before and after the new project.
    const DesktopProjectListQuery year = DesktopProjectListQuery::currentYear(now);
    const auto counted = [&] {
        const auto listed = awaitOutcome(list.list(year));
        const auto summary = awaitOutcome(dashboard.getSummary(*year.beginTime, *year.endTime));
        // The two fallbacks differ on purpose: if both reads failed, -1 and -2 would still not
        // compare as equal. The total is used and not the number of rows, so the page size has no
        // influence.
        return std::pair(listed.value ? listed.value->total : -1,
                         summary.value ? summary.value->projectCount : -2);
    };
    const auto [listedBefore, countedBefore] = counted();
    // Rules out the fallback -1 as well as an empty year, which would make the comparison below
    // say little.
    QVERIFY(listedBefore > 0);
    QCOMPARE(countedBefore, listedBefore);

    const ProjectEstablishRepository repository(*world.fixture.client);
    QVERIFY(!awaitOutcome(
                 repository.submit(projectOfToday(QStringLiteral("年内新项目"), QStringLiteral("8000.00"))))
                 .error);
    const auto [listedAfter, countedAfter] = counted();
    // With 12 projects listed before, 13 must be listed now, and the dashboard must also say 13.
    // Checking the list first tells a project that was not saved from a dashboard that did not
    // count it.
    QCOMPARE(listedAfter, listedBefore + 1);
    QCOMPARE(countedAfter, listedAfter);
}

// The year's money figures and the customer ranking reckon with the projects as 项目立项 lists them:
// the projects' cost is not negative, a project established now adds its amount, and every ranked
// client is a listed one.
void TestDemoRecords::theDashboardMoneyAndRankingFollowTheProjects()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    const DesktopProjectListApi list(world.operations());
    const BusinessDashboardApi dashboard(world.operations());
    const DesktopProjectListQuery year = DesktopProjectListQuery::currentYear(QDateTime::currentDateTime());
    // Gives -1 when the summary cannot be read. The check for a positive value before the submit
    // catches that, and after it -1 cannot equal the earlier value plus 8000.
    const auto receivable = [&] {
        const auto summary = awaitOutcome(dashboard.getSummary(*year.beginTime, *year.endTime));
        return summary.value ? Decimal::fromText(DesktopBusinessDashboardSummary::fromRoot(*summary.value)
                                                     .amountText(DashboardAmount::totalReceivableAmount))
                             : Decimal::fromText(QStringLiteral("-1"));
    };
    const Decimal before = receivable();
    QVERIFY(before > Decimal());
    // What the projects cost is what they receive less their profit, never below zero.
    const auto summary = awaitOutcome(dashboard.getSummary(*year.beginTime, *year.endTime));
    QVERIFY2(summary.value, qPrintable(failureMessage(summary.error)));
    const QString cost = DesktopBusinessDashboardSummary::fromRoot(*summary.value)
                             .amountText(DashboardAmount::totalCostAmount);
    QVERIFY2(Decimal::fromText(cost) >= Decimal(), qPrintable(cost));
    const ProjectEstablishRepository repository(*world.fixture.client);
    QVERIFY(!awaitOutcome(
                 repository.submit(projectOfToday(QStringLiteral("看板新项目"), QStringLiteral("8000.00"))))
                 .error);
    // The summary is read again after the submit. If it stood at 100000.00 before, it must now be
    // exactly 108000.00; the decimal type keeps the sum free of rounding errors.
    QCOMPARE(receivable(), before + Decimal::fromText(QStringLiteral("8000.00")));

    // Filled after the submit, so the new project's client is in it too. The list is asked for
    // without the year's query because the ranking below is read in the mode for all times and may
    // name clients of earlier years.
    QSet<QString> clients;
    DesktopProjectListQuery all;
    all.pageSize = 100;
    const auto listed = awaitOutcome(list.list(all));
    QVERIFY2(listed.value, qPrintable(failureMessage(listed.error)));
    for (const DesktopProjectListRow &row : listed.value->rows) {
        clients.insert(row.clientName);
    }
    const DesktopCustomerRankingRepository ranking{DesktopCustomerRankingApi(world.operations())};
    const auto rows =
        awaitOutcome(ranking.list(DesktopCustomerRankingQuery::current(QDateTime::currentDateTime())
                                      .withMode(CustomerRankTimeMode::all)));
    QVERIFY2(rows.value && !rows.value->isEmpty(), qPrintable(failureMessage(rows.error)));
    for (const DesktopCustomerRankingRow &row : *rows.value) {
        QVERIFY2(clients.contains(row.clientName()), qPrintable(row.clientName()));
    }
}

// The calendar shows a project the user establishes on the day it enters its site and no project
// once it is deleted, and the workbench counts the tasks 我的待办 lists.
void TestDemoRecords::theCalendarShowsTheListedProjects()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    const CalendarApi calendar(world.operations());
    // The days of the month of `from` and the next on which the calendar shows the project entering.
    const auto entryDays = [&](const QString &name, const QDate &from) {
        QStringList days;
        const QDate first(from.year(), from.month(), 1);
        // Asks for one day at a time, from the first of the month up to but not including the
        // first of the month after next. Starting from 15 December it covers 1 December to 31
        // January, which is 62 days, so a project shown on a wrong day nearby is found too.
        for (QDate day = first; day < first.addMonths(2); day = day.addDays(1)) {
            const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
            const auto detail = awaitOutcome(calendar.getDayDetail(date));
            for (const EntryProjectVo &project :
                 detail.value ? detail.value->entryProjects : QList<EntryProjectVo>()) {
                if (project.projectName == name) {
                    days.append(date);
                }
            }
        }
        return days;
    };
    const QString name = QStringLiteral("今日进场项目");
    // Shows that the name is new to the calendar, so what appears after the submit can only come
    // from this project.
    QVERIFY(entryDays(name, QDate::currentDate()).isEmpty());
    const ProjectEstablishRepository repository(*world.fixture.client);
    QVERIFY(!awaitOutcome(repository.submit(projectOfToday(name, QStringLiteral("5000.00")))).error);
    // Compares the whole list of days, so the project must be there today and on no other day of
    // the two months.
    QCOMPARE(entryDays(name, QDate::currentDate()),
             QStringList{QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});

    // A seeded project never submitted may be deleted, and leaves the calendar with the list.
    const DesktopProjectListApi list(world.operations());
    const QString seeded = QStringLiteral("临港物流仓库钢结构");
    // The first ten characters of the date-time are its day: "2025-03-05 00:00:00" gives
    // 2025-03-05. If the project is not listed, the text is empty and the validity check stops the
    // test before the calendar is read.
    const QDate entered = QDate::fromString(listedProject(list, seeded).entryDate.left(10), Qt::ISODate);
    QVERIFY(entered.isValid());
    QCOMPARE(entryDays(seeded, entered), QStringList{entered.toString(Qt::ISODate)});
    // The id is looked up by name, so the test does not depend on the number the seed gave the
    // project.
    const auto removed = awaitOutcome(list.remove(listedProjectId(list, seeded)));
    QVERIFY2(!removed.error, qPrintable(failureMessage(removed.error)));
    QVERIFY(entryDays(seeded, entered).isEmpty());

    const auto waiting = awaitOutcome(world.todo().pageByTaskWait(TodoFilter(), 1, 50));
    QVERIFY2(waiting.value, qPrintable(failureMessage(waiting.error)));
    const auto summary = awaitOutcome(WorkbenchApi(world.operations()).getWorkbenchSummary());
    QVERIFY2(summary.value, qPrintable(failureMessage(summary.error)));
    // Compares with the total of the list and not with the rows of the page, so more than 50
    // waiting tasks would still be counted correctly.
    QCOMPARE(summary.value->todoCount, waiting.value->total);
}

void TestDemoRecords::aProjectIsOnItsOwnDaysOfTheCalendar_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// 首页 as a user reads it beside 项目立项: a project that entered its site in another month is not
// in this month's grid, and switching the month to it shows the project on the day it entered and,
// once it left, on the day it left. Every project this month's grid names entered or left on its day.
void TestDemoRecords::aProjectIsOnItsOwnDaysOfTheCalendar()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const QList<DesktopProjectListRow> rows = world.listedProjects();
    QVERIFY(!rows.isEmpty());
    // Calendar events carry a title but are matched to projects by name here, so the name is the
    // key. Of two projects with one name the later would replace the earlier.
    QHash<QString, DesktopProjectListRow> byName;
    for (const DesktopProjectListRow &row : rows) {
        byName.insert(row.projectName, row);
    }
    // Accepts a plain text or an optional one. A missing value becomes an empty text and then an
    // invalid date, which equals no day of the calendar.
    const auto dayOf = [](const std::optional<QString> &moment) {
        return QDate::fromString(moment.value_or(QString()).left(10), Qt::ISODate);
    };

    const std::function<bool()> current = [] { return true; };
    // Declared outside the branch so that it lives to the end of the test, as long as the loaders
    // taken from it are in use.
    std::shared_ptr<AvCalendarRepository> avCalendar;
    CalendarDayLoader dayLoader;
    CalendarMonthLoader monthLoader;
    if (av) {
        avCalendar = AvCalendarRepository::scoped(current, *world.fixture.scope(), *world.fixture.registry,
                                                  world.fixture.client.get());
        dayLoader = avCalendar->dayLoader();
        monthLoader = avCalendar->monthLoader();
    } else {
        const CalendarRepository factory{CalendarApi(world.operations())};
        dayLoader = factory.dayLoader();
        monthLoader = factory.monthLoader();
    }
    DesktopCalendarController calendar(*world.fixture.registry, current, dayLoader, monthLoader);
    awaitOutcome(calendar.load());
    QVERIFY2(!calendar.error(), qPrintable(calendar.error().value_or(QString())));
    // Expected to be the first of the month, since the comparisons below build such a date from
    // the year and the month. It stays fixed while the calendar moves on later.
    const QDate thisMonth = calendar.month().date();

    // Each project of this month's grid is there on a day it entered or left.
    for (const DesktopCalendarDay &day : calendar.days()) {
        // Days without an entry or exit have no project to check, so their details are not loaded.
        if (day.entryCount == 0 && day.exitCount == 0) {
            continue;
        }
        const QDate date = QDate::fromString(day.date, Qt::ISODate);
        // A day that counts entries or exits must lie in the month shown. One from a neighbouring
        // month with a count would fail here.
        QCOMPARE(QDate(date.year(), date.month(), 1), thisMonth);
        awaitOutcome(calendar.loadDay(QDateTime(date, QTime(0, 0))));
        QVERIFY2(!calendar.dayError(), qPrintable(calendar.dayError().value_or(QString())));
        for (const DesktopScheduleEvent &event : calendar.events()) {
            if (event.type == ScheduleEventType::personal) {
                continue;
            }
            // Has to come before the lookup: value() returns an empty row for an unknown name, and
            // the failure would then look like a wrong date.
            QVERIFY2(byName.contains(event.title), qPrintable(event.title));
            const DesktopProjectListRow &row = byName.value(event.title);
            // Personal events were skipped above, so what is not an entry is checked against the
            // exit date.
            const QDate own =
                event.type == ScheduleEventType::entry ? dayOf(row.entryDate) : dayOf(row.exitDate);
            QVERIFY2(own == date, qPrintable(event.title + QLatin1Char(' ') + day.date));
        }
    }

    // A project that entered in another month: not in this grid, on its own day after the switch.
    const auto other = std::find_if(rows.begin(), rows.end(), [&](const DesktopProjectListRow &row) {
        // Looks for a project that can be used for both switches: it needs a readable entry date,
        // an exit date and an entry month other than the one shown first.
        const QDate entered = dayOf(row.entryDate);
        return entered.isValid() && row.exitDate && QDate(entered.year(), entered.month(), 1) != thisMonth;
    });
    QVERIFY(other != rows.end());
    const QDate entered = dayOf(other->entryDate);
    const QDate left = dayOf(other->exitDate);
    // Reads the grid that is loaded at the moment of the call, so it must be called after the
    // switch to the month of the date. A date that is not in the grid counts as 0.
    const auto countOn = [&calendar](const QDate &date, bool entry) {
        for (const DesktopCalendarDay &day : calendar.days()) {
            if (day.date == date.toString(Qt::ISODate)) {
                return entry ? day.entryCount : day.exitCount;
            }
        }
        return 0;
    };
    // The signed distance in months from the starting month. From February 2025 to 20 November
    // 2024 it is (2024 - 2025) * 12 + 11 - 2 = -3. The day does not matter, and the sum carries
    // across the turn of the year.
    const auto monthsTo = [&thisMonth](const QDate &date) {
        return (date.year() - thisMonth.year()) * 12 + date.month() - thisMonth.month();
    };
    // Loads the day first, because events() holds the events of the day loaded last. The type is
    // compared as well as the title, so an exit is not taken for an entry.
    const auto shownOn = [&](const QDate &date, ScheduleEventType type) {
        awaitOutcome(calendar.loadDay(QDateTime(date, QTime(0, 0))));
        for (const DesktopScheduleEvent &event : calendar.events()) {
            if (event.title == other->projectName && event.type == type) {
                return true;
            }
        }
        return false;
    };
    awaitOutcome(calendar.moveMonth(monthsTo(entered)));
    QVERIFY2(!calendar.error(), qPrintable(calendar.error().value_or(QString())));
    QCOMPARE(calendar.month().date(), QDate(entered.year(), entered.month(), 1));
    QVERIFY(countOn(entered, true) >= 1);
    QVERIFY2(shownOn(entered, ScheduleEventType::entry), qPrintable(other->projectName));
    // The next day must not show the entry, so it is an event of one day and not of the whole
    // stay.
    QVERIFY(!shownOn(entered.addDays(1), ScheduleEventType::entry));
    // The move is relative to the month on view, while monthsTo() counts from the starting month,
    // so the calendar has to go back first. With the entry at -3 and the exit at -1, moving
    // straight on would end at -4.
    awaitOutcome(calendar.goToday());
    awaitOutcome(calendar.moveMonth(monthsTo(left)));
    QVERIFY(countOn(left, false) >= 1);
    QVERIFY2(shownOn(left, ScheduleEventType::exit), qPrintable(other->projectName));
}

void TestDemoRecords::eachProjectsDatesFollowOneAnother_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// 项目立项 as a user reads it: a project enters its site once it is established, leaves it on a
// later day, and its contract's final payment falls due after it entered, never on that day.
void TestDemoRecords::eachProjectsDatesFollowOneAnother()
{
    QFETCH(bool, av);
    DemoWorld world(av);
    QVERIFY(world.signedIn);
    const QList<DesktopProjectListRow> rows = world.listedProjects();
    QVERIFY(!rows.isEmpty());
    // Reads the service's full date-time format only. Other text gives an invalid moment, which
    // the check on the two required dates turns into a failure with the project's name.
    const auto moment = [](const QString &text) {
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    // Counts how often the two optional dates were really compared. Without the checks at the end,
    // a list with neither date filled in would pass with those rules never tried.
    int exits = 0;
    int finalPayments = 0;
    for (const DesktopProjectListRow &row : rows) {
        const QString name = row.projectName;
        const QDateTime established = moment(row.establishDate);
        const QDateTime entered = moment(row.entryDate);
        QVERIFY2(established.isValid() && entered.isValid(), qPrintable(name));
        // Entering on the day of establishment is allowed, so the comparison includes equality.
        // Only the days are compared, so an earlier hour on the same day does not matter.
        QVERIFY2(entered.date() >= established.date(), qPrintable(name + QLatin1Char(' ') + row.entryDate));
        if (row.exitDate && !row.exitDate->isEmpty()) {
            ++exits;
            // Strictly later by day: after an entry on 5 March at 18:00, an exit on 6 March at
            // 08:00 passes, and one on 5 March at 23:00 does not.
            QVERIFY2(moment(*row.exitDate).date() > entered.date(),
                     qPrintable(name + QLatin1Char(' ') + *row.exitDate));
        }
        if (row.contractFinalPaymentTime && !row.contractFinalPaymentTime->isEmpty()) {
            ++finalPayments;
            QVERIFY2(moment(*row.contractFinalPaymentTime).date() > entered.date(),
                     qPrintable(name + QLatin1Char(' ') + *row.contractFinalPaymentTime));
        }
    }
    QVERIFY(exits > 0);
    QVERIFY(finalPayments > 0);
}

// A delete frees no id for the next project: every listed project keeps its own.
void TestDemoRecords::aProjectCreatedAfterADeleteTakesAFreshId()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    const DesktopProjectListApi list(world.operations());
    // This is the returned project that the refusal test also deletes, so the service lets it go.
    // The delete must come before the submit, since the test is about the id given out after it.
    QVERIFY(!awaitOutcome(list.remove(QStringLiteral("1004"))).error);
    const ProjectEstablishRepository repository(*world.fixture.client);
    QVERIFY(!awaitOutcome(repository.submit(
                              projectOfToday(QStringLiteral("删除后新项目"), QStringLiteral("6000.00"), 3)))
                 .error);
    DesktopProjectListQuery all;
    all.pageSize = 100;
    const auto listed = awaitOutcome(list.list(all));
    QVERIFY2(listed.value, qPrintable(failureMessage(listed.error)));
    // Each id is looked up before it is added, so a reused id is reported by its number.
    QSet<QString> ids;
    for (const DesktopProjectListRow &row : listed.value->rows) {
        QVERIFY2(!ids.contains(row.projectId), qPrintable(row.projectId));
        ids.insert(row.projectId);
    }
    // Also shows that the page of 100 held the whole list; with more projects the set would be
    // smaller than the total. The cast gives both sides of the comparison the same type.
    QCOMPARE(qint64(ids.size()), listed.value->total);
    // Another project must still open by its own id after the delete and the new project.
    const auto kept = awaitOutcome(list.detail(QStringLiteral("1023")));
    QVERIFY2(kept.value, qPrintable(failureMessage(kept.error)));
}

// A comment written now shows the time it was written.
void TestDemoRecords::aNewCommentCarriesTheMoment()
{
    DemoWorld world(false);
    QVERIFY(world.signedIn);
    const TodoApi api = world.todo();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    QVERIFY(!awaitOutcome(api.createComment(QStringLiteral("5101"), QStringLiteral("已核对到货。"))).error);
    const auto comments = awaitOutcome(api.getCommentList(QStringLiteral("5101")));
    QVERIFY2(comments.value && !comments.value->isEmpty(), qPrintable(failureMessage(comments.error)));
    // The new comment is expected at the end, so the list must run from the oldest to the newest.
    // The content is compared before the time, to be sure that it is this comment whose time is
    // checked.
    const ApprovalCommentVo &written = comments.value->last();
    QCOMPARE(written.content, QStringLiteral("已核对到货。"));
    const QDateTime at = QDateTime::fromString(written.createTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Two seconds are allowed on each side because the written time has no fractions of a second.
    QVERIFY2(at.isValid() && at >= before && at <= QDateTime::currentDateTime().addSecs(2),
             qPrintable(written.createTime));
}

// The generated file included after this line is needed because the class with Q_OBJECT is defined
// in a source file and not in a header.
APP_TEST_GUILESS_MAIN(TestDemoRecords)
#include "test_demo_records.moc"
