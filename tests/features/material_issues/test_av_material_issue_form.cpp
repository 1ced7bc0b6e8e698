/*
 * Drives the AV material issue form against scripted replies and compares the failure text, the
 * requests sent and the bodies in them. A test typically builds its own World, scripts the
 * replies, changes one thing and then awaits a read, preview, save or update. An outbound save
 * needs a preview of the same body first, and an update needs the stored application loaded first;
 * tests break that order just where the refusal is the point. Rights are budgets of passing checks
 * in world.checks, so a right can vanish midway through a call. Failure texts begin with the kind
 * of error, and "none" means no error.
 */
#include "core/errors.h"
#include "features/material_issues/av_material_issue_form.h"
#include "features/material_issues/av_material_issue_repository.h"
#include "features/material_issues/av_material_issue_sources.h"
#include "features/material_issues/warehouse_in_controller.h"

#include "features/material_issues/material_issue_av_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using World = MaterialIssueAvWorld;

const QString savePath = AvMaterialIssueForm::savePath;
const QString previewPath = AvMaterialIssueForm::previewPath;

// Comparing dumps shows differences that JSON equality hides: nlohmann treats 3 and 3.0 as equal,
// while their dumps differ.
QString dumpOfJson(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// Answers with the requester's realm as the worker realm; nothing is ever sent.
class WorkerRealmRequester final : public AvFormRequester
{
public:
    SessionRealm realm() const override { return SessionRealm::worker; }
    ApiClient *apiClient() const override { return nullptr; }
    QCoro::Task<Json> getRawMap(QString, QueryParameters, ManagementDomainScope) override
    {
        co_return Json();
    }
    QCoro::Task<Json> postRawMap(QString, Json, ManagementDomainScope) override { co_return Json(); }
    QCoro::Task<Json> putRawMap(QString, Json, ManagementDomainScope) override { co_return Json(); }
    QCoro::Task<ApiResponse> get(QString, ManagementDomainScope) override { co_return ApiResponse(); }
    QCoro::Task<ApiResponse> postMultipart(QString, QString, QString, ManagementDomainScope) override
    {
        co_return ApiResponse();
    }
};

// The stored outbound application 5 as the detail reply holds it.
Json storedOutbound()
{
    return materialIssueDomainSeed().applications.at(0);
}

// The stored inbound application 6, a draft whose approval was rejected. Its single line, 61, has
// material 8 with quantity 1 and a returnable balance of 1, which the inbound edit tests count on.
Json storedInbound()
{
    return materialIssueDomainSeed().applications.at(1);
}

// The body the edit form of application 5 (or 6) sends, with its stored identity.
MaterialIssueBo editBody(const Json &stored, const QStringList &lines)
{
    // The stored application supplies the operation and, through preserveEditIdentity, the ids and
    // states that an edit has to send back unchanged. The lines come from the caller, so a test
    // can change a quantity while the stored material keeps its line id.
    const MaterialIssueBo storedBo = MaterialIssueBo::fromJson(stored);
    MaterialIssueBo bo = materialIssueBody(storedBo.operationType, lines);
    return bo.preserveEditIdentity(storedBo, true);
}

// Loads the stored application into the form's repository.
bool loadStored(const std::shared_ptr<AvMaterialIssueForm> &form, const QString &issueId)
{
    // An update is checked against what the repository kept from this load, so edit tests call it
    // before they update. The result is false when the load failed or did not finish.
    const auto loaded = awaitOutcome(form->repository()->loadForEdit(issueId));
    return loaded.value.has_value();
}

} // namespace

// Qt Test runs a slot once for each row its _data partner adds, and once when it has no partner.
// Tests build their World inside the slot, so a budget or scripted reply used up in one row does
// not carry over to the next.
class TestAvMaterialIssueForm final : public QObject
{
    Q_OBJECT

private slots:
    void needsAnAvManagementSession();
    void guards_data();
    void guards();
    void onlyTheScopeAfterASave_data();
    void onlyTheScopeAfterASave();
    void refusedReplies_data();
    void refusedReplies();
    void routes();
    void valueChecks_data();
    void valueChecks();
    void projects_data();
    void projects();
    void materialPages_data();
    void materialPages();
    void returnable_data();
    void returnable();
    void command_data();
    void command();
    void saveBodies_data();
    void saveBodies();
    void editLoad_data();
    void editLoad();
    void preview_data();
    void preview();
    void safetyStockAskedOnce();
    void declinedSafetyStockLeavesNoPreview();
    void onlyThePreviewedBodyIsSaved_data();
    void onlyThePreviewedBodyIsSaved();
    void inboundBalance_data();
    void inboundBalance();
    void updateReadsTheStoredApplicationAgain_data();
    void updateReadsTheStoredApplicationAgain();
    void refusalsReachTheForm();
    void applicantProfile_data();
    void applicantProfile();
};

// Tries the two ways a session can be wrong for this form: a requester of the worker realm, and a
// management session in the factory domain. Both have to fail while the form is being created,
// before a request could be made through it.
void TestAvMaterialIssueForm::needsAnAvManagementSession()
{
    World world;
    std::exception_ptr failure;
    try {
        AvMaterialIssueForm::create({}, {}, std::make_shared<WorkerRealmRequester>(), {}, std::nullopt,
                                    *world.fixture.scope(), *world.fixture.registry);
    } catch (...) {
        failure = std::current_exception();
    }
    QCOMPARE(failureOf(failure), QStringLiteral("argument: 需要 AV 管理会话"));

    // Signing in again changes the domain of the current session. The requester is now the world's
    // usual one, so the factory domain is what is left to refuse.
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::factory));
    // Cleared so that the failure of the first attempt cannot satisfy the second comparison if the
    // second create throws nothing.
    failure = nullptr;
    try {
        AvMaterialIssueForm::create({}, {}, world.requester, {}, std::nullopt, *world.fixture.scope(),
                                    *world.fixture.registry);
    } catch (...) {
        failure = std::current_exception();
    }
    QCOMPARE(failureOf(failure), QStringLiteral("argument: 需要 AV 管理会话"));
}

// Crosses the form's mode with the right that is taken away. A new form depends on the create
// right alone and an edit form on the edit right alone, so dropping the other one has to change
// nothing. Signing out and disposing give the same message, whatever the mode.
void TestAvMaterialIssueForm::guards_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("failure");
    QTest::newRow("create right held") << false << ""
                                       << "none";
    QTest::newRow("create right missing") << false << "create"
                                          << "state: 当前无新增权限";
    QTest::newRow("a new form asks no edit right") << false << "edit"
                                                   << "none";
    QTest::newRow("edit right missing") << true << "edit"
                                        << "state: 当前无编辑权限";
    QTest::newRow("an edit form asks no create right") << true << "create"
                                                       << "none";
    QTest::newRow("signed out") << false << "signOut"
                                << "state: 登录状态已变化，请重新进入出入库申请";
    QTest::newRow("disposed") << true << "dispose"
                              << "state: 登录状态已变化，请重新进入出入库申请";
}

