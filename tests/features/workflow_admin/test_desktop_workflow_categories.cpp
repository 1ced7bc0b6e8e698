/*
 * Tests the category record, its save form and the API calls against a local test service. Records
 * and forms are checked as plain conversions, from JSON and to JSON, without a service; list,
 * detail and write calls go through a signed-in client to seeded routes whose replies a case can
 * replace. Successes and failures are both turned into text, so one expected column covers either
 * ending and also fixes which check speaks first.
 */
#include "core/errors.h"
#include "features/workflow_admin/desktop_workflow_category_api.h"
#include "service/workflow_admin_routes.h"

#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A running service with the workflow routes, and a client signed in to it. Each case that builds
// one starts from a fresh seed, so replaced replies do not reach the next case.
struct CategoryWorld
{
    ApiFixture f;
    std::shared_ptr<WorkflowAdminRouteState> routes;

    explicit CategoryWorld(WorkflowAdminRoutesSeed seed = sampleWorkflowAdminSeed())
    {
        // The routes are installed before the service starts, and the sign-in comes last because
        // it needs the service to answer.
        routes = installWorkflowAdminRoutes(f.service, std::move(seed));
        f.service.start();
        f.signIn();
    }

    DesktopWorkflowCategoryApi api() const
    {
        return DesktopWorkflowCategoryApi(ApiOperations::of(*f.client));
    }
    // Replaces the answer of one route, keyed by method and path such as "GET
    // /workflow/category/list". The body must be valid JSON, as the parse throws otherwise; the
    // change goes through the route state's own function and not straight to the seed.
    void reply(const std::string &route, const QByteArray &body)
    {
        routes->change([&](WorkflowAdminRoutesSeed &seed) {
            seed.replies[route] = nlohmann::ordered_json::parse(body.toStdString());
        });
    }
    std::string lastTarget() const
    {
        const auto requests = f.service.requests();
        // Method and target of the latest request, query string included, or an empty text when
        // nothing was sent.
        return requests.empty() ? std::string() : requests.back().method + " " + requests.back().target;
    }
};

// Keeps id, parent and name exactly as given, blanks included, so that trimming and refusing are
// left to the code under test.
DesktopWorkflowCategoryForm categoryForm(const QString &id, const QString &parent, const QString &name,
                                         const QString &order = QStringLiteral("0"))
{
    DesktopWorkflowCategoryForm form;
    form.categoryId = id;
    form.parentId = parent;
    form.categoryName = name;
    form.orderNum = Decimal::fromText(order);
    return form;
}

} // namespace

class TestDesktopWorkflowCategories final : public QObject
{
    Q_OBJECT

private slots:
    void recordReading_data();
    void recordReading();
    void saveBody_data();
    void saveBody();
    void listReplies_data();
    void listReplies();
    void refusalsBeforeSending();
};

void TestDesktopWorkflowCategories::recordReading_data()
{
    QTest::addColumn<QByteArray>("row");
    // "id|parent|name|created|order", or the failure.
    QTest::addColumn<QString>("expected");
    // The number 12 becomes the text "12" and the parent " 3 " loses its blanks, but the name
    // keeps them: only the identities are trimmed in this row.
    QTest::newRow("numbers and blanks")
        << QByteArray(
               R"({"categoryId":12,"parentId":" 3 ","categoryName":" 人事 ","createTime":"t","orderNum":2.5})")
        << "12|3| 人事 |t|2.5";
    // Four bars separate five fields, so "4||||7" means an empty parent, name and creation time
    // with an order of 7.
    QTest::newRow("order as text, none absent")
        << QByteArray(R"({"categoryId":"4","orderNum":"7"})") << "4||||7";
    // A null order is allowed and stays empty; it is not read as 0.
    QTest::newRow("no order") << QByteArray(R"({"categoryId":"4","orderNum":null})") << "4||||";
    QTest::newRow("an order of letters") << QByteArray(R"({"categoryId":"4","orderNum":"abc"})")
                                         << "FormatException: 流程分类显示顺序格式异常";
    // Floating-point parsers often accept this word, yet an order has to be a finite number.
    QTest::newRow("NaN") << QByteArray(R"({"categoryId":"4","orderNum":"NaN"})")
                         << "FormatException: 流程分类显示顺序格式异常";
    // Well formed as a number, but refused like letters; written out in full it would have about a
    // thousand million digits.
    QTest::newRow("an absurd exponent") << QByteArray(R"({"categoryId":"4","orderNum":"1e999999999"})")
                                        << "FormatException: 流程分类显示顺序格式异常";
    // Both fields are wrong here, so the message shows which check comes first.
    QTest::newRow("the identity checked first")
        << QByteArray(R"({"categoryId":" ","orderNum":"abc"})") << "FormatException: 流程分类缺少记录身份";
}

