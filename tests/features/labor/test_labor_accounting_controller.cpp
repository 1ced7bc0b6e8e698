/*
 * Drives the labour form's controller against a local HTTP service and checks both ends of a call:
 * what the form holds afterwards and what the service was asked. Slots that need the service build
 * a LaborControllerWorld, which installs the routes, signs a client in and puts a gateway between
 * that client and the form. Faults set on a route hold back or replace an answer, and awaitOutcome
 * turns a finished task into a value or an error to compare. Slots that build a draft or read a
 * stored report call load() first, since labels, offered projects and the current rule come from
 * it.
 */
#include "core/errors.h"
#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/labor_accounting_controller.h"
#include "features/labor/labor_repository.h"

#include "labor_report_seed.h"
#include "service/fault.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>
#include <optional>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Also the first entry of laborOptionPaths. Two tests put a delay or a refusal on it, which holds
// or breaks one read of the five while the other four answer as usual.
const char *const laborProjectPath = "/erp/selector/project/options";
// Takes POST for a new report and PUT for a changed one, so a fault has to name the method as well
// as this path.
const char *const laborReportPath = "/erp/production/report";

// The five GETs that one load of the options sends. optionReads() adds up the requests for these
// paths, so its expected counts rise in fives; a read added to the load without a path here would
// go uncounted.
const QStringList laborOptionPaths = {
    "/erp/selector/project/options", "/system/dict/data/type/erp_report_scene_type",
    "/system/dict/data/type/erp_price_work_type", "/system/dict/data/type/erp_employment_type",
    "/system/dict/data/type/erp_skill_level"};

// A gateway reading stored reports with their rule snapshot, as the av form's does.
class SnapshotReadingGateway final : public LaborGateway
{
public:
    // Everything except the edit load goes on to an ordinary repository over the same client, so
    // the option reads and saves of this gateway still reach the local service.
    explicit SnapshotReadingGateway(ApiClient &client)
        : m_repository(client)
    {}

    QCoro::Task<QList<LaborProjectOptionVo>> loadProjectOptions(QString keyword, int pageNum,
                                                                int pageSize) override
    {
        return m_repository.loadProjectOptions(std::move(keyword), pageNum, pageSize);
    }
    QCoro::Task<QList<DictItemVo>> loadDict(QString dictType) override
    {
        return m_repository.loadDict(std::move(dictType));
    }
    // Sends no request. The report is put together on the spot, so the result does not depend on
    // what the service has stored under the id.
    QCoro::Task<LaborReportSubmitBo> loadForEdit(QString reportId) override
    {
        return storedWithRule(reportId);
    }
    QCoro::Task<void> submit(LaborReportSubmitBo report) override
    {
        return m_repository.submit(std::move(report));
    }
    QCoro::Task<void> update(LaborReportSubmitBo report) override
    {
        return m_repository.update(std::move(report));
    }

private:
    // A coroutine that takes the id by value, so its frame owns the text until the task ends. The
    // rule differs from the one in currentRuleOf in all four fields: id 7 against 5, version 3
    // against 1, 450 against 420 minutes and 300 against 240. A test can therefore tell which of
    // the two the form holds.
    static QCoro::Task<LaborReportSubmitBo> storedWithRule(QString reportId)
    {
        co_return LaborReportSubmitBo::fromJson({{"reportId", reportId.toStdString()},
                                                 {"calculationRuleId", "7"},
                                                 {"calculationRuleVersion", 3},
                                                 {"normalShiftMinutes", 450},
                                                 {"overtimeShiftMinutes", 300}},
                                                true);
    }

    LaborRepository m_repository;
};

// Takes both shared pointers by value, which copies them into the coroutine frame. The loader's
// lambda just passes them on and is no coroutine itself, so nothing in here refers back to the
// lambda's captures.
QCoro::Task<LaborCalculationRule> currentRuleOf(std::shared_ptr<int> asked, std::shared_ptr<bool> fails)
{
    // Counted before the failure is thrown, so a failed attempt is in the count too:
    // failedRuleLoadIsTheOptionsError sees 1 after the load that fails and 2 after the one that
    // works.
    ++*asked;
    if (*fails) {
        throw StateError(QStringLiteral("计算规则快照缺失，请核实原单规则后重试"));
    }
    co_return LaborCalculationRule{QStringLiteral("5"), 1, 420, 240};
}

// A form controller over the factory repository of a signed-in client of the local service, with an
// optional rule loader that counts its calls.
struct LaborControllerWorld
{
    // Members are destroyed in reverse order of declaration, so the form goes first and the
    // fixture with its client and service goes last. The gateway works over that client, which
    // therefore has to outlive the form.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<LaborReportRouteState> routes;
    // This counter and the switch below it are shared with the loader's lambda, so a test can read
    // the count and turn the failure on or off after the form has been built.
    std::shared_ptr<int> rulesAsked = std::make_shared<int>(0);
    std::shared_ptr<bool> ruleFails = std::make_shared<bool>(false);
    std::unique_ptr<DesktopLaborAccountingController> form;

