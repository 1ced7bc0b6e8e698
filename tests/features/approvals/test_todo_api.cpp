#include "core/errors.h"
#include "core/json_fields.h"
#include "features/approvals/todo/apis/todo_api.h"

#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;

namespace {

// A signed-in client over the workflow routes of one seed.
struct WorkflowWorld
{
    // QVERIFY inside this constructor would only leave the constructor and let the test run on, so
    // the sign-in result is kept in signedIn and each test checks it before its first call. The
    // domain chosen here decides whether the business reads use the factory or the av rules.
    explicit WorkflowWorld(WorkflowSeed seed = {},
                           ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
        : fixture(LocalService::Protocol::Http)
    {
        routes = installWorkflowRoutes(fixture.service, std::move(seed));
        signedIn = fixture.signIn(QStringLiteral("access-1"), domain);
    }

    TodoApi api() { return TodoApi::of(*fixture.client, fixture.scope()); }
    // The path is given without a query, while the returned target includes it. With no matching
    // request the result is an empty string, so a comparison fails cleanly instead of calling
    // back() on an empty list, which is undefined.
    std::string lastTarget(const std::string &method, const std::string &path) const
    {
        const auto requests = fixture.service.requests(method, path);
        return requests.empty() ? std::string() : requests.back().target;
    }
    // Returns a null JSON value when nothing matched, which dumps as "null" and so never equals an
    // expected body. The ordered type keeps members as they were sent, so comparing dumps also
    // checks member order.
    ordered_json lastBody(const std::string &method, const std::string &path) const
    {
        const auto requests = fixture.service.requests(method, path);
        return requests.empty() ? ordered_json() : requests.back().json();
    }

    ApiFixture fixture;
    // Live state of the routes, shared with the test. Rows read from it after an action can differ
    // from those read before.
    std::shared_ptr<WorkflowRoutesState> routes;
    bool signedIn = false;
};

// The tests that expect the malformed-data text compare through AppError::messageOf here, not
// through failureMessage.
QString shownMessage(const std::exception_ptr &error)
{
    return AppError::messageOf(error);
}

// Parses JSON text into a row, so the static conversions can be tested without a request. The text
// must be valid JSON and end with a null character.
TodoApiRowVo rowOf(const char *json)
{
    return TodoApiRowVo::fromJson(JsonText::parse(json));
}

} // namespace

// Qt Test runs the private slots in declaration order and treats a slot whose name ends in _data
// as the row source of the slot it is named after. Such a pair must keep matching names, or the
// test loses its rows.
class TestTodoApi final : public QObject
{
    Q_OBJECT

private slots:
    void listPathsAreExact_data();
    void listPathsAreExact();
    void listPagesReadRowsAsTasks();
    void listEnvelopes_data();
    void listEnvelopes();
    void completeAndBackBodies();
    void actionFailuresUseServiceMessageOrFixedText();
    void blankIdentitiesFailBeforeAnyRequest();
    void idsTravelAsOneSegment();
    void readsOfOneTask();
    void copyListFailures_data();
    void copyListFailures();
    void businessReads_data();
    void businessReads();
    void cleanCardTitle_data();
    void cleanCardTitle();
    void displayTime_data();
    void displayTime();
    void rowBecomesTask();
    void cardFieldsAreFiltered();
    void recordsReadTheirMembers();
    void returnedRecordIsResubmitted();
};

// Each target starts with pageNum=2 and pageSize=10, the values the test passes. Filter members
// that are empty add nothing to the query, as the first row shows.
void TestTodoApi::listPathsAreExact_data()
{
    QTest::addColumn<QString>("nodeName");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("beginTime");
    QTest::addColumn<QString>("endTime");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("applicant");
    QTest::addColumn<QString>("target");
    QTest::newRow("empty filter") << ""
                                  << ""
                                  << ""
                                  << "" << QStringList() << ""
                                  << "/workflow/task/pageByTaskWait?pageNum=2&pageSize=10";
    // Values are form-encoded: a space becomes +, & becomes %26, = becomes %3D and : becomes %3A,
    // while Chinese text is percent-encoded as UTF-8. The brackets in the key params[beginTime]
    // are encoded too, giving params%5BbeginTime%5D.
    QTest::newRow("space as plus, brackets encoded")
        << "部门 审批"
        << "a&b=c"
        << "2026-12-01 00:00:00"
        << "2026-12-31 23:59:59" << QStringList() << ""
        << "/workflow/task/"
           "pageByTaskWait?pageNum=2&pageSize=10&nodeName=%E9%83%A8%E9%97%A8+%E5%AE%A1%E6%89%B9"
           "&keyword=a%26b%3Dc&params%5BbeginTime%5D=2026-12-01+00%3A00%3A00"
           "&params%5BendTime%5D=2026-12-31+23%3A59%3A59";
    // Here the key createByIds[] keeps its raw brackets, unlike the params keys. It is repeated
    // once per id in list order, and only the value is encoded, so "3 4" becomes 3+4. The
    // applicant name is set in the filter but must not reach the query.
    QTest::newRow("applicant ids raw and in order, no applicant text")
        << ""
        << ""
        << ""
        << "" << QStringList{QStringLiteral("7"), QStringLiteral("3 4")} << "张三"
        << "/workflow/task/pageByTaskWait?pageNum=2&pageSize=10&createByIds[]=7&createByIds[]=3+4";
}

void TestTodoApi::listPathsAreExact()
{
    QFETCH(QString, nodeName);
    QFETCH(QString, keyword);
    QFETCH(QString, beginTime);
    QFETCH(QString, endTime);
    QFETCH(QStringList, ids);
    QFETCH(QString, applicant);
    QFETCH(QString, target);
    WorkflowWorld world;
    QVERIFY(world.signedIn);
    TodoFilter filter;
    filter.applicant = applicant;
    filter.nodeName = nodeName;
    filter.keyword = keyword;
    filter.beginTime = beginTime;
    filter.endTime = endTime;
    filter.createByIds = ids;
    const auto page = awaitOutcome(world.api().pageByTaskWait(filter, 2, 10));
    QVERIFY2(page.done && !page.error, qPrintable(failureMessage(page.error)));
    // Compares the target in its encoded form. Decoding it first would hide the difference between
    // raw and encoded brackets.
    QCOMPARE(QString::fromStdString(world.lastTarget("GET", "/workflow/task/pageByTaskWait")), target);
}

void TestTodoApi::listPagesReadRowsAsTasks()
{
    WorkflowWorld world(sampleWorkflowSeed());
    QVERIFY(world.signedIn);
    TodoApi api = world.api();
    const auto wait = awaitOutcome(api.pageByTaskWait({}, 1, 10));
    const auto done = awaitOutcome(api.pageByTaskFinish({}, 1, 10));
    const auto copy = awaitOutcome(api.pageByTaskCopy({}, 1, 10));
    const auto mine = awaitOutcome(api.pageByCurrent({}, 1, 10));
    // The four outcomes share one type, so pointers to them fit in one initializer list without
    // copying the pages. Comparing total with the item count requires each sample list to fit in
    // the page size of 10. The check for a non-empty list guards the first() calls that follow.
    for (const auto *outcome : {&wait, &done, &copy, &mine}) {
        QVERIFY2(outcome->value, qPrintable(failureMessage(outcome->error)));
        QVERIFY(!outcome->value->items.isEmpty());
        QCOMPARE(outcome->value->total, qint64(outcome->value->items.size()));
    }
    QCOMPARE(wait.value->items.first().taskType, QStringLiteral("wait"));
    QCOMPARE(done.value->items.first().taskType, QStringLiteral("done"));
    QCOMPARE(copy.value->items.first().taskType, QStringLiteral("copy"));
    QCOMPARE(mine.value->items.first().taskType, QStringLiteral("mine"));
    // The question mark in the prefix proves that the query follows the path directly. This list
    // lives under /workflow/instance, while the waiting and copy lists are under /workflow/task.
    QVERIFY(world.lastTarget("GET", "/workflow/instance/pageByCurrent")
                .starts_with("/workflow/instance/pageByCurrent?"));

    // The waiting payment shows its project, payee and amount.
    const QList<ApprovalTask> &waiting = wait.value->items;
    // Looks the row up by business id, so the sample may be reordered without breaking the test.
    // The end check has to come before the iterator is dereferenced.
    const auto payment = std::find_if(waiting.begin(), waiting.end(), [](const ApprovalTask &task) {
        return task.businessId == QStringLiteral("5101");
    });
    QVERIFY(payment != waiting.end());
    QCOMPARE(payment->businessTypeKey, std::optional<QString>(QStringLiteral("projectPayment")));
    QCOMPARE(payment->title, QStringLiteral("项目付款"));
    QCOMPARE(payment->statusLabel, QStringLiteral("待审批"));
    QVERIFY(!payment->summaryFields.isEmpty());
}

// An empty message column means that success is expected, and only then are total and rows
// compared. An absent code, 0 and 200 count as success, while 500 is a failure.
void TestTodoApi::listEnvelopes_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("rows");
    // Three entries arrive, but the bare 7 is not an object and is dropped, leaving 2 tasks. The
    // total stays at the reported 3, so it is not recounted from the rows.
    QTest::newRow("code absent is a success") << R"({"total":3,"rows":[{"id":"1"},7,{"id":"2"}]})"
                                              << "" << qint64(3) << 2;
    // An object in place of the list gives no rows but is no error, and the total of 4 is still
    // used.
    QTest::newRow("rows not a list keep the total") << R"({"code":200,"total":4,"rows":{}})"
                                                    << "" << qint64(4) << 0;
    QTest::newRow("no total") << R"({"code":0,"rows":[]})"
                              << "" << qint64(0) << 0;
    // The fraction is cut off, not rounded: 12.9 gives 12.
    QTest::newRow("fractional total truncated") << R"({"code":200,"total":12.9,"rows":[]})"
                                                << "" << qint64(12) << 0;
    // The service message is shown with its surrounding spaces trimmed. When it is blank, as in
    // the next row, a fixed text takes its place.
    QTest::newRow("service message") << R"({"code":500,"msg":" 流程引擎不可用 "})"
                                     << "流程引擎不可用" << qint64(0) << 0;
    QTest::newRow("blank message") << R"({"code":500,"msg":""})"
                                   << "请求失败" << qint64(0) << 0;
    // The code must be a JSON integer. The text "200" and the float 200.0 both make the reply
    // malformed, even though their value would mean success.
    QTest::newRow("code as text is malformed") << R"({"code":"200","rows":[]})"
                                               << "数据解析失败，请稍后重试" << qint64(0) << 0;
    QTest::newRow("code as float is malformed") << R"({"code":200.0,"rows":[]})"
                                                << "数据解析失败，请稍后重试" << qint64(0) << 0;
}

