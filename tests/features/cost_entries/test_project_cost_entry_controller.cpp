/*
 * Tests the controller behind the project cost entry form: loading its options, validating,
 * uploading attachments, and creating or resubmitting an entry. Most tests configure a fake
 * gateway in FormWorld, build and initialize a form on it, drive the form as a user would, and
 * then compare its state with the calls the gateway logged. The service tests use ServiceWorld
 * instead, where the form runs on the real repository against seeded routes, so request bodies and
 * counts are checked too. Gateway data has to be set before initialize(), which reads it, while
 * replies put on hold let a test choose the order in which concurrent reads end. Both kinds share
 * the application clock, which is fixed before each test and restored after it.
 */
#include "features/cost_entries/project_cost_entry_controller.h"

#include "core/tenant/erp_capability_api.h"
#include "core/time/app_clock.h"
#include "cost_entry_form_fake.h"
#include "features/cost_entries/project_cost_entry_repository.h"
#include "service/cost_entry_routes.h"
#include "service/file_routes.h"
#include "service/tenant_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Id of the reserve loan type in the gateway's list. The factory form refuses it under a company
// entry and forces cash for it, while the av form accepts it under a company entry.
const QString reserveLoanId = QStringLiteral("t9");

// Data rows carry methods as codes, because a row is easier to read that way. Rows with an empty
// code either name noMethod or edit a stored entry, so fillForm does not convert the empty code.
CostPaymentMethod methodNamed(const QString &code)
{
    return costPaymentMethodFromCode(code);
}

// Base for the edit tests: a complete entry that a factory form accepts, so a test changes just
// the fields it is about. The texts start with 旧 (old) so that a value taken from the stored
// snapshot can be told from one read from the option lists.
ProjectCostEntrySubmitBo storedEntry()
{
    ProjectCostEntrySubmitBo entry =
        costEntryStoredPayment(QStringLiteral("41"), QStringLiteral("1200.5"),
                               QStringLiteral("2024-05-01 00:00:00"), QStringLiteral("张三"));
    entry.bankName = QStringLiteral("工商银行");
    entry.bankAccount = QStringLiteral("6222");
    entry.attachmentUrl = QStringLiteral("f1,f2");
    entry.remark = QStringLiteral("旧备注");
    entry.projectNo = QStringLiteral("XM-OLD");
    entry.projectNameSnapshot = QStringLiteral("旧项目名");
    entry.clientNameSnapshot = QStringLiteral("旧客户");
    entry.clientPrincipalSnapshot = QStringLiteral("旧负责人");
    entry.projectManagerNameSnapshot = QStringLiteral("旧经理");
    entry.status = QStringLiteral("draft");
    entry.approveStatus = QStringLiteral("back");
    return entry;
}

// The form, its gateway and its capabilities; held coroutines stay alive with it.
struct FormWorld : CostEntryFormFakes
{
    // Replaced by each make() call, so a reference returned by an earlier make() dangles
    // afterwards.
    std::unique_ptr<ProjectCostEntryController> controller;
    // Declared after the controller and therefore destroyed before it, so a coroutine that is
    // still suspended is dropped while the form and the fakes it refers to exist.
    std::vector<QCoro::Task<void>> running;

    ProjectCostEntryController &make(bool av)
    {
        controller.reset(newForm(av));
        return *controller;
    }

    // Searches the gateway's list and not the form's, so a test can hand the form a type that does
    // not fit its entry type. An unknown id gives an empty option, not a failure.
    CostEntryTypeOption type(const QString &id) const
    {
        for (const CostEntryTypeOption &option : gateway->costTypes.value) {
            if (option.id == id) {
                return option;
            }
        }
        return {};
    }

    // True means that the coroutine ended, not that the load worked: a refused load also ends
    // normally and leaves its reason in loadError(). Tests therefore check both.
    bool initialize(const QString &editId = {}) { return awaitOutcome(controller->initialize(editId)).done; }
    bool run(QCoro::Task<void> task) { return awaitOutcome(std::move(task)).done; }
    // For calls that a held reply will suspend. A QCoro task runs eagerly up to its first
    // suspension, so by the time it is stored here the form has already issued the request;
    // awaiting it would not finish.
    void start(QCoro::Task<void> task) { running.push_back(std::move(task)); }
};

// Fills a form in rule order, leaving out (or breaking) what `breaks` names.
void fillForm(FormWorld &world, bool av, const QStringList &breaks, const QString &method)
{
    // Stored values can only come in through an edit, so either of these two breaks switches the
    // whole helper from a new entry to editing entry 41.
    const bool edit = breaks.contains(QStringLiteral("storedPeerMethod")) ||
                      breaks.contains(QStringLiteral("storedBadDate"));
    // Has to precede initialize(), which reads the type list.
    if (breaks.contains(QStringLiteral("noTypes"))) {
        world.gateway->costTypes.value = {};
    }
    if (edit) {
        ProjectCostEntrySubmitBo stored = storedEntry();
        if (breaks.contains(QStringLiteral("storedPeerMethod"))) {
            stored.paymentMethod = CostPaymentMethod::peerCompany;
        }
        // A new entry starts with the clock's date, so a missing date is reached through a stored
        // text that cannot be parsed: month 13, day 45.
        if (breaks.contains(QStringLiteral("storedBadDate"))) {
            stored.costDate = QStringLiteral("2024-13-45 00:00:00");
        }
        world.gateway->stored.value = stored;
    }
    // Everything the load reads is in place by now. From here on the form is changed through its
    // own methods, as the page would do it.
    ProjectCostEntryController &form = world.make(av);
    QVERIFY(world.initialize(edit ? QStringLiteral("41") : QString()));
    QVERIFY(!form.loadError());
    // The hold is set before the pick, so the detail read stays pending while the project already
    // counts as chosen. It stands above the return for edits because those rows use it too.
    if (breaks.contains(QStringLiteral("projectLoading"))) {
        world.gateway->project.hold = true;
        world.start(form.selectProject(world.gateway->projects.value.first()));
    }
    // Edits return before the payee is written at the end, so their blank name is set here.
    if (breaks.contains(QStringLiteral("blankPayee"))) {
        form.payeeController().setText(QStringLiteral("  "));
    }
    // A stored entry already brings its type, project, amount, method and payee; filling them in
    // below would overwrite the stored value under test.
    if (edit) {
        return;
    }
    // Comes before the other choices because changing the entry type drops the chosen project and
    // reads another list of types.
    if (breaks.contains(QStringLiteral("adminEntry"))) {
        QVERIFY(world.run(form.changeEntryType(CostEntryType::adminPayment)));
    }
    if (!breaks.contains(QStringLiteral("noTypes")) && !breaks.contains(QStringLiteral("noTypeChosen"))) {
        QString typeId = QStringLiteral("t1");
        // t2 belongs to the other entry type, while t1 fits a project payment and t9 is the
        // reserve loan.
        if (breaks.contains(QStringLiteral("mismatchedType"))) {
            typeId = QStringLiteral("t2");
        } else if (breaks.contains(QStringLiteral("reserveLoanType"))) {
            typeId = reserveLoanId;
        }
        form.selectCostType(world.type(typeId));
    }
    // With the detail read on hold, a second pick would wait as well and this run() would not
    // finish. Company entries need no project, so they skip the pick too.
    const bool projectPending = breaks.contains(QStringLiteral("projectLoading"));
    if (!breaks.contains(QStringLiteral("noProject")) && !breaks.contains(QStringLiteral("adminEntry")) &&
        !projectPending) {
        QVERIFY(world.run(form.selectProject(world.gateway->projects.value.first())));
    }
    // The two bad amounts hit different rules: 1.234 has too many decimals and fails the format,
    // while 0.00 is well formed but not above zero.
    if (breaks.contains(QStringLiteral("badAmount"))) {
        form.amountController().setText(QStringLiteral("1.234"));
    } else if (breaks.contains(QStringLiteral("zeroAmount"))) {
        form.amountController().setText(QStringLiteral("0.00"));
    } else {
        form.amountController().setText(QStringLiteral("100"));
    }
    if (!breaks.contains(QStringLiteral("noMethod"))) {
        // Awaited because choosing a method can start a read; credit, for one, loads the
        // suppliers.
        QVERIFY(world.run(form.selectPaymentMethod(methodNamed(method))));
    }
    // The peer is chosen after the method, since it belongs to peer_company alone. Leaving it out
    // is how the row for rule 10 gets its message.
    if (method == QStringLiteral("peer_company") && !breaks.contains(QStringLiteral("noPeer"))) {
        form.selectPeer(world.gateway->peers.value.first());
    }
    if (method == QStringLiteral("credit") && !breaks.contains(QStringLiteral("noSupplier"))) {
        form.selectSupplier(world.gateway->suppliers.value.first());
    }
    // Written last because choosing a supplier fills in the payee, which would otherwise replace
    // the blank name that a row asks for.
    form.payeeController().setText(breaks.contains(QStringLiteral("blankPayee")) ? QStringLiteral("  ")
                                                                                 : QStringLiteral("张三"));
}

