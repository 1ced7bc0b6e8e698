/*
 * Runs two settlement gateways, a factory one and an AV one, against a stub service and checks the
 * requests they send, the reply shapes they accept and the failure texts they give. A
 * SettlementWorld built with false serves the factory paths, and one built with true the AV paths.
 * A test plants canned answers or faults first, then awaits a call through awaitOutcome, which
 * yields a value or an error, and finally reads back the last target, the request count or the
 * recorded bodies. Worlds are local to a test, so no state carries over between data rows.
 */
#include "core/errors.h"
#include "features/settlements/av_project_settlement_repository.h"
#include "features/settlements/project_settlement_repository.h"
#include "settlement_world.h"

#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// Codes handed to avRepository, which decide the cost parts it treats as automatic. The set leaves
// out manual_settlement; avSaveRefusals adds that code and takes material_issue away to make the
// material cost a manual entry.
const QStringList avFullSet{QStringLiteral("project_payment"),   QStringLiteral("admin_payment"),
                            QStringLiteral("production_report"), QStringLiteral("material_issue"),
                            QStringLiteral("performance_bonus"), QStringLiteral("project_cost_entry"),
                            QStringLiteral("allocated_expense")};

// A list call of the factory API by name, giving its record count.
QCoro::Task<int> listCall(ProjectSettlementGateway &gateway, QString name)
{
    // The name is a by-value parameter, so the coroutine frame holds its own copy across the
    // awaits. The gateway is held by reference and has to outlive the task.
    if (name == QLatin1String("projects")) {
        co_return int((co_await gateway.getProjectOptions()).size());
    }
    if (name == QLatin1String("cost detail")) {
        // Project 1001 is fixed here and again in pathOfList; if the two differ, the canned answer
        // no longer meets the request.
        co_return int(
            (co_await gateway.getCostDetail(QStringLiteral("1001"), QStringLiteral("labor"))).size());
    }
    if (name == QLatin1String("bonus ratios")) {
        co_return int((co_await gateway.getBonusRateOptions()).size());
    }
    if (name == QLatin1String("allocated ratios")) {
        co_return int((co_await gateway.getAllocatedExpenseRateOptions()).size());
    }
    // Names not matched above end up here as the user list, whereas pathOfList and rowOfList fall
    // through to the ratios. A new call name therefore needs its own branch in all three
    // functions, or the request and its canned answer go to different paths.
    co_return int((co_await gateway.getUserOptions()).size());
}

// Gives the path without a query, although the gateway adds parameters such as selectable=true to
// its requests.
std::string pathOfList(const QString &name)
{
    if (name == QLatin1String("projects")) {
        return "/erp/selector/project/data-scope/options";
    }
    if (name == QLatin1String("cost detail")) {
        return "/erp/project/settlement/project/1001/cost-detail";
    }
    if (name == QLatin1String("users")) {
        return "/system/user/list";
    }
    // Both ratio lists read this one path and differ in their query, for instance in ratioCode, so
    // one answer planted here serves either call.
    return "/erp/selector/ratio/options";
}

// The row each list reads.
std::string rowOfList(const QString &name)
{
    // A row holds just an id or type and one value, which is enough for the gateway to count it as
    // a record.
    if (name == QLatin1String("projects")) {
        return R"({"projectId":1,"projectName":"甲"})";
    }
    if (name == QLatin1String("cost detail")) {
        return R"({"costType":"labor","amount":"1.00"})";
    }
    if (name == QLatin1String("users")) {
        return R"({"userId":1,"userName":"a"})";
    }
    return R"({"ratioId":1,"ratioValue":0.05})";
}

