/*
 * Checks workflow expression entries from the typed form to the stored record, by way of the form,
 * the API and the page controller. The form tests need no service: they compare the expression
 * built from component, method and parameters, and the JSON body to be saved. The others use a
 * SpelWorld, which starts a test service with seeded entries and signs in before it builds the
 * controller. API tests set a reply and compare the result or the request sent. Controller tests
 * hold replies back, to see what is refused or ignored while a read or a save is still running.
 */
#include "core/errors.h"
#include "features/workflow_admin/desktop_workflow_spel_controller.h"
#include "service/fault.h"
#include "service/workflow_admin_routes.h"

#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// The service, its routes and the controller for one test. The controller is the last member and
// so the first to be destroyed, before the fixture that owns the client beneath it.
struct SpelWorld
{
    ApiFixture f;
    std::shared_ptr<WorkflowAdminRouteState> routes;
    std::unique_ptr<DesktopWorkflowSpelController> controller;

    // The routes are in place before the service starts, and the sign-in comes before the
    // controller is built on the client.
    explicit SpelWorld(WorkflowAdminRoutesSeed seed = sampleWorkflowAdminSeed())
    {
        routes = installWorkflowAdminRoutes(f.service, std::move(seed));
        f.service.start();
        f.signIn();
        controller = std::make_unique<DesktopWorkflowSpelController>(
            DesktopWorkflowSpelRepository(DesktopWorkflowSpelApi(ApiOperations::of(*f.client))));
    }

    // Makes a separate API over the same client, so a test can call it without touching the
    // controller's state.
    const DesktopWorkflowSpelApi api() const { return DesktopWorkflowSpelApi(ApiOperations::of(*f.client)); }
    // Fixes the reply for a key such as "POST /workflow/spel", replacing one set before. The text
    // must be valid JSON, because parse() throws on anything else.
    void reply(const std::string &route, const QByteArray &body)
    {
        routes->change([&](WorkflowAdminRoutesSeed &seed) {
            seed.replies[route] = nlohmann::ordered_json::parse(body.toStdString());
        });
    }
    // Counts each request that is not a GET, so zero means that nothing was created, changed or
    // deleted.
    std::size_t writes() const
    {
        std::size_t count = 0;
        for (const ServiceRequest &request : f.service.requests()) {
            count += request.method == "GET" ? 0 : 1;
        }
        return count;
    }
    std::string lastTarget() const
    {
        const auto requests = f.service.requests();
        return requests.empty() ? std::string() : requests.back().method + " " + requests.back().target;
    }
    // The ids of the page in order, a slash and the total, such as "3,4/4"; an empty page of no
    // records reads "/0".
    QString rows() const
    {
        QStringList ids;
        for (const DesktopWorkflowSpel &spel : controller->rows()) {
            ids.append(spel.id);
        }
        return ids.join(QLatin1Char(',')) + QStringLiteral("/") + QString::number(controller->total());
    }
};

// Leaves id and remark at their defaults, so the form stands for a new entry until a test sets an
// id. Status "0" is one of the two that can be saved.
DesktopWorkflowSpelForm formOf(const QString &component, const QString &method, const QString &params,
                               const QString &status = QStringLiteral("0"))
{
    DesktopWorkflowSpelForm form;
    form.componentName = component;
    form.methodName = method;
    form.methodParams = params;
    form.status = status;
    return form;
}

// Seeds entries 1 to count that differ only in id and component name, so that page contents follow
// from the count and the page size.
WorkflowAdminRoutesSeed seedOf(int count)
{
    WorkflowAdminRoutesSeed seed;
    for (int i = 1; i <= count; ++i) {
        seed.spels.push_back(workflowSpelRecord(i, "c" + std::to_string(i), "m", "p"));
    }
    return seed;
}

} // namespace