    // withRule turns on two things together, the loader and the controller's last argument.
    // snapshots picks the gateway whose edit load brings a rule with it. With both left at false
    // the form gets the plain repository and an empty loader.
    explicit LaborControllerWorld(bool withRule = false, bool snapshots = false,
                                  LaborReportRoutesSeed seed = smallLaborReportSeed())
    {
        // The routes go in before the client signs in and before the form exists, so the first
        // option read finds its answers in place. The returned state is kept because it lists the
        // reports created and updated, which the save tests count.
        routes = installLaborReportRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        std::shared_ptr<LaborGateway> gateway;
        if (snapshots) {
            gateway = std::make_shared<SnapshotReadingGateway>(*fixture.client);
        } else {
            gateway = std::make_shared<LaborRepository>(*fixture.client);
        }
        // Stays empty without withRule. The form can still calculate then, as
        // calculationUsesTheRule shows with its first world.
        LaborCalculationRuleLoader loader;
        if (withRule) {
            loader = [asked = rulesAsked, fails = ruleFails] { return currentRuleOf(asked, fails); };
        }
        form = std::make_unique<DesktopLaborAccountingController>(new LaborAccountingController(gateway),
                                                                  std::move(loader), withRule);
    }

    // Counts in the service's own request log, which runs from the start of the world. The number
    // therefore grows from load to load and has to be compared with a total, not with the reads of
    // the last load.
    std::size_t optionReads() const
    {
        std::size_t count = 0;
        for (const QString &path : laborOptionPaths) {
            count += fixture.service.requests("GET", path.toStdString()).size();
        }
        return count;
    }
    // True says that the task finished, not that the options arrived: a refused list or a failed
    // rule ends in true as well, and its reason is found in optionsError(). force makes a form
    // that already has its lists read them again.
    bool load(bool forEdit = false, bool force = false)
    {
        return awaitOutcome(form->loadOptions(forEdit, force)).done;
    }
};

// Joins code and label in the order of the list, so a comparison notices a changed label or a
// changed order as well as a missing option.
QStringList laborValues(const QList<DesktopLaborOption> &options)
{
    QStringList values;
    for (const DesktopLaborOption &option : options) {
        values.append(option.value + QLatin1Char(':') + option.label);
    }
    return values;
}

// One string for each list in a fixed order: projects, scenes, work types, employment types, skill
// levels. Comparing the result from before a load with the one after it shows whether any of the
// five was touched.
QStringList laborLists(const DesktopLaborAccountingController &form)
{
    QStringList projects;
    for (const DesktopLaborProject &project : form.projects()) {
        projects.append(project.projectId + QLatin1Char(':') + project.projectName);
    }
    return {projects.join(','), laborValues(form.scenes()).join(','), laborValues(form.workTypes()).join(','),
            laborValues(form.employmentTypes()).join(','), laborValues(form.skillLevels()).join(',')};
}

// Fills in a name and codes and leaves itemId, userId and remark at their defaults. Shifts, hours
// and price are passed as text, so a test can also hand over entries that are no numbers, such as
// "x" or an empty one.
DesktopLaborLine laborLine(const QString &shifts, const QString &hours, const QString &price)
{
    DesktopLaborLine line;
    line.userName = QStringLiteral("刘强");
    line.workType = QStringLiteral("welder");
    line.employmentType = QStringLiteral("daily");
    line.skillLevel = QStringLiteral("senior");
    line.normalShiftCount = shifts;
    line.overtimeHours = hours;
    line.unitPrice = price;
    return line;
}

// These are the values that buildDraft expects back as snapshots in its payload. Id 1001 is also
// one of the projects the service offers; the dates a project can have are left unset here.
DesktopLaborProject laborProject()
{
    DesktopLaborProject project;
    project.projectId = QStringLiteral("1001");
    project.projectNo = QStringLiteral("XM1001");
    project.projectName = QStringLiteral("华东展厅");
    project.clientName = QStringLiteral("上海浦江置业有限公司");
    project.clientPrincipal = QStringLiteral("黄志明");
    project.projectManagerId = QStringLiteral("3");
    project.projectManagerName = QStringLiteral("刘志军");
    return project;
}

} // namespace

// The labour form's data: options loaded together, the rule, the live calculation, the checks, the
// payload and the results of its saves.
class TestLaborAccountingController final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the function ending in _data first and then runs its partner once for each
    // row. A slot that builds a world builds a new one for each row, so request counts and faults
    // do not carry over between rows.
    void optionsLoadTogetherOnce();
    void oneFailedReadKeepsEveryList_data();
    void oneFailedReadKeepsEveryList();
    void ruleLoadsOnceAndAnEditLoadReplacesIt();
    void failedRuleLoadIsTheOptionsError();
    void calculationUsesTheRule();
    void buildDraft_data();
    void buildDraft();
    void saveResults_data();
    void saveResults();
    void updateForResubmitLetsTheFailureThrough();
    void validation_data();
    void validation();
    void storedForm();
    void numberCellPattern_data();
    void numberCellPattern();
};