// Builds a filled form for the save tests. settlementId stays unset, which is what a create needs;
// tests of an update set it themselves.
SettlementSubmitBo newSettlement(const char *projectId = "1001")
{
    SettlementSubmitBo bo;
    bo.projectId = QString::fromLatin1(projectId);
    bo.finalReceivableAmount = money("888.88");
    bo.settlementDate = QDate(2026, 12, 10);
    // Whole amounts are given without decimals on purpose of comparison: the AV save must turn 200
    // into "200.00", while the factory save sends what toJson writes.
    bo.laborCost = money("100");
    bo.materialCost = money("200");
    bo.otherCost = money("10");
    bo.laborAttachmentUrl = QStringLiteral("901");
    bo.materialAttachmentUrl = QStringLiteral("902");
    bo.otherAttachmentUrl = QStringLiteral("903");
    bo.bonusRate = money("0.05");
    bo.allocatedCost = money("26.67");
    // Both status fields are filled so that the two saves can be told apart: the factory payload
    // equals toJson of this object, while the AV payload expected in avSaveReshapesThePayload has
    // neither field.
    bo.status = QStringLiteral("submitted");
    bo.approveStatus = QStringLiteral("rejected");
    // These names differ from the seeded ones, so a posted payload shows whether a snapshot came
    // from the form or from the loaded project detail.
    bo.clientNameSnapshot = QStringLiteral("表单客户");
    bo.projectManagerNameSnapshot = QStringLiteral("表单经理");
    return bo;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data runs before its
// namesake and supplies its rows. Renaming one of such a pair without the other leaves the test
// with no data to fetch.
class TestProjectSettlementGateways final : public QObject
{
    Q_OBJECT

private slots:
    void factoryReadsTheForm();
    void factoryListShapes_data();
    void factoryListShapes();
    void factoryListFailures_data();
    void factoryListFailures();
    void factoryProjectDetailFailures_data();
    void factoryProjectDetailFailures();
    void factoryStoredSettlement_data();
    void factoryStoredSettlement();
    void factorySaves_data();
    void factorySaves();
    void factoryIdsAreOneSegment();
    void avProjectDetailChecks_data();
    void avProjectDetailChecks();
    void avReadsTheForm();
    void avSaveRefusals_data();
    void avSaveRefusals();
    void avSaveReshapesThePayload();
    void avStoredSettlementFeedsTheCache();
    void avIdsMustBeDigits();
};

void TestProjectSettlementGateways::factoryReadsTheForm()
{
    SettlementWorld world(false);
    auto gateway = world.factory();
    const auto projects = awaitOutcome(gateway->getProjectOptions());
    // QVERIFY2 returns from the slot when it fails, so the value below is not dereferenced after
    // an error, and the log shows the gateway's own message.
    QVERIFY2(!projects.error, qPrintable(failureMessage(projects.error)));
    // The project with a stored settlement is not offered again.
    QCOMPARE(projects.value->size(), 1);
    QCOMPARE(projects.value->front().projectId, QStringLiteral("1001"));
    // lastTarget reflects the latest request, so these checks have to come before the next gateway
    // call.
    QVERIFY(world.lastTarget().contains(QStringLiteral("selectable=true")));
    QVERIFY(world.lastTarget().contains(QStringLiteral("excludeSubmittedSettlement=true")));

    const auto detail = awaitOutcome(gateway->getProjectDetail(QStringLiteral("1001")));
    // Amounts are compared as text, which makes the scale count: 352.4 keeps one decimal and
    // 200.50 keeps its trailing zero.
    QCOMPARE(detail.value->laborCost.toString(), QStringLiteral("352.4"));
    QCOMPARE(detail.value->materialCost.toString(), QStringLiteral("200.50"));

    const auto bonus = awaitOutcome(gateway->getBonusRateOptions());
    // The two ratio calls share a path, so the query checked after each one is what shows that the
    // right kind was asked for.
    QCOMPARE(bonus.value->size(), 1);
    QCOMPARE(bonus.value->front().ratioValue.toString(), QStringLiteral("0.05"));
    QVERIFY(world.lastTarget().contains(QStringLiteral("status=enabled")));
    const auto allocated = awaitOutcome(gateway->getAllocatedExpenseRateOptions());
    QCOMPARE(allocated.value->size(), 1);
    QVERIFY(world.lastTarget().contains(QStringLiteral("ratioCode=ALLOCATED_EXPENSE_RATE")));

    const auto users = awaitOutcome(gateway->getUserOptions());
    QCOMPARE(users.value->size(), 2);
    QVERIFY(world.lastTarget().contains(QStringLiteral("pageSize=1000")));
    QVERIFY(world.lastTarget().contains(QStringLiteral("status=0")));

    const auto lines =
        awaitOutcome(gateway->getCostDetail(QStringLiteral("1001"), QStringLiteral("material")));
    QCOMPARE(lines.value->size(), 2);
    QVERIFY(world.lastTarget().contains(QStringLiteral("costType=material")));

    const auto files = awaitOutcome(gateway->loadAttachments(QStringLiteral("901,902")));
    QCOMPARE(files.value->size(), 2);
    // Counted after the first load, so an unchanged count proves that an empty id list gives an
    // empty result without a request.
    const std::size_t before = world.requests();
    const auto none = awaitOutcome(gateway->loadAttachments(QString()));
    QVERIFY(none.value->isEmpty());
    QCOMPARE(world.requests(), before);
}

void TestProjectSettlementGateways::factoryListShapes_data()
{
    // Column names must match the QFETCH names in factoryListShapes, and the values streamed below
    // must follow this order. Qt stores a streamed const char pointer as a QString, which fits the
    // first two columns.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("expected");

    // Five calls times five shapes give 25 rows, so the tolerance for odd shapes is checked for
    // each list.
    for (const char *call : {"projects", "cost detail", "bonus ratios", "allocated ratios", "users"}) {
        QTest::addRow("%s rows", call) << call << "rows" << 1;
        QTest::addRow("%s data", call) << call << "data" << 1;
        QTest::addRow("%s list", call) << call << "list" << 1;
        // A bare number as data is no failure: the call succeeds with zero records.
        QTest::addRow("%s number", call) << call << "number" << 0;
        // The list holds one object and one string; the string is skipped without failing the
        // call, which leaves 1.
        QTest::addRow("%s object and text", call) << call << "mixed" << 1;
    }
}

void TestProjectSettlementGateways::factoryListShapes()
{
    QFETCH(QString, call);
    QFETCH(QString, shape);
    QFETCH(int, expected);

    SettlementWorld world(false);
    const std::string row = rowOfList(call);
    std::string data;
    // The shape sets what sits inside the envelope's data field. For "rows" the list is one level
    // deeper, as data.rows; for "data" it is data.data; for "list" it is the field itself.
    if (shape == QLatin1String("rows")) {
        data = R"({"rows":[)" + row + "]}";
    } else if (shape == QLatin1String("data")) {
        data = R"({"data":[)" + row + "]}";
    } else if (shape == QLatin1String("list")) {
        data = "[" + row + "]";
    } else if (shape == QLatin1String("number")) {
        data = "7";
    } else {
        // With users this gives [{"userId":1,"userName":"a"},"text"], of which one entry counts.
        data = "[" + row + R"(,"text"])";
    }
    // The answer has to be planted before the call is awaited, since the seeded data would
    // otherwise be returned.
    world.answer(pathOfList(call), R"({"code":200,"msg":"ok","data":)" + data + "}");
    auto gateway = world.factory();
    const auto count = awaitOutcome(listCall(*gateway, call));
    QVERIFY2(!count.error, qPrintable(failureMessage(count.error)));
    QCOMPARE(*count.value, expected);
}

void TestProjectSettlementGateways::factoryListFailures_data()
{
    // An empty message makes the gateway use its own text for that call, so five rows each expect
    // a different fallback.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    QTest::newRow("projects") << "projects"
                              << ""
                              << "获取项目列表失败";
    QTest::newRow("cost detail") << "cost detail"
                                 << ""
                                 << "获取成本明细失败";
    QTest::newRow("bonus ratios") << "bonus ratios"
                                  << ""
                                  << "获取奖金比例失败";
    QTest::newRow("allocated ratios") << "allocated ratios"
                                      << ""
                                      << "获取待摊费用比例失败";
    QTest::newRow("users") << "users"
                           << ""
                           << "获取人员列表失败";
    // Text sent by the service takes the place of the fallback.
    QTest::newRow("service text") << "users"
                                  << "无权访问"
                                  << "无权访问";
}

void TestProjectSettlementGateways::factoryListFailures()
{
    QFETCH(QString, call);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    SettlementWorld world(false);
    // The message is pasted into the JSON unescaped, so a row's text must not contain a quote or a
    // backslash.
    world.answer(pathOfList(call), R"({"code":500,"msg":")" + message.toStdString() + R"("})");
    auto gateway = world.factory();
    const auto count = awaitOutcome(listCall(*gateway, call));
    // failureOf puts the kind of failure before the text: "api" for a refusal in the service's
    // reply, as against the "state" that the AV rules give.
    QCOMPARE(failureOf(count.error), QStringLiteral("api: ") + expected);
}

void TestProjectSettlementGateways::factoryProjectDetailFailures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    // Null data and data of the wrong type have separate texts, so a null must be recognised
    // before the check for an object.
    QTest::newRow("no data") << R"({"code":200,"data":null})"
                             << "api: 获取项目详情失败：数据为空";
    QTest::newRow("a list") << R"({"code":200,"data":[]})"
                            << "api: 获取项目详情失败：响应格式错误";
    // The msg field is absent here, not empty as in the list failures, and the fallback is used
    // all the same.
    QTest::newRow("refused") << R"({"code":500})"
                             << "api: 获取项目详情失败";
    QTest::newRow("refused with text") << R"({"code":500,"msg":"项目已归档"})"
                                       << "api: 项目已归档";
}