void TestAvMaterialIssueForm::guards()
{
    QFETCH(bool, editing);
    QFETCH(QString, change);
    World world;
    world.scriptSeed();
    // The form is built while the session and both rights still hold, so the refusal comes from
    // the later read and not from creating the form.
    const auto form = world.form(editing ? std::optional<QString>(QStringLiteral("5")) : std::nullopt);
    if (change == QLatin1String("create")) {
        // The value is the number of checks that will still pass, so 0 makes the very next one
        // fail.
        world.checks->createChecks = 0;
    } else if (change == QLatin1String("edit")) {
        world.checks->editChecks = 0;
    } else if (change == QLatin1String("signOut")) {
        QVERIFY(world.fixture.signOut());
    } else if (change == QLatin1String("dispose")) {
        // Both references are taken before dispose, so the check afterwards looks at the same
        // objects the form had handed out and shows that disposing the form disposed them too.
        WarehouseInController &controller = form->controller();
        AvMaterialIssueProfileLoader &user = form->user();
        form->dispose();
        QVERIFY(controller.isDisposed() && user.isDisposed());
    }
    const auto read = awaitOutcome(form->projects());
    QVERIFY(read.done);
    QTEST(failureOf(read.error), "failure");
    // A refusal has to come before the request goes out, so a failed read leaves no call behind
    // and a successful one leaves exactly one.
    QCOMPARE(world.requester->calls.size(), read.error ? 0 : 1);
}

// The checks column is how many create checks still pass. A read with 1 passes its first check,
// sends its request and fails the second. A save with 1 is refused unsent, and with 2 it succeeds,
// so a save uses both before its request and none after it.
void TestAvMaterialIssueForm::onlyTheScopeAfterASave_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("checks");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("failure");
    // A read checks the right before and after its request; a new application's save before it only.
    QTest::newRow("read: right gone during the request") << false << 1 << 1 << "state: 当前无新增权限";
    QTest::newRow("read: right held throughout") << false << 2 << 1 << "none";
    QTest::newRow("save: right gone during the request still saved") << true << 2 << 1 << "none";
    QTest::newRow("save: right gone before it sends nothing") << true << 1 << 0 << "state: 当前无新增权限";
}

void TestAvMaterialIssueForm::onlyTheScopeAfterASave()
{
    QFETCH(bool, save);
    QFETCH(int, checks);
    World world;
    world.scriptSeed();
    const auto form = world.form();
    const MaterialIssueBo bo = materialIssueBody(QStringLiteral("inbound"), {"7:1"});
    const Json body = save ? form->command(bo) : Json();
    // The budget is set after the form and the body are built, so that only checks made by the
    // read or the save are taken from it.
    world.checks->createChecks = checks;
    // The read returns a list and the save returns nothing, so just the finished flag and the
    // error are copied into one common outcome for the shared checks below.
    Outcome<void> outcome;
    if (save) {
        outcome = awaitOutcome(form->save(savePath, body));
    } else {
        const auto read = awaitOutcome(form->projects());
        outcome.done = read.done;
        outcome.error = read.error;
    }
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    QTEST(int(world.requester->calls.size()), "sent");
}

// A reply counts as refused unless its code marks success, and a reply with no code at all is
// refused as well. The service's message is passed on when it has text; a missing or blank one,
// such as two spaces, gives way to the general request failure. Code 0 is accepted.
void TestAvMaterialIssueForm::refusedReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("failure");
    QTest::newRow("the service's message") << R"({"code":500,"msg":"库存已锁定"})"
                                           << "state: 库存已锁定";
    QTest::newRow("without a message") << R"({"code":500})"
                                       << "state: 请求失败，请核实后重试";
    QTest::newRow("a blank message") << R"({"code":601,"msg":"  "})"
                                     << "state: 请求失败，请核实后重试";
    QTest::newRow("no code") << R"({"msg":"?","data":[]})"
                             << "state: ?";
    QTest::newRow("code 0") << R"({"code":0,"data":[]})"
                            << "none";
}

void TestAvMaterialIssueForm::refusedReplies()
{
    QFETCH(QString, reply);
    World world;
    world.requester->answer(World::get(World::projectPath), JsonText::parse(reply.toUtf8()));
    const auto read = awaitOutcome(world.form()->projects());
    QVERIFY(read.done);
    QTEST(failureOf(read.error), "failure");
}

// Pins the full traffic of one new form and one edit form: which requests are sent, in what order
// and with which queries. An added, dropped or reordered request fails here even when each call
// still gives the right result.
void TestAvMaterialIssueForm::routes()
{
    World world;
    world.scriptSeed();
    world.requester->answer(World::post(previewPath), World::previewReply("3"));
    world.requester->answer(World::get(QStringLiteral("/system/user/profile")), avData(Json::object()));
    const auto creating = world.form();
    // The blanks around the search text must be gone from the query, which is checked below as the
    // bare project name.
    QVERIFY(awaitOutcome(creating->projects(QStringLiteral("  展厅 "))).value);
    QVERIFY(awaitOutcome(creating->returnable(QStringLiteral("12"))).value);
    QVERIFY(awaitOutcome(creating->user().loadUserProfile()).done);
    const auto previewed =
        awaitOutcome(creating->repository()->previewStock(materialIssueBody("outbound", {"7:3"})));
    QVERIFY2(previewed.value, qPrintable(failureOf(previewed.error)));
    // This save passes because the preview just before it approved an equal body; the two bodies
    // are built separately but from the same arguments.
    QVERIFY(!awaitOutcome(creating->repository()->submit(materialIssueBody("outbound", {"7:3"}))).error);

    const auto editing = world.form(QStringLiteral("6"));
    QVERIFY(loadStored(editing, QStringLiteral("6")));
    const auto updated = awaitOutcome(editing->repository()->update(editBody(storedInbound(), {"8:1"})));
    QVERIFY2(!updated.error, qPrintable(failureOf(updated.error)));

    // A preview reads the material list before it posts, so it can compare the lines with the
    // current names and prices. An inbound update reads the returnable balances and then the
    // stored application again before it puts; an outbound save posts straight after its preview.
    QCOMPARE(world.requester->requestLines(),
             (QStringList{"GET /av/selector/project/options", "GET " + World::returnablePath,
                          "GET /system/user/profile", "GET /av/selector/material/options",
                          "POST " + previewPath, "POST " + savePath, "GET /av/production/material-issue/6",
                          "GET " + World::returnablePath, "GET /av/production/material-issue/6",
                          "PUT " + savePath}));
    const auto &calls = world.requester->calls;
    QCOMPARE(calls.at(0).query,
             (QueryParameters{
                 {"pageNum", "1"}, {"pageSize", "50"}, {"selectable", "true"}, {"projectName", "展厅"}}));
    QCOMPARE(calls.at(1).query,
             (QueryParameters{{"includeConsumable", "true"}, {"reservePendingInbound", "true"}}));
    QCOMPARE(calls.at(3).query,
             (QueryParameters{{"pageNum", "1"}, {"pageSize", "200"}, {"status", "enabled"}}));
    // Call 5 is the save and call 4 the preview, so the service is asked to store exactly what it
    // checked.
    QCOMPARE(calls.at(5).body, calls.at(4).body);
}