void TestLaborAccountingController::optionsLoadTogetherOnce()
{
    LaborControllerWorld world;
    // The count checked further down is 2 for a load of five reads, so the form must not notify
    // reply by reply.
    int notified = 0;
    QObject::connect(world.form.get(), &ChangeNotifier::changed, [&notified] { ++notified; });
    // The five reads are all sent while the first is still unanswered.
    world.fixture.service.fault("GET", laborProjectPath, Fault::delay(400));
    // Kept as a task instead of being awaited, so the form can be looked at in mid-load. A QCoro
    // task starts running at the call, which is why isLoading() is true on the next line, before
    // the event loop has had a turn.
    QCoro::Task<void> loading = world.form->loadOptions();
    QVERIFY(world.form->isLoading());
    QVERIFY(waitUntil([&world] { return world.optionReads() == 5; }));
    QVERIFY(world.form->isLoading());
    QVERIFY(waitForTask(loading));
    // Counted once more after the load has ended, since a read repeated late in the load would
    // push the number above five.
    QCOMPARE(world.optionReads(), std::size_t(5));
    // The target is compared as a whole, so the paging and the selectable filter are part of what
    // the test holds fixed.
    QCOMPARE(world.fixture.service.requests("GET", laborProjectPath).front().target,
             std::string("/erp/selector/project/options?pageNum=1&pageSize=50&selectable=true"));
    QCOMPARE(
        laborLists(*world.form),
        (QStringList{"1001:华东展厅,1002:西区仓库", "worker_clock:工人打卡,team_report:班组报工",
                     "welder:焊工,fitter:安装工", "daily:点工,contract:包工", "junior:初级,senior:高级"}));
    QVERIFY(!world.form->optionsError());
    QVERIFY(!world.form->isLoading());
    QCOMPARE(notified, 2);

    // A second load without force is answered from what the form has, so the count stays at 5. The
    // forced one after it sends the five reads again and brings it to 10.
    QVERIFY(world.load());
    QCOMPARE(world.optionReads(), std::size_t(5));
    QVERIFY(world.load(false, true));
    QCOMPARE(world.optionReads(), std::size_t(10));
}

void TestLaborAccountingController::oneFailedReadKeepsEveryList_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("error");
    // Code 500 with an empty text: the form then shows a standard message, which differs between
    // projects and dictionaries.
    QTest::newRow("projects") << "/erp/selector/project/options"
                              << R"({"code":500,"msg":""})"
                              << "获取项目列表失败";
    QTest::newRow("scenes") << "/system/dict/data/type/erp_report_scene_type"
                            << R"({"code":500,"msg":""})"
                            << "获取字典失败";
    QTest::newRow("skill levels, the service's text") << "/system/dict/data/type/erp_skill_level"
                                                      << R"({"code":601,"msg":"字典维护中"})"
                                                      << "字典维护中";
    // The code is 200 here, yet an entry whose sort cannot be read as a number fails the read just
    // as a refusal does.
    QTest::newRow("a sort that is no number")
        << "/system/dict/data/type/erp_employment_type"
        << R"({"code":200,"data":[{"dictValue":"daily","dictSort":"a"}]})"
        << "数据解析失败，请稍后重试";
}

void TestLaborAccountingController::oneFailedReadKeepsEveryList()
{
    QFETCH(QString, path);
    QFETCH(QString, reply);
    LaborControllerWorld world;
    // This first load gives the form lists that the failing one could lose.
    QVERIFY(world.load());
    const QStringList before = laborLists(*world.form);
    // Meets one request and is then used up: the last load of this test asks for the same path and
    // gets its ordinary answer.
    world.fixture.service.fault("GET", path.toStdString(),
                                Fault::reply(ServiceReply(ServiceBody::parse(reply.toStdString()))));
    QVERIFY(world.load(false, true));
    // A failed read does not cut the load short. Ten requests in total mean that the other four
    // lists were asked for again as well.
    QCOMPARE(world.optionReads(), std::size_t(10));
    QTEST(world.form->optionsError().value_or(QString()), "error");
    QCOMPARE(laborLists(*world.form), before);
    QVERIFY(!world.form->isLoading());

    // A load that succeeds again clears the error.
    QVERIFY(world.load(false, true));
    QVERIFY(!world.form->optionsError());
}