// The phases the submit state passed through, each change once.
struct PhaseRecorder
{
    QStringList seen;

    // Meant to be called on each change signal of the form. A running state is named by its phase,
    // the others by their outcome.
    void record(const FormSubmitState &state)
    {
        QString name;
        if (const auto *running = std::get_if<FormSubmitRunning>(&state)) {
            name = formSubmitPhaseText(running->phase);
        } else if (std::holds_alternative<FormSubmitSucceeded>(state)) {
            name = QStringLiteral("succeeded");
        } else if (std::holds_alternative<FormSubmitFailed>(state)) {
            name = QStringLiteral("failed");
        } else {
            name = QStringLiteral("idle");
        }
        // The form may signal several times within one phase, so equal neighbours are merged:
        // validating, validating, uploading is kept as two names. A phase that came back after
        // another one would be listed again, so a wrong order still shows.
        if (seen.isEmpty() || seen.last() != name) {
            seen.append(name);
        }
    }
};

// Asks the service on each call and ignores the force flag, as nothing is cached here. The client
// is held as a plain pointer and has to outlive the read.
QCoro::Task<ErpCapabilitySet> tenantCapabilities(ApiClient *client, bool)
{
    const ErpCapabilityApi api([client](QString path) { return client->get(std::move(path)); },
                               ManagementBusinessDomain::factory);
    // Awaited here instead of returning the inner task, because api is a local of this coroutine
    // and has to live until the reply has been handled.
    co_return co_await api.getCurrentTenantCapabilities();
}

// A signed-in factory session over the tenant, cost entry and file routes, and a form on the real
// repository.
struct ServiceWorld
{
    // Routes are installed before the sign-in, so the session starts on a service that can already
    // answer for the tenant, entries and files.
    ServiceWorld()
    {
        tenant = installTenantRoutes(fixture.service);
        // Two types with different entry types let a test see the filtering: a project payment
        // form gets one of them. Type and project ids are numbers here, while the form sends them
        // as strings, such as 3 and 12.
        CostEntryRoutesSeed seed;
        seed.costTypes = {{{"typeId", 3}, {"typeName", "材料费"}, {"entryType", "project_payment"}},
                          {{"typeId", 4}, {"typeName", "办公费"}, {"entryType", "admin_payment"}}};
        seed.projects = {{{"projectId", 12},
                          {"projectName", "滨江改造"},
                          {"projectNo", "XM-012"},
                          {"clientName", "华东建设"},
                          {"clientPrincipal", "王经理"},
                          {"projectManagerName", "李工"}}};
        // Entry 41 refers to type 3 and project 12 above. Its amount is the number 1200.5, which
        // the form shows as the text 1200.5.
        seed.entries = {{{"costEntryId", "41"},
                         {"entryType", "project_payment"},
                         {"projectId", "12"},
                         {"projectNo", "XM-012"},
                         {"projectNameSnapshot", "滨江改造"},
                         {"costType", "3"},
                         {"costAmount", 1200.5},
                         {"costDate", "2026-02-01 00:00:00"},
                         {"paymentMethod", "cash"},
                         {"payeeName", "张三"},
                         {"status", "draft"},
                         {"approveStatus", "back"}}};
        routes = installCostEntryRoutes(fixture.service, seed);
        files = installFileRoutes(fixture.service);
        // Kept as a flag because a QVERIFY here would only leave the constructor and let the test
        // go on; each service test checks it itself.
        signedIn = fixture.signIn();
    }

    // Gives a new factory form with its own repository on the shared client. The client belongs to
    // the fixture, so the form has to be destroyed before this world; tests get that by declaring
    // the form later.
    std::unique_ptr<ProjectCostEntryController> make()
    {
        ApiClient *client = fixture.client.get();
        return std::make_unique<ProjectCostEntryController>(
            false, std::make_shared<ProjectCostEntryRepository>(*client),
            [client](bool force) { return tenantCapabilities(client, force); });
    }

    // Adds up the requests for cost types and for projects. The counts grow over the life of the
    // fixture, so a test with an earlier form compares the sum before and after.
    std::size_t optionReads()
    {
        return fixture.service.requestCount("GET", "/erp/base/cost-entry-type/options") +
               fixture.service.requestCount("GET", "/erp/selector/project/data-scope/options");
    }

    // Owns the service and the client that the routes and forms above work with.
    ApiFixture fixture;
    std::shared_ptr<TenantRoutesState> tenant;
    std::shared_ptr<CostEntryRoutesState> routes;
    std::shared_ptr<FileRoutesState> files;
    bool signedIn = false;
};

} // namespace

// Qt Test runs the slots in the order declared and takes the rows of a test from the slot with the
// same name plus _data. init() and cleanup() run around each single row, so rows do not share a
// clock or a form.
class TestProjectCostEntryController final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rulesInOrder_data();
    void rulesInOrder();
    void amounts_data();
    void amounts();
    void withoutCapabilityNothingIsRequested();
    void rejectionByTheServiceReloadsCapabilities_data();
    void rejectionByTheServiceReloadsCapabilities();
    void newEntryStartingMethod_data();
    void newEntryStartingMethod();
    void latestProjectPickWins();
    void failedProjectRead_data();
    void failedProjectRead();
    void entryTypeChangeDropsPendingProject();
    void reserveLoanAfterCredit();
    void leavingCredit_data();
    void leavingCredit();
    void editLoadAppliesStoredEntry();
    void editLoadFailureIsTheLoadError();
    void submitPhasesAndUploadOrder();
    void invalidSubmitFailsFromValidating();
    void updateForResubmitThrows();
    void resubmitSnapshot_data();
    void resubmitSnapshot();
    void serviceNewEntry();
    void serviceBlankRefusalFallsBack();
    void serviceWithoutCapability();
    void serviceEditOfAnotherEntry();

private:
    // The instant that the application clock reports during a test; newEntryStartingMethod
    // compares the form's date with it.
    QDateTime m_now;
};

// Fixes the clock at 2026-03-09 15:30, so the date a new entry starts with is known.
void TestProjectCostEntryController::init()
{
    m_now = QDateTime(QDate(2026, 3, 9), QTime(15, 30));
    // The source captures a local copy, not this object, so it stays valid on its own.
    const QDateTime now = m_now;
    AppClock::setSource([now] { return now; });
}