void TestDesktopWorkflowCategories::recordReading()
{
    QFETCH(QByteArray, row);
    QString seen;
    try {
        // The fields are joined in the order the column comment names. A throw from the conversion
        // lands in the catch and becomes the failure text instead.
        const DesktopWorkflowCategory category = DesktopWorkflowCategory::fromJson(JsonText::parse(row));
        seen = QStringList{category.categoryId, category.parentId, category.categoryName, category.createTime,
                           category.orderText()}
                   .join(QLatin1Char('|'));
    } catch (...) {
        seen = failureListText(std::current_exception());
    }
    QTEST(seen, "expected");
}

void TestDesktopWorkflowCategories::saveBody_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("expected");
    // An empty id leaves the categoryId key out altogether. Parent and name are trimmed, and the
    // whole order is written as 0, not as 0.0 or as text.
    QTest::newRow("new, trimmed, whole order") << ""
                                               << " 100 "
                                               << " 采购 "
                                               << "0"
                                               << R"({"parentId":"100","categoryName":"采购","orderNum":0})";
    // With an id the key comes first, and 2.5 stays a JSON number with its decimal place.
    QTest::newRow("edit, decimal order")
        << "7"
        << "0"
        << "采购"
        << "2.5"
        << R"({"categoryId":"7","parentId":"0","categoryName":"采购","orderNum":2.5})";
    // Parent and name are both blank, and the parent's message wins.
    QTest::newRow("parent checked first") << ""
                                          << " "
                                          << " "
                                          << "0"
                                          << "Invalid argument(s): 请选择上级分类";
    QTest::newRow("blank name") << ""
                                << "0"
                                << " "
                                << "0"
                                << "Invalid argument(s): 请输入分类名称";
    // The limit includes 0, which the first row accepts; -1 can be parsed as a decimal and is
    // refused when the body is written.
    QTest::newRow("order below 0") << ""
                                   << "0"
                                   << "a"
                                   << "-1"
                                   << "Invalid argument(s): 排序必须为不小于 0 的数字";
}

void TestDesktopWorkflowCategories::saveBody()
{
    QFETCH(QString, id);
    QFETCH(QString, parent);
    QFETCH(QString, name);
    QFETCH(QString, order);
    QString written;
    try {
        // The dumped text is compared, so the order of the keys and the form of the numbers count
        // as well as the values.
        written = QString::fromStdString(categoryForm(id, parent, name, order).toJson().dump());
    } catch (...) {
        written = failureListText(std::current_exception());
    }
    QTEST(written, "expected");
    // A record without an order opens with 0.
    const DesktopWorkflowCategory bare =
        DesktopWorkflowCategory::fromJson(JsonText::parse(R"({"categoryId":"4"})"));
    QCOMPARE(DesktopWorkflowCategoryForm::fromRecord(bare).orderNum.toString(), QStringLiteral("0"));
}

void TestDesktopWorkflowCategories::listReplies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // The name is trimmed and then percent-encoded as UTF-8, one character giving three bytes. An
    // empty body keeps the seeded route's own answer.
    QTest::newRow("the service's order, a name trimmed")
        << " 人 " << QByteArray() << "GET /workflow/category/list?categoryName=%E4%BA%BA|210";
    // A name of blanks counts as no filter: the parameter is left out instead of being sent empty,
    // and the whole list comes back.
    QTest::newRow("a blank name sends none")
        << "  " << QByteArray() << "GET /workflow/category/list|100,110,111,112,120,200,210";
    // The text "200" is accepted as success like the number, and the numeric id 1 is read as "1".
    QTest::newRow("code as text") << "" << QByteArray(R"({"code":"200","data":[{"categoryId":1}]})")
                                  << "GET /workflow/category/list|1";
    // A missing code is a failure even though the data is a usable empty list.
    QTest::newRow("no code") << "" << QByteArray(R"({"data":[]})")
                             << "ApiException: 获取流程分类失败 (statusCode: null, code: null)";
    QTest::newRow("data no list") << "" << QByteArray(R"({"code":200,"data":{}})")
                                  << "ApiException: 流程分类列表响应格式异常 (statusCode: null, code: null)";
    // The wrong row is found when rows are read, so this is a FormatException, while a wrong reply
    // around them gives an ApiException. One bad row fails the whole list.
    QTest::newRow("a row no object") << "" << QByteArray(R"({"code":200,"data":[1]})")
                                     << "FormatException: 流程分类行格式异常";
}