// Follows one form through its rule states: no rule after loading options for an edit, the current
// rule after a plain load, and the stored report's rule after loadForEdit.
void TestLaborAccountingController::ruleLoadsOnceAndAnEditLoadReplacesIt()
{
    LaborControllerWorld world(true, true);
    // An edit asks for no current rule: the stored report brings its own.
    QVERIFY(world.load(true));
    QCOMPARE(*world.rulesAsked, 0);
    QVERIFY(!world.form->calculationRule());

    QVERIFY(world.load(false, true));
    QCOMPARE(*world.rulesAsked, 1);
    QCOMPARE(world.form->calculationRule()->normalShiftMinutes, 420);
    // A forced load reads the lists again but keeps the rule the form already has, so the loader's
    // count stays at 1.
    QVERIFY(world.load(false, true));
    QCOMPARE(*world.rulesAsked, 1);

    const auto stored = awaitOutcome(world.form->loadForEdit(QStringLiteral("42")));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    QCOMPARE(world.form->calculationRule(), (std::optional<LaborCalculationRule>({"7", 3, 450, 300})));
    // At the stored 300 minutes, 5 hours are one overtime shift, and 2 shifts at 100 make 200.00.
    // Under the 240-minute rule loaded before, they would be 1.25 shifts and the amount 225.00, so
    // the result shows that calculate() uses the replaced rule too.
    QCOMPARE(
        world.form->calculate(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("100")).amountText,
        QStringLiteral("200.00"));

    // The factory edit load reads no snapshot, so the form knows no rule afterwards.
    LaborControllerWorld factory(true);
    QVERIFY(factory.load());
    QVERIFY(factory.form->calculationRule());
    QVERIFY(awaitOutcome(factory.form->loadForEdit(QStringLiteral("42"))).value);
    QVERIFY(!factory.form->calculationRule());
}

// A rule that fails to load is reported in the same optionsError() as a failed list. As no rule
// was obtained, the next load that gets its lists asks for it again, in contrast to a form that
// already has one.
void TestLaborAccountingController::failedRuleLoadIsTheOptionsError()
{
    LaborControllerWorld world(true);
    *world.ruleFails = true;
    QVERIFY(world.load());
    // An error that is not a service refusal shows with the prefix "Bad state: " in front of its
    // text. The messages in oneFailedReadKeepsEveryList have no such prefix.
    QCOMPARE(world.form->optionsError(),
             std::optional<QString>("Bad state: 计算规则快照缺失，请核实原单规则后重试"));
    QVERIFY(!world.form->isLoading());
    // Options that fail ask for no rule.
    world.fixture.service.fault("GET", laborProjectPath, Fault::envelopeCode(500, "项目服务维护中"));
    QVERIFY(world.load(false, true));
    QCOMPARE(*world.rulesAsked, 1);
    *world.ruleFails = false;
    QVERIFY(world.load(false, true));
    QCOMPARE(*world.rulesAsked, 2);
    QVERIFY(!world.form->optionsError());
}

void TestLaborAccountingController::calculationUsesTheRule()
{
    LaborControllerWorld world;
    // Overtime is turned into shifts with two decimals before it is priced. Here 2.5 hours come to
    // 0.42 shifts, as at six hours to a shift, and 3.42 x 150 is 513.00; without the rounding in
    // between it would be 512.50.
    const DesktopLaborCalculation line =
        world.form->calculate(QStringLiteral("3"), QStringLiteral("2.5"), QStringLiteral("150"));
    QCOMPARE(line, (DesktopLaborCalculation{QStringLiteral("0.42"), QStringLiteral("513.00"), true}));
    const QList<DesktopLaborLine> lines{laborLine("3", "2.5", "150"), laborLine("3", "2.5", "150")};
    // Two equal lines give twice the line's amount, 2 x 513.00, and the empty list below gives
    // 0.00 rather than an empty text.
    QCOMPARE(world.form->totals(lines).amountText, QStringLiteral("1026.00"));
    QCOMPARE(world.form->totals({}).amountText, QStringLiteral("0.00"));
    // 0.004 is above zero as typed but becomes 0.00 at two decimals, and the rounded price is what
    // counts. The empty hours do not stop the calculation.
    QVERIFY(
        !world.form->calculate(QStringLiteral("1"), QString(), QStringLiteral("0.004")).hasPositiveUnitPrice);

    LaborControllerWorld av(true);
    QVERIFY(av.load());
    // 2.5 hours of 240-minute overtime shifts are 0.63 shifts.
    QCOMPARE(av.form->calculate(QStringLiteral("3"), QStringLiteral("2.5"), QStringLiteral("150")).amountText,
             QStringLiteral("544.50"));
}

