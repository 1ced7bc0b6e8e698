/*
 * Exercises the desktop client for cost entry types: how it reads pages and details, checks forms
 * and queries, builds request bodies and turns bad replies into error messages. Most tests queue
 * canned JSON replies in a fake, run one API call to its outcome, then compare the decoded value
 * or error message and the calls the fake recorded. An empty call list is the proof that a refusal
 * happened before any request went out. The last test swaps the fake for a signed-in client
 * talking to a local HTTP service, and carries one record through list, detail, update and delete.
 */
#include "core/errors.h"
#include "cost_entry_type_test_doubles.h"
#include "features/cost_entries/types/desktop_cost_entry_type_api.h"

#include "service/cost_entry_type_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Builds a page of ten rows with ids 1 to 10, then overwrites the total. The total is a Json value
// so a caller can pass text such as "25" or a number such as 25.
Json tenRowsTotal(const Json &total)
{
    QStringList ids;
    for (int i = 1; i <= 10; ++i) {
        ids.append(QString::number(i));
    }
    Json body = costTypePage(ids, 0);
    body["total"] = total;
    return body;
}

// The spaces around the name are deliberate: bodiesAsEntered relies on them to show that the name
// is sent untrimmed. Entry type and status keep the values from blank(), which that test expects
// to be project_payment and enabled.
DesktopCostEntryTypeForm validForm()
{
    DesktopCostEntryTypeForm form = DesktopCostEntryTypeForm::blank();
    form.typeName = QStringLiteral(" 材料费 ");
    return form;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Renaming one of a pair without the other cuts the
// test off from its rows.
class TestDesktopCostEntryTypeApi final : public QObject
{
    Q_OBJECT

private slots:
    void readsAPageWithATextTotal();
    void pageFailures_data();
    void pageFailures();
    void sortOrderReading();
    void queryParameters();
    void queryRefusals_data();
    void queryRefusals();
    void detailChecksTheType();
    void formRules_data();
    void formRules();
    void bodiesAsEntered();
    void writeFailures();
    void deleteRefusals_data();
    void deleteRefusals();
    void labels_data();
    void labels();
    void overTheLocalService();
};

void TestDesktopCostEntryTypeApi::readsAPageWithATextTotal()
{
    auto fake = CostEntryTypeFake::create();
    // The total arrives as text and still has to come out as the number 25 below.
    fake->queued.append(tenRowsTotal("25"));
    const auto page = awaitOutcome(DesktopCostEntryTypeApi(fakeCostEntryTypeOperations(fake)).list({}));
    // Stops the test with the error text before the lines below dereference an empty value.
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QCOMPARE(page.value->rows.size(), 10);
    QCOMPARE(page.value->total, 25);
    QCOMPARE(page.value->rows.front().typeId, QStringLiteral("1"));
    QCOMPARE(fake->calls.front().path, QStringLiteral("/erp/base/cost-entry-type/list"));
}

// A code of -1 means that no body code is expected. The last column tells pageFailures which kind
// of exception the error must be, and for a FormatException the code is not compared.
void TestDesktopCostEntryTypeApi::pageFailures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("apiFailure");
    QString ten = QString::fromStdString(tenRowsTotal(25).dump());
    // The replacement edits the dumped text, so it depends on the dump having no space after the
    // colon. With no match the total would stay 25 and the page would be accepted.
    QTest::newRow("fractional total")
        << ten.replace(QStringLiteral("\"total\":25"), QStringLiteral("\"total\":25.5"))
        << "成本录入类型分页响应格式异常" << 200 << true;
    QTest::newRow("negative total") << R"({"code":200,"rows":[],"total":-1})"
                                    << "成本录入类型分页响应格式异常" << 200 << true;
    QTest::newRow("no rows") << R"({"code":200,"total":3})"
                             << "成本录入类型分页响应格式异常" << 200 << true;
    // A total of 30 leaves room for eleven rows, so the refusal comes from the row count: the
    // default query accepts ten, as readsAPageWithATextTotal shows.
    QTest::newRow("eleven rows")
        << QString::fromStdString(
               costTypePage({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, 30).dump())
        << "成本录入类型分页记录异常" << 200 << true;
    // Text "7" and number 7 count as the same identity, so this is a duplicate even though two
    // rows match the total of 2.
    QTest::newRow("text and number id") << R"({"code":200,"rows":[{"typeId":"7"},{"typeId":7}],"total":2})"
                                        << "成本录入类型分页记录异常" << 200 << true;
    QTest::newRow("more rows than total")
        << R"({"code":200,"rows":[{"typeId":"1"},{"typeId":"2"}],"total":1})"
        << "成本录入类型分页记录异常" << 200 << true;
    QTest::newRow("no code, no msg") << R"({"rows":[],"total":0})"
                                     << "获取成本录入类型失败" << -1 << true;
    // The code is text here and must still be read as 500, with the service's own message passed
    // on instead of the general one.
    QTest::newRow("service refusal") << R"({"code":"500","msg":"服务暂不可用"})"
                                     << "服务暂不可用" << 500 << true;
    // From here on the page itself is well formed and a single row fails to decode, which gives a
    // FormatException in place of an ApiException.
    QTest::newRow("row not an object") << R"({"code":200,"rows":[{"typeId":1},5],"total":2})"
                                       << "成本录入类型行格式异常" << -1 << false;
    QTest::newRow("row without id") << R"({"code":200,"rows":[{"typeId":" "}],"total":1})"
                                    << "成本录入类型缺少记录身份" << -1 << false;
    QTest::newRow("letters as sort order")
        << R"({"code":200,"rows":[{"typeId":1,"sortOrder":"abc"}],"total":1})"
        << "成本录入类型排序值异常" << -1 << false;
}

void TestDesktopCostEntryTypeApi::pageFailures()
{
    QFETCH(QString, body);
    QFETCH(int, code);
    QFETCH(bool, apiFailure);
    auto fake = CostEntryTypeFake::create();
    fake->queued.append(JsonText::parse(body.toUtf8()));
    const auto outcome = awaitOutcome(DesktopCostEntryTypeApi(fakeCostEntryTypeOperations(fake)).list({}));
    QVERIFY(outcome.error);
    // QTEST looks up the "message" column of the current row itself, which is why that column is
    // not fetched above.
    QTEST(failureMessage(outcome.error), "message");
    if (apiFailure) {
        // Turns the -1 marker from the data rows into an empty optional; 200 and 500 are compared
        // as they are.
        QCOMPARE(bodyCodeOf(outcome.error), code < 0 ? std::nullopt : std::optional<int>(code));
        QVERIFY(failureListText(outcome.error).startsWith(QStringLiteral("ApiException: ")));
    } else {
        QVERIFY(failureListText(outcome.error).startsWith(QStringLiteral("FormatException: ")));
    }
}

// The id is trimmed but the name keeps its spaces. A null sort order becomes an empty optional
// shown as empty text, while 1.5 and the text "3" are shown as "1.5" and "3".
void TestDesktopCostEntryTypeApi::sortOrderReading()
{
    const DesktopCostEntryType none = DesktopCostEntryType::fromJson(
        JsonText::parse(R"({"typeId":" 7 ","typeName":" 差旅 ","sortOrder":null})"));
    QCOMPARE(none.typeId, QStringLiteral("7"));
    QCOMPARE(none.typeName, QStringLiteral(" 差旅 "));
    QVERIFY(!none.sortOrder);
    QCOMPARE(costEntryTypeSortOrderText(none.sortOrder), QString());
    const DesktopCostEntryType fraction =
        DesktopCostEntryType::fromJson(JsonText::parse(R"({"typeId":7,"sortOrder":1.5})"));
    QCOMPARE(costEntryTypeSortOrderText(fraction.sortOrder), QStringLiteral("1.5"));
    const DesktopCostEntryType text =
        DesktopCostEntryType::fromJson(JsonText::parse(R"({"typeId":7,"sortOrder":"3"})"));
    QCOMPARE(costEntryTypeSortOrderText(text.sortOrder), QStringLiteral("3"));
}

void TestDesktopCostEntryTypeApi::queryParameters()
{
    DesktopCostEntryTypeQuery query;
    query = query.copyWith({.pageNum = 2,
                            .pageSize = 20,
                            .typeName = QStringLiteral(" 材料 "),
                            .entryType = QStringLiteral("admin_payment"),
                            .orderByColumn = QStringLiteral("sortOrder")});
    // A sort column without a direction is left out of the request, so orderByColumn is missing
    // here although the query has it set.
    const QueryParameters withoutDirection{
        {"pageNum", "2"}, {"pageSize", "20"}, {"typeName", " 材料 "}, {"entryType", "admin_payment"}};
    QCOMPARE(query.toQueryParameters(), withoutDirection);
    // Once a direction is set, the column and the direction both appear.
    query.isAsc = QStringLiteral("descending");
    query.status = QStringLiteral("enabled");
    const QueryParameters sorted{{"pageNum", "2"},       {"pageSize", "20"},
                                 {"typeName", " 材料 "}, {"entryType", "admin_payment"},
                                 {"status", "enabled"},  {"orderByColumn", "sortOrder"},
                                 {"isAsc", "descending"}};
    QCOMPARE(query.toQueryParameters(), sorted);
}

void TestDesktopCostEntryTypeApi::queryRefusals_data()
{
    QTest::addColumn<DesktopCostEntryTypeQuery>("query");
    QTest::addColumn<QString>("message");
    QTest::newRow("page 0") << DesktopCostEntryTypeQuery{}.withPage(0) << "分页参数无效";
    QTest::newRow("size 0") << DesktopCostEntryTypeQuery{}.copyWith({.pageSize = 0}) << "分页参数无效";
    // The direction is a valid one, so only the column can cause the refusal; the next row does
    // the reverse, with a known column and the short form "asc".
    QTest::newRow("column") << DesktopCostEntryTypeQuery{}.withOrderBy("createTime", "ascending")
                            << "不支持的排序列";
    QTest::newRow("direction") << DesktopCostEntryTypeQuery{}.withOrderBy("typeName", "asc")
                               << "排序方向无效";
}

void TestDesktopCostEntryTypeApi::queryRefusals()
{
    QFETCH(DesktopCostEntryTypeQuery, query);
    auto fake = CostEntryTypeFake::create();
    const auto outcome = awaitOutcome(DesktopCostEntryTypeApi(fakeCostEntryTypeOperations(fake)).list(query));
    QTEST(failureMessage(outcome.error), "message");
    QVERIFY(fake->calls.isEmpty());
}

void TestDesktopCostEntryTypeApi::detailChecksTheType()
{
    auto fake = CostEntryTypeFake::create();
    // The fake hands out replies in queue order, so these three must match the order of the detail
    // calls below. The first answers a request for 7 with record 8.
    fake->queued.append(costTypeDetail(QStringLiteral("8")));
    fake->queued.append(JsonText::parse(R"({"code":200,"data":[]})"));
    fake->queued.append(costTypeDetail(QStringLiteral("a/b")));
    const DesktopCostEntryTypeApi api(fakeCostEntryTypeOperations(fake));
    // The id is trimmed before it is used, so " 7 " asks for path 7, and the reply is then
    // compared with that id.
    QCOMPARE(failureMessage(awaitOutcome(api.detail(QStringLiteral(" 7 "))).error),
             QStringLiteral("成本录入类型详情与当前记录不一致"));
    QCOMPARE(fake->calls[0].path, QStringLiteral("/erp/base/cost-entry-type/7"));
    QCOMPARE(failureMessage(awaitOutcome(api.detail(QStringLiteral("7"))).error),
             QStringLiteral("成本录入类型详情响应格式异常"));
    const auto slashed = awaitOutcome(api.detail(QStringLiteral("a/b")));
    QVERIFY(slashed.value);
    // The slash is escaped as %2F so that the id stays one path segment.
    QCOMPARE(fake->calls[2].path, QStringLiteral("/erp/base/cost-entry-type/a%2Fb"));
    QCOMPARE(failureMessage(awaitOutcome(api.detail(QStringLiteral("  "))).error),
             QStringLiteral("缺少成本录入类型记录身份"));
    // The blank id was refused without a request, so the count stays at three.
    QCOMPARE(fake->calls.size(), 3);
}

// Each form but the last breaks one field of a valid form, so its message can only come from that
// field.
void TestDesktopCostEntryTypeApi::formRules_data()
{
    QTest::addColumn<DesktopCostEntryTypeForm>("form");
    QTest::addColumn<QString>("message");
    DesktopCostEntryTypeForm blankName = validForm();
    blankName.typeName = QStringLiteral("   ");
    DesktopCostEntryTypeForm noEntryType = validForm();
    noEntryType.entryType.clear();
    DesktopCostEntryTypeForm otherStatus = validForm();
    otherStatus.status = QStringLiteral("on");
    DesktopCostEntryTypeForm negative = validForm();
    negative.sortOrder = Decimal(-2);
    // Breaks four fields at once to pin the order of the checks: the name is reported first.
    DesktopCostEntryTypeForm all = blankName;
    all.entryType.clear();
    all.status.clear();
    all.sortOrder = Decimal(-1);
    QTest::newRow("blank name") << blankName << "类型名称不能为空";
    QTest::newRow("no entry type") << noEntryType << "请选择录入类型";
    QTest::newRow("other status") << otherStatus << "请选择状态";
    QTest::newRow("negative sort order") << negative << "排序不能小于零";
    QTest::newRow("name first") << all << "类型名称不能为空";
}

void TestDesktopCostEntryTypeApi::formRules()
{
    QFETCH(DesktopCostEntryTypeForm, form);
    auto fake = CostEntryTypeFake::create();
    const DesktopCostEntryTypeApi api(fakeCostEntryTypeOperations(fake));
    QTEST(failureMessage(awaitOutcome(api.create(form)).error), "message");
    // Create takes a form without an id and update needs one, so the id is set between the two
    // calls to leave the field rules as the reason for both refusals.
    form.typeId = QStringLiteral("5");
    QTEST(failureMessage(awaitOutcome(api.update(form)).error), "message");
    QVERIFY(fake->calls.isEmpty());
}

void TestDesktopCostEntryTypeApi::bodiesAsEntered()
{
    auto fake = CostEntryTypeFake::create();
    // Three replies for the three writes that get through; the refusals at the end must not use
    // any.
    fake->queued = {costTypeOk(), costTypeOk(), costTypeOk()};
    const DesktopCostEntryTypeApi api(fakeCostEntryTypeOperations(fake));
    DesktopCostEntryTypeForm form = validForm();
    form.sortOrder.reset();
    form.remark = QStringLiteral(" 备注 ");
    QVERIFY(!awaitOutcome(api.create(form)).error);
    QCOMPARE(fake->calls[0].method, QStringLiteral("POST"));
    QCOMPARE(fake->calls[0].path, QStringLiteral("/erp/base/cost-entry-type"));
    // Comparing the dumped text pins more than the values: the key order, a null sort order that
    // is sent and not dropped, the spaces in name and remark, and the absence of typeId on create.
    QCOMPARE(QString::fromStdString(fake->calls[0].body.dump()),
             QStringLiteral(R"({"typeName":" 材料费 ","entryType":"project_payment","sortOrder":null,)"
                            R"("status":"enabled","remark":" 备注 "})"));
    form.typeId = QStringLiteral("12");
    form.sortOrder = Decimal::parse(u"1.5");
    QVERIFY(!awaitOutcome(api.update(form)).error);
    QCOMPARE(fake->calls[1].method, QStringLiteral("PUT"));
    QCOMPARE(fake->calls[1].body["typeId"], Json("12"));
    QCOMPARE(fake->calls[1].body["sortOrder"], Json(1.5));
    form.sortOrder = Decimal(3);
    QVERIFY(!awaitOutcome(api.update(form)).error);
    // A whole sort order must go out as the integer 3, not 3.0, while 1.5 above stays a fraction.
    QVERIFY(fake->calls[2].body["sortOrder"].is_number_integer());

    // The form still carries id 12 from the update, which create refuses.
    const auto withId = awaitOutcome(api.create(form));
    QCOMPARE(failureMessage(withId.error), QStringLiteral("新增不能包含已有记录身份"));
    form.typeId = QStringLiteral(" ");
    QCOMPARE(failureMessage(awaitOutcome(api.update(form)).error),
             QStringLiteral("缺少成本录入类型记录身份"));
    QCOMPARE(fake->calls.size(), 3);
}

void TestDesktopCostEntryTypeApi::writeFailures()
{
    auto fake = CostEntryTypeFake::create();
    // A message of only spaces counts as missing, so the general text is used while code 500 is
    // kept. The second reply goes to the delete and shows its message passing through unchanged.
    fake->queued = {JsonText::parse(R"({"code":500,"msg":" "})"),
                    JsonText::parse(R"({"code":601,"msg":"类型名称已存在"})")};
    const DesktopCostEntryTypeApi api(fakeCostEntryTypeOperations(fake));
    const auto blank = awaitOutcome(api.create(validForm()));
    QCOMPARE(failureMessage(blank.error), QStringLiteral("成本录入类型操作失败"));
    QCOMPARE(bodyCodeOf(blank.error), std::optional<int>(500));
    const auto refused = awaitOutcome(api.removeMany({QStringLiteral("3")}));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("类型名称已存在"));
    QCOMPARE(bodyCodeOf(refused.error), std::optional<int>(601));
}