// Sets the limits of the three value readers. An id is plain ASCII digits, as text or as an
// integer, and leading zeros are fine; 12.0, a sign or full-width digits are refused. A number may
// be text but not negative, absent, boolean or NaN. Rows must be an array of objects, and an empty
// array passes.
void TestAvMaterialIssueForm::valueChecks_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("failure");
    const QString noId = QStringLiteral("format: 表单数据缺少有效身份");
    const QString badNumber = QStringLiteral("format: 物料数量或金额无效，请重新加载");
    const QString badRows = QStringLiteral("format: 表单数据格式异常，请重新加载");
    QTest::newRow("id: digits") << "id"
                                << R"("0012")"
                                << "none";
    QTest::newRow("id: a number") << "id"
                                  << "12"
                                  << "none";
    QTest::newRow("id: empty") << "id"
                               << R"("")" << noId;
    QTest::newRow("id: absent") << "id"
                                << "null" << noId;
    QTest::newRow("id: a fraction") << "id"
                                    << "12.0" << noId;
    QTest::newRow("id: a sign") << "id"
                                << R"("-1")" << noId;
    QTest::newRow("id: wide digits") << "id"
                                     << R"("１２")" << noId;
    QTest::newRow("number: zero") << "number"
                                  << "0"
                                  << "none";
    QTest::newRow("number: text") << "number"
                                  << R"("2.50")"
                                  << "none";
    QTest::newRow("number: negative") << "number"
                                      << "-0.01" << badNumber;
    QTest::newRow("number: absent") << "number"
                                    << "null" << badNumber;
    QTest::newRow("number: not a number") << "number"
                                          << R"("NaN")" << badNumber;
    QTest::newRow("number: boolean") << "number"
                                     << "true" << badNumber;
    QTest::newRow("positive: zero") << "positive"
                                    << "0" << badNumber;
    QTest::newRow("positive: above zero") << "positive"
                                          << "0.001"
                                          << "none";
    QTest::newRow("rows: objects") << "rows"
                                   << R"([{},{"a":1}])"
                                   << "none";
    QTest::newRow("rows: empty") << "rows"
                                 << "[]"
                                 << "none";
    QTest::newRow("rows: an element no object") << "rows"
                                                << R"([{},1])" << badRows;
    QTest::newRow("rows: an object") << "rows"
                                     << R"({"rows":[]})" << badRows;
    QTest::newRow("rows: null") << "rows"
                                << "null" << badRows;
}