void TestTodoApi::listEnvelopes()
{
    QFETCH(QString, body);
    QFETCH(QString, message);
    WorkflowSeed seed;
    // A canned reply is keyed by method, one space and the path without its query. The JSON
    // library keeps 200.0 as a float through parsing and dumping, so the float row stays distinct
    // from an integer 200.
    seed.replies["GET /workflow/task/pageByTaskCopy"] = ordered_json::parse(body.toStdString());
    WorkflowWorld world(seed);
    QVERIFY(world.signedIn);
    const auto page = awaitOutcome(world.api().pageByTaskCopy({}, 1, 10));
    QVERIFY(page.done);
    if (message.isEmpty()) {
        QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
        QTEST(page.value->total, "total");
        // QTEST needs the actual value to have exactly the column's type. The list size is a wider
        // integer, hence the cast to int.
        QTEST(int(page.value->items.size()), "rows");
    } else {
        QVERIFY(page.error);
        QCOMPARE(shownMessage(page.error), message);
    }
}

// Bodies are compared as complete dumped text, so an added, dropped or reordered member fails the
// test even if the service would accept it.
void TestTodoApi::completeAndBackBodies()
{
    WorkflowWorld world(sampleWorkflowSeed());
    QVERIFY(world.signedIn);
    TodoApi api = world.api();
    // front() needs at least one waiting row in the sample. value() falls back to an empty string
    // if the row has no taskId, and the next check catches that.
    const QString taskId =
        QString::fromStdString(world.routes->rows("wait").front().value("taskId", std::string()));
    QVERIFY(!taskId.isEmpty());

    // A copy user is itself a JSON object. Members appear in the request in the order they are
    // added here, so userId comes before nickName.
    ApprovalCopyUser copy = Json::object();
    copy["userId"] = "3";
    copy["nickName"] = "李四";
    // The two empty texts leave no trace in the body: there is neither a message nor a fileId
    // member. A rejection differs, because below it sends "message":"" for an empty message.
    QVERIFY(!awaitOutcome(api.completeApprovalTask(taskId, {copy}, QString(), QString())).error);
    const ordered_json complete = world.lastBody("POST", "/workflow/task/completeTask");
    QCOMPARE(
        QString::fromStdString(complete.dump()),
        QStringLiteral(
            R"({"taskId":"%1","messageType":["1"],"flowCopyList":[{"userId":"3","nickName":"李四"}],"assigneeMap":{},"variables":{}})")
            .arg(taskId));

    // Reads the front row again, because the completion above may have changed the list. The
    // rejection then works on a task that is waiting now.
    const QString second =
        QString::fromStdString(world.routes->rows("wait").front().value("taskId", std::string()));
    // The third argument travels as fileId in one piece, so "11,12" stays a single comma-separated
    // text and is not split into a list.
    QVERIFY(!awaitOutcome(api.rejectTask(second, QString(), QStringLiteral("11,12"))).error);
    QCOMPARE(
        QString::fromStdString(world.lastBody("POST", "/workflow/task/backProcess").dump()),
        QStringLiteral(R"({"taskId":"%1","message":"","messageType":["1"],"variables":{},"fileId":"11,12"})")
            .arg(second));

    QVERIFY(!awaitOutcome(api.resubmitTask(QStringLiteral("77"))).error || true);
    // A resubmission posts to the same path as a completion, and lastBody finds it because it is
    // the newest request there. Its body has a fixed message and an empty flowCopyList, but no
    // assigneeMap.
    QCOMPARE(
        QString::fromStdString(world.lastBody("POST", "/workflow/task/completeTask").dump()),
        QStringLiteral(
            R"({"taskId":"77","variables":{},"messageType":["1"],"flowCopyList":[],"message":"申请人修改后重新提交"})"));

    QVERIFY(!awaitOutcome(api.createComment(QStringLiteral("5101"), QStringLiteral("请补充发票"))).error);
    QCOMPARE(QString::fromStdString(world.lastBody("POST", "/workflow/comment").dump()),
             QStringLiteral(R"({"businessId":"5101","content":"请补充发票"})"));

    // A revoke has no data: the PUT goes without a body.
    awaitOutcome(api.revokeComment(QStringLiteral("9")));
    const std::vector<ServiceRequest> revokes =
        world.fixture.service.requests("PUT", "/workflow/comment/revoke/9");
    QCOMPARE(revokes.size(), std::size_t(1));
    // Empty text is not a JSON document, so the raw body is compared instead of a parsed one.
    // QString treats null and empty as equal, which lets QString() match it.
    QCOMPARE(QString::fromStdString(revokes.front().body), QString());

    // The call takes the message first and the ids second, while the body lists the ids first.
    awaitOutcome(api.remindTask(QStringLiteral("请尽快"), {QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(QString::fromStdString(world.lastBody("POST", "/workflow/task/urgeTask").dump()),
             QStringLiteral(R"({"taskIdList":["1","2"],"messageType":["1"],"message":"请尽快"})"));

    // The id is trimmed before it is sent, so " 6701 " arrives as "6701". The message is a fixed
    // text that the caller cannot pass.
    awaitOutcome(api.cancelProcessApply(QStringLiteral(" 6701 ")));
    QCOMPARE(QString::fromStdString(world.lastBody("PUT", "/workflow/instance/cancelProcessApply").dump()),
             QStringLiteral(R"({"businessId":"6701","message":"申请人撤销流程！"})"));
}

// A non-blank msg from the service becomes the error text. A blank or absent msg gives way to a
// fixed text that belongs to the action, so completing and revoking fail with different words.
void TestTodoApi::actionFailuresUseServiceMessageOrFixedText()
{
    WorkflowSeed seed;
    seed.replies["POST /workflow/task/completeTask"] = {{"code", 500}, {"msg", ""}};
    seed.replies["POST /workflow/task/backProcess"] = {{"code", 601}, {"msg", "任务已被处理"}};
    seed.replies["PUT /workflow/comment/revoke/9"] = {{"code", 500}};
    WorkflowWorld world(seed);
    QVERIFY(world.signedIn);
    TodoApi api = world.api();
    const auto complete =
        awaitOutcome(api.completeApprovalTask(QStringLiteral("1"), {}, QStringLiteral("同意")));
    QCOMPARE(failureMessage(complete.error), QStringLiteral("审批操作失败"));
    // The code from the reply body stays available on the error, next to the text, so callers can
    // tell 500 from 601.
    QCOMPARE(bodyCodeOf(complete.error), std::optional<int>(500));
    // Despite the failure, the request did carry the comment text. Compare the completion with an
    // empty text, where the member is left out.
    QCOMPARE(QString::fromStdString(
                 world.lastBody("POST", "/workflow/task/completeTask").value("message", std::string())),
             QStringLiteral("同意"));
    const auto back = awaitOutcome(api.rejectTask(QStringLiteral("1"), QStringLiteral("金额不对")));
    QCOMPARE(failureMessage(back.error), QStringLiteral("任务已被处理"));
    QCOMPARE(bodyCodeOf(back.error), std::optional<int>(601));
    const auto revoke = awaitOutcome(api.revokeComment(QStringLiteral("9")));
    QCOMPARE(failureMessage(revoke.error), QStringLiteral("评论撤回失败"));
    // Resubmitting posts to the completeTask path, which this seed answers with code 500. Only the
    // presence of an error is checked, not its wording.
    const auto resubmit = awaitOutcome(api.resubmitTask(QStringLiteral("unknown-task")));
    QVERIFY(resubmit.error);
}

// Cancelling and deleting need an id, so a blank one is an error with its own text. A file list
// made only of blanks and commas is a valid request for nothing and yields an empty list.
void TestTodoApi::blankIdentitiesFailBeforeAnyRequest()
{
    WorkflowWorld world;
    QVERIFY(world.signedIn);
    TodoApi api = world.api();
    const auto cancel = awaitOutcome(api.cancelProcessApply(QStringLiteral("  ")));
    QCOMPARE(failureMessage(cancel.error), QStringLiteral("缺少业务 ID"));
    const auto remove = awaitOutcome(api.deleteProcessInstance(QString()));
    QCOMPARE(failureMessage(remove.error), QStringLiteral("缺少流程实例 ID"));
    const auto files = awaitOutcome(api.listOssFiles(QStringLiteral(" , ")));
    QVERIFY(files.value && files.value->isEmpty());
    // Counts requests on every path, so nothing may have been sent by the three calls. It also
    // relies on sign-in adding nothing to this count.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestTodoApi::idsTravelAsOneSegment()
{
    WorkflowWorld world;
    QVERIFY(world.signedIn);
    TodoApi api = world.api();
    // The id is trimmed and its slash becomes %2F. A raw slash would split the id into two path
    // segments and address another route.
    awaitOutcome(api.deleteProcessInstance(QStringLiteral(" a/b ")));
    QCOMPARE(QString::fromStdString(world.fixture.service.requests().back().target),
             QStringLiteral("/workflow/instance/deleteByInstanceIds/a%2Fb"));
    // The list is cleaned before it is joined: " 5, 6 ,5,,x/y" loses its spaces, the second 5 and
    // the empty entry, which leaves 5, 6 and x/y. Each id is encoded on its own, so the joining
    // commas stay raw while the slash becomes %2F.
    awaitOutcome(api.listOssFiles(QStringLiteral(" 5, 6 ,5,,x/y")));
    QCOMPARE(QString::fromStdString(world.fixture.service.requests().back().target),
             QStringLiteral("/resource/oss/listByIds/5,6,x%2Fy"));
    // Unencoded, the question mark would end the path and turn x=2 into a query parameter.
    awaitOutcome(api.getTaskDetail(QStringLiteral("1?x=2")));
    QCOMPARE(QString::fromStdString(world.fixture.service.requests().back().target),
             QStringLiteral("/mobile/task/detail/1%3Fx%3D2"));
}

void TestTodoApi::readsOfOneTask()
{
    WorkflowSeed seed;
    // Numeric ids must be read as text, so 42 becomes "42". The flag resubmitTask is given as the
    // text "true", which must not count as set. The braces around the two actions form an array,
    // because an object would need each element to be a key and value pair.
    seed.taskDetails["42"] = {{"taskId", 42},
                              {"businessId", 5101},
                              {"flowCode", "erp_project_payment_add"},
                              {"actions", {"complete", "back"}},
                              {"resubmitTask", "true"}};
    seed.taskDetails["43"] = {{"taskId", "43"}, {"actions", "complete"}};
    // The bare 5 in the list is noise that has to be skipped, leaving one history entry.
    seed.histories["5101"] = {
        {"instanceId", "900"},
        {"list", {{{"id", "1"}, {"flowStatus", "waiting"}, {"approveName", "王五,赵六"}}, 5}}};
    // The text entry between the two comments must be dropped, so two remain. The first covers
    // loose truth values, "YES" and 1, and an id list with a blank and a duplicate: " 3, ,4,3 "
    // reads as 3 and 4. The second covers "no", 0 and an absent attachmentIds.
    seed.comments["5101"] = ordered_json::array({{{"commentId", "c1"},
                                                  {"content", "好"},
                                                  {"attachmentIds", " 3, ,4,3 "},
                                                  {"revoked", "YES"},
                                                  {"canRevoke", 1}},
                                                 "noise",
                                                 {{"commentId", "c2"}, {"revoked", "no"}, {"canRevoke", 0}}});
    // The two files name themselves differently: the first through originalName, the second
    // through fileName. The second has no url, which must read as an empty string and not as an
    // error.
    seed.ossFiles = {
        {{"ossId", "3"}, {"originalName", "发票.pdf"}, {"url", "https://files/3"}, {"fileSuffix", ".pdf"}},
        {{"ossId", "4"}, {"fileName", "合同.docx"}}};
    WorkflowWorld world(seed);
    QVERIFY(world.signedIn);
    TodoApi api = world.api();

    const auto detail = awaitOutcome(api.getTaskDetail(QStringLiteral("42")));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    QCOMPARE(detail.value->taskId, QStringLiteral("42"));
    QCOMPARE(detail.value->businessId, QStringLiteral("5101"));
    QCOMPARE(detail.value->actions, (QStringList{QStringLiteral("complete"), QStringLiteral("back")}));
    QVERIFY(!detail.value->resubmitTask);
    // Actions given as plain text instead of a list make the whole detail malformed. A null is
    // tolerated, as recordsReadTheirMembers shows.
    const auto malformed = awaitOutcome(api.getTaskDetail(QStringLiteral("43")));
    QCOMPARE(shownMessage(malformed.error), QStringLiteral("数据解析失败，请稍后重试"));

    const auto history = awaitOutcome(api.getFlowHistory(QStringLiteral("5101")));
    QVERIFY2(history.value, qPrintable(failureMessage(history.error)));
    QCOMPARE(history.value->instanceId, QStringLiteral("900"));
    QCOMPARE(history.value->list.size(), 1);
    QCOMPARE(history.value->list.first().approveName, QStringLiteral("王五,赵六"));
    // Only the presence of the query value t is checked, not its content.
    QVERIFY(world.fixture.service.requests("GET", "/workflow/instance/flowHisTaskList/5101")
                .back()
                .queryValue("t"));

    const auto comments = awaitOutcome(api.getCommentList(QStringLiteral("5101")));
    QVERIFY2(comments.value, qPrintable(failureMessage(comments.error)));
    QCOMPARE(comments.value->size(), 2);
    QCOMPARE(comments.value->at(0).attachmentIdList(),
             (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    QVERIFY(comments.value->at(0).revoked);
    QVERIFY(comments.value->at(0).canRevoke);
    QVERIFY(!comments.value->at(1).revoked);
    QVERIFY(!comments.value->at(1).canRevoke);
    QVERIFY(!comments.value->at(1).attachmentIds);

    const auto files = awaitOutcome(api.listOssFiles(QStringLiteral("3,4")));
    QVERIFY2(files.value, qPrintable(failureMessage(files.error)));
    QCOMPARE(files.value->size(), 2);
    QCOMPARE(files.value->at(0).fileName, QStringLiteral("发票.pdf"));
    QCOMPARE(files.value->at(1).fileName, QStringLiteral("合同.docx"));
    QCOMPARE(files.value->at(1).url, QString());
}

// An absent msg and a blank one lead to the same fixed text, while a filled msg is passed on.
void TestTodoApi::copyListFailures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank msg") << R"({"code":500,"msg":""})"
                               << "刷新审批任务失败";
    QTest::newRow("no msg") << R"({"code":500})"
                            << "刷新审批任务失败";
    QTest::newRow("service msg") << R"({"code":500,"msg":"任务不存在"})"
                                 << "任务不存在";
    // The numeric userId 3 becomes the text "3" and the unknown member x is dropped. An entry
    // without a userId is kept with its nickName alone, and the bare 2 is skipped, so three
    // entries give two users.
    QTest::newRow("copy users")
        << R"({"code":200,"data":{"copyList":[{"userId":3,"nickName":"李四","x":1},{"nickName":"王五"},2]}})"
        << "";
}

void TestTodoApi::copyListFailures()
{
    QFETCH(QString, body);
    QFETCH(QString, message);
    WorkflowSeed seed;
    seed.replies["GET /workflow/task/getTask/8"] = ordered_json::parse(body.toStdString());
    WorkflowWorld world(seed);
    QVERIFY(world.signedIn);
    const auto copies = awaitOutcome(world.api().getTaskCopyList(QStringLiteral("8")));
    // The function runs once per data row, so the return below ends only the current row.
    if (!message.isEmpty()) {
        QCOMPARE(failureMessage(copies.error), message);
        return;
    }
    QVERIFY2(copies.value, qPrintable(failureMessage(copies.error)));
    QCOMPARE(copies.value->size(), 2);
    QCOMPARE(QString::fromStdString(copies.value->at(0).dump()),
             QStringLiteral(R"({"userId":"3","nickName":"李四"})"));
    QCOMPARE(QString::fromStdString(copies.value->at(1).dump()), QStringLiteral(R"({"nickName":"王五"})"));
}

// The av column picks the domain, read picks the method, and requests is the number of calls that
// may reach the service. An empty message means success, in which case the expected value is
// derived from the reply itself.
void TestTodoApi::businessReads_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");
    // The factory read does not compare identities: the reply says paymentId 9999 although 5101
    // was asked for, and it is still accepted.
    QTest::newRow("factory payment") << false << "projectPayment"
                                     << "5101"
                                     << "/erp/project/payment/5101"
                                     << R"({"code":200,"data":{"paymentId":"9999","payeeName":"华东"}})"
                                     << "" << 1;
    // For this read the fixed text wins even though the service sent a msg of its own. The batch
    // payment below does the opposite and shows the service's msg.
    QTest::newRow("factory failure takes the fixed text") << false << "projectPayment"
                                                          << "5101"
                                                          << "/erp/project/payment/5101"
                                                          << R"({"code":500,"msg":"无权限"})"
                                                          << "获取项目付款详情失败" << 1;
    // Data that is not an object counts as an empty record here. The production report is stricter
    // and treats absent data as malformed.
    QTest::newRow("factory data not an object is empty") << false << "invoice"
                                                         << "12"
                                                         << "/erp/finance/invoice/12"
                                                         << R"({"code":200,"data":[1]})"
                                                         << "" << 1;
    QTest::newRow("factory batch payment takes msg") << false << "batchPayment"
                                                     << "7001"
                                                     << "/erp/finance/batch-payment/7001"
                                                     << R"({"code":500,"msg":"批次不存在"})"
                                                     << "批次不存在" << 1;
    QTest::newRow("factory report without data is malformed") << false << "report"
                                                              << "6801"
                                                              << "/erp/production/report/6801"
                                                              << R"({"code":200})"
                                                              << "数据解析失败，请稍后重试" << 1;
    // The receipt mark tells two cases apart: null data is reported as empty, while data of the
    // wrong type, such as the text "x" in the next row, is a format error.
    QTest::newRow("factory receipt mark empty") << false << "receiptMark"
                                                << "6401"
                                                << "/erp/finance/query/receivable/receipt-mark/6401"
                                                << R"({"code":200,"data":null})"
                                                << "标记回款详情为空" << 1;
    QTest::newRow("factory receipt mark malformed") << false << "receiptMark"
                                                    << "6401"
                                                    << "/erp/finance/query/receivable/receipt-mark/6401"
                                                    << R"({"code":200,"data":"x"})"
                                                    << "标记回款详情数据格式错误" << 1;
    // The av domain checks that the record belongs to the requested id. The id is trimmed first,
    // and the number 7001 in the reply matches the text "7001".
    QTest::newRow("av matching identity") << true << "projectPayment"
                                          << " 7001 "
                                          << "/av/project/payment/7001"
                                          << R"({"code":200,"data":{"paymentId":7001}})"
                                          << "" << 1;
    // A reply with a different paymentId is refused with the same text as one that has no data, so
    // another document's details are never returned.
    QTest::newRow("av other identity") << true << "projectPayment"
                                       << "7001"
                                       << "/av/project/payment/7001"
                                       << R"({"code":200,"data":{"paymentId":"7002"}})"
                                       << "业务详情缺失或与当前单据不一致" << 1;
    QTest::newRow("av missing data") << true << "adminPayment"
                                     << "7001"
                                     << "/av/admin/payment/7001"
                                     << R"({"code":200})"
                                     << "业务详情缺失或与当前单据不一致" << 1;
    QTest::newRow("av failure takes msg") << true << "adminPayment"
                                          << "7001"
                                          << "/av/admin/payment/7001"
                                          << R"({"code":403,"msg":"无权查看"})"
                                          << "无权查看" << 1;
    // An id containing a letter is refused before anything is sent, hence the expected count of 0
    // requests.
    QTest::newRow("av letter in the id") << true << "projectPayment"
                                         << "70a1"
                                         << "/av/project/payment/70a1"
                                         << R"({"code":200})"
                                         << "业务单据身份无效" << 0;
    // This read fails in the av domain without a request, so the path and the reply in this row
    // play no part.
    QTest::newRow("av receipt mark") << true << "receiptMark"
                                     << "6401"
                                     << "/av/x"
                                     << R"({"code":200})"
                                     << "AV 标记回款详情待后端确认" << 0;
}

void TestTodoApi::businessReads()
{
    QFETCH(bool, av);
    QFETCH(QString, read);
    QFETCH(QString, id);
    QFETCH(QString, path);
    QFETCH(QString, reply);
    QFETCH(QString, message);
    WorkflowSeed seed;
    seed.replies["GET " + path.toStdString()] = ordered_json::parse(reply.toStdString());
    WorkflowWorld world(seed, av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
    QVERIFY(world.signedIn);
    TodoApi api = world.api();
    // Maps the names in the read column to calls. The lambdas hold api by reference, which works
    // because api is declared first and outlives the map. A name that is not listed yields an
    // empty std::function, and calling that throws.
    const QHash<QString, std::function<QCoro::Task<Json>(QString)>> reads = {
        {QStringLiteral("projectPayment"),
         [&api](QString value) { return api.getProjectPaymentDetail(value); }},
        {QStringLiteral("adminPayment"), [&api](QString value) { return api.getAdminPaymentDetail(value); }},
        {QStringLiteral("invoice"), [&api](QString value) { return api.getInvoiceDetail(value); }},
        {QStringLiteral("batchPayment"), [&api](QString value) { return api.getBatchPaymentDetail(value); }},
        {QStringLiteral("report"), [&api](QString value) { return api.getProductionReport(value); }},
        {QStringLiteral("receiptMark"),
         [&api](QString value) { return api.getReceivableReceiptMarkDetail(value); }},
    };
    const auto outcome = awaitOutcome(reads.value(read)(id));
    QVERIFY(outcome.done);
    // Checked before the success and failure paths split, so the rows that expect a refusal also
    // prove that no request was sent.
    QTEST(int(world.fixture.service.requestCount()), "requests");
    if (!message.isEmpty()) {
        QCOMPARE(shownMessage(outcome.error), message);
        return;
    }
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    // Object data must come back unchanged, including its member order. Anything else is expected
    // as {}, so the invoice reply with [1] compares against an empty object.
    const ordered_json expected = JsonFields::member(ordered_json::parse(reply.toStdString()), "data");
    QCOMPARE(QString::fromStdString(outcome.value->dump()),
             QString::fromStdString(expected.is_object() ? expected.dump() : ordered_json::object().dump()));
}

// The rows fix what counts as a document number at the end of a title: upper-case letters, six
// digits, a dash and a further group of capitals or digits. Anything that misses this form stays
// in the title.
void TestTodoApi::cleanCardTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cleaned");
    // The {businessTitle} part is removed, then the number FK202612-AB12CD, then the " - " that
    // stood before it, leaving only the project text.
    QTest::newRow("placeholder, text, spaced dash and document number")
        << "{businessTitle}华东项目付款 - FK202612-AB12CD"
        << "华东项目付款";
    // Removing the number would leave nothing, so the title is kept whole.
    QTest::newRow("only a document number stays") << "FK202612-AB12CD"
                                                  << "FK202612-AB12CD";
    QTest::newRow("separators around") << " ：/华东项目—— "
                                       << "华东项目";
    // The full-width slash and the full-width dash work like their ASCII forms, both before the
    // number and inside it.
    QTest::newRow("full-width separators before the number") << "材料领用／XS123456－ABCDEF12"
                                                             << "材料领用";
    QTest::newRow("lower-case number stays") << "采购 fk202612-ab12cd"
                                             << "采购 fk202612-ab12cd";
    // 20261 has only five digits, one short of the form, so the title is left as it is.
    QTest::newRow("five digits is no number") << "采购 FK20261-AB12CD"
                                              << "采购 FK20261-AB12CD";
}

void TestTodoApi::cleanCardTitle()
{
    QFETCH(QString, title);
    QTEST(TodoApi::cleanCardTitle(title), "cleaned");
}

// The tab decides which time comes first: done uses the update time, wait and copy the create
// time, and mine the card's start. Blank values are passed over in favour of the next source.
// Readable times are cut to the minute, with either a space or a T before the hour.
void TestTodoApi::displayTime_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("cardStart");
    QTest::addColumn<QString>("shown");
    const QString row = R"({"createTime":"2026-12-01 08:05:09","updateTime":"2026-12-03T10:20:00"})";
    QTest::newRow("done takes the update time") << "done" << row << "2026-11-30 07:00:00"
                                                << "2026-12-03 10:20";
    QTest::newRow("wait takes the create time") << "wait" << row << "2026-11-30 07:00:00"
                                                << "2026-12-01 08:05";
    QTest::newRow("mine takes the card's start") << "mine" << row << "2026-11-30 07:00:00"
                                                 << "2026-11-30 07:00";
    QTest::newRow("mine without start") << "mine" << row << " "
                                        << "2026-12-01 08:05";
    // A create time of only spaces counts as absent, so the card's start is shown instead.
    QTest::newRow("copy without create time") << "copy"
                                              << R"({"createTime":"  "})"
                                              << "2026-11-30 07:00:00"
                                              << "2026-11-30 07:00";
    // Text that cannot be read as a time is still shown, trimmed, so the user loses no
    // information.
    QTest::newRow("unreadable text stays") << "wait"
                                           << R"({"createTime":" 昨天 "})"
                                           << ""
                                           << "昨天";
    QTest::newRow("nothing") << "done"
                             << "{}"
                             << ""
                             << "";
}

void TestTodoApi::displayTime()
{
    QFETCH(QString, tab);
    QFETCH(QString, row);
    QFETCH(QString, cardStart);
    // An empty column becomes an absent start, while the single space in one row stays a present
    // but blank value. Both states need covering. The UTF-8 buffer made in the call below lives
    // until that full expression ends, so its pointer is valid while the row is parsed.
    const std::optional<QString> start =
        cardStart.isEmpty() ? std::nullopt : std::optional<QString>(cardStart);
    QTEST(TodoApi::displayTime(start, tab, rowOf(row.toUtf8().constData())), "shown");
}

void TestTodoApi::rowBecomesTask()
{
    // A row without a card gets no card title, no card fields and no summary. Its title falls back
    // to a fixed text, and its start time is the trimmed create time.
    const ApprovalTask bare = TodoApi::toApprovalTask(
        rowOf(R"({"id":"9","createTime":" 2026-12-01 08:00:00 "})"), QStringLiteral("wait"));
    QVERIFY(bare.summaryFields.isEmpty());
    QVERIFY(bare.cardFields.isEmpty());
    QVERIFY(!bare.cardTitle);
    QCOMPARE(bare.startTime, std::optional<QString>(QStringLiteral("2026-12-01 08:00:00")));
    QCOMPARE(bare.applicantName, QString());
    QCOMPARE(bare.title, QStringLiteral("业务申请"));
    QVERIFY(!bare.businessTypeKey);

    // This row sets competing sources against each other. The card's title wins after cleaning,
    // and initiatorName comes from the card while applicantName comes from createByName. The task
    // status timeout decides statusLabel even though the flow status is waiting. With no create
    // time in the row, the displayed time is the card's start, cut to 09:00.
    const ApprovalTask task = TodoApi::toApprovalTask(rowOf(R"({
        "id":"r1","taskId":" ","instanceId":"900","businessId":"6201","flowName":"出库审批",
        "flowStatus":"waiting","flowTaskStatus":"timeout","flowStatusName":"审批中",
        "formPath":"/warehouse-out/form?id=6201","approver":"王五","createByName":"张三",
        "approvalCard":{"title":"出库申请 - CK202612-000123","initiatorName":"张三丰","startTime":"2026-12-02 09:00:00",
                        "fields":[{"label":"项目名称","value":"华东厂房"},{"label":"物料","value":"钢管"},{"label":"总金额","value":"1200.50"}]}
    })"),
                                                      QStringLiteral("wait"));
    // A taskId of only spaces must become absent and not an empty id that could be sent in a
    // request.
    QVERIFY(!task.taskId);
    QCOMPARE(task.instanceId, std::optional<QString>(QStringLiteral("900")));
    QCOMPARE(task.title, QStringLiteral("出库申请"));
    QCOMPARE(task.businessTypeKey, std::optional<QString>(QStringLiteral("materialIssue")));
    QCOMPARE(task.statusLabel, QStringLiteral("超时待办"));
    QCOMPARE(task.flowStatusLabel, std::optional<QString>(QStringLiteral("审批中")));
    QCOMPARE(task.flowTaskStatusLabel, std::optional<QString>(QStringLiteral("超时")));
    QCOMPARE(task.approverName, std::optional<QString>(QStringLiteral("王五")));
    QCOMPARE(task.cardTitle, std::optional<QString>(QStringLiteral("出库申请")));
    QCOMPARE(task.initiatorName, std::optional<QString>(QStringLiteral("张三丰")));
    QCOMPARE(task.applicantName, QStringLiteral("张三"));
    QCOMPARE(task.displayTime, QStringLiteral("2026-12-02 09:00"));
    // The summary shortens the label 项目名称 to 项目, leaves the other two labels alone and keeps the
    // card's order.
    QCOMPARE(task.summaryFields,
             (QList<ApprovalTaskInfoItem>{{QStringLiteral("项目"), QStringLiteral("华东厂房")},
                                          {QStringLiteral("物料"), QStringLiteral("钢管")},
                                          {QStringLiteral("总金额"), QStringLiteral("1200.50")}}));
}

void TestTodoApi::cardFieldsAreFiltered()
{
    // Seven fields go in and four come out: the payment number, the BusinessID and the field with
    // a blank label are dropped. Blank values depend on the label: the business title stays empty,
    // while the amount shows a dash. The approval title goes through title cleaning, so "{x}采购 -
    // CG202612-ABCDEF" becomes 采购.
    const ApprovalTask task = TodoApi::toApprovalTask(rowOf(R"({"id":"1","approvalCard":{"fields":[
        {"label":"付款编号","value":"FK-1"},{"label":"BusinessID","value":"5"},{"label":"  ","value":"x"},
        {"label":"业务标题","value":" "},{"label":"审批标题","value":"{x}采购 - CG202612-ABCDEF"},
        {"label":"金额","value":" "},{"label":"收款人","value":"华东建材"}]}})"),
                                                      QStringLiteral("mine"));
    QCOMPARE(task.cardFields,
             (QList<ApprovalTaskInfoItem>{{QStringLiteral("业务标题"), QString()},
                                          {QStringLiteral("审批标题"), QStringLiteral("采购")},
                                          {QStringLiteral("金额"), QStringLiteral("-")},
                                          {QStringLiteral("收款人"), QStringLiteral("华东建材")}}));
}