// The clock source is global to the process. Qt Test runs cleanup() after a failed test too, so
// the fixed time does not leak into the next one.
void TestProjectCostEntryController::cleanup()
{
    AppClock::resetSource();
}

// The number in a row's name is the position of its rule. The row names its own break plus later
// ones, so a rule moved too far down shows up as a different message. An empty message marks a
// valid form.
void TestProjectCostEntryController::rulesInOrder_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("breaks");
    QTest::addColumn<QString>("message");

    // Every row also breaks the later rules it can, so the earliest rule must answer.
    const QString later = QStringLiteral("noMethod,blankPayee");
    // The pattern is expanded and then split: this row becomes noTypes, noProject, badAmount,
    // noMethod and blankPayee, five breaks of which the first has to be told.
    QTest::newRow("1 no cost types") << false << ""
                                     << QStringLiteral("noTypes,noProject,badAmount,%1").arg(later).split(',')
                                     << "暂无可用成本类型";
    QTest::newRow("2 no cost type")
        << false << "" << QStringLiteral("noTypeChosen,noProject,badAmount,%1").arg(later).split(',')
        << "请选择成本类型";
    QTest::newRow("3 type of the other entry type")
        << false << "" << QStringLiteral("mismatchedType,noProject,badAmount,%1").arg(later).split(',')
        << "成本类型与录入类型不匹配";
    // The entry type is right for a company payment, yet a factory form refuses the reserve loan
    // there. The last row of the table shows the av form accepting the same choice.
    QTest::newRow("3 factory reserve loan under company entry")
        << false << "cash" << QStringList{"adminEntry", "reserveLoanType", "blankPayee"}
        << "成本类型与录入类型不匹配";
    QTest::newRow("4 no project") << false << ""
                                  << QStringLiteral("noProject,badAmount,%1").arg(later).split(',')
                                  << "请选择项目";
    // A project whose details are still loading satisfies rule 4, so the amount is judged although
    // the later loading rule is broken as well.
    QTest::newRow("5 amount form") << false << ""
                                   << QStringLiteral("badAmount,projectLoading,%1").arg(later).split(',')
                                   << "请输入正确的成本金额";
    QTest::newRow("6 amount zero") << false << ""
                                   << QStringLiteral("zeroAmount,projectLoading,%1").arg(later).split(',')
                                   << "成本金额必须大于0";
    // An edit row: the stored amount 1200.5 passes rules 5 and 6, so the unreadable date is the
    // first thing wrong.
    QTest::newRow("6b unreadable stored date")
        << false << "" << QStringList{"storedBadDate", "projectLoading", "blankPayee"} << "请选择发生日期";
    QTest::newRow("7 no method") << false << "" << QStringLiteral("projectLoading,%1").arg(later).split(',')
                                 << "请选择付款方式";
    // A factory form does not offer peer_company, so the value is brought in by a stored entry.
    // This is a separate rule from having no method, which row 7 covers.
    QTest::newRow("8 stored peer company in factory")
        << false << "" << QStringList{"storedPeerMethod", "projectLoading", "blankPayee"}
        << "当前业务域不支持此付款方式";
    // Waiting for the project comes before the missing supplier, although credit is chosen and
    // needs one.
    QTest::newRow("9 project detail loading")
        << false << "credit" << QStringList{"projectLoading", "noSupplier", "blankPayee"}
        << "请等待基础数据加载完成";
    QTest::newRow("10 av peer company not chosen")
        << true << "peer_company" << QStringList{"noPeer", "blankPayee"} << "请选择同行公司";
    QTest::newRow("11 credit without supplier")
        << false << "credit" << QStringList{"noSupplier", "blankPayee"} << "供应商挂账必须选择集采供应商";
    QTest::newRow("12 blank payee") << false << "bank_transfer" << QStringList{"blankPayee"}
                                    << "请填写收款人";
    // The same rule as the row above, but cash asks for the reimbursed person, so the message
    // changes with the method.
    QTest::newRow("12 blank reimbursed person")
        << false << "cash" << QStringList{"blankPayee"} << "请填写报销人";
    QTest::newRow("valid factory transfer") << false << "bank_transfer" << QStringList{} << "";
    QTest::newRow("valid av peer company") << true << "peer_company" << QStringList{} << "";
    QTest::newRow("valid av reserve loan under company entry")
        << true << "cash" << QStringList{"adminEntry", "reserveLoanType"} << "";
}

// Fills the form as the row says and checks both views of validation: the message from validate()
// and the field from validation().
void TestProjectCostEntryController::rulesInOrder()
{
    QFETCH(bool, av);
    QFETCH(QString, method);
    QFETCH(QStringList, breaks);
    QFETCH(QString, message);
    FormWorld world;
    fillForm(world, av, breaks, method);
    // A failed QVERIFY inside fillForm leaves that helper only, so the test has to stop itself;
    // otherwise it would go on with a half-filled or missing form.
    if (QTest::currentTestFailed()) {
        return;
    }
    // validate() gives no value for a valid form, which is turned into the empty message that the
    // valid rows expect.
    QCOMPARE(world.controller->validate().value_or(QString()), message);
    // Each rule names the field it concerns, and only the first failing rule is told.
    using Field = CostEntryField;
    // Two messages may point to the same field, as the three about the cost type do, so the table
    // is keyed by message. It is static and built once for the rows.
    static const QHash<QString, Field> fields = {
        {QStringLiteral("暂无可用成本类型"), Field::costType},
        {QStringLiteral("请选择成本类型"), Field::costType},
        {QStringLiteral("成本类型与录入类型不匹配"), Field::costType},
        {QStringLiteral("请选择项目"), Field::project},
        {QStringLiteral("请输入正确的成本金额"), Field::amount},
        {QStringLiteral("成本金额必须大于0"), Field::amount},
        {QStringLiteral("请选择发生日期"), Field::costDate},
        {QStringLiteral("请选择付款方式"), Field::paymentMethod},
        {QStringLiteral("当前业务域不支持此付款方式"), Field::paymentMethod},
        {QStringLiteral("请等待基础数据加载完成"), Field::form},
        {QStringLiteral("请选择同行公司"), Field::peer},
        {QStringLiteral("供应商挂账必须选择集采供应商"), Field::supplier},
        {QStringLiteral("请填写收款人"), Field::payee},
        {QStringLiteral("请填写报销人"), Field::payee},
    };
    const FieldErrors<Field> errors = world.controller->validation();
    QCOMPARE(errors.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        // Checked first because value() would return a default field for an unknown message, and
        // the comparison below could then pass or fail for the wrong reason.
        QVERIFY(fields.contains(message));
        QCOMPARE(errors.first()->first, fields.value(message));
    }
}

// Each row has either a message, when the amount is refused, or the exact text sent to the
// gateway, with two decimals.
void TestProjectCostEntryController::amounts_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sent");
    QTest::newRow("0") << "0"
                       << "成本金额必须大于0"
                       << "";
    QTest::newRow("0.00") << "0.00"
                          << "成本金额必须大于0"
                          << "";
    QTest::newRow("00") << "00"
                        << "成本金额必须大于0"
                        << "";
    QTest::newRow("three decimals") << "1.234"
                                    << "请输入正确的成本金额"
                                    << "";
    QTest::newRow("negative") << "-5"
                              << "请输入正确的成本金额"
                              << "";
    // A number parser would read 1e3 as 1000; the form wants plain digits.
    QTest::newRow("exponent") << "1e3"
                              << "请输入正确的成本金额"
                              << "";
    QTest::newRow("empty") << ""
                           << "请输入正确的成本金额"
                           << "";
    // These characters count as digits for QChar::isDigit, so this row fails if the check is ever
    // built on it.
    QTest::newRow("full-width digits") << "１２"
                                       << "请输入正确的成本金额"
                                       << "";
    // The grouping comma is removed and the decimals are padded: 1,000.5 goes out as 1000.50.
    QTest::newRow("grouped") << "1,000.5"
                             << ""
                             << "1000.50";
    QTest::newRow("one cent") << "0.01"
                              << ""
                              << "0.01";
    QTest::newRow("leading zeros") << "007"
                                   << ""
                                   << "7.00";
    QTest::newRow("blanks around") << " 12 "
                                   << ""
                                   << "12.00";
    // Exactly at the limit: 13 digits before the point and 2 after it make 15.
    QTest::newRow("fifteen digits") << "1234567890123.45"
                                    << ""
                                    << "1234567890123.45";
    // 30 digits before the point and 1 after it make 31. The text is well formed and above zero,
    // so it gets past both earlier amount rules and meets the limit of 15.
    QTest::newRow("more digits than the service keeps") << "123456789012345678901234567890.5"
                                                        << "成本金额最多 15 位有效数字"
                                                        << "";
}