void TestDesktopWorkflowCategories::listReplies()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, body);
    CategoryWorld w;
    if (!body.isEmpty()) {
        w.reply("GET /workflow/category/list", body);
    }
    const auto outcome = awaitOutcome(w.api().list(name));
    QString seen;
    // A value is present only when the call succeeded; otherwise the error is put into words.
    if (outcome.value) {
        QStringList ids;
        for (const DesktopWorkflowCategory &category : *outcome.value) {
            ids.append(category.categoryId);
        }
        seen = QString::fromStdString(w.lastTarget()) + QLatin1Char('|') + ids.join(QLatin1Char(','));
    } else {
        seen = failureListText(outcome.error);
    }
    QTEST(seen, "expected");
}

void TestDesktopWorkflowCategories::refusalsBeforeSending()
{
    CategoryWorld w;
    const DesktopWorkflowCategoryApi api = w.api();
    // A new category may not bring an identity; "7" would make it an edit. The update below needs
    // one, and blanks do not count as one.
    QCOMPARE(callEnding([&] {
                 return api.create(
                     categoryForm(QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("a")));
             }),
             QStringLiteral("Invalid argument(s): 新增不能包含已有记录身份"));
    QCOMPARE(callEnding([&] {
                 return api.update(
                     categoryForm(QStringLiteral(" "), QStringLiteral("0"), QStringLiteral("a")));
             }),
             QStringLiteral("Invalid argument(s): 缺少流程分类记录身份"));
    QCOMPARE(callEnding([&] { return api.remove(QStringLiteral("  ")); }),
             QStringLiteral("Invalid argument(s): 缺少流程分类记录身份"));
    QCOMPARE(callEnding([&] { return api.detail(QStringLiteral("")); }),
             QStringLiteral("Invalid argument(s): 缺少流程分类记录身份"));
    // Counts all requests, so none of the four refused calls reached the service. It has to stand
    // before the first call that is really sent.
    QCOMPARE(w.f.service.requestCount(), std::size_t(0));
    // The answer describes 111 although 110 was asked for. Taking it would put another record into
    // the edit form.
    w.reply("GET /workflow/category/110", R"({"code":200,"data":{"categoryId":111}})");
    QCOMPARE(callEnding([&] { return api.detail(QStringLiteral("110")); }),
             QStringLiteral("ApiException: 流程分类详情与当前记录不一致 (statusCode: null, code: null)"));
    w.reply("GET /workflow/category/120", R"({"code":200,"data":[]})");
    QCOMPARE(callEnding([&] { return api.detail(QStringLiteral("120")); }),
             QStringLiteral("ApiException: 流程分类详情响应格式异常 (statusCode: null, code: null)"));
    // The service's refusals pass on: a category holding others, a write without a message.
    QCOMPARE(callEnding([&] { return api.remove(QStringLiteral("100")); }),
             QStringLiteral("ApiException: 存在下级分类,不允许删除 (statusCode: null, code: 500)"));
    // An empty message is replaced by a general one, while the service's code 501 is kept in the
    // failure.
    w.reply("PUT /workflow/category", R"({"code":501,"msg":""})");
    QCOMPARE(callEnding([&] {
                 return api.update(
                     categoryForm(QStringLiteral("210"), QStringLiteral("200"), QStringLiteral("人事")));
             }),
             QStringLiteral("ApiException: 流程分类操作失败 (statusCode: null, code: 501)"));
    QCOMPARE(callEnding([&] {
                 return api.create(
                     categoryForm({}, QStringLiteral("200"), QStringLiteral("财务"), QStringLiteral("1.5")));
             }),
             QStringLiteral("ok"));
    // The last POST is the accepted creation: no categoryId key, and the order as the number 1.5.
    QCOMPARE(w.f.service.requests("POST", "/workflow/category").back().body,
             std::string(R"({"parentId":"200","categoryName":"财务","orderNum":1.5})"));
}

APP_TEST_MAIN(TestDesktopWorkflowCategories)
#include "test_desktop_workflow_categories.moc"