// The expected payload is a whole JSON text, so the order of the keys and the type of the values
// count as well: overtimeShiftCount and overtimeUnitPrice are numbers, while shifts, hours and the
// normal price are texts with two decimals. The pieces join without blanks or line breaks because
// dump() without an indent writes compact JSON.
void TestLaborAccountingController::buildDraft_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("withRule");
    QTest::addColumn<QString>("json");
    // %1 takes the itemId of a stored line, or nothing for a new one. %2 takes the overtime
    // shifts, which depend on the rule: 0.42 without one and 0.63 under the rule of the last row.
    const QString items = QStringLiteral(
        R"("items":[{%1"userId":"","userName":"刘强","workType":"welder","employmentType":"daily",)"
        R"("skillLevel":"senior","normalShiftCount":"3.00","normalUnitPrice":"150.00",)"
        R"("overtimeHours":"2.50","overtimeShiftCount":%2,"overtimeUnitPrice":150.0,"remark":"夜班"}],)");
    const QString project =
        QStringLiteral(R"("projectNo":"XM1001","projectNameSnapshot":"华东展厅",)"
                       R"("clientNameSnapshot":"上海浦江置业有限公司","clientPrincipalSnapshot":"黄志明",)"
                       R"("projectManagerId":"3","projectManagerNameSnapshot":"刘志军")");
    const QString report = QStringLiteral(R"("projectId":"1001","reportDate":"2025-06-03 00:00:00",)"
                                          R"("sceneType":"team_report","remark":"备注",)");
    QTest::newRow("new factory report")
        << false << false << R"({"reportId":"",)" + report + items.arg("", "0.42") + project + "}";
    // The bill number and the two states are not among the values the test passes for the form, so
    // they can come from the stored report alone. A new report leaves these keys out.
    QTest::newRow("stored report keeps its identity and states")
        << true << false
        << R"({"reportId":"42","billNo":"BG-42",)" + report + items.arg(R"("itemId":"71",)", "0.42") +
               project + R"(,"status":"submitted","approveStatus":"back"})";
    // The four rule fields stand between reportId and projectId and come from the rule that load()
    // fetched. In the rows without a rule the keys are missing altogether.
    QTest::newRow("new av report under its rule")
        << false << true
        << R"({"reportId":"","calculationRuleId":"5","calculationRuleVersion":1,"normalShiftMinutes":420,)"
           R"("overtimeShiftMinutes":240,)" +
               report + items.arg("", "0.63") + project + "}";
}

void TestLaborAccountingController::buildDraft()
{
    QFETCH(bool, stored);
    QFETCH(bool, withRule);
    LaborControllerWorld world(withRule);
    QVERIFY(world.load());
    std::optional<LaborReportSubmitBo> storedReport;
    DesktopLaborLine line = laborLine(QStringLiteral("3"), QStringLiteral("2.5"), QStringLiteral("150"));
    // The blanks round this name, the line's remark and the report's remark have to be gone from
    // the payload, which expects the bare texts.
    line.userName = QStringLiteral(" 刘强 ");
    line.remark = QStringLiteral(" 夜班 ");
    if (stored) {
        // The stored report lends the draft its identity; the project, date, scene, remark and
        // lines are still those passed to buildDraft below.
        const auto read = awaitOutcome(world.form->loadForEdit(QStringLiteral("42")));
        QVERIFY2(read.value, qPrintable(failureOf(read.error)));
        storedReport = *read.value;
        line.itemId = QStringLiteral("71");
    }
    const DesktopLaborAccountingDraft draft =
        world.form->buildDraft({.stored = storedReport,
                                .project = laborProject(),
                                .workDate = QDate(2025, 6, 3),
                                .scene = {QStringLiteral("team_report"), QStringLiteral("班组报工")},
                                .remark = QStringLiteral(" 备注 "),
                                .lines = {line}});
    // QTEST compares with the value that the current row has in the named column.
    QTEST(QString::fromStdString(draft.report.toJson().dump()), "json");
}

void TestLaborAccountingController::saveResults_data()
{
    QTest::addColumn<QString>("operation");
    // The text of the refusal the service is to give. An empty one means that no fault is set; a
    // single blank sets one whose message is of no use, and the form's standard text for the
    // operation has to appear instead.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::newRow("submit") << "submit"
                            << "" << true << "";
    QTest::newRow("submit refused with the service's text") << "submit"
                                                            << "项目已结算" << false << "项目已结算";
    QTest::newRow("submit while a save runs") << "submit-while-saving"
                                              << "" << false << "提交用工核算失败";
    QTest::newRow("update") << "update"
                            << "" << true << "";
    QTest::newRow("update refused, the fallback of the API") << "update"
                                                             << " " << false << "保存用工核算失败";
    QTest::newRow("update refused with the service's text") << "update"
                                                            << "单据已审批" << false << "单据已审批";
    QTest::newRow("update while a save runs") << "update-while-saving"
                                              << "" << false << "保存用工核算失败";
}