void TestAvMaterialIssueForm::valueChecks()
{
    QFETCH(QString, check);
    QFETCH(QString, value);
    // The column holds JSON source and not the bare value: 12 becomes a number, while "0012" with
    // its quotes becomes a string. This is how one text column can cover both types.
    const Json json = JsonText::parse(value.toUtf8());
    std::exception_ptr failure;
    try {
        if (check == QLatin1String("id")) {
            AvMaterialIssueForm::id(json);
        } else if (check == QLatin1String("rows")) {
            AvMaterialIssueForm::rows(json);
        } else {
            // The second argument makes the reader refuse zero. "number" passes false and accepts
            // 0; "positive" passes true, so 0 fails and 0.001 is the accepted case.
            AvMaterialIssueForm::number(json, check == QLatin1String("positive"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    QTEST(failureOf(failure), "failure");
}

// Ids are compared after they are normalised, so the number 12 and the text "12" are the same
// project and count as a repeat. One bad row fails the whole list, and a count of -1 stands for a
// read that gave no list.
void TestAvMaterialIssueForm::projects_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("count");
    QTest::newRow("read") << R"([{"projectId":12,"projectName":"甲"},{"projectId":"13"}])"
                          << "none" << 2;
    QTest::newRow("a project twice") << R"([{"projectId":12},{"projectId":"12"}])"
                                     << "format: 项目选项重复" << -1;
    QTest::newRow("an id of letters") << R"([{"projectId":"P12"}])"
                                      << "format: 表单数据缺少有效身份" << -1;
    QTest::newRow("rows of another shape") << R"({"rows":[]})"
                                           << "format: 表单数据格式异常，请重新加载" << -1;
}

void TestAvMaterialIssueForm::projects()
{
    QFETCH(QString, data);
    World world;
    world.requester->answer(World::get(World::projectPath), avData(JsonText::parse(data.toUtf8())));
    const auto form = world.form();
    // Through the form controller's project source, as the pages ask.
    const auto read = awaitOutcome(form->projectSource()->listProjectOptions(QStringLiteral("甲")));
    QVERIFY(read.done);
    QTEST(failureOf(read.error), "failure");
    QTEST(read.value ? int(read.value->size()) : -1, "count");
    // The scripted id is the JSON number 12, so this also shows that ids reach the pages as text.
    if (read.value) {
        QCOMPARE(read.value->first().projectId, QStringLiteral("12"));
    }
}

// Paging goes on while a page comes back full at 200 rows. So 199 rows end after one request, and
// exactly 200 need a second one even when it turns out empty. A repeated, disabled or badly priced
// material on page 2 discards page 1 as well, shown by a count of -1. An empty secondPage column
// means no second reply is scripted.
void TestAvMaterialIssueForm::materialPages_data()
{
    QTest::addColumn<int>("firstPage");
    QTest::addColumn<QString>("secondPage");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("count");
    QTest::newRow("199 rows: one page") << 199 << ""
                                        << "none" << 1 << 199;
    QTest::newRow("200 rows: the next page asked") << 200
                                                   << R"([{"materialId":"9999","standardPrice":1,)"
                                                      R"("safeStock":0,"status":"enabled"}])"
                                                   << "none" << 2 << 201;
    QTest::newRow("200 rows then none") << 200 << "[]"
                                        << "none" << 2 << 200;
    QTest::newRow("a material of page 1 again on page 2")
        << 200 << R"([{"materialId":"1","standardPrice":1,"safeStock":0,"status":"enabled"}])"
        << "format: 物料分页重复，请重新加载" << 2 << -1;
    QTest::newRow("a material no longer enabled")
        << 200 << R"([{"materialId":"9999","standardPrice":1,"safeStock":0,"status":"disabled"}])"
        << "format: 物料启用状态已变化，请重新加载" << 2 << -1;
    QTest::newRow("a negative price") << 200
                                      << R"([{"materialId":"9999","standardPrice":-1,"safeStock":0,)"
                                         R"("status":"enabled"}])"
                                      << "format: 物料数量或金额无效，请重新加载" << 2 << -1;
    QTest::newRow("no safety stock") << 200
                                     << R"([{"materialId":"9999","standardPrice":1,"status":"enabled"}])"
                                     << "format: 物料数量或金额无效，请重新加载" << 2 << -1;
}

void TestAvMaterialIssueForm::materialPages()
{
    QFETCH(int, firstPage);
    QFETCH(QString, secondPage);
    World world;
    Json page = Json::array();
    // Page 1 has ids 1 up to firstPage. Id 9999 on page 2 is therefore new, while id 1 there is a
    // repeat, although it is a number on one page and text on the other.
    for (int index = 1; index <= firstPage; ++index) {
        page.push_back({{"materialId", index},
                        {"materialName", "料"},
                        {"standardPrice", "1.5"},
                        {"safeStock", 0},
                        {"status", "enabled"}});
    }
    world.requester->answer(World::get(World::materialPath), avData(page));
    // Replies scripted for the same path are served in turn, so this one answers the request for
    // page 2.
    if (!secondPage.isEmpty()) {
        world.requester->answer(World::get(World::materialPath),
                                avData(JsonText::parse(secondPage.toUtf8())));
    }
    const auto read = awaitOutcome(world.form()->materials());
    QVERIFY(read.done);
    QTEST(failureOf(read.error), "failure");
    QTEST(int(world.requester->calls.size()), "requests");
    QTEST(read.value ? int(read.value->size()) : -1, "count");
    // Page numbers start at 1 and rise by one with each request, so a loop that asked for the same
    // page twice would fail here even if the row count came out right.
    for (qsizetype index = 0; index < world.requester->calls.size(); ++index) {
        QCOMPARE(world.requester->calls.at(index).queryValue(QStringLiteral("pageNum")),
                 QString::number(index + 1));
    }
}

// The project id is checked before anything is sent, hence 0 requests for an id of letters. The
// other refusals come from the reply and so cost one request. A unit price of 0 is accepted in a
// balance, although a form line with that price is refused.
void TestAvMaterialIssueForm::returnable_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("requests");
    QTest::newRow("read") << "12"
                          << R"([{"materialId":7,"availableReturnQuantity":"1.5","unitPrice":0}])"
                          << "none" << 1;
    QTest::newRow("a project id of letters sends nothing") << "x12"
                                                           << "[]"
                                                           << "format: 表单数据缺少有效身份" << 0;
    QTest::newRow("a material twice") << "12"
                                      << R"([{"materialId":7,"availableReturnQuantity":1,"unitPrice":1},)"
                                         R"({"materialId":"7","availableReturnQuantity":1,"unitPrice":1}])"
                                      << "format: 可退物料重复" << 1;
    QTest::newRow("a negative balance") << "12"
                                        << R"([{"materialId":7,"availableReturnQuantity":-1,"unitPrice":1}])"
                                        << "format: 物料数量或金额无效，请重新加载" << 1;
}

void TestAvMaterialIssueForm::returnable()
{
    QFETCH(QString, projectId);
    QFETCH(QString, data);
    World world;
    world.requester->answer(World::get(World::returnablePath), avData(JsonText::parse(data.toUtf8())));
    const auto read = awaitOutcome(world.form()->returnable(projectId));
    QVERIFY(read.done);
    QTEST(failureOf(read.error), "failure");
    QTEST(int(world.requester->calls.size()), "requests");
}

// Rows name a single change to a valid body, either as key=value or as a word handled by its own
// branch. For an edit the body has to match the stored application in bill number, applicant,
// department, status and approval state. A line of a stored material must bring its stored line
// id, and a line of a new material must have none; a new form's lines never have one.
void TestAvMaterialIssueForm::command_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("failure");
    const QString identity = QStringLiteral("state: 出入库申请身份不一致，请检查项目和明细");
    const QString original = QStringLiteral("state: 原单身份或状态不一致");
    const QString repeated = QStringLiteral("state: 物料不能重复，请检查明细");
    const QString noId = QStringLiteral("format: 表单数据缺少有效身份");
    const QString badNumber = QStringLiteral("format: 物料数量或金额无效，请重新加载");
    QTest::newRow("create: valid") << false << ""
                                   << "none";
    QTest::newRow("create: project id") << false << "projectId=P12" << noId;
    QTest::newRow("create: an issue id") << false << "issueId=5" << identity;
    QTest::newRow("create: no lines") << false << "noLines" << identity;
    QTest::newRow("create: another operation") << false << "operationType=transfer" << identity;
    QTest::newRow("create: a line id") << false << "lineId=51" << repeated;
    QTest::newRow("create: a material id of letters") << false << "materialId=7a" << noId;
    QTest::newRow("create: a material twice") << false << "twice" << repeated;
    QTest::newRow("create: quantity 0") << false << "quantity=0" << badNumber;
    QTest::newRow("create: a unit price of 0") << false << "unitPrice=0" << badNumber;
    // Ten digits before the point and six after make 16, one more than the 15 decimal digits a
    // double is certain to keep. The command sends quantities as JSON numbers, not as text.
    QTest::newRow("create: 16 significant digits") << false << "quantity=1234567890.123456" << badNumber;
    QTest::newRow("edit: valid") << true << ""
                                 << "none";
    QTest::newRow("edit: without the stored application") << true << "noOriginal" << identity;
    QTest::newRow("edit: another issue id") << true << "issueId=6" << identity;
    QTest::newRow("edit: the other operation") << true << "operationType=inbound" << identity;
    QTest::newRow("edit: another bill number") << true << "billNo=CK9" << original;
    QTest::newRow("edit: another applicant") << true << "createByName=李四" << original;
    QTest::newRow("edit: no department") << true << "deptName=<absent>" << original;
    QTest::newRow("edit: another status") << true << "status=submitted" << original;
    QTest::newRow("edit: another approval state") << true << "approveStatus=rejected" << original;
    QTest::newRow("edit: stored material twice") << true << "storedTwice"
                                                 << "state: 原单明细身份重复";
    QTest::newRow("edit: a stored line without id") << true << "storedNoLineId" << noId;
    QTest::newRow("edit: another line id") << true << "lineId=99" << repeated;
    QTest::newRow("edit: the stored line without its id") << true << "lineId=<absent>" << repeated;
    QTest::newRow("edit: a new material with a line id") << true << "newMaterialWithId" << repeated;
    QTest::newRow("edit: a new material") << true << "newMaterial"
                                          << "none";
}

void TestAvMaterialIssueForm::command()
{
    QFETCH(bool, editing);
    QFETCH(QString, change);
    World world;
    const auto form = world.form(editing ? std::optional<QString>(QStringLiteral("5")) : std::nullopt);
    // The stored application is handed to command directly, so no load is needed here and a row
    // can damage the stored side independently of the body.
    std::optional<Json> original = editing ? std::optional<Json>(storedOutbound()) : std::nullopt;
    MaterialIssueBo bo =
        editing ? editBody(storedOutbound(), {"7:3"}) : materialIssueBody("outbound", {"7:3"});
    const QString key = change.section(QLatin1Char('='), 0, 0);
    // Takes all the text after the first equals sign. The marker <absent> then becomes an empty
    // optional, which lets a row tell a missing field from one with empty text.
    const QString value = change.section(QLatin1Char('='), 1);
    const std::optional<QString> optional =
        value == QLatin1String("<absent>") ? std::nullopt : std::optional<QString>(value);
    // This reference points into the item list and may dangle once the list is cleared or appended
    // to. The branches that do so must not use it afterwards.
    MaterialIssueItemBo &line = bo.items.first();
    if (key == QLatin1String("projectId")) {
        bo.projectId = value;
    } else if (key == QLatin1String("issueId")) {
        bo.issueId = value;
    } else if (key == QLatin1String("noLines")) {
        bo.items.clear();
    } else if (key == QLatin1String("operationType")) {
        bo.operationType = value;
    } else if (key == QLatin1String("lineId")) {
        line.issueItemId = optional;
    } else if (key == QLatin1String("materialId")) {
        line.materialId = value;
    } else if (key == QLatin1String("twice")) {
        bo.items.append(bo.items.first());
    } else if (key == QLatin1String("quantity")) {
        line.quantity = Decimal::fromText(value);
    } else if (key == QLatin1String("unitPrice")) {
        line.unitPrice = Decimal::fromText(value);
    } else if (key == QLatin1String("noOriginal")) {
        original.reset();
    } else if (key == QLatin1String("billNo")) {
        bo.billNo = value;
    } else if (key == QLatin1String("createByName")) {
        bo.createByName = value;
    } else if (key == QLatin1String("deptName")) {
        bo.deptName = optional;
    } else if (key == QLatin1String("status")) {
        bo.status = value;
    } else if (key == QLatin1String("approveStatus")) {
        bo.approveStatus = value;
    } else if (key == QLatin1String("storedTwice")) {
        // The stored application is dereferenced without a check here and in the next branch, so
        // the rows that reach them need editing set to true.
        Json &items = (*original)["items"];
        Json again = items.at(0);
        // The copy gets a line id of its own, so the repeated material is the one thing wrong with
        // the stored lines.
        again["issueItemId"] = "52";
        items.push_back(again);
    } else if (key == QLatin1String("storedNoLineId")) {
        (*original)["items"][0].erase("issueItemId");
    } else if (key == QLatin1String("newMaterialWithId") || key == QLatin1String("newMaterial")) {
        // Material 8 is not in application 5, so its line counts as new. Giving it id 51, which
        // belongs to the stored line of material 7, has to be refused; without an id it is a valid
        // addition.
        MaterialIssueItemBo added = materialIssueBody("outbound", {"8:1"}).items.first();
        if (key == QLatin1String("newMaterialWithId")) {
            added.issueItemId = QStringLiteral("51");
        }
        bo.items.append(added);
    }
    std::exception_ptr failure;
    try {
        // The returned body is ignored, since the rows just compare failures. What the body holds
        // is checked in saveBodies.
        form->command(bo, original);
    } catch (...) {
        failure = std::current_exception();
    }
    QTEST(failureOf(failure), "failure");
}

// The states column is the status and the approval status as JSON text joined by a comma, quotes
// included. A new application starts as a draft that is not submitted, while an edit sends back
// the stored states.
void TestAvMaterialIssueForm::saveBodies_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("createBy");
    QTest::addColumn<QString>("states");
    QTest::newRow("create: a draft not submitted") << false << false << R"("draft","not_submitted")";
    QTest::newRow("edit: the stored states and creator") << true << true << R"("draft","rejected")";
    QTest::newRow("edit: no creator when none is stored") << true << false << R"("draft","rejected")";
}