// Ids are joined with commas in the delete path, so an id such as "1,2" would read as two records.
// One bad id refuses the whole list, as "4" with a blank shows, and duplicates are found after
// trimming.
void TestDesktopCostEntryTypeApi::deleteRefusals_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("blank") << QStringList{QStringLiteral("4"), QStringLiteral(" ")};
    QTest::newRow("comma") << QStringList{QStringLiteral("1,2")};
    QTest::newRow("repeated after trimming") << QStringList{QStringLiteral("7"), QStringLiteral(" 7")};
}

void TestDesktopCostEntryTypeApi::deleteRefusals()
{
    QFETCH(QStringList, ids);
    auto fake = CostEntryTypeFake::create();
    const auto outcome =
        awaitOutcome(DesktopCostEntryTypeApi(fakeCostEntryTypeOperations(fake)).removeMany(ids));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("删除记录身份无效"));
    QVERIFY(fake->calls.isEmpty());
}

// Each code goes through both label functions, so a code known to one shows the fallback of the
// other. Empty text has its own label as an entry type but is simply unknown as a status.
void TestDesktopCostEntryTypeApi::labels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("entryType");
    QTest::addColumn<QString>("status");
    QTest::newRow("project") << "project_payment"
                             << "项目付款"
                             << "未知状态";
    QTest::newRow("admin") << "admin_payment"
                           << "综合付款"
                           << "未知状态";
    QTest::newRow("enabled") << "enabled"
                             << "未识别类型"
                             << "启用";
    QTest::newRow("disabled") << "disabled"
                              << "未识别类型"
                              << "停用";
    QTest::newRow("empty") << ""
                           << "未设置"
                           << "未知状态";
}