// Each slot is a test run by Qt Test, and those with a _data slot run once per row. The tests
// share no state, since each one that needs the service starts its own.
class TestDesktopWorkflowSpel final : public QObject
{
    Q_OBJECT

private slots:
    void preview_data();
    void preview();
    void saveBody_data();
    void saveBody();
    void recordAndQuery();
    void listReplies_data();
    void listReplies();
    void refusalsBeforeSending_data();
    void refusalsBeforeSending();
    void deleteStepsBackFromAnEmptiedPage_data();
    void deleteStepsBackFromAnEmptiedPage();
    void controllerRefusals();
    void suspendWhileSavingReloadsNothing();
};

void TestDesktopWorkflowSpel::preview_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("preview");
    // Shown in place of an expression when something was typed but does not make one.
    const char *hint = "请填写组件名称和方法名";
    QTest::newRow("one parameter") << "spelRuleComponent"
                                   << "selectDeptLeaderById"
                                   << "deptId"
                                   << "#{@spelRuleComponent.selectDeptLeaderById(#deptId)}";
    // Names are trimmed, the parameters are split at commas and empty pieces are dropped. "deptId
    // , userId," therefore gives #deptId,#userId with no third parameter.
    QTest::newRow("blanks and a trailing comma")
        << " spelRuleComponent "
        << "selectDeptLeaderById"
        << "deptId , userId,"
        << "#{@spelRuleComponent.selectDeptLeaderById(#deptId,#userId)}";
    // Parameters are optional once component and method are there; the brackets stay.
    QTest::newRow("no parameter") << "spelRuleComponent"
                                  << "selectDeptLeaderById"
                                  << ""
                                  << "#{@spelRuleComponent.selectDeptLeaderById()}";
    // With neither component nor method, exactly one parameter makes a plain variable, written
    // ${...} instead of #{...}.
    QTest::newRow("a variable") << ""
                                << ""
                                << "deptId"
                                << "${deptId}";
    // Two parameters without a method cannot be one variable, so the hint appears.
    QTest::newRow("two variables") << ""
                                   << ""
                                   << "deptId, userId" << hint;
    // A component without a method is incomplete; the single parameter is not taken as a variable
    // in that case.
    QTest::newRow("no method") << "spelRuleComponent"
                               << ""
                               << "deptId" << hint;
    // No parameter is left after splitting, but the field is not blank as typed, so the hint
    // appears and not an empty preview.
    QTest::newRow("only commas and blanks") << ""
                                            << ""
                                            << " , ," << hint;
    // Fields that are empty or hold only blanks count as untouched, and the preview stays empty
    // without a hint.
    QTest::newRow("nothing") << ""
                             << " "
                             << ""
                             << "";
}

void TestDesktopWorkflowSpel::preview()
{
    QFETCH(QString, component);
    QFETCH(QString, method);
    QFETCH(QString, params);
    // viewSpel() reports an incomplete form through its text and does not throw, so it can be
    // called on half-typed input.
    QTEST(formOf(component, method, params).viewSpel(), "preview");
}