// submit() and update() hand a failure back as a result with success false and a message. That is
// why the task must yield a value even in the rows that are refused.
void TestLaborAccountingController::saveResults()
{
    QFETCH(QString, operation);
    QFETCH(QString, fault);
    LaborControllerWorld world;
    QVERIFY(world.load());
    const bool edit = operation.startsWith(QLatin1String("update"));
    // The update rows start from stored report 42, while the submit rows have no stored report at
    // all.
    const DesktopLaborAccountingDraft draft =
        world.form->buildDraft({.stored = edit ? std::optional<LaborReportSubmitBo>(
                                                     *awaitOutcome(world.form->loadForEdit("42")).value)
                                               : std::nullopt,
                                .project = laborProject(),
                                .workDate = QDate(2026, 12, 3),
                                .scene = {QStringLiteral("team_report"), QStringLiteral("班组报工")},
                                .lines = {laborLine("1", "0", "200")}});
    // The fault has to sit on the method the save is going to use, or the save would pass it by.
    const std::string method = edit ? "PUT" : "POST";
    if (!fault.isEmpty()) {
        world.fixture.service.fault(method, laborReportPath, Fault::envelopeCode(500, fault.toStdString()));
    }
    // Optional because two rows alone need a save in the background; the task stays here until the
    // checks at the end wait for it.
    std::optional<QCoro::Task<DesktopLaborSubmitResult>> running;
    if (operation.endsWith(QLatin1String("while-saving"))) {
        // The save in the background is a submit in both while-saving rows, so the delay goes on
        // POST even when the second call is an update. It keeps the first save open while the
        // second is tried.
        world.fixture.service.fault("POST", laborReportPath, Fault::delay(300));
        running.emplace(world.form->submit(draft));
        QVERIFY(world.form->isSubmitting());
    }
    const auto result = awaitOutcome(edit ? world.form->update(draft) : world.form->submit(draft));
    QVERIFY(result.value);
    QTEST(result.value->success, "success");
    QTEST(result.value->message, "message");
    if (running) {
        // The first save has to finish before the reports are counted. One created and none
        // updated then shows that the second call, refused by the form, left nothing at the
        // service.
        QVERIFY(waitForTask(*running));
        QVERIFY(!world.form->isSubmitting());
        QCOMPARE(world.routes->created().size(), std::size_t(1));
        QCOMPARE(world.routes->updated().size(), std::size_t(0));
    }
}

// Unlike update(), updateForResubmit() ends in an error when the save fails. The three calls cover
// a refusal by the service, a refusal by the form while another save runs, and a success.
void TestLaborAccountingController::updateForResubmitLetsTheFailureThrough()
{
    LaborControllerWorld world;
    QVERIFY(world.load());
    const auto stored = awaitOutcome(world.form->loadForEdit(QStringLiteral("42")));
    QVERIFY(stored.value);
    const DesktopLaborAccountingDraft draft =
        world.form->buildDraft({.stored = *stored.value,
                                .project = laborProject(),
                                .workDate = QDate(2026, 12, 3),
                                .scene = {QStringLiteral("team_report"), QStringLiteral("班组报工")},
                                .lines = {laborLine("1", "0", "200")}});
    world.fixture.service.fault("PUT", laborReportPath, Fault::envelopeCode(500, "单据已审批"));
    const auto failed = awaitOutcome(world.form->updateForResubmit(draft));
    QCOMPARE(failureOf(failed.error), QStringLiteral("api: 单据已审批"));
    // The service's text stays on the form as well, without the "api: " that failureOf puts in
    // front.
    QCOMPARE(world.form->errorMessage(), std::optional<QString>(QStringLiteral("单据已审批")));

    // Occupies the form for the second call. The wait for this task must come before the third
    // call, which would otherwise be turned away with the same state error.
    world.fixture.service.fault("POST", laborReportPath, Fault::delay(300));
    QCoro::Task<DesktopLaborSubmitResult> running = world.form->submit(draft);
    const auto refused = awaitOutcome(world.form->updateForResubmit(draft));
    QCOMPARE(failureOf(refused.error), QStringLiteral("state: 正在保存"));
    QVERIFY(waitForTask(running));

    const auto saved = awaitOutcome(world.form->updateForResubmit(draft));
    QVERIFY2(saved.done && !saved.error, qPrintable(failureOf(saved.error)));
    // The refused update sent nothing; the failed one was answered by the fault.
    QCOMPARE(world.routes->updated().size(), std::size_t(1));
}