// Starts from a valid form and replaces just the amount, so any message comes from the amount.
// validate() and submit() have to agree on it.
void TestProjectCostEntryController::amounts()
{
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, sent);
    FormWorld world;
    fillForm(world, false, {}, QStringLiteral("bank_transfer"));
    world.controller->amountController().setText(amount);
    QCOMPARE(world.controller->validate().value_or(QString()), message);
    // The result is true exactly when the row has no message. A refused amount leaves nothing
    // created and shows the same text as the form error.
    const auto saved = awaitOutcome(world.controller->submit());
    QCOMPARE(*saved.value, message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(world.gateway->created.size(), 1);
        QCOMPARE(world.gateway->created.first().costAmount, sent);
    } else {
        QVERIFY(world.gateway->created.isEmpty());
        QCOMPARE(world.controller->formError()->message, message);
    }
}

// The capability is checked before any option is read: the load ends with a forbidden error and an
// empty gateway log.
void TestProjectCostEntryController::withoutCapabilityNothingIsRequested()
{
    FormWorld world;
    // The tenant has a capability, just not the one this form needs, so a check for a non-empty
    // set would not be enough.
    world.capabilities->set = ErpCapabilitySet(QStringList{QStringLiteral("project_payment")});
    ProjectCostEntryController &form = world.make(true);
    QVERIFY(world.initialize());
    QVERIFY(form.loadError());
    QCOMPARE(form.loadError()->message, QStringLiteral("当前租户未启用成本录入"));
    QCOMPARE(form.loadError()->type, AppErrorType::forbidden);
    QVERIFY(!form.canSubmit());
    QVERIFY(!form.isLoading());
    QVERIFY(world.gateway->log.isEmpty());
    // The av form picks its starting method only once the tenant may enter costs.
    QVERIFY(!form.paymentMethod());
    // Saving is refused before validation starts, which is why the submit state stays idle and
    // does not become failed.
    const auto saved = awaitOutcome(form.submit());
    QVERIFY(saved.done && !*saved.value);
    QVERIFY(std::holds_alternative<FormSubmitIdle>(form.formSubmitState()));
    QVERIFY(world.gateway->log.isEmpty());
}

// Both replies are refusals by the service. The one that says cost entries are not enabled makes
// the form reload its capabilities, the other does not.
void TestProjectCostEntryController::rejectionByTheServiceReloadsCapabilities_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("forcedLoads");
    QTest::addColumn<bool>("canSaveAfter");
    QTest::newRow("tenant without cost entries") << "当前租户未启用成本录入，请联系管理员" << 1 << false;
    QTest::newRow("another refusal") << "成本类型已停用" << 0 << true;
}

// Saves twice with the same form. The first save is refused by the service; the second shows
// whether the form now believes the tenant may still enter costs.
void TestProjectCostEntryController::rejectionByTheServiceReloadsCapabilities()
{
    QFETCH(QString, reply);
    QFETCH(int, forcedLoads);
    QFETCH(bool, canSaveAfter);
    FormWorld world;
    fillForm(world, false, {}, QStringLiteral("cash"));
    // The fake hands out this empty set once a forced load happens. Without such a load the
    // original set stays in use and the second save goes through.
    world.capabilities->afterForcedLoad = ErpCapabilitySet();
    world.gateway->writeFailure = std::make_exception_ptr(ApiException(reply, std::nullopt, 500));
    const auto saved = awaitOutcome(world.controller->submit());
    QVERIFY(saved.done && !*saved.value);
    QCOMPARE(world.controller->formError()->message, reply);
    // A refusal by the service counts as business, even when it is about the capability. The
    // form's own check at the second save reports forbidden.
    QCOMPARE(world.controller->formError()->type, AppErrorType::business);
    QCOMPARE(world.capabilities->forcedLoads, forcedLoads);
    QVERIFY(std::holds_alternative<FormSubmitFailed>(world.controller->formSubmitState()));

    // A reloaded set without the capability refuses the next save before anything is sent.
    world.gateway->writeFailure = nullptr;
    const auto again = awaitOutcome(world.controller->submit());
    QCOMPARE(*again.value, canSaveAfter);
    // The gateway also records the refused first write, so an allowed second save makes two
    // records and a blocked one leaves it at one.
    QCOMPARE(world.gateway->created.size(), canSaveAfter ? 2 : 1);
    if (!canSaveAfter) {
        QCOMPARE(world.controller->formError()->message, QStringLiteral("当前租户未启用成本录入"));
        QCOMPARE(world.controller->formError()->type, AppErrorType::forbidden);
    }
}

// An empty method means that none is chosen yet. Methods are compared as codes in the order
// offered, and peer_company is listed for av alone.
void TestProjectCostEntryController::newEntryStartingMethod_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("methods");
    QTest::newRow("factory") << false << ""
                             << "bank_transfer,cash,credit";
    QTest::newRow("av") << true << "bank_transfer"
                        << "bank_transfer,cash,credit,peer_company";
}

// Checks the state of a new entry right after loading, before the user has touched it.
void TestProjectCostEntryController::newEntryStartingMethod()
{
    QFETCH(bool, av);
    QFETCH(QString, method);
    QFETCH(QString, methods);
    FormWorld world;
    ProjectCostEntryController &form = world.make(av);
    QVERIFY(world.initialize());
    QCOMPARE(form.paymentMethod() ? costPaymentMethodCode(*form.paymentMethod()) : QString(), method);
    QStringList codes;
    for (const CostPaymentMethod offered : form.paymentMethods()) {
        codes.append(costPaymentMethodCode(offered));
    }
    QCOMPARE(codes.join(','), methods);
    // The whole log is compared: types first, then projects. Suppliers are absent, as they are
    // read when credit is chosen.
    QCOMPARE(world.gateway->log,
             (QStringList{QStringLiteral("loadCostTypes:project_payment"), QStringLiteral("loadProjects")}));
    QCOMPARE(form.costDate(), std::optional<QDateTime>(m_now));
    // True although no type, project or amount is set: it tells that the form is loaded and
    // permitted, not that its content is valid.
    QVERIFY(form.canSubmit());
}