void TestProjectSettlementGateways::factoryProjectDetailFailures()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);

    SettlementWorld world(false);
    world.answer("/erp/selector/project/data-scope/1001", body.toStdString());
    auto gateway = world.factory();
    const auto detail = awaitOutcome(gateway->getProjectDetail(QStringLiteral("1001")));
    QCOMPARE(failureOf(detail.error), expected);
}

void TestProjectSettlementGateways::factoryStoredSettlement_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    // The returned id is trimmed and compared as text, so " 7201 " and the number 7201 both match
    // the requested "7201". The expected "none" is what failureOf gives when there is no error.
    QTest::newRow("the same id with blanks")
        << R"({"code":200,"data":{"settlementId":" 7201 ","projectId":1}})"
        << "none";
    QTest::newRow("a numeric id") << R"({"code":200,"data":{"settlementId":7201}})"
                                  << "none";
    QTest::newRow("another id") << R"({"code":200,"data":{"settlementId":"7202"}})"
                                << "api: 项目结算详情与当前业务单据不一致";
    // A missing id counts as a mismatch, so a reply that does not name its settlement is refused
    // as well.
    QTest::newRow("no id") << R"({"code":200,"data":{"projectId":1}})"
                           << "api: 项目结算详情与当前业务单据不一致";
    // A list fails on its shape with the general text and never gets as far as the id comparison.
    QTest::newRow("no object") << R"({"code":200,"data":[]})"
                               << "api: 获取项目结算失败";
    QTest::newRow("refused") << R"({"code":500,"msg":"无权查看"})"
                             << "api: 无权查看";
}