// strict turns on the additional av checks; project, date and scene say whether that field is
// filled in. The messages are compared in the order the check gives them, so a changed order fails
// the test too.
void TestLaborAccountingController::validation_data()
{
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("project");
    QTest::addColumn<bool>("date");
    QTest::addColumn<bool>("scene");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("messages");
    // A row: name, work type, employment type, skill level, shifts, hours, price.
    const QStringList good = {"刘强", "welder", "daily", "senior", "1", "0", "200"};
    QTest::newRow("a complete form") << false << true << true << true << QList<QStringList>{good}
                                     << QStringList{};
    QTest::newRow("the report's fields first, in order")
        << false << false << false << false << QList<QStringList>{good}
        << QStringList{"请选择项目", "请选择用工日期", "请选择用工场景"};
    // Lines are numbered from 1 in the messages. A name of one blank counts as empty, and the
    // third line gets no message for its zero shifts and hours because strict is off.
    QTest::newRow("a row's checks before the next row")
        << false << true << true << true
        << QList<QStringList>{good,
                              {"", "", "daily", "", "1", "0", "0"},
                              {" ", "welder", "", "senior", "0", "0", ""}}
        << QStringList{"第 2 条明细：请填写人员名称",     "第 2 条明细：请选择工种",
                       "第 2 条明细：请选择技能等级",     "第 2 条明细：请填写大于 0 的单价",
                       "第 3 条明细：请填写人员名称",     "第 3 条明细：请选择用工类型",
                       "第 3 条明细：请填写大于 0 的单价"};
    QTest::newRow("a price that rounds to nothing")
        << false << true << true << true
        << QList<QStringList>{{"刘强", "welder", "daily", "senior", "1", "0", "0.004"}}
        << QStringList{"第 1 条明细：请填写大于 0 的单价"};
    // With strict off, neither two names that are equal after trimming nor the entries "-1" and
    // "x" bring a message.
    QTest::newRow("factory: repeated names and no work pass")
        << false << true << true << true
        << QList<QStringList>{{"Li", "welder", "daily", "senior", "0", "0", "200"},
                              {"Li ", "welder", "daily", "senior", "-1", "x", "200"}}
        << QStringList{};
    // One of the two, shifts or hours, above zero would be enough. The message names no line,
    // unlike the price message that follows it.
    QTest::newRow("av: no work fails before the price")
        << true << true << true << true
        << QList<QStringList>{{"刘强", "welder", "daily", "senior", "0", "0", "0"}}
        << QStringList{"正常班数或加班工时至少一项大于 0", "第 1 条明细：请填写大于 0 的单价"};
    // The names are compared after trimming, and the pair gives one message rather than one for
    // each of its lines.
    QTest::newRow("av: a repeated trimmed name")
        << true << true << true << true
        << QList<QStringList>{good, {"刘强 ", "welder", "daily", "senior", "1", "0", "1"}}
        << QStringList{"人员名称不能重复"};
    QTest::newRow("av: entries that are no non-negative numbers")
        << true << true << true << true
        << QList<QStringList>{{"刘强", "welder", "daily", "senior", "-1", "0", "200"},
                              {"赵敏", "welder", "daily", "senior", "1", "", "200"},
                              {"王五", "welder", "daily", "senior", "1", "0", "1e2"}}
        << QStringList{"请填写有效的非负班数、工时及单价", "请填写有效的非负班数、工时及单价",
                       "第 3 条明细：单价请直接写出数字，不用科学计数法"};
}

void TestLaborAccountingController::validation()
{
    QFETCH(bool, strict);
    QFETCH(bool, project);
    QFETCH(bool, date);
    QFETCH(bool, scene);
    QFETCH(QList<QStringList>, rows);
    QList<DesktopLaborLine> lines;
    for (const QStringList &row : rows) {
        // laborLine takes the three numbers; its sample name and codes are then replaced by those
        // of the row, empty ones included.
        DesktopLaborLine line = laborLine(row.at(4), row.at(5), row.at(6));
        line.userName = row.at(0);
        line.workType = row.at(1);
        line.employmentType = row.at(2);
        line.skillLevel = row.at(3);
        lines.append(line);
    }
    // Called directly, without a form or a service. A field whose flag is false is passed as
    // nullopt.
    const DesktopLaborAccountingValidation errors = validateDesktopLaborAccounting(
        project ? std::optional<DesktopLaborProject>(laborProject()) : std::nullopt,
        date ? std::optional<QDate>(QDate(2026, 12, 3)) : std::nullopt,
        scene ? std::optional<DesktopLaborOption>({QStringLiteral("team_report"), QStringLiteral("班组报工")})
              : std::nullopt,
        lines, strict);
    QStringList messages;
    for (const auto &entry : errors.errors()) {
        messages.append(entry.second);
    }
    QTEST(messages, "messages");
}