void TestAvMaterialIssueForm::saveBodies()
{
    QFETCH(bool, editing);
    QFETCH(bool, createBy);
    World world;
    const auto form = world.form(editing ? std::optional<QString>(QStringLiteral("5")) : std::nullopt);
    Json stored = storedOutbound();
    // The seed has not_submitted here, the same as a new application. Changing it to rejected
    // shows that an edit takes the state from the stored application and not from the defaults of
    // a new one.
    stored["approveStatus"] = "rejected";
    if (!createBy) {
        stored.erase("createBy");
    }
    MaterialIssueBo bo = editing ? editBody(stored, {"7:3"}) : materialIssueBody("outbound", {"7:3"});
    // The item's own total is still 7.5, from 3 at 2.5, and is left stale on purpose of the check
    // below: 3 times 1.005 is 3.015, which has to arrive as 3.02. So the command works the total
    // out again from quantity and price, in decimal, and rounds the half up.
    bo.items.first().unitPrice = Decimal::fromText(u"1.005");
    const Json body = form->command(bo, editing ? std::optional<Json>(stored) : std::nullopt);
    QFETCH(QString, states);
    QCOMPARE(dumpOfJson(body.at("status")) + QLatin1Char(',') + dumpOfJson(body.at("approveStatus")), states);
    // The creator is sent back on an edit when the stored application names one; a new application
    // leaves the field out altogether.
    QCOMPARE(body.contains("createBy"), editing && createBy);
    if (body.contains("createBy")) {
        QCOMPARE(body.at("createBy"), Json("3"));
    }
    const Json &line = body.at("items").at(0);
    // The dump is 3.0 and not "3" in quotes, so the quantity goes out as a floating-point JSON
    // number.
    QCOMPARE(dumpOfJson(line.at("quantity")), QStringLiteral("3.0"));
    QCOMPARE(dumpOfJson(line.at("unitPrice")), QStringLiteral("1.005"));
    QCOMPARE(dumpOfJson(line.at("totalAmount")), QStringLiteral("3.02"));
    QCOMPARE(line.contains("issueItemId"), editing);
    QVERIFY(line.at("quantity").is_number() && line.at("totalAmount").is_number());
}

// An empty formId stands for a new form. Asking for an id other than the form's own is refused
// before a request, hence 0 requests; the other failures come after the reply. A draft can be
// edited while not submitted or after a rejection, but not once it is in approval.
void TestAvMaterialIssueForm::editLoad_data()
{
    QTest::addColumn<QString>("formId");
    QTest::addColumn<QString>("askedId");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("requests");
    const QString changed = QStringLiteral("state: 单据身份或状态已变化，无法编辑");
    QTest::newRow("editable") << "5"
                              << "5"
                              << ""
                              << "none" << 1;
    QTest::newRow("a new form refuses any id") << ""
                                               << "5"
                                               << ""
                                               << "state: 编辑单据身份不一致" << 0;
    QTest::newRow("another id") << "5"
                                << "6"
                                << ""
                                << "state: 编辑单据身份不一致" << 0;
    QTest::newRow("no detail") << "5"
                               << "5"
                               << "detail=null"
                               << "state: 出入库申请详情缺失" << 1;
    QTest::newRow("another application") << "5"
                                         << "5"
                                         << "issueId=6" << changed << 1;
    QTest::newRow("another operation") << "5"
                                       << "5"
                                       << "operationType=transfer" << changed << 1;
    QTest::newRow("no longer a draft") << "5"
                                       << "5"
                                       << "status=submitted" << changed << 1;
    QTest::newRow("in approval") << "5"
                                 << "5"
                                 << "approveStatus=pending" << changed << 1;
    QTest::newRow("rejected may be edited") << "5"
                                            << "5"
                                            << "approveStatus=rejected"
                                            << "none" << 1;
    QTest::newRow("a project id of letters") << "5"
                                             << "5"
                                             << "projectId=P"
                                             << "format: 表单数据缺少有效身份" << 1;
    QTest::newRow("no lines") << "5"
                              << "5"
                              << "items=[]"
                              << "state: 出入库申请明细缺失" << 1;
    QTest::newRow("lines of another shape") << "5"
                                            << "5"
                                            << "items={}"
                                            << "format: 表单数据格式异常，请重新加载" << 1;
    QTest::newRow("a line id twice") << "5"
                                     << "5"
                                     << "lineTwice"
                                     << "state: 出入库申请明细身份重复" << 1;
    QTest::newRow("edit right gone during the read") << "5"
                                                     << "5"
                                                     << "rightOnce"
                                                     << "state: 当前无编辑权限" << 1;
}