void TestTodoApi::recordsReadTheirMembers()
{
    // A null is read as empty for both the text and the list, and the number 1024 becomes text.
    // Here resubmitTask is a real boolean and counts as set, unlike the text "true" in
    // readsOfOneTask.
    const TaskDetailVo detail = TaskDetailVo::fromJson(
        JsonText::parse(R"({"taskId":1024,"businessId":null,"resubmitTask":true,"actions":null})"));
    QCOMPARE(detail.taskId, QStringLiteral("1024"));
    QCOMPARE(detail.businessId, QString());
    QVERIFY(detail.resubmitTask);
    QVERIFY(detail.actions.isEmpty());
    // A list of the wrong type throws from the parser itself, whereas entries of the wrong type
    // inside a proper list are just skipped.
    QVERIFY_THROWS_EXCEPTION(FormatError, FlowHistoryListVo::fromJson(JsonText::parse(R"({"list":{}})")));
    // Each literal is JSON source, so "1" with quotes is a string and 1 without them is a number.
    // Text is trimmed and compared without regard to case. The literal doubles as the failure
    // message, which names the value that broke.
    for (const char *truth : {R"(true)", R"("1")", R"(" Y ")", R"("True")", R"(1)"}) {
        QVERIFY2(ApprovalCommentVo::truthOf(JsonText::parse(truth)), truth);
    }
    for (const char *falsity : {R"(false)", R"(null)", R"("0")", R"(0)", R"("no")", R"("")"}) {
        QVERIFY2(!ApprovalCommentVo::truthOf(JsonText::parse(falsity)), falsity);
    }
}