// Picks two projects while both detail reads are on hold and answers them in the order asked. The
// reply to the first pick arrives after the second pick and has to be ignored.
void TestProjectCostEntryController::latestProjectPickWins()
{
    FormWorld world;
    ProjectCostEntryController &form = world.make(false);
    QVERIFY(world.initialize());
    form.selectCostType(world.type(QStringLiteral("t1")));
    form.amountController().setText(QStringLiteral("100"));
    QVERIFY(world.run(form.selectPaymentMethod(CostPaymentMethod::cash)));
    form.payeeController().setText(QStringLiteral("张三"));
    // Set after the rest of the form is filled, so the only thing validate() can still complain
    // about is the pending project.
    world.gateway->project.hold = true;
    const CostEntryProjectOption first = world.gateway->projects.value.at(0);
    const CostEntryProjectOption second = world.gateway->projects.value.at(1);
    world.start(form.selectProject(first));
    world.start(form.selectProject(second));
    QCOMPARE(world.gateway->project.held.size(), 2);
    // The option from the list is shown at once; the details replace it when they arrive.
    QCOMPARE(form.selectedProject(), std::optional(second));

    CostEntryProjectOption firstDetail = first;
    firstDetail.projectName = QStringLiteral("滨江改造（最新）");
    // setValue resumes the waiting coroutine directly, so the checks below see its effect. The
    // outdated reply may change neither the choice nor the loading flag, which belongs to the
    // second read.
    world.gateway->project.held[0].setValue(firstDetail);
    QCOMPARE(form.selectedProject(), std::optional(second));
    QVERIFY(form.isLoadingProject());
    QCOMPARE(form.validate(), std::optional<QString>(QStringLiteral("请等待基础数据加载完成")));

    CostEntryProjectOption secondDetail = second;
    secondDetail.clientPrincipal = QStringLiteral("赵总（新）");
    world.gateway->project.held[1].setValue(secondDetail);
    // The current reply replaces the list option with the details, here the changed principal, and
    // clears the loading state.
    QCOMPARE(form.selectedProject(), std::optional(secondDetail));
    QVERIFY(!form.isLoadingProject());
    QCOMPARE(form.validate(), std::nullopt);
    QCOMPARE(world.gateway->callsStartingWith(QStringLiteral("loadProject:")),
             (QStringList{QStringLiteral("loadProject:p1"), QStringLiteral("loadProject:p2")}));
}

// The two domains differ in what remains after the detail read fails: the factory goes on with the
// option from the list, av needs the details and drops the choice.
void TestProjectCostEntryController::failedProjectRead_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("kept");
    QTest::newRow("factory keeps the list option") << false << true;
    QTest::newRow("av clears the choice") << true << false;
}

// Besides the choice itself, validation is checked: a kept option makes the form valid, a cleared
// one brings back the rule that a project is needed.
void TestProjectCostEntryController::failedProjectRead()
{
    QFETCH(bool, av);
    QFETCH(bool, kept);
    FormWorld world;
    // Everything but the project is filled in, so the project decides the outcome of validate()
    // below.
    fillForm(world, av, {QStringLiteral("noProject")}, QStringLiteral("cash"));
    world.gateway->project.failure =
        std::make_exception_ptr(ApiException(QStringLiteral("获取项目详情失败"), 200, 500));
    const CostEntryProjectOption chosen = world.gateway->projects.value.first();
    QVERIFY(world.run(world.controller->selectProject(chosen)));
    QCOMPARE(world.controller->selectedProject().has_value(), kept);
    QCOMPARE(world.controller->formError()->message, QStringLiteral("获取项目详情失败"));
    QVERIFY(!world.controller->isLoadingProject());
    QCOMPARE(world.controller->validate().value_or(QString()),
             kept ? QString() : QStringLiteral("请选择项目"));
    // The next choice clears the form error.
    world.controller->selectCostType(world.type(QStringLiteral("t1")));
    QVERIFY(!world.controller->formError());
}

// Switches to a company entry while the project's details are still on their way.
void TestProjectCostEntryController::entryTypeChangeDropsPendingProject()
{
    FormWorld world;
    ProjectCostEntryController &form = world.make(false);
    QVERIFY(world.initialize());
    world.gateway->project.hold = true;
    world.start(form.selectProject(world.gateway->projects.value.first()));
    QVERIFY(world.run(form.changeEntryType(CostEntryType::adminPayment)));
    QVERIFY(!form.selectedProject());
    QVERIFY(!form.isLoadingProject());
    // The late reply must not put a project back into an entry type that has none. The log
    // afterwards ends with the read of the company types, so nothing was requested after it.
    world.gateway->project.held.first().setValue(world.gateway->projects.value.first());
    QVERIFY(!form.selectedProject());
    QCOMPARE(world.gateway->log.last(), QStringLiteral("loadCostTypes:admin_payment"));
}

// Follows the dependent fields: credit brings in a supplier, who fills the payee and bank fields,
// and the reserve loan then has to undo all of that.
void TestProjectCostEntryController::reserveLoanAfterCredit()
{
    FormWorld world;
    ProjectCostEntryController &form = world.make(false);
    QVERIFY(world.initialize());
    form.selectCostType(world.type(QStringLiteral("t1")));
    QVERIFY(world.run(form.selectPaymentMethod(CostPaymentMethod::credit)));
    QCOMPARE(world.gateway->callsStartingWith(QStringLiteral("loadSuppliers")),
             QStringList{QStringLiteral("loadSuppliers:")});
    QCOMPARE(form.suppliers().size(), 1);
    form.selectSupplier(form.suppliers().first());
    QCOMPARE(form.payeeController().text(), QStringLiteral("集采供应商甲"));
    QCOMPARE(form.bankNameController().text(), QStringLiteral("招商银行"));
    QCOMPARE(form.bankAccountController().text(), QStringLiteral("6222"));
    // Under credit the payee is the supplier, so the name cannot be edited.
    QVERIFY(!form.formPolicy().payeeEditable());

    // Choosing this type alone changes the method to cash, removes the supplier and empties the
    // fields filled from it; otherwise the supplier's account would remain in a cash entry.
    form.selectCostType(world.type(reserveLoanId));
    QCOMPARE(form.paymentMethod(), std::optional(CostPaymentMethod::cash));
    QVERIFY(!form.selectedSupplier());
    QCOMPARE(form.payeeController().text(), QString());
    QCOMPARE(form.bankNameController().text(), QString());
    QCOMPARE(form.bankAccountController().text(), QString());
    QCOMPARE(form.formPolicy().payeeLabel(), QStringLiteral("报销人"));
    // The call ends without an error but changes nothing, because a reserve loan in the factory
    // stays on cash.
    QVERIFY(world.run(form.selectPaymentMethod(CostPaymentMethod::bankTransfer)));
    QCOMPARE(form.paymentMethod(), std::optional(CostPaymentMethod::cash));
}

// An empty typed value leaves the name filled in from the supplier, which should go with it. A
// name the user typed has to survive.
void TestProjectCostEntryController::leavingCredit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("payeeAfter");
    QTest::newRow("supplier's name filled in") << ""
                                               << "";
    QTest::newRow("payee typed by the user") << "李四"
                                             << "李四";
}

// The bank fields are cleared in both rows; the payee is the one that depends on who wrote it.
void TestProjectCostEntryController::leavingCredit()
{
    QFETCH(QString, typed);
    QFETCH(QString, payeeAfter);
    FormWorld world;
    ProjectCostEntryController &form = world.make(false);
    QVERIFY(world.initialize());
    QVERIFY(world.run(form.selectPaymentMethod(CostPaymentMethod::credit)));
    form.selectSupplier(form.suppliers().first());
    if (!typed.isEmpty()) {
        form.payeeController().setText(typed);
    }
    QVERIFY(world.run(form.selectPaymentMethod(CostPaymentMethod::bankTransfer)));
    QVERIFY(!form.selectedSupplier());
    QCOMPARE(form.payeeController().text(), payeeAfter);
    QCOMPARE(form.bankNameController().text(), QString());
    QCOMPARE(form.bankAccountController().text(), QString());
    // Suppliers are read once; going back to credit keeps the list.
    QVERIFY(world.run(form.selectPaymentMethod(CostPaymentMethod::credit)));
    QCOMPARE(world.gateway->callsStartingWith(QStringLiteral("loadSuppliers")).size(), 1);
}