void TestProjectSettlementGateways::factoryStoredSettlement()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);

    SettlementWorld world(false);
    world.answer("/erp/project/settlement/7201", body.toStdString());
    auto gateway = world.factory();
    const auto read = awaitOutcome(gateway->getSettlement(QStringLiteral("7201")));
    QCOMPARE(failureOf(read.error), expected);
}

void TestProjectSettlementGateways::factorySaves_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    QTest::newRow("create") << false << ""
                            << "提交结算单失败";
    QTest::newRow("update") << true << ""
                            << "保存项目结算失败";
    QTest::newRow("create with text") << false << "项目已结算"
                                      << "项目已结算";
}

void TestProjectSettlementGateways::factorySaves()
{
    QFETCH(bool, update);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    SettlementWorld world(false);
    auto gateway = world.factory();
    SettlementSubmitBo bo = newSettlement();
    // An update carries an id and a create does not; the two also differ in HTTP method while
    // sharing one path.
    if (update) {
        bo.settlementId = QStringLiteral("7201");
    }
    // This save must run before the fault below is planted, as it has to reach the service and be
    // recorded.
    const auto saved = awaitOutcome(update ? gateway->updateSettlement(bo) : gateway->submitSettlement(bo));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    const std::vector<Json> bodies = update ? world.routes->updated(false) : world.routes->created(false);
    // Guards the front() call below and shows that the save was sent once.
    QCOMPARE(bodies.size(), std::size_t(1));
    // The payload goes exactly as written.
    QCOMPARE(QString::fromStdString(bodies.front().dump()), QString::fromStdString(bo.toJson().dump()));

    // Faults are keyed by method and path. Both saves use the same path, so PUT or POST has to
    // follow the update flag.
    world.fixture.service.fault(update ? "PUT" : "POST", "/erp/project/settlement",
                                Fault::envelopeCode(500, message.toStdString()));
    const auto refused = awaitOutcome(update ? gateway->updateSettlement(bo) : gateway->submitSettlement(bo));
    QCOMPARE(failureOf(refused.error), QStringLiteral("api: ") + expected);
    // The comparison above has already returned if there was no error, so the pointer rethrown
    // here is not null. The exception must still carry the envelope's code 500, not just the
    // message.
    try {
        std::rethrow_exception(refused.error);
    } catch (const ApiException &exception) {
        QCOMPARE(exception.bodyCode(), std::optional<int>(500));
    }
}