void TestDesktopWorkflowSpel::saveBody_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("status");
    // The body, or the failure's text form.
    QTest::addColumn<QString>("expected");
    // The typed texts are stored with their blanks, while viewSpel is built from the trimmed ones.
    // The comparison is on the dumped text, so the order of the keys counts as well.
    QTest::newRow("new, as typed, in order")
        << ""
        << " spelRuleComponent"
        << "deptId "
        << "1"
        << R"({"componentName":" spelRuleComponent","methodName":"m","methodParams":"deptId ",)"
           R"("viewSpel":"#{@spelRuleComponent.m(#deptId)}","status":"1","remark":"r"})";
    // The id is written only when the form has one, and then as the first key.
    QTest::newRow("with its id first")
        << "7"
        << "c"
        << ""
        << "0"
        << R"({"id":"7","componentName":"c","methodName":"m","methodParams":"",)"
           R"("viewSpel":"#{@c.m()}","status":"0","remark":"r"})";
    // Only "0" and "1" can be saved, although a record read from the service may carry another
    // status.
    QTest::newRow("another status") << ""
                                    << "c"
                                    << ""
                                    << "2"
                                    << "Invalid argument(s): 请选择正常或停用状态";
    // Names go into the expression as they stand, so a bracket, dot or # in one would change its
    // structure. Such a name is refused.
    QTest::newRow("a component of other characters")
        << ""
        << "c).x(#{T(java.lang.Runtime)"
        << ""
        << "0"
        << "Invalid argument(s): 组件名称、方法名和参数只能包含字母、数字、_ 和 $";
    // Each parameter is checked on its own: "ok" passes, but "1st" begins with a digit and fails
    // the whole form.
    QTest::newRow("a parameter led by a digit")
        << ""
        << "c"
        << "ok,1st"
        << "0"
        << "Invalid argument(s): 组件名称、方法名和参数只能包含字母、数字、_ 和 $";
    // A name may begin with $ or an underscore; a digit is fine after the first character.
    QTest::newRow("dollar and underscore")
        << ""
        << "$c_1"
        << "_p"
        << "0"
        << R"({"componentName":"$c_1","methodName":"m","methodParams":"_p",)"
           R"("viewSpel":"#{@$c_1.m(#_p)}","status":"0","remark":"r"})";
}

void TestDesktopWorkflowSpel::saveBody()
{
    QFETCH(QString, id);
    QFETCH(QString, component);
    QFETCH(QString, params);
    QFETCH(QString, status);
    DesktopWorkflowSpelForm form = formOf(component, QStringLiteral("m"), params, status);
    form.id = id;
    form.remark = QStringLiteral("r");
    QString written;
    // toJson() either returns the body or throws, and both ends are turned into text for the one
    // expected column.
    try {
        written = QString::fromStdString(form.toJson().dump());
    } catch (...) {
        written = failureListText(std::current_exception());
    }
    QTEST(written, "expected");

    // What makes no expression is not stored.
    for (const DesktopWorkflowSpelForm &empty :
         {formOf({}, {}, {}), formOf(QStringLiteral("c"), {}, {}), formOf({}, {}, QStringLiteral("a,b"))}) {
        // In the preview the first of these forms is blank and the other two show the hint. Saving
        // treats them alike and throws, so the hint can never be stored as an expression.
        QCOMPARE(thrownListText([&] { empty.toJson(); }),
                 QStringLiteral("Invalid argument(s): 请填写组件名称和方法名"));
    }
}

void TestDesktopWorkflowSpel::recordAndQuery()
{
    // Numbers for id and status become text and null becomes an empty text, while blanks inside
    // the component name are kept.
    const DesktopWorkflowSpel record = DesktopWorkflowSpel::fromJson(nlohmann::ordered_json::parse(
        R"({"id":12,"componentName":" c ","methodName":null,"methodParams":"a,b","viewSpel":"v","status":2})"));
    QCOMPARE(record.id, QStringLiteral("12"));
    QCOMPARE(record.componentName, QStringLiteral(" c "));
    QCOMPARE(record.methodName, QString());
    QCOMPARE(record.status, QStringLiteral("2"));
    // Only the name for display is trimmed; the stored one above still has its blanks.
    QCOMPARE(record.displayName(), QStringLiteral("c"));
    // An unknown status gets a label of its own and does not make the record unreadable.
    QCOMPARE(DesktopWorkflowSpel::statusLabel(record.status), QStringLiteral("未知状态"));
    QCOMPARE(DesktopWorkflowSpel::statusLabel(QStringLiteral("1")), QStringLiteral("停用"));
    QCOMPARE(
        thrownListText([] { DesktopWorkflowSpel::fromJson(nlohmann::ordered_json::parse(R"({"id":" "})")); }),
        QStringLiteral("FormatException: 流程表达式缺少记录身份"));
    // The form takes the record's texts but builds its own expression.
    const DesktopWorkflowSpelForm form = DesktopWorkflowSpelForm::fromRecord(record);
    // The status 2 is copied over unchanged, though toJson() would refuse it until another is
    // chosen.
    QCOMPARE(form.status, QStringLiteral("2"));
    // The record's "v" is not taken over. With a component, no method and the parameters a and b,
    // the form has nothing to build, so it shows the hint.
    QCOMPARE(form.viewSpel(), QStringLiteral("请填写组件名称和方法名"));

    SpelWorld w;
    DesktopWorkflowSpelQuery query;
    QVERIFY(awaitOutcome(w.api().list(query)).value);
    // No fixed status: stopped entries are listed too.
    QCOMPARE(w.lastTarget(), std::string("GET /workflow/spel/list?pageNum=1&pageSize=10"));
    // A filter is trimmed before it is sent, and one of blanks only is left out of the target.
    query.componentName = QStringLiteral(" spel ");
    query.methodName = QStringLiteral("  ");
    QVERIFY(awaitOutcome(w.api().list(query)).value);
    QCOMPARE(w.lastTarget(), std::string("GET /workflow/spel/list?pageNum=1&pageSize=10&componentName=spel"));
    // A page size of 0 is refused as an argument; it is not replaced by the default.
    query.pageSize = 0;
    QCOMPARE(callEnding([&] { return w.api().list(query); }),
             QStringLiteral("Invalid argument(s): 分页参数无效"));
}