void TestAvMaterialIssueForm::editLoad()
{
    QFETCH(QString, formId);
    QFETCH(QString, askedId);
    QFETCH(QString, change);
    World world;
    Json stored = storedOutbound();
    const QString key = change.section(QLatin1Char('='), 0, 0);
    const std::string value = change.section(QLatin1Char('='), 1).toStdString();
    Json detail = stored;
    if (key == QLatin1String("detail")) {
        // Null data arrives in a reply that otherwise succeeded, so the form itself has to notice
        // that the detail is missing.
        detail = nullptr;
    } else if (key == QLatin1String("items")) {
        detail["items"] = Json::parse(value);
    } else if (key == QLatin1String("lineTwice")) {
        Json again = detail["items"][0];
        // Another material but still line id 51, so the repeated line id is the one thing to
        // refuse.
        again["materialId"] = "8";
        detail["items"].push_back(again);
    } else if (key == QLatin1String("rightOnce")) {
        // One passing check covers the moment before the request. The next one, after the reply,
        // fails, so the detail was read but must not be used.
        world.checks->editChecks = 1;
    } else if (!key.isEmpty()) {
        detail[key.toStdString()] = value;
    }
    world.requester->answer(World::get(QStringLiteral("/av/production/material-issue/5")), avData(detail));
    const auto form = world.form(formId.isEmpty() ? std::nullopt : std::optional<QString>(formId));
    const auto loaded = awaitOutcome(form->repository()->loadForEdit(askedId));
    QVERIFY(loaded.done);
    QTEST(failureOf(loaded.error), "failure");
    QTEST(int(world.requester->calls.size()), "requests");
    // The repository keeps the stored application only when the whole load succeeded; a refused
    // detail must not become the base of a later update.
    QCOMPARE(form->repository()->storedApplication().has_value(), !loaded.error);
    if (loaded.value) {
        QCOMPARE(loaded.value->items.first().issueItemId, std::optional<QString>(QStringLiteral("51")));
        // What is kept is the reply's data unchanged, fields the form does not show included, so a
        // later read can be compared with it in full.
        QCOMPARE(dumpOfJson(*form->repository()->storedApplication()), dumpOfJson(detail));
    }
}

// The failing column counts the rows the service reports as short of stock, and -1 means the
// preview ended in an error. Being short is a normal result, while a reply that does not fit the
// line is an error. Enough stock with -1 left afterwards contradicts itself and is refused; -1
// with not enough is consistent.
void TestAvMaterialIssueForm::preview_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("failing");
    const QString mismatch = QStringLiteral("format: 库存预检与当前明细不一致，请重试");
    const QString badNumber = QStringLiteral("format: 物料数量或金额无效，请重新加载");
    QTest::newRow("all enough") << ""
                                << "none" << 0;
    QTest::newRow("not enough: the failing row, nothing kept") << "enough=false"
                                                               << "none" << 1;
    QTest::newRow("inbound needs none") << "inbound"
                                        << "state: 仅出库需要库存预检" << -1;
    QTest::newRow("standard price changed")
        << "standardPrice=2.6"
        << "state: 物料资格或标准价已变化，请关闭表单后重新打开并选择物料" << -1;
    QTest::newRow("material name changed")
        << "materialName=钢管B"
        << "state: 物料资格或标准价已变化，请关闭表单后重新打开并选择物料" << -1;
    QTest::newRow("no rows") << "rows=[]"
                             << "format: 库存预检明细不完整，请重试" << -1;
    QTest::newRow("rows of another shape") << "rows={}"
                                           << "format: 表单数据格式异常，请重新加载" << -1;
    QTest::newRow("a flag as text") << "stockEnough=\"true\"" << mismatch << -1;
    QTest::newRow("no safety flag") << "belowSafeStock=null" << mismatch << -1;
    QTest::newRow("another material") << "materialId=\"8\"" << mismatch << -1;
    QTest::newRow("a material id of letters") << "materialId=\"x\""
                                              << "format: 表单数据缺少有效身份" << -1;
    QTest::newRow("another quantity") << "quantity=4" << mismatch << -1;
    // Quantities are compared by value, so the text "3.000" matches the 3 in the body.
    QTest::newRow("the quantity as text") << "quantity=\"3.000\""
                                          << "none" << 0;
    QTest::newRow("no quantity") << "quantity=0" << badNumber << -1;
    QTest::newRow("a negative stock") << "currentStock=-1" << badNumber << -1;
    QTest::newRow("an unreadable stock after") << "afterStock=\"abc\""
                                               << "format: 库存预检数值无效" << -1;
    QTest::newRow("no safety stock") << "safeStock=null" << badNumber << -1;
    QTest::newRow("enough yet below zero after") << "afterStock=-1"
                                                 << "format: 库存预检状态异常" << -1;
    QTest::newRow("not enough and below zero after") << "afterStock=-1;enough=false"
                                                     << "none" << 1;
}

void TestAvMaterialIssueForm::preview()
{
    QFETCH(QString, change);
    World world;
    world.scriptSeed();
    Json reply = World::previewReply("3");
    // Changes are separated by semicolons and applied in turn to the same reply, so one row can
    // set a negative stock afterwards together with the missing stock.
    for (const QString &part : change.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const std::string key = part.section(QLatin1Char('='), 0, 0).toStdString();
        const std::string value = part.section(QLatin1Char('='), 1).toStdString();
        if (key == "rows") {
            reply["data"] = Json::parse(value);
        } else if (key == "enough") {
            reply["data"][0]["stockEnough"] = false;
        } else if (key == "standardPrice" || key == "materialName") {
            // These two changes belong to the material list and not to the preview reply. They act
            // out a price or name that moved after the user picked the material, for example from
            // 2.5 to 2.6.
            Json materials = world.requester->replies[World::get(World::materialPath)].front();
            materials["data"][0][key] = key == "standardPrice" ? Json::parse(value) : Json(value);
            // The seed already scripted a list for this path, so the altered one has to replace it
            // and not wait behind it.
            world.requester->answerOnly(World::get(World::materialPath), materials);
        } else if (key != "inbound") {
            reply["data"][0][key] = Json::parse(value);
        }
    }
    world.requester->answer(World::post(previewPath), reply);
    const auto form = world.form();
    const MaterialIssueBo bo =
        materialIssueBody(change == QLatin1String("inbound") ? "inbound" : "outbound", {"7:3"});
    const auto previewed = awaitOutcome(form->repository()->previewStock(bo));
    QVERIFY(previewed.done);
    QTEST(failureOf(previewed.error), "failure");
    QTEST(previewed.value ? int(previewed.value->failures.size()) : -1, "failing");
    // Only a preview with every row in order is kept for the save. One that reports a shortage
    // returns a value but leaves nothing pending, so a save could not follow it.
    const bool kept = previewed.value && previewed.value->isAllOk();
    QCOMPARE(form->repository()->hasPendingPreview(), kept);
    // None of the rows falls below its safety stock, so the user must not have been asked.
    QCOMPARE(world.checks->confirmations.size(), 0);
}