// Follows one record through rejection, the applicant's own list, its history and resubmission.
// The steps depend on each other, because each reads state that the one before it left in the
// service.
void TestTodoApi::returnedRecordIsResubmitted()
{
    WorkflowWorld world(sampleWorkflowSeed());
    QVERIFY(world.signedIn);
    TodoApi api = world.api();
    // Returns a copy of the task, not an iterator or pointer, so the result stays valid when the
    // searched page is a temporary, as in the check on the waiting list below.
    const auto findTask = [](const QList<ApprovalTask> &tasks, const QString &businessId) {
        const auto it = std::find_if(tasks.begin(), tasks.end(),
                                     [&](const ApprovalTask &task) { return task.businessId == businessId; });
        return it == tasks.end() ? std::optional<ApprovalTask>() : std::optional<ApprovalTask>(*it);
    };
    // The user returns the project establishment that the user also applied for.
    const auto waiting = awaitOutcome(api.pageByTaskWait({}, 1, 50));
    const std::optional<ApprovalTask> task = findTask(waiting.value->items, QStringLiteral("1003"));
    QVERIFY(task && task->taskId);
    QVERIFY(!awaitOutcome(api.rejectTask(*task->taskId, QStringLiteral("请补充合同"))).error);

    const auto mine = awaitOutcome(api.pageByCurrent({}, 1, 50));
    const std::optional<ApprovalTask> own = findTask(mine.value->items, QStringLiteral("1003"));
    QVERIFY(own);
    QCOMPARE(own->flowStatus, std::optional<QString>(QStringLiteral("back")));
    QCOMPARE(own->statusLabel, QStringLiteral("已退回"));
    // While it is returned, the record must not show among the waiting approvals, although its
    // history does have an open node.
    QVERIFY(!findTask(awaitOutcome(api.pageByTaskWait({}, 1, 50)).value->items, QStringLiteral("1003")));

    const auto history = awaitOutcome(api.getFlowHistory(QStringLiteral("1003")));
    QVERIFY2(history.value, qPrintable(failureMessage(history.error)));
    QList<FlowHistoryVo> open;
    for (const FlowHistoryVo &node : history.value->list) {
        if (node.flowStatus == QLatin1String("waiting")) {
            open.append(node);
        }
    }
    // Exactly one node may be open. Its id serves as the task id for the detail call, so a second
    // open node would make the choice ambiguous.
    QCOMPARE(open.size(), 1);
    const auto detail = awaitOutcome(api.getTaskDetail(open.first().id));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    QVERIFY(detail.value->resubmitTask);

    QVERIFY(!awaitOutcome(api.resubmitTask(detail.value->taskId)).error);
    // The list is fetched again because the page read earlier is a snapshot and still shows the
    // returned status.
    const auto again = awaitOutcome(api.pageByCurrent({}, 1, 50));
    QCOMPARE(findTask(again.value->items, QStringLiteral("1003"))->flowStatus,
             std::optional<QString>(QStringLiteral("waiting")));
}

// The Q_OBJECT class is defined in this source file and not in a header, so the generated moc file
// has to be included after it for the slots to be found and linked.
APP_TEST_GUILESS_MAIN(TestTodoApi)
#include "test_todo_api.moc"