void TestDesktopWorkflowSpel::listReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("expected");
    // Builds eleven rows of the form {"id":n}, joined by commas, one more than the page size of 10
    // used below.
    QByteArray eleven;
    for (int i = 1; i <= 11; ++i) {
        eleven += (i > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + "}";
    }
    // Code and total are accepted as text, and a row needs no more than its id.
    QTest::newRow("total as text") << QByteArray(R"({"code":"200","total":"2","rows":[{"id":1},{"id":2}]})")
                                   << 10 << "1,2/2";
    // The total of 11 agrees with the rows, so the page size of 10 alone makes this reply wrong.
    QTest::newRow("more rows than the page size")
        << R"({"code":200,"total":11,"rows":[)" + eleven + "]}" << 10
        << "ApiException: 流程表达式分页记录异常 (statusCode: null, code: null)";
    // Three rows fit the page size but not the total of 2, so the reply contradicts itself.
    QTest::newRow("more rows than the total")
        << QByteArray(R"({"code":200,"total":2,"rows":[{"id":1},{"id":2},{"id":3}]})") << 10
        << "ApiException: 流程表达式分页记录异常 (statusCode: null, code: null)";
    // The ids 1 and "1" are equal once both are text. Deletes and saves go by id, so a page must
    // not hold one twice.
    QTest::newRow("an id twice") << QByteArray(R"({"code":200,"total":2,"rows":[{"id":1},{"id":"1"}]})") << 10
                                 << "ApiException: 流程表达式分页记录异常 (statusCode: null, code: null)";
    // A missing code is a failure even if rows and total are fine; the msg is shown when there is
    // one, else the fallback of the next row.
    QTest::newRow("no code, a msg") << QByteArray(R"({"msg":"忙","total":0,"rows":[]})") << 10
                                    << "ApiException: 忙 (statusCode: null, code: null)";
    QTest::newRow("no code") << QByteArray(R"({"total":0,"rows":[]})") << 10
                             << "ApiException: 获取流程表达式失败 (statusCode: null, code: null)";
    // A wrong shape is an ApiException here as well, with no code, even though the reply itself
    // said 200.
    QTest::newRow("no rows") << QByteArray(R"({"code":200,"total":0})") << 10
                             << "ApiException: 流程表达式分页响应格式异常 (statusCode: null, code: null)";
    QTest::newRow("a row no object") << QByteArray(R"({"code":200,"total":1,"rows":["x"]})") << 10
                                     << "ApiException: 流程表达式行格式异常 (statusCode: null, code: null)";
}