// Taking 9 of the 10 in stock leaves 1, below the safety stock of 2 but still enough to deliver.
// The user has to confirm this during the preview, and the save that the controller sends next
// must not ask a second time.
void TestAvMaterialIssueForm::safetyStockAskedOnce()
{
    World world;
    world.scriptSeed();
    world.requester->answer(World::post(previewPath), World::previewReply("9", true, true, 1));
    const auto form = world.form();
    WarehouseInController &controller = form->controller();
    const auto saved = awaitOutcome(controller.submitOutbound(materialIssueBody("outbound", {"7:9"})));
    QCOMPARE(saved.value, std::optional<bool>(true));
    QCOMPARE(world.checks->confirmations.size(), 1);
    QCOMPARE(world.checks->confirmations.first().size(), 1);
    QCOMPARE(world.checks->confirmations.first().first().afterStock, Decimal(1));
    QCOMPARE(world.requester->callsOf(QStringLiteral("POST"), savePath).size(), 1);
    // The save used the preview up, so sending the same body once more would need a new one.
    QVERIFY(!form->repository()->hasPendingPreview());
}

// Declining the question turns the preview into an error and leaves nothing pending. A save tried
// anyway is refused with the request for a new preview, and the user is not asked again.
void TestAvMaterialIssueForm::declinedSafetyStockLeavesNoPreview()
{
    World world;
    world.scriptSeed();
    world.checks->confirm = false;
    world.requester->answer(World::post(previewPath), World::previewReply("9", true, true, 1));
    const auto form = world.form();
    const MaterialIssueBo bo = materialIssueBody("outbound", {"7:9"});
    const auto previewed = awaitOutcome(form->repository()->previewStock(bo));
    QCOMPARE(failureOf(previewed.error), QStringLiteral("state: 已取消出库，请核对安全库存后再提交"));
    QVERIFY(!form->repository()->hasPendingPreview());
    const auto saved = awaitOutcome(form->repository()->submit(bo));
    QCOMPARE(failureOf(saved.error), QStringLiteral("state: 请重新进行出库库存预检"));
    // The one write counted is the preview's own post; the refused save sent nothing.
    QCOMPARE(world.requester->writeCount(), 1);
    QCOMPARE(world.checks->confirmations.size(), 1);
}

// A preview approves one exact body for one save. A changed remark has no effect on stock but
// still makes it a different body. The approval is also gone after a first save, whether the
// service accepted that save or refused it.
void TestAvMaterialIssueForm::onlyThePreviewedBodyIsSaved_data()
{
    QTest::addColumn<QString>("saveWith");
    QTest::addColumn<QString>("failure");
    QTest::newRow("the previewed body") << "same"
                                        << "none";
    QTest::newRow("another remark") << "remark"
                                    << "state: 请重新进行出库库存预检";
    QTest::newRow("a second save after the first") << "again"
                                                   << "state: 请重新进行出库库存预检";
    QTest::newRow("a failed save consumes the preview too") << "refused"
                                                            << "state: 请重新进行出库库存预检";
}

void TestAvMaterialIssueForm::onlyThePreviewedBodyIsSaved()
{
    QFETCH(QString, saveWith);
    World world;
    world.scriptSeed();
    world.requester->answer(World::post(previewPath), World::previewReply("3"));
    const auto form = world.form();
    const MaterialIssueBo bo = materialIssueBody("outbound", {"7:3"});
    QVERIFY(awaitOutcome(form->repository()->previewStock(bo)).value);
    MaterialIssueBo saved = bo;
    if (saveWith == QLatin1String("remark")) {
        saved.remark = QStringLiteral("改了");
    } else if (saveWith == QLatin1String("again")) {
        QVERIFY(!awaitOutcome(form->repository()->submit(bo)).error);
    } else if (saveWith == QLatin1String("refused")) {
        // The service refuses the first save. The save after it has to fail for want of a preview
        // and not with this message again.
        world.requester->answer(World::post(savePath), Json{{"code", 500}, {"msg", "保存失败"}});
        QCOMPARE(failureOf(awaitOutcome(form->repository()->submit(bo)).error),
                 QStringLiteral("state: 保存失败"));
    }
    const auto outcome = awaitOutcome(form->repository()->submit(saved));
    QTEST(failureOf(outcome.error), "failure");
    QVERIFY(!form->repository()->hasPendingPreview());
    const QList<ScriptedAvFormRequester::Call> saves =
        world.requester->callsOf(QStringLiteral("POST"), savePath);
    const auto previews = world.requester->callsOf(QStringLiteral("POST"), previewPath);
    // Compares whatever was saved with the body of the first preview, as text, so a difference in
    // number form or field order would show as well.
    for (const auto &call : saves) {
        QCOMPARE(dumpOfJson(call.body), dumpOfJson(previews.first().body));
    }
    // For "again" and "refused" the one save is the first attempt; the second never left the form.
    // With the changed remark no save was sent at all.
    QCOMPARE(saves.size(), saveWith == QLatin1String("remark") ? 0 : 1);
}

// An inbound line may return up to the balance, limit included: 1.5 of 1.5 passes and 1.6 does
// not. Its price has to equal the balance's price too, so 2.4 against 2.5 is refused. In the edit
// rows the service lists nothing, and the stored line's balance of 1 takes its place: 1 passes and
// 1.5 is too much.
void TestAvMaterialIssueForm::inboundBalance_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("returnable");
    QTest::addColumn<QString>("failure");
    const QString changed = QStringLiteral("state: 可退余额或单价已变化，请重新选择项目及物料");
    const QString both =
        QStringLiteral(R"([{"materialId":7,"availableReturnQuantity":4,"unitPrice":2.5},)"
                       R"({"materialId":"8","availableReturnQuantity":"1.5","unitPrice":"12"}])");
    QTest::newRow("within the balance") << ""
                                        << "7:4,8:1.5" << both << "none";
    QTest::newRow("above the balance") << ""
                                       << "8:1.6" << both << changed;
    QTest::newRow("not returnable") << ""
                                    << "7:1"
                                    << R"([{"materialId":8,"availableReturnQuantity":1,"unitPrice":12}])"
                                    << changed;
    QTest::newRow("another price") << ""
                                   << "7:1"
                                   << R"([{"materialId":7,"availableReturnQuantity":4,"unitPrice":2.4}])"
                                   << changed;
    QTest::newRow("edit: the stored material keeps its stored balance") << "6"
                                                                        << "8:1"
                                                                        << "[]"
                                                                        << "none";
    QTest::newRow("edit: but no more") << "6"
                                       << "8:1.5"
                                       << "[]" << changed;
}

void TestAvMaterialIssueForm::inboundBalance()
{
    QFETCH(QString, form);
    QFETCH(QString, lines);
    QFETCH(QString, returnable);
    World world;
    world.scriptSeed();
    // Replaces the seeded balances, which would otherwise be served and hide the row's own.
    world.requester->answerOnly(World::get(World::returnablePath),
                                avData(JsonText::parse(returnable.toUtf8())));
    const bool editing = !form.isEmpty();
    const auto issueForm = world.form(editing ? std::optional<QString>(form) : std::nullopt);
    Outcome<void> saved;
    if (editing) {
        // The balance of the stored line is known to the form only after this load, and the update
        // depends on it.
        QVERIFY(loadStored(issueForm, form));
        saved = awaitOutcome(
            issueForm->repository()->update(editBody(storedInbound(), lines.split(QLatin1Char(',')))));
    } else {
        saved = awaitOutcome(
            issueForm->repository()->submit(materialIssueBody("inbound", lines.split(QLatin1Char(',')))));
    }
    QVERIFY(saved.done);
    QTEST(failureOf(saved.error), "failure");
    // The balances are checked before the write, so a refused return sends neither a post nor a
    // put.
    QCOMPARE(world.requester->writeCount(), saved.error ? 0 : 1);
}