void TestProjectSettlementGateways::factoryIdsAreOneSegment()
{
    SettlementWorld world(false);
    auto gateway = world.factory();
    // The result is ignored because the target alone matters. Each slash becomes %2F, so "1/../x"
    // stays one path segment and cannot climb to another route; the dots need no encoding.
    awaitOutcome(gateway->getProjectDetail(QStringLiteral("1/../x")));
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/selector/project/data-scope/1%2F..%2Fx"));
    awaitOutcome(gateway->getCostDetail(QStringLiteral("a b"), QStringLiteral("labor")));
    // Compared by prefix because the costType query follows the path. The blank in the id becomes
    // %20.
    QVERIFY(
        world.lastTarget().startsWith(QStringLiteral("/erp/project/settlement/project/a%20b/cost-detail")));
    awaitOutcome(gateway->getSettlement(QStringLiteral("7201")));
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/project/settlement/7201"));
}

void TestProjectSettlementGateways::avProjectDetailChecks_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");

    // production_report makes labor an automatic cost, which the loaded detail must supply. With
    // manual_settlement alone the form supplies it, so the detail's laborCost is not checked.
    const QStringList automaticLabor{QStringLiteral("production_report")};
    const QStringList manualLabor{QStringLiteral("manual_settlement")};
    // The number 123 matches the requested text "123", so the type of the id does not matter.
    QTest::newRow("number id matches") << R"({"projectId":123,"laborCost":1})" << automaticLabor << "none";
    QTest::newRow("another project") << R"({"projectId":124,"laborCost":1})" << automaticLabor
                                     << "state: 项目详情与选择不一致";
    QTest::newRow("no project id") << R"({"laborCost":1})" << automaticLabor << "state: 项目详情与选择不一致";
    // Null, empty, non-numeric and absent labor costs all end in the same refusal; none of them is
    // read as zero.
    QTest::newRow("labor null") << R"({"projectId":"123","laborCost":null})" << automaticLabor
                                << "state: 项目自动成本缺失，请重新加载";
    QTest::newRow("labor empty") << R"({"projectId":"123","laborCost":""})" << automaticLabor
                                 << "state: 项目自动成本缺失，请重新加载";
    QTest::newRow("labor no number") << R"({"projectId":"123","laborCost":"abc"})" << automaticLabor
                                     << "state: 项目自动成本缺失，请重新加载";
    QTest::newRow("labor missing") << R"({"projectId":"123"})" << automaticLabor
                                   << "state: 项目自动成本缺失，请重新加载";
    QTest::newRow("manual labor not checked")
        << R"({"projectId":"123","laborCost":null})" << manualLabor << "none";
    QTest::newRow("labor as text") << R"({"projectId":"123","laborCost":"12.5"})" << automaticLabor << "none";
}