void TestDesktopWorkflowSpel::listReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, pageSize);
    SpelWorld w;
    w.reply("GET /workflow/spel/list", body);
    DesktopWorkflowSpelQuery query;
    // The page size goes into the query because the reply is checked against it, not only sent
    // with it.
    query.pageSize = pageSize;
    const auto outcome = awaitOutcome(w.api().list(query));
    QString seen;
    if (outcome.value) {
        QStringList ids;
        for (const DesktopWorkflowSpel &spel : outcome.value->rows) {
            ids.append(spel.id);
        }
        seen = ids.join(QLatin1Char(',')) + QStringLiteral("/") + QString::number(outcome.value->total);
    } else {
        seen = failureListText(outcome.error);
    }
    QTEST(seen, "expected");
}

// The first column names a branch in the test below, so a new row needs a branch of its own; a
// name not found there runs the delete of two.
void TestDesktopWorkflowSpel::refusalsBeforeSending_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    QTest::newRow("detail of a blank id") << "detail"
                                          << "Invalid argument(s): 缺少流程表达式记录身份";
    // This one does reach the service: the failure comes from comparing the id in the reply with
    // the one asked for.
    QTest::newRow("detail of another record")
        << "other"
        << "ApiException: 流程表达式详情与当前记录不一致 (statusCode: null, code: null)";
    QTest::newRow("create with an id") << "create"
                                       << "Invalid argument(s): 新增不能包含已有记录身份";
    QTest::newRow("update without one") << "update"
                                        << "Invalid argument(s): 缺少流程表达式记录身份";
    QTest::newRow("delete of none") << "none"
                                    << "Invalid argument(s): 删除记录身份无效";
    QTest::newRow("delete with a comma") << "comma"
                                         << "Invalid argument(s): 删除记录身份无效";
    // A repeat is refused, not dropped, and it is found after trimming: "801" and " 801" are the
    // same id.
    QTest::newRow("delete of one twice") << "twice"
                                         << "Invalid argument(s): 删除记录身份无效";
    QTest::newRow("a refused write") << "refused"
                                     << "ApiException: 流程表达式操作失败 (statusCode: null, code: 500)";
    QTest::newRow("delete of two") << "two"
                                   << "ok";
}

void TestDesktopWorkflowSpel::refusalsBeforeSending()
{
    QFETCH(QString, call);
    SpelWorld w;
    const DesktopWorkflowSpelApi api = w.api();
    // A valid form without an id. The refused write therefore passes the local checks and fails
    // only on the service's answer.
    DesktopWorkflowSpelForm form = formOf(QStringLiteral("c"), QStringLiteral("m"), {});
    QString end;
    if (call == QLatin1String("detail")) {
        end = callEnding([&] { return api.detail(QStringLiteral(" ")); });
    } else if (call == QLatin1String("other")) {
        // " 801 " is trimmed for the path, so this route is hit, and the answer for 802 must not
        // be taken for it.
        w.reply("GET /workflow/spel/801", R"({"code":200,"data":{"id":802}})");
        end = callEnding([&] { return api.detail(QStringLiteral(" 801 ")); });
    } else if (call == QLatin1String("create")) {
        form.id = QStringLiteral("801");
        end = callEnding([&] { return api.create(form); });
    } else if (call == QLatin1String("update")) {
        // An id of blanks counts as none, so an update has no record to address.
        form.id = QStringLiteral("  ");
        end = callEnding([&] { return api.update(form); });
    } else if (call == QLatin1String("none")) {
        end = callEnding([&] { return api.removeMany({}); });
    } else if (call == QLatin1String("comma")) {
        end = callEnding([&] { return api.removeMany({QStringLiteral("801,802")}); });
    } else if (call == QLatin1String("twice")) {
        end = callEnding([&] { return api.removeMany({QStringLiteral("801"), QStringLiteral(" 801")}); });
    } else if (call == QLatin1String("refused")) {
        w.reply("POST /workflow/spel", R"({"code":500,"msg":""})");
        end = callEnding([&] { return api.create(form); });
    } else {
        end = callEnding([&] { return api.removeMany({QStringLiteral(" 801"), QStringLiteral("802")}); });
        // The ids are trimmed and joined by commas into a single request.
        QCOMPARE(w.lastTarget(), std::string("DELETE /workflow/spel/801,802"));
    }
    QTEST(end, "expected");
    // Failures that begin with "Invalid" are about the arguments and must come before anything is
    // sent. The ApiException rows need an answer, so they are left out of this check.
    if (end.startsWith(QLatin1String("Invalid"))) {
        QCOMPARE(w.f.service.requests().size(), std::size_t(0));
    }
}