// Turns a stored report back into what the form shows. load() comes first because the labels and
// the offered projects are looked up in the loaded options.
void TestLaborAccountingController::storedForm()
{
    LaborControllerWorld world;
    QVERIFY(world.load());
    // Mixes a code the options know (welder) with some they do not (project 2050, night_shift,
    // master). itemId and overtimeHours are JSON numbers on purpose: both have to come out as
    // text.
    LaborReportSubmitBo report = LaborReportSubmitBo::fromJson(OrderedJson::parse(R"({
        "reportId": "9", "projectId": "2050", "projectNo": "XM2050", "projectNameSnapshot": "已结项目",
        "clientNameSnapshot": "上海闵行产业园投资有限公司", "clientPrincipalSnapshot": "郑永刚", "projectManagerId": "4",
        "projectManagerNameSnapshot": "马俊峰", "reportDate": "2026-12-02 00:00:00", "sceneType": "night_shift",
        "remark": "夜班", "items": [{"itemId": 7, "userId": "15", "userName": "刘强", "workType": "welder",
        "employmentType": "daily", "skillLevel": "master", "normalShiftCount": "1.005", "overtimeHours": 2,
        "normalUnitPrice": "两百", "remark": "补录"}]})"));
    const DesktopLaborStoredForm form = world.form->storedForm(report);
    // A project no longer offered comes from the report's snapshots, without dates.
    DesktopLaborProject snapshot;
    snapshot.projectId = QStringLiteral("2050");
    snapshot.projectNo = QStringLiteral("XM2050");
    snapshot.projectName = QStringLiteral("已结项目");
    snapshot.clientName = QStringLiteral("上海闵行产业园投资有限公司");
    snapshot.clientPrincipal = QStringLiteral("郑永刚");
    snapshot.projectManagerId = QStringLiteral("4");
    snapshot.projectManagerName = QStringLiteral("马俊峰");
    QCOMPARE(form.project, snapshot);
    // A code that has no option serves as its own label, so the stored choice is kept rather than
    // emptied.
    QCOMPARE(form.scene, (std::optional<DesktopLaborOption>(
                             {QStringLiteral("night_shift"), QStringLiteral("night_shift")})));
    QCOMPARE(form.workDate, std::optional<QDate>(QDate(2026, 12, 2)));
    QCOMPARE(form.remark, QStringLiteral("夜班"));
    QCOMPARE(form.rows.size(), 1);
    const DesktopLaborFormRow &row = form.rows.front();
    QCOMPARE(row.itemId, QStringLiteral("7"));
    QCOMPARE(row.userId, QStringLiteral("15"));
    QCOMPARE(row.workType,
             (std::optional<DesktopLaborOption>({QStringLiteral("welder"), QStringLiteral("焊工")})));
    QCOMPARE(row.skillLevel,
             (std::optional<DesktopLaborOption>({QStringLiteral("master"), QStringLiteral("master")})));
    // 1.005 rounds up to 1.01. The nearest double lies slightly below 1.005 and would round to
    // 1.00, so the rounding has to work on the decimal value.
    QCOMPARE(row.normalShiftCount, QStringLiteral("1.01"));
    QCOMPARE(row.overtimeHours, QStringLiteral("2.00"));
    // A price that is no number is shown as it was stored, where the numeric entries above are
    // written with two decimals.
    QCOMPARE(row.unitPrice, QStringLiteral("两百"));
    QCOMPARE(row.line().skillLevel, QStringLiteral("master"));

    // A project still offered is the option itself, with its dates; a report without lines gets one
    // new row; a date that reads as none leaves the work date empty.
    report.projectId = QStringLiteral("1001");
    // The report still carries the snapshots of project 2050 next to its new id, so the lookup by
    // id has to win over them.
    report.items.clear();
    report.reportDate = QStringLiteral("昨天");
    report.sceneType = QStringLiteral("team_report");
    const DesktopLaborStoredForm known = world.form->storedForm(report);
    QCOMPARE(known.project.establishDate, std::optional<QString>(QStringLiteral("2026-01-05 09:00:00")));
    QCOMPARE(known.scene->label, QStringLiteral("班组报工"));
    QCOMPARE(known.rows, QList<DesktopLaborFormRow>{DesktopLaborFormRow()});
    QCOMPARE(known.workDate, std::nullopt);
    // A day without a time is read as well as the longer form with one that the report above has.
    QCOMPARE(desktopLaborWorkDate(QStringLiteral("2026-12-02")), std::optional<QDate>(QDate(2026, 12, 2)));
}

// Nothing at all, "12." and ".5" are accepted although they are not finished numbers: they are
// stages of typing one.
void TestLaborAccountingController::numberCellPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("digits") << "12" << true;
    QTest::newRow("a trailing point") << "12." << true;
    QTest::newRow("a leading point") << ".5" << true;
    QTest::newRow("two decimals") << "1.23" << true;
    // Two digits after the point are the limit, the same precision to which shifts and prices are
    // rounded. Before the point there is no such limit.
    QTest::newRow("three decimals") << "1.234" << false;
    QTest::newRow("ten digits before the point") << "1234567890.12" << true;
    // Kept whole as typed: the form's checks tell the user it has more than 15 digits.
    QTest::newRow("thirty digits") << "123456789012345678901234567890" << true;
    QTest::newRow("a sign") << "-1" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("an exponent") << "1e2" << false;
    QTest::newRow("blanks") << " 1" << false;
    // A digit means 0 to 9 here; the full-width forms are Unicode digits as well and are still
    // refused.
    QTest::newRow("full-width digits") << "１２" << false;
}

void TestLaborAccountingController::numberCellPattern()
{
    QFETCH(QString, text);
    QTEST(desktopLaborEntryAccepted(text), "accepted");
}

// The class with Q_OBJECT is defined in a source file, so the code moc generates for it has to be
// included in the same file, after the class.
APP_TEST_MAIN(TestLaborAccountingController)
#include "test_labor_accounting_controller.moc"