void TestProjectSettlementGateways::avProjectDetailChecks()
{
    QFETCH(QString, detail);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);

    SettlementWorld world(true);
    // The first reply is a valid detail with laborCost 5. It fills the cache, so the second read
    // can be seen either to replace it or to leave it alone.
    world.answer("/av/selector/project/data-scope/123",
                 R"({"code":200,"data":{"projectId":"123","laborCost":5}})");
    auto repository = world.avRepository(codes);
    const auto first = awaitOutcome(repository->getProjectDetail(QStringLiteral("123")));
    QVERIFY2(!first.error, qPrintable(failureMessage(first.error)));
    // Drops the first canned answer before another is planted on the same path.
    world.fixture.service.clearFaults();
    world.answer("/av/selector/project/data-scope/123",
                 R"({"code":200,"data":)" + detail.toStdString() + "}");
    const auto second = awaitOutcome(repository->getProjectDetail(QStringLiteral("123")));
    QCOMPARE(failureOf(second.error), expected);
    // A refused detail leaves the earlier one cached.
    const Json cached = *repository->cachedDetail(QStringLiteral("123"));
    // An accepted detail replaces the cached one as it was received: for "number id matches" the
    // cache then holds projectId as the number 123. After "labor null" it still holds laborCost 5.
    // Parsing and dumping the row's text puts both sides in the same layout.
    QCOMPARE(QString::fromStdString(cached.dump()),
             expected == QLatin1String("none")
                 ? QString::fromStdString(JsonText::parse(detail.toUtf8()).dump())
                 : QStringLiteral(R"({"projectId":"123","laborCost":5})"));
}

void TestProjectSettlementGateways::avReadsTheForm()
{
    SettlementWorld world(true);
    auto repository = world.avRepository(avFullSet);
    const auto projects = awaitOutcome(repository->getProjectOptions());
    QVERIFY2(!projects.error, qPrintable(failureMessage(projects.error)));
    QCOMPARE(projects.value->size(), 1);
    // The page size differs by list: 200 for projects, 100 for bonus ratios and 20 for allocated
    // ones.
    QVERIFY(world.lastTarget().contains(QStringLiteral("pageSize=200")));
    const auto bonus = awaitOutcome(repository->getBonusRateOptions());
    QCOMPARE(bonus.value->size(), 1);
    QVERIFY(world.lastTarget().contains(QStringLiteral("pageSize=100")));
    const auto allocated = awaitOutcome(repository->getAllocatedExpenseRateOptions());
    QCOMPARE(allocated.value->size(), 1);
    QVERIFY(world.lastTarget().contains(QStringLiteral("pageSize=20")));
    const auto users = awaitOutcome(repository->getUserOptions());
    QCOMPARE(users.value->size(), 2);
    const auto lines =
        awaitOutcome(repository->getCostDetail(QStringLiteral("1001"), QStringLiteral("labor")));
    QCOMPARE(lines.value->size(), 1);
    QVERIFY(world.lastTarget().startsWith(QStringLiteral("/av/project/settlement/project/1001/cost-detail")));
    const auto files = awaitOutcome(repository->loadAttachments(QStringLiteral("901")));
    QCOMPARE(files.value->size(), 1);
}

void TestProjectSettlementGateways::avSaveRefusals_data()
{
    // The change column is a tag that avSaveRefusals turns into one departure from a valid save,
    // so each refusal has a single cause.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");

    QTest::newRow("never loaded") << "unloaded"
                                  << "state: 请重新选择项目并加载详情";
    QTest::newRow("no right") << "no right"
                              << "state: 当前无新增权限，请重新进入页面";
    QTest::newRow("update without id") << "blank id"
                                       << "state: 缺少项目结算单标识";
    QTest::newRow("negative receivable") << "negative"
                                         << "state: 最终应收金额无效";
    // 1234567890123456.78 has 18 digits, and 12345678901234567 in the next row has 17. The
    // receivable gives its general "invalid" text, while the cost names the limit.
    QTest::newRow("receivable beyond 15 digits") << "long receivable"
                                                 << "state: 最终应收金额无效";
    QTest::newRow("cost beyond 15 digits") << "long cost"
                                           << "state: 材料成本最多 15 位有效数字";
    // Marks the lower bound: 0 is accepted and -0.01 is refused.
    QTest::newRow("zero receivable passes") << "zero"
                                            << "none";
}