void TestDesktopWorkflowSpel::deleteStepsBackFromAnEmptiedPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QString>("rowsAfter");
    QTest::addColumn<int>("pageAfter");
    // Five entries at two per page make the pages 1,2 and 3,4 and 5. Without 5 there are four
    // entries and no page 3, so page 2 is loaded.
    QTest::newRow("all of page 3") << 3 << QStringList{"5"} << "3,4/4" << 2;
    // There is no page before the first, so the number stays 1 and the following entries move up.
    QTest::newRow("all of page 1") << 1 << QStringList{"1", "2"} << "3,4/3" << 1;
    // Entry 4 is left on the page, so its number stays, and the reload brings 5 up beside it.
    QTest::newRow("some of page 2") << 2 << QStringList{"3"} << "4,5/4" << 2;
}

void TestDesktopWorkflowSpel::deleteStepsBackFromAnEmptiedPage()
{
    QFETCH(int, page);
    QFETCH(QStringList, deleted);
    SpelWorld w(seedOf(5));
    DesktopWorkflowSpelQuery query;
    query.pageNum = page;
    query.pageSize = 2;
    QVERIFY(!awaitOutcome(w.controller->apply(query)).error);
    // removeMany() ends only after its reload, so rows and page number can be compared right away.
    QCOMPARE(callEnding([&] { return w.controller->removeMany(deleted); }), QStringLiteral("ok"));
    QTEST(w.rows(), "rowsAfter");
    QTEST(w.controller->pageNum(), "pageAfter");
    QVERIFY(!w.controller->isMutating());
}