void TestDesktopCostEntryTypeApi::labels()
{
    QFETCH(QString, code);
    QTEST(costEntryTypeLabel(code), "entryType");
    QTEST(costEntryTypeStatusLabel(code), "status");
}

// The steps build on each other: the record found by name supplies the id for the detail, update
// and delete, and the form made from it is reused for the creates.
void TestDesktopCostEntryTypeApi::overTheLocalService()
{
    ApiFixture fixture(LocalService::Protocol::Http);
    auto routes = installCostEntryTypeRoutes(fixture.service, demoCostEntryTypes());
    QVERIFY(fixture.signIn());
    const DesktopCostEntryTypeApi api(ApiOperations::of(*fixture.client));

    DesktopCostEntryTypeQuery query;
    // Four records match but a page holds three, so total and row count must differ.
    query.pageSize = 3;
    query.entryType = QStringLiteral("admin_payment");
    query.orderByColumn = QStringLiteral("sortOrder");
    query.isAsc = QStringLiteral("descending");
    const auto page = awaitOutcome(api.list(query));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QCOMPARE(page.value->total, 4);
    QCOMPARE(page.value->rows.size(), 3);
    QCOMPARE(page.value->rows.front().typeName, QStringLiteral("招待费"));

    // The entry type filter from the first query still applies, so the name narrows an already
    // filtered list to one record.
    query.typeName = QStringLiteral("备用金");
    const auto named = awaitOutcome(api.list(query));
    QVERIFY(named.value);
    QCOMPARE(named.value->total, 1);
    const QString id = named.value->rows.front().typeId;
    const auto detail = awaitOutcome(api.detail(id));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    QCOMPARE(detail.value->entryType, QStringLiteral("admin_payment"));

    DesktopCostEntryTypeForm form = DesktopCostEntryTypeForm::fromRecord(*detail.value);
    form.remark = QStringLiteral("改过的备注");
    QVERIFY(!awaitOutcome(api.update(form)).error);
    // Reading the record again shows that the service stored the remark, not just that it accepted
    // the update.
    QCOMPARE(awaitOutcome(api.detail(id)).value->remark, QStringLiteral("改过的备注"));
    // With the id cleared the form counts as new, but it keeps the name of the existing record, so
    // the create fails on the duplicate name until the name is changed.
    form.typeId.clear();
    QCOMPARE(failureMessage(awaitOutcome(api.create(form)).error), QStringLiteral("类型名称已存在"));
    form.typeName = QStringLiteral("新类型");
    QVERIFY(!awaitOutcome(api.create(form)).error);
    // Counted after the create so that the new record is included and the delete accounts for the
    // whole difference of two.
    const std::size_t before = routes->types().size();
    QVERIFY(!awaitOutcome(api.removeMany({id, QStringLiteral("801")})).error);
    // Both ids travel in a single DELETE request, joined by a comma in the order given.
    QCOMPARE(
        fixture.service.requests("DELETE", "/erp/base/cost-entry-type/" + id.toStdString() + ",801").size(),
        std::size_t(1));
    QCOMPARE(routes->types().size(), before - 2);
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
APP_TEST_MAIN(TestDesktopCostEntryTypeApi)
#include "test_desktop_cost_entry_type_api.moc"