// Loads an entry whose type, project and supplier are rebuilt from its own stored values, then
// resubmits it and compares what is sent.
void TestProjectCostEntryController::editLoadAppliesStoredEntry()
{
    FormWorld world;
    ProjectCostEntrySubmitBo stored = storedEntry();
    stored.costType = QStringLiteral("t77");
    stored.projectId = QStringLiteral("p9");
    stored.paymentMethod = CostPaymentMethod::credit;
    stored.supplierId = QStringLiteral("s5");
    stored.supplierName = QStringLiteral("旧供应商");
    stored.costDate = QStringLiteral("2024-05-01 10:20:30");
    world.gateway->stored.value = stored;
    world.gateway->storedAttachments.value = {costEntryStoredFile(QStringLiteral("f1")),
                                              costEntryStoredFile(QStringLiteral("f2"))};
    ProjectCostEntryController &form = world.make(false);
    int notified = 0;
    QObject::connect(&form, &ChangeNotifier::changed, [&notified] { ++notified; });
    // The blanks around the id are trimmed, as the log shows with loadForEdit:41.
    QVERIFY(world.initialize(QStringLiteral(" 41 ")));
    QVERIFY(!form.loadError());
    // The entry is read first because the other reads depend on it: the types need its entry type
    // and the attachments need its ids. No project detail or supplier read appears, so the stored
    // values are used for both.
    QCOMPARE(world.gateway->log,
             (QStringList{QStringLiteral("loadForEdit:41"), QStringLiteral("loadCostTypes:project_payment"),
                          QStringLiteral("loadProjects"), QStringLiteral("loadAttachments:f1,f2")}));
    // Only a lower bound, so the test does not depend on the exact number of signals during a
    // load.
    QVERIFY(notified > 2);

    // A type no longer offered shows its id as its name.
    QCOMPARE(form.selectedCostType(),
             std::optional(CostEntryTypeOption{QStringLiteral("t77"), QStringLiteral("t77"),
                                               QStringLiteral("project_payment")}));
    QCOMPARE(form.selectedProject(),
             std::optional(CostEntryProjectOption{QStringLiteral("p9"), QStringLiteral("旧项目名"),
                                                  QStringLiteral("XM-OLD"), QStringLiteral("旧客户"),
                                                  QStringLiteral("旧负责人"), QStringLiteral("旧经理")}));
    // The bank details come from the entry's own bank fields; the two supplier fields the entry
    // does not store stay empty.
    QCOMPARE(form.selectedSupplier(), std::optional(CostEntrySupplierOption{
                                          QStringLiteral("s5"), QStringLiteral("旧供应商"), std::nullopt,
                                          std::nullopt, QStringLiteral("工商银行"), QStringLiteral("6222")}));
    QCOMPARE(form.paymentMethod(), std::optional(CostPaymentMethod::credit));
    QCOMPARE(form.amountController().text(), QStringLiteral("1200.5"));
    QCOMPARE(form.payeeController().text(), QStringLiteral("张三"));
    QCOMPARE(form.remarkController().text(), QStringLiteral("旧备注"));
    QCOMPARE(form.costDate()->date(), QDate(2024, 5, 1));
    QCOMPARE(form.attachments().size(), 2);

    // Resubmits without editing anything, so differences between stored and sent values come from
    // the form: the amount 1200.5 becomes 1200.50 and the time 10:20:30 becomes midnight.
    QVERIFY(world.run(form.updateForResubmit()));
    QCOMPARE(world.gateway->updated.size(), 1);
    const Json sent = world.gateway->updated.first().toJson();
    QCOMPARE(sent.at("costEntryId").get<std::string>(), std::string("41"));
    QCOMPARE(sent.at("costType").get<std::string>(), std::string("t77"));
    QCOMPARE(sent.at("costAmount").get<std::string>(), std::string("1200.50"));
    QCOMPARE(sent.at("costDate").get<std::string>(), std::string("2024-05-01 00:00:00"));
    QCOMPARE(sent.at("supplierId").get<std::string>(), std::string("s5"));
    QCOMPARE(sent.at("attachmentUrl").get<std::string>(), std::string("f1,f2"));
    // The factory keeps the stored project snapshot and codes.
    QCOMPARE(sent.at("projectNo").get<std::string>(), std::string("XM-OLD"));
    QCOMPARE(sent.at("status").get<std::string>(), std::string("draft"));
    QCOMPARE(sent.at("approveStatus").get<std::string>(), std::string("back"));
    QVERIFY(std::holds_alternative<FormSubmitSucceeded>(form.formSubmitState()));
}

// A failed load is reported as the load error and blocks saving. The first half fails the entry
// read itself, the second half one of the reads that follow it.
void TestProjectCostEntryController::editLoadFailureIsTheLoadError()
{
    FormWorld world;
    world.gateway->stored.failure =
        std::make_exception_ptr(ApiException(QStringLiteral("成本录入详情与当前业务单据不一致")));
    ProjectCostEntryController &form = world.make(false);
    QVERIFY(world.initialize(QStringLiteral("41")));
    QCOMPARE(form.loadError()->message, QStringLiteral("成本录入详情与当前业务单据不一致"));
    QVERIFY(!form.canSubmit());
    // Without the entry there is nothing to derive the other reads from, so none is made.
    QCOMPARE(world.gateway->log, QStringList{QStringLiteral("loadForEdit:41")});
    const auto saved = awaitOutcome(form.submit());
    QVERIFY(!*saved.value);

    // One failing read of the three fails the load after the others ended.
    FormWorld second;
    second.gateway->stored.value = storedEntry();
    second.gateway->projects.failure =
        std::make_exception_ptr(ApiException(QStringLiteral("获取项目列表失败")));
    // Keeps the attachments pending while the project list has already failed, which makes the
    // waiting visible: the form still counts as loading.
    second.gateway->storedAttachments.hold = true;
    ProjectCostEntryController &again = second.make(false);
    second.start(again.initialize(QStringLiteral("41")));
    QVERIFY(again.isLoading());
    // Ending the last read is what ends the load. The error is the one from the project list, and
    // nothing of the stored entry has been applied.
    second.gateway->storedAttachments.held.first().setValue(QList<UploadResult>());
    QVERIFY(!again.isLoading());
    QCOMPARE(again.loadError()->message, QStringLiteral("获取项目列表失败"));
    QVERIFY(!again.selectedCostType());
}