void TestDesktopWorkflowSpel::controllerRefusals()
{
    SpelWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    QCOMPARE(w.rows(), QStringLiteral("801,802,803,804/4"));
    // Only the entries of the page, each once.
    QCOMPARE(callEnding([&] { return w.controller->removeMany({QStringLiteral("999")}); }),
             QStringLiteral("Bad state: 当前无法删除，请重新选择记录"));
    // The controller refuses a repeated id as well, with the same message as for an id that is not
    // on the page.
    QCOMPARE(callEnding([&] {
                 return w.controller->removeMany({QStringLiteral("801"), QStringLiteral("801")});
             }),
             QStringLiteral("Bad state: 当前无法删除，请重新选择记录"));
    // A save needs the prepared form of the same id, once it is read.
    QCOMPARE(
        callEnding([&] { return w.controller->save(formOf(QStringLiteral("c"), QStringLiteral("m"), {})); }),
        QStringLiteral("Bad state: 当前无法保存，请重新加载表单"));
    w.f.service.fault("GET", "/workflow/spel/801", Fault::delay(150));
    // The answer is held back, so the save that follows finds a form still being read and is
    // refused, even though the ids agree.
    QCoro::Task<void> preparing = w.controller->prepareForm(QStringLiteral("801"));
    DesktopWorkflowSpelForm draft = formOf(QStringLiteral("c"), QStringLiteral("m"), {});
    draft.id = QStringLiteral("801");
    QCOMPARE(callEnding([&] { return w.controller->save(draft); }),
             QStringLiteral("Bad state: 当前无法保存，请重新加载表单"));
    QVERIFY(waitForTask(preparing));
    QCOMPARE(w.controller->form()->componentName, QStringLiteral("spelRuleComponent"));
    // The form was prepared for 801; a draft for 802 must not be saved through it.
    draft.id = QStringLiteral("802");
    QCOMPARE(callEnding([&] { return w.controller->save(draft); }),
             QStringLiteral("Bad state: 当前无法保存，请重新加载表单"));
    // A bad draft fails before anything is sent and keeps the form.
    draft.id = QStringLiteral("801");
    draft.status = QStringLiteral("9");
    // The id matches now, so the draft gets past the controller's check and fails on its status.
    // The form stays, so the input can be corrected and saved again.
    QCOMPARE(callEnding([&] { return w.controller->save(draft); }),
             QStringLiteral("Invalid argument(s): 请选择正常或停用状态"));
    QVERIFY(w.controller->form());
    QCOMPARE(w.writes(), std::size_t(0));

    // While a save runs, an apply changes nothing, not even the query.
    draft.status = QStringLiteral("1");
    w.f.service.fault("PUT", "/workflow/spel", Fault::delay(150));
    // The PUT is held for 150 ms, which keeps the save running during the apply below.
    QCoro::Task<void> saving = w.controller->save(draft);
    DesktopWorkflowSpelQuery other;
    other.componentName = QStringLiteral("x");
    // The apply ends without an error and without effect. Were the query changed, the reload after
    // the save would filter by "x".
    QVERIFY(!awaitOutcome(w.controller->apply(other)).error);
    QCOMPARE(w.controller->query().componentName, QString());
    QVERIFY(waitForTask(saving));
    // A successful save closes the form and reloads the page. The first row, 801, then shows the
    // expression built from the draft, #{@c.m()}.
    QVERIFY(!w.controller->form());
    QCOMPARE(w.controller->rows().front().viewSpel, QStringLiteral("#{@c.m()}"));

    // Two quick loads: only the second answer counts.
    w.f.service.fault("GET", "/workflow/spel/list", Fault::delay(150));
    DesktopWorkflowSpelQuery nothing;
    nothing.componentName = QStringLiteral("no such component");
    // The first request takes the delay and the second is answered before it. The late answer, for
    // a component that does not exist, would empty the page if it were applied.
    QCoro::Task<void> first = w.controller->apply(nothing);
    QVERIFY(!awaitOutcome(w.controller->apply(DesktopWorkflowSpelQuery())).error);
    QVERIFY(waitForTask(first));
    QCOMPARE(w.rows(), QStringLiteral("801,802,803,804/4"));
}

void TestDesktopWorkflowSpel::suspendWhileSavingReloadsNothing()
{
    SpelWorld w;
    QVERIFY(!awaitOutcome(w.controller->load()).error);
    // An empty id prepares the form for a new entry; without this step the save would be refused.
    QVERIFY(!awaitOutcome(w.controller->prepareForm(QString())).error);
    w.f.service.fault("POST", "/workflow/spel", Fault::delay(150));
    QCoro::Task<void> saving =
        w.controller->save(formOf(QStringLiteral("c"), QStringLiteral("m"), QStringLiteral("a")));
    // suspend() empties the page at once but does not end the save already under way, so
    // isMutating() stays true.
    w.controller->suspend();
    QVERIFY(w.controller->rows().isEmpty());
    QVERIFY(w.controller->isMutating());
    // Cleared here so that the count below covers only what is sent after the suspend.
    w.f.service.clearRequests();
    QVERIFY(waitForTask(saving));
    QVERIFY(!w.controller->isMutating());
    // A save normally reloads the list when it is done. After a suspend it must not, or the
    // emptied page would fill again.
    QCOMPARE(w.f.service.requestCount("GET", "/workflow/spel/list"), std::size_t(0));
    QVERIFY(w.controller->rows().isEmpty());
}

// The generated .moc is included after the class because Q_OBJECT is used in a .cpp; the
// meta-object it defines is what lets Qt Test find the slots.
APP_TEST_MAIN(TestDesktopWorkflowSpel)
#include "test_desktop_workflow_spel.moc"