void TestProjectSettlementGateways::avSaveRefusals()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);

    SettlementWorld world(true);
    // Swapping material_issue for manual_settlement makes the material cost come from the form,
    // which is what lets the "long cost" row reach its digit check.
    QStringList codes = avFullSet;
    codes.append(QStringLiteral("manual_settlement"));
    codes.removeAll(QStringLiteral("material_issue"));
    auto repository = world.avRepository(codes);
    SettlementSubmitBo bo = newSettlement();
    // A save needs the project detail in the repository's cache. Skipping the load for this one
    // tag is what triggers the request to choose the project again.
    if (change != QLatin1String("unloaded")) {
        const auto loaded = awaitOutcome(repository->getProjectDetail(QStringLiteral("1001")));
        QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    }
    // The right is withdrawn after the repository was built and the detail loaded, so it has to be
    // looked up at the time of the save.
    if (change == QLatin1String("no right")) {
        *world.canCreate = false;
    } else if (change == QLatin1String("negative")) {
        bo.finalReceivableAmount = money("-0.01");
    } else if (change == QLatin1String("long receivable")) {
        bo.finalReceivableAmount = money("1234567890123456.78");
    } else if (change == QLatin1String("long cost")) {
        bo.materialCost = money("12345678901234567");
    } else if (change == QLatin1String("zero")) {
        bo.finalReceivableAmount = Decimal();
    }
    // Taken after the detail load, so the comparison at the end covers the save alone.
    const std::size_t before = world.requests();
    Outcome<void> saved;
    if (change == QLatin1String("blank id")) {
        // An id of blanks counts as no id.
        bo.settlementId = QStringLiteral("  ");
        saved = awaitOutcome(repository->updateSettlement(bo));
    } else {
        saved = awaitOutcome(repository->submitSettlement(bo));
    }
    QCOMPARE(failureOf(saved.error), expected);
    if (expected != QLatin1String("none")) {
        // Nothing reaches the service once a rule refuses.
        QCOMPARE(world.requests(), before);
    }
}

void TestProjectSettlementGateways::avSaveReshapesThePayload()
{
    SettlementWorld world(true);
    // Labor automatic, material manual, no bonus part, allocated expenses hidden.
    const QStringList codes{QStringLiteral("manual_settlement"), QStringLiteral("production_report")};
    auto repository = world.avRepository(codes);
    // The seed has to change before the detail is read, because the save takes its snapshots from
    // the cached detail. Without a manager name in the seed, the save must fall back to the form's
    // name.
    world.routes->change(true, [](SettlementRoutesSeed &seed) {
        seed.projects[0].erase("projectManagerName");
        seed.projects[0]["clientName"] = "服务端客户";
        seed.projects[0]["projectManagerId"] = 42;
    });
    QVERIFY(!awaitOutcome(repository->getProjectDetail(QStringLiteral("1001"))).error);
    SettlementSubmitBo bo = newSettlement();
    // One bonus item is filled in although the codes lack performance_bonus; the payload must
    // still carry an empty bonusItems.
    bo.bonusItems = {SettlementBonusItemBo{
        {}, {}, QStringLiteral("部"), QStringLiteral("7"), QStringLiteral("张三"), money("1")}};
    const auto created = awaitOutcome(repository->submitSettlement(bo));
    QVERIFY2(!created.error, qPrintable(failureMessage(created.error)));
    const std::vector<Json> posted = world.routes->created(true);
    QCOMPARE(posted.size(), std::size_t(1));
    // Compared as text, so key order counts too. The labor cost and its attachment, the bonus
    // rate, the allocated cost and both status fields are gone. The date gains a midnight time and
    // 200 becomes "200.00". The client name and manager id 42 come from the service, the manager
    // name from the form.
    QCOMPARE(QString::fromStdString(posted.front().dump()),
             QStringLiteral(
                 R"({"projectId":"1001","settlementDate":"2026-12-10 00:00:00","finalReceivableAmount":)"
                 R"("888.88","materialCost":"200.00","otherCost":"10.00","materialAttachmentUrl":"902",)"
                 R"("otherAttachmentUrl":"903","bonusItems":[],"clientNameSnapshot":"服务端客户",)"
                 R"("projectManagerNameSnapshot":"表单经理","projectNo":"XM1001",)"
                 R"("projectNameSnapshot":"滨江改造","clientPrincipalSnapshot":"负责人 华东建设",)"
                 R"("projectManagerId":42})"));

    // An edit goes to the same path as an update.
    auto editing = world.avRepository(codes, true);
    // The editing repository loads the detail itself before it saves, as the creating one did.
    QVERIFY(!awaitOutcome(editing->getProjectDetail(QStringLiteral("1001"))).error);
    bo.settlementId = QStringLiteral("7201");
    const auto updated = awaitOutcome(editing->updateSettlement(bo));
    QVERIFY2(!updated.error, qPrintable(failureMessage(updated.error)));
    QCOMPARE(world.routes->updated(true).size(), std::size_t(1));
    // One PUT and one POST on the same path: the method alone separates an edit from a create.
    QCOMPARE(world.fixture.service.requestCount("PUT", "/av/project/settlement/save"), std::size_t(1));
    QCOMPARE(world.fixture.service.requestCount("POST", "/av/project/settlement/save"), std::size_t(1));
}