// The first half follows a successful save through its phases, the second half a save whose second
// upload fails.
void TestProjectCostEntryController::submitPhasesAndUploadOrder()
{
    FormWorld world;
    fillForm(world, false, {}, QStringLiteral("bank_transfer"));
    ProjectCostEntryController &form = *world.controller;
    // One file already stored and two local ones. The last path has blanks around it, which are
    // trimmed before the upload.
    form.setAttachments({costEntryStoredFile(QStringLiteral("f0")),
                         costEntryLocalFile(QStringLiteral("/tmp/a.pdf")),
                         costEntryLocalFile(QStringLiteral(" /tmp/b.png "))});
    form.setCostDate(QDate(2026, 2, 28));
    form.remarkController().setText(QStringLiteral("  "));
    form.bankNameController().setText(QStringLiteral(" 工行 "));
    // Connected after the form is filled, so signals from the setup are not recorded.
    PhaseRecorder phases;
    QObject::connect(&form, &ChangeNotifier::changed,
                     [&phases, &form] { phases.record(form.formSubmitState()); });
    const auto saved = awaitOutcome(form.submit());
    QVERIFY(*saved.value);
    QCOMPARE(phases.seen,
             (QStringList{QStringLiteral("FormSubmitPhase.validating"),
                          QStringLiteral("FormSubmitPhase.uploading"),
                          QStringLiteral("FormSubmitPhase.saving"), QStringLiteral("succeeded")}));
    QCOMPARE(world.gateway->callsStartingWith(QStringLiteral("upload:")),
             (QStringList{QStringLiteral("upload:/tmp/a.pdf"), QStringLiteral("upload:/tmp/b.png")}));
    const Json sent = world.gateway->created.first().toJson();
    // The ids keep the order of the attachments. f0 is passed on as it is and not uploaded again;
    // the fake names an uploaded file oss- plus its file name.
    QCOMPARE(sent.at("attachmentUrl").get<std::string>(), std::string("f0,oss-a.pdf,oss-b.png"));
    QCOMPARE(sent.at("costDate").get<std::string>(), std::string("2026-02-28 00:00:00"));
    QCOMPARE(sent.at("projectId").get<std::string>(), std::string("p1"));
    QCOMPARE(sent.at("bankName").get<std::string>(), std::string("工行"));
    // A remark of blanks is left out altogether, not sent as an empty text. A new factory entry
    // leaves out the project number as well, unlike an edited one.
    QVERIFY(!sent.contains("remark"));
    QVERIFY(!sent.contains("projectNo"));
    // The new id is also written back into the form, which is what allows a later save to skip
    // this file.
    QCOMPARE(form.attachments().at(2).ossId, std::optional<QString>(QStringLiteral("oss-b.png")));

    // A failed upload keeps what was uploaded before it; the next save uploads only the rest.
    FormWorld failing;
    fillForm(failing, false, {}, QStringLiteral("cash"));
    // The first file gets through and the second does not, so the form is left with one uploaded
    // and one local attachment.
    failing.gateway->failingUploads = {QStringLiteral("/tmp/b.png")};
    failing.controller->bankNameController().setText(QStringLiteral("工行"));
    failing.controller->setAttachments(
        {costEntryLocalFile(QStringLiteral("/tmp/a.pdf")), costEntryLocalFile(QStringLiteral("/tmp/b.png"))});
    QVERIFY(!*awaitOutcome(failing.controller->submit()).value);
    QCOMPARE(failing.controller->formError()->message, QStringLiteral("附件上传失败"));
    QCOMPARE(failing.controller->attachments().first().ossId,
             std::optional<QString>(QStringLiteral("oss-a.pdf")));
    failing.gateway->failingUploads.clear();
    QVERIFY(*awaitOutcome(failing.controller->submit()).value);
    // a.pdf is uploaded once and b.png twice, the failed attempt included.
    QCOMPARE(failing.gateway->callsStartingWith(QStringLiteral("upload:")),
             (QStringList{QStringLiteral("upload:/tmp/a.pdf"), QStringLiteral("upload:/tmp/b.png"),
                          QStringLiteral("upload:/tmp/b.png")}));
    // Cash in the factory domain hides the bank fields, so they are not sent.
    QVERIFY(!failing.gateway->created.first().toJson().contains("bankName"));
}

// Validation fails the save before any upload, so no file is stored for an entry that is not
// created.
void TestProjectCostEntryController::invalidSubmitFailsFromValidating()
{
    FormWorld world;
    fillForm(world, false, {QStringLiteral("blankPayee")}, QStringLiteral("bank_transfer"));
    ProjectCostEntryController &form = *world.controller;
    PhaseRecorder phases;
    QObject::connect(&form, &ChangeNotifier::changed,
                     [&phases, &form] { phases.record(form.formSubmitState()); });
    QVERIFY(!*awaitOutcome(form.submit()).value);
    QCOMPARE(phases.seen,
             (QStringList{QStringLiteral("FormSubmitPhase.validating"), QStringLiteral("failed")}));
    QCOMPARE(form.formError()->type, AppErrorType::business);
    QCOMPARE(form.formError()->message, QStringLiteral("请填写收款人"));
    // The message is available both as the form error and inside the failed state; the two have to
    // match.
    QCOMPARE(std::get<FormSubmitFailed>(form.formSubmitState()).error.message,
             QStringLiteral("请填写收款人"));
    QVERIFY(world.gateway->created.isEmpty());
    QVERIFY(world.gateway->callsStartingWith(QStringLiteral("upload")).isEmpty());
}

// updateForResubmit() throws where submit() returns false. The parts checked are a validation
// failure, a second call during a save and a failing write.
void TestProjectCostEntryController::updateForResubmitThrows()
{
    FormWorld world;
    world.gateway->stored.value = storedEntry();
    ProjectCostEntryController &form = world.make(false);
    QVERIFY(world.initialize(QStringLiteral("41")));

    // A validation message is thrown and leaves the form error as it was.
    world.gateway->suppliers.failure =
        std::make_exception_ptr(ApiException(QStringLiteral("获取供应商列表失败")));
    QVERIFY(world.run(form.loadSuppliers()));
    form.payeeController().setText(QString());
    const auto invalid = awaitOutcome(form.updateForResubmit());
    QCOMPARE(failureMessage(invalid.error), QStringLiteral("请填写收款人"));
    QCOMPARE(form.formError()->message, QStringLiteral("获取供应商列表失败"));
    QVERIFY(world.gateway->updated.isEmpty());

    form.payeeController().setText(QStringLiteral("张三"));
    world.gateway->holdWrites = true;
    // The write is on hold, so this call stays in the saving phase while the next two try to save
    // as well.
    world.start(form.updateForResubmit());
    QVERIFY(form.isFormSubmitting());
    // The second call throws at once, and submit() returns false. The count of updates further
    // down confirms that neither reached the gateway.
    const auto twice = awaitOutcome(form.updateForResubmit());
    QCOMPARE(failureMessage(twice.error), QStringLiteral("正在保存，请勿重复提交"));
    QVERIFY(!*awaitOutcome(form.submit()).value);
    // Unlike a validation message, a failed write does become the form error and sets the failed
    // state.
    world.gateway->heldWrites.first().setException(
        std::make_exception_ptr(ApiException(QStringLiteral("保存成本录入失败"), 200, 500)));
    QCOMPARE(form.formError()->message, QStringLiteral("保存成本录入失败"));
    QVERIFY(std::holds_alternative<FormSubmitFailed>(form.formSubmitState()));
    QCOMPARE(world.gateway->updated.size(), 1);
    // The refusal says nothing about cost entries being disabled, so no capability reload follows.
    QCOMPARE(world.capabilities->forcedLoads, 0);
}

// The tail is the end of the dumped JSON before its closing brace, so it fixes the order of the
// peer keys as well as their values. An av entry without a peer has both keys as null.
void TestProjectCostEntryController::resubmitSnapshot_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("tail");
    QTest::newRow("factory has no peer keys") << false << "cash"
                                              << "";
    QTest::newRow("av transfer: peer keys null") << true << "bank_transfer"
                                                 << R"(,"peerProfileId":null,"peerName":null)";
    QTest::newRow("av peer company") << true << "peer_company"
                                     << R"(,"peerProfileId":"g1","peerName":"同行甲")";
}