// An update reads the stored application a second time and compares it with what was loaded. A
// change made by someone else in between, here just the remark, stops the update, both for
// outbound and for inbound applications.
void TestAvMaterialIssueForm::updateReadsTheStoredApplicationAgain_data()
{
    QTest::addColumn<bool>("outbound");
    QTest::addColumn<bool>("changedMeanwhile");
    QTest::addColumn<QString>("failure");
    QTest::newRow("outbound, unchanged: the previewed body put") << true << false << "none";
    QTest::newRow("outbound, changed meanwhile") << true << true << "state: 原单已变化，请重新打开后编辑";
    QTest::newRow("inbound, unchanged") << false << false << "none";
    QTest::newRow("inbound, changed meanwhile") << false << true << "state: 原单已变化，请重新打开后编辑";
}

void TestAvMaterialIssueForm::updateReadsTheStoredApplicationAgain()
{
    QFETCH(bool, outbound);
    QFETCH(bool, changedMeanwhile);
    World world;
    world.scriptSeed();
    world.requester->answer(World::post(previewPath), World::previewReply("3"));
    const QString issueId = outbound ? QStringLiteral("5") : QStringLiteral("6");
    const Json stored = outbound ? storedOutbound() : storedInbound();
    const auto form = world.form(issueId);
    QVERIFY(loadStored(form, issueId));
    // Scripted after the load, so the form has the old application and meets the changed one when
    // the update reads it again.
    if (changedMeanwhile) {
        Json changed = stored;
        changed["remark"] = "别人改过";
        world.requester->answerOnly(World::get(QStringLiteral("/av/production/material-issue/") + issueId),
                                    avData(changed));
    }
    const MaterialIssueBo bo = editBody(stored, {outbound ? "7:3" : "8:1"});
    // An outbound update needs an approved preview just as a new outbound save does. Inbound has
    // no stock preview and goes straight to the update.
    if (outbound) {
        QVERIFY(awaitOutcome(form->repository()->previewStock(bo)).value);
    }
    const auto updated = awaitOutcome(form->repository()->update(bo));
    QTEST(failureOf(updated.error), "failure");
    const auto puts = world.requester->callsOf(QStringLiteral("PUT"), savePath);
    QCOMPARE(puts.size(), updated.error ? 0 : 1);
    // One read is the load and the other is the update's own. The number is 2 whether or not the
    // update is refused, because the second read is what reveals the change.
    QCOMPARE(world.requester
                 ->callsOf(QStringLiteral("GET"), QStringLiteral("/av/production/material-issue/") + issueId)
                 .size(),
             2);
    if (!puts.isEmpty()) {
        QCOMPARE(puts.first().body.at("issueId"), Json(issueId.toStdString()));
        QCOMPARE(puts.first().body.at("items").at(0).at("issueItemId"), Json(outbound ? "51" : "61"));
    }

    // A form created without an issue id has to refuse an update even when the body is complete
    // and was valid for the edit form.
    const auto creating = world.form();
    QCOMPARE(failureOf(awaitOutcome(creating->repository()->update(bo)).error),
             QStringLiteral("state: 当前不是编辑表单"));
}

// A refusal by the service does not escape from the controller as an error: submitOutbound returns
// false and the service's own sentence becomes the error message, without the kind prefix that
// failureOf adds. The preview succeeds here, so the refusal comes from the save.
void TestAvMaterialIssueForm::refusalsReachTheForm()
{
    World world;
    world.scriptSeed();
    world.requester->answer(World::post(previewPath), World::previewReply("3"));
    world.requester->answer(World::post(savePath),
                            Json{{"code", 500}, {"msg", "同一项目已有未完成的出库申请"}});
    const auto form = world.form();
    WarehouseInController &controller = form->controller();
    const auto saved = awaitOutcome(controller.submitOutbound(materialIssueBody("outbound", {"7:3"})));
    QCOMPARE(saved.value, std::optional<bool>(false));
    QCOMPARE(controller.errorMessage(),
             std::optional<QString>(QStringLiteral("同一项目已有未完成的出库申请")));

    // An option load keeps AppError's text for a refusal.
    world.checks->createChecks = 0;
    QVERIFY(awaitOutcome(controller.loadProjectOptions()).done);
    QCOMPARE(controller.projectError(), std::optional<QString>(QStringLiteral("加载失败，请稍后重试")));
}

// The nickname comes first, and the user name takes over when the nickname is empty. A refused
// reply, data of the wrong shape or a missing right leaves both texts empty, so the page shows no
// applicant and not a partial one.
void TestAvMaterialIssueForm::applicantProfile_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::newRow("the nickname")
        << R"({"code":200,"data":{"user":{"userName":"zhang","nickName":"张三","deptName":"仓储部"}}})"
        << true << "张三"
        << "仓储部";
    QTest::newRow("the user name without a nickname")
        << R"({"code":200,"data":{"user":{"userName":"zhang","nickName":""}}})" << true << "zhang"
        << "";
    QTest::newRow("a refused read keeps nothing") << R"({"code":500,"msg":"无权限"})" << true << ""
                                                  << "";
    QTest::newRow("data of another shape") << R"({"code":200,"data":[]})" << true << ""
                                           << "";
    QTest::newRow("without the right nothing is read")
        << R"({"code":200,"data":{"user":{"nickName":"张三"}}})" << false << ""
        << "";
}

void TestAvMaterialIssueForm::applicantProfile()
{
    QFETCH(QString, reply);
    QFETCH(bool, right);
    World world;
    world.requester->answer(World::get(QStringLiteral("/system/user/profile")),
                            JsonText::parse(reply.toUtf8()));
    if (!right) {
        world.checks->createChecks = 0;
    }
    const auto form = world.form();
    AvMaterialIssueProfileLoader &user = form->user();
    // The spy has to be connected before the load, since it counts just the signals sent after
    // that.
    QSignalSpy told(&user, &ChangeNotifier::changed);
    QVERIFY(awaitOutcome(user.loadUserProfile()).done);
    QTEST(user.applicantName(), "name");
    QTEST(user.departmentName(), "department");
    // Listeners are told once when a profile was stored and not at all when the load came to
    // nothing.
    QCOMPARE(told.count(), user.profile() ? 1 : 0);
    // Without the right the load ends before a request, although a valid reply is waiting.
    QCOMPARE(world.requester->calls.size(), right ? 1 : 0);
}

// The moc include after this line has to stay, because a Q_OBJECT class defined in a source file
// needs its generated code compiled in the same file.
APP_TEST_MAIN(TestAvMaterialIssueForm)
#include "test_av_material_issue_form.moc"