void TestProjectSettlementGateways::avStoredSettlementFeedsTheCache()
{
    SettlementWorld world(true);
    auto repository = world.avRepository(avFullSet, true);
    // Reading the settlement also caches the detail of its project, 1002, so the update below
    // passes without a getProjectDetail call.
    const auto read = awaitOutcome(repository->getSettlement(QStringLiteral("7201")));
    QVERIFY2(!read.error, qPrintable(failureMessage(read.error)));
    QCOMPARE(read.value->projectId, QStringLiteral("1002"));
    QVERIFY(repository->cachedDetail(QStringLiteral("1002")));
    // The edit saves over the detail read with it.
    SettlementSubmitBo bo = *read.value;
    const auto saved = awaitOutcome(repository->updateSettlement(bo));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));

    // Planted after the successful save, so it affects only the reads that follow. The reply names
    // 7202 where 7201 was asked for.
    world.answer("/av/project/settlement/7201", R"({"code":200,"data":{"settlementId":"7202"}})");
    QCOMPARE(failureOf(awaitOutcome(repository->getSettlement(QStringLiteral("7201"))).error),
             QStringLiteral("state: 项目结算详情与当前单据不一致"));
    // Removes the mismatching reply so that the list reply below takes its place on the same path.
    world.fixture.service.clearFaults();
    world.answer("/av/project/settlement/7201", R"({"code":200,"data":[1]})");
    QCOMPARE(failureOf(awaitOutcome(repository->getSettlement(QStringLiteral("7201"))).error),
             QStringLiteral("state: 项目结算详情响应格式异常"));
}

void TestProjectSettlementGateways::avIdsMustBeDigits()
{
    SettlementWorld world(true);
    auto repository = world.avRepository(avFullSet);
    // Counted before both reads, so the final comparison shows that neither id led to a request.
    // Where the factory gateway encodes an odd id and sends it, the AV repository refuses anything
    // but digits.
    const std::size_t before = world.requests();
    const auto detail = awaitOutcome(repository->getProjectDetail(QStringLiteral("1/../2")));
    QVERIFY(failureMessage(detail.error).startsWith(QStringLiteral("未登记的 AV 表单读取：")));
    const auto read = awaitOutcome(repository->getSettlement(QStringLiteral("a1")));
    QVERIFY(failureMessage(read.error).startsWith(QStringLiteral("未登记的 AV 表单读取：")));
    QCOMPARE(world.requests(), before);
}

// Supplies the program's entry point. The .moc include has to follow the class, because Q_OBJECT
// is used in a source file and the generated code needs the full definition.
APP_TEST_MAIN(TestProjectSettlementGateways)
#include "test_project_settlement_gateways.moc"