void TestProjectCostEntryController::resubmitSnapshot()
{
    QFETCH(bool, av);
    QFETCH(QString, method);
    QFETCH(QString, tail);
    FormWorld world;
    fillForm(world, av, {}, method);
    ProjectCostEntryController &form = *world.controller;
    form.setAttachments(
        {costEntryStoredFile(QStringLiteral("f1")), costEntryLocalFile(QStringLiteral("/tmp/new.pdf"))});
    const Json snapshot = form.resubmitSnapshot();
    const QString text = QString::fromStdString(snapshot.dump());
    // For the factory this checks no more than the brace; the contains() check below is what
    // proves that the peer key is absent.
    QVERIFY2(text.endsWith(tail + QStringLiteral("}")), qPrintable(text));
    // Built without uploading: only the stored file's id is in it.
    QCOMPARE(snapshot.at("attachmentUrl").get<std::string>(), std::string("f1"));
    QVERIFY(world.gateway->callsStartingWith(QStringLiteral("upload")).isEmpty());
    QCOMPARE(snapshot.contains("peerProfileId"), av);
    if (av) {
        // The av snapshot carries the number of the project chosen from the list.
        QCOMPARE(snapshot.at("projectNo").get<std::string>(), std::string("XM-001"));
    }

    // An unreadable amount throws instead of giving a partial snapshot. The flag is set only when
    // the message matches too, so another ApiException also fails the test.
    form.amountController().setText(QStringLiteral("abc"));
    bool thrown = false;
    try {
        (void)form.resubmitSnapshot();
    } catch (const ApiException &error) {
        thrown = error.message() == QStringLiteral("请输入正确的成本金额");
    }
    QVERIFY(thrown);
}

// Takes a new entry from loading to the body that arrives at the service, including a real file
// upload.
void TestProjectCostEntryController::serviceNewEntry()
{
    ServiceWorld world;
    QVERIFY(world.signedIn);
    // Removes the file when it goes out of scope, so it has to live until the save has read and
    // uploaded it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("发票.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    // Closing writes the buffered bytes to disk, where the upload reads them.
    file.close();

    const std::unique_ptr<ProjectCostEntryController> form = world.make();
    QVERIFY(awaitOutcome(form->initialize()).done);
    QVERIFY(!form->loadError());
    // One of the two seeded types, the one for project payments.
    QCOMPARE(form->costTypes().size(), 1);
    form->selectCostType(form->costTypes().first());
    QVERIFY(awaitOutcome(form->selectProject(form->projects().first())).done);
    QCOMPARE(form->selectedProject()->projectNo, QStringLiteral("XM-012"));
    // Blanks and the comma are removed: the body below carries 1000.50. The payee's blanks are
    // trimmed in the same way.
    form->amountController().setText(QStringLiteral(" 1,000.5 "));
    form->setCostDate(QDate(2026, 3, 2));
    QVERIFY(awaitOutcome(form->selectPaymentMethod(CostPaymentMethod::bankTransfer)).done);
    form->payeeController().setText(QStringLiteral(" 张三 "));
    form->bankNameController().setText(QStringLiteral("工商银行"));
    form->setAttachments({costEntryLocalFile(path)});
    const auto saved = awaitOutcome(form->submit());
    // On failure this prints the form's own message, which says more than a false result.
    QVERIFY2(*saved.value, qPrintable(form->formError() ? form->formError()->message : QString()));

    QCOMPARE(world.files->uploads().size(), std::size_t(1));
    const auto created = world.routes->created(false);
    QCOMPARE(created.size(), std::size_t(1));
    const auto &body = created.front();
    QCOMPARE(body.at("entryType").get<std::string>(), std::string("project_payment"));
    QCOMPARE(body.at("projectId").get<std::string>(), std::string("12"));
    QCOMPARE(body.at("costType").get<std::string>(), std::string("3"));
    QCOMPARE(body.at("costAmount").get<std::string>(), std::string("1000.50"));
    QCOMPARE(body.at("costDate").get<std::string>(), std::string("2026-03-02 00:00:00"));
    QCOMPARE(body.at("payeeName").get<std::string>(), std::string("张三"));
    QCOMPARE(body.at("bankName").get<std::string>(), std::string("工商银行"));
    // The body has to carry the id the service gave the uploaded file, which the form has stored
    // in its attachment.
    QCOMPARE(QString::fromStdString(body.at("attachmentUrl").get<std::string>()),
             *form->attachments().first().ossId);
    QVERIFY(!body.contains("projectNo"));
}

// A refusal whose message is just blanks would leave the user with an empty error, so the form
// shows its own text. The type stays business.
void TestProjectCostEntryController::serviceBlankRefusalFallsBack()
{
    ServiceWorld world;
    QVERIFY(world.signedIn);
    world.fixture.service.fault("POST", "/erp/project/cost-entry", Fault::envelopeCode(500, "   "));
    const std::unique_ptr<ProjectCostEntryController> form = world.make();
    QVERIFY(awaitOutcome(form->initialize()).done);
    form->selectCostType(form->costTypes().first());
    QVERIFY(awaitOutcome(form->selectProject(form->projects().first())).done);
    form->amountController().setText(QStringLiteral("10"));
    QVERIFY(awaitOutcome(form->selectPaymentMethod(CostPaymentMethod::cash)).done);
    form->payeeController().setText(QStringLiteral("张三"));
    QVERIFY(!*awaitOutcome(form->submit()).value);
    QCOMPARE(form->formError()->message, QStringLiteral("成本录入提交失败"));
    QCOMPARE(form->formError()->type, AppErrorType::business);
    // The refusal replaces the normal handling of the request, so no entry is stored.
    QCOMPARE(world.routes->created(false).size(), std::size_t(0));
}

// The same refusal as with the fakes, here decided by the features that the service reports.
void TestProjectCostEntryController::serviceWithoutCapability()
{
    ServiceWorld world;
    // The constructor has already signed in. Changing the features now still works, because the
    // form asks for them when it initializes.
    world.tenant->change([](TenantSeed &seed) { seed.factoryFeatures = {"project_payment"}; });
    QVERIFY(world.signedIn);
    const std::unique_ptr<ProjectCostEntryController> form = world.make();
    QVERIFY(awaitOutcome(form->initialize()).done);
    QCOMPARE(form->loadError()->message, QStringLiteral("当前租户未启用成本录入"));
    // One request for the features and none for the options: the load stops at the capability
    // without asking again.
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/tenant/features"), std::size_t(1));
    QCOMPARE(world.optionReads(), std::size_t(0));
    QVERIFY(!form->canSubmit());
}

// Loads entry 41 normally first, which shows that the seed is usable, and then again with a reply
// that belongs to another entry.
void TestProjectCostEntryController::serviceEditOfAnotherEntry()
{
    ServiceWorld world;
    QVERIFY(world.signedIn);
    const std::unique_ptr<ProjectCostEntryController> stored = world.make();
    QVERIFY(awaitOutcome(stored->initialize(QStringLiteral("41"))).done);
    QVERIFY(!stored->loadError());
    QCOMPARE(stored->amountController().text(), QStringLiteral("1200.5"));
    QCOMPARE(stored->paymentMethod(), std::optional(CostPaymentMethod::cash));
    QCOMPARE(stored->selectedProject()->projectName, QStringLiteral("滨江改造"));

    // The request asks for 41 and the reply carries 42. Accepting it would let the user edit one
    // entry and save over another.
    world.fixture.service.fault("GET", "/erp/project/cost-entry/41",
                                Fault::reply(ServiceBody::ok({{"costEntryId", "42"}, {"costType", "3"}})));
    const std::unique_ptr<ProjectCostEntryController> form = world.make();
    // The first form has read the options already, so the count is taken here. It has to be
    // unchanged afterwards, which shows that the mismatch stops the load before the options are
    // read.
    const std::size_t before = world.optionReads();
    QVERIFY(awaitOutcome(form->initialize(QStringLiteral("41"))).done);
    QCOMPARE(form->loadError()->message, QStringLiteral("成本录入详情与当前业务单据不一致"));
    QVERIFY(!form->canSubmit());
    QCOMPARE(world.optionReads(), before);
}

// The test class with Q_OBJECT is defined in this source file, not in a header, so the output of
// moc has to be included after it for the program to link.
APP_TEST_GUILESS_MAIN(TestProjectCostEntryController)
#include "test_project_cost_entry_controller.moc"
