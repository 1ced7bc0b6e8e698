/*
 * Runs the user picker's API and controller against canned JSON, with no network. A test fills a
 * path-to-body map, hands the resulting operations to the API or to a controller built on it,
 * awaits the call and then checks the result, the error text or the recorded query. The map and
 * the query list are shared with the operations already handed out, so a reply can be swapped
 * between two calls.
 */
#include "core/errors.h"
#include "features/user_picker/desktop_user_selection_controller.h"
#include "features/user_picker/user_selection_api.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

QCoro::Task<Json> reply(Json body)
{
    // The body is a by-value parameter, so it lives in the coroutine frame and outlasts the lambda
    // call that started the task.
    co_return body;
}

// Answers every GET with the body for its path and records the query.
struct ScriptedGet
{
    std::shared_ptr<QMap<QString, Json>> bodies = std::make_shared<QMap<QString, Json>>();
    std::shared_ptr<QList<QueryParameters>> queries = std::make_shared<QList<QueryParameters>>();

    ApiOperations operations() const
    {
        // The lambda captures the two pointers rather than this, so it keeps the containers alive
        // even when the ScriptedGet is destroyed first.
        auto bodiesCopy = bodies;
        auto queriesCopy = queries;
        ApiOperations operations;
        operations.rawGet = [bodiesCopy, queriesCopy](QString path, QueryParameters query) {
            queriesCopy->append(query);
            // An unscripted path gives a default-constructed Json rather than an error here, so a
            // test must insert the paths it relies on.
            return reply(bodiesCopy->value(path));
        };
        return operations;
    }
};

} // namespace

class TestDesktopUserSelection final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs this with pages() by name and runs that slot once for each row.
    void pages_data();
    void pages();
    void queryAlwaysCarriesEveryFilter();
    void departments();
    void selectionToggles();
};

void TestDesktopUserSelection::pages_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("count");
    // A total of 3 with one row passes, since count is compared with the rows on this page. The
    // empty nickName is accepted, whereas the single space in the last case is refused.
    QTest::newRow("rows and total")
        << R"({"code":200,"rows":[{"userId":7,"userName":"a","nickName":""}],"total":3})"
        << "" << 1;
    // Code and total may be text, and the page may sit under data.
    QTest::newRow("page in data") << R"({"code":"0","data":{"rows":[],"total":"0"}})"
                                  << "" << 0;
    QTest::newRow("no total") << R"({"code":200,"rows":[]})"
                              << "用户分页数据格式异常，请重试" << 0;
    QTest::newRow("failed envelope") << R"({"code":500,"msg":"忙"})"
                                     << "忙" << 0;
    QTest::newRow("no code") << R"({"rows":[],"total":0})"
                             << "用户加载失败" << 0;
    QTest::newRow("row not an object") << R"({"code":200,"rows":[1],"total":1})"
                                       << "用户数据格式异常，请重试" << 0;
    // The number 7 and the text "7" give the same id, so the whole page is refused.
    QTest::newRow("duplicate id")
        << R"({"code":200,"rows":[{"userId":7,"userName":"a"},{"userId":"7","userName":"b"}],"total":2})"
        << "用户身份数据异常，请重试" << 0;
    QTest::newRow("blank nick name")
        << R"({"code":200,"rows":[{"userId":7,"userName":"a","nickName":" "}],"total":1})"
        << "用户身份数据异常，请重试" << 0;
}

void TestDesktopUserSelection::pages()
{
    QFETCH(QString, body);
    QFETCH(QString, error);
    QFETCH(int, count);
    ScriptedGet get;
    get.bodies->insert(QStringLiteral("/system/selector/user/list"), JsonText::parse(body.toUtf8()));
    const UserSelectionApi api(get.operations());
    const auto outcome = awaitOutcome(api.loadUsers({}, 1, 10, {}, {}));
    QCOMPARE(failureMessage(outcome.error), error);
    // On failure there is no value to read, so the 0 in the failing cases is not compared.
    if (error.isEmpty()) {
        QCOMPARE(outcome.value->users.size(), count);
    }
}

void TestDesktopUserSelection::queryAlwaysCarriesEveryFilter()
{
    ScriptedGet get;
    get.bodies->insert(QStringLiteral("/system/selector/user/list"),
                       JsonText::parse(R"({"code":200,"rows":[],"total":0})"));
    DesktopUserSelectionController controller(
        std::make_shared<UserSelectionRepository>(UserSelectionApi(get.operations())));
    awaitOutcome(controller.search(QStringLiteral(" li "), QString()));
    awaitOutcome(controller.changeDepartment(QStringLiteral("101")));
    const QueryParameters last = get.queries->last();
    QStringList keys;
    for (const auto &entry : last) {
        keys.append(entry.first);
    }
    // Comparing the ordered keys first pins down the positions 2 and 4 read below. The search for
    // " li " is sent trimmed and survives the change of department.
    QCOMPARE(keys, QStringList({"pageNum", "pageSize", "userName", "phonenumber", "deptId"}));
    QCOMPARE(last.at(2).second, QStringLiteral("li"));
    QCOMPARE(last.at(4).second, QStringLiteral("101"));
    awaitOutcome(controller.reset());
    // Reset empties deptId but keeps its key in the query.
    QCOMPARE(get.queries->last().at(4).second, QString());
}

void TestDesktopUserSelection::departments()
{
    ScriptedGet get;
    // The bare 3 among the children is not an object. It is dropped without failing the tree,
    // which leaves one child.
    get.bodies->insert(QStringLiteral("/system/selector/dept/tree"),
                       JsonText::parse(R"({"code":200,"data":[{"id":1,"label":"总部","disabled":true,
                           "children":[{"id":2,"label":"工程部"},3]}]})"));
    const UserSelectionApi api(get.operations());
    const auto outcome = awaitOutcome(api.loadDepartments());
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.value->first().id, QStringLiteral("1"));
    QVERIFY(outcome.value->first().disabled);
    QCOMPARE(outcome.value->first().children.size(), 1);
    get.bodies->insert(QStringLiteral("/system/selector/dept/tree"),
                       JsonText::parse(R"({"code":200,"data":{}})"));
    QCOMPARE(failureMessage(awaitOutcome(api.loadDepartments()).error),
             QStringLiteral("部门数据格式异常，请重试"));
}

void TestDesktopUserSelection::selectionToggles()
{
    ScriptedGet get;
    get.bodies->insert(QStringLiteral("/system/selector/user/list"),
                       JsonText::parse(R"({"code":200,"rows":[{"userId":7,"userName":"li"}],"total":1})"));
    get.bodies->insert(QStringLiteral("/system/selector/dept/tree"),
                       JsonText::parse(R"({"code":200,"data":[]})"));
    SelectableUser current;
    current.userId = QStringLiteral("7");
    current.userName = QStringLiteral("li");
    DesktopUserSelectionController controller(
        std::make_shared<UserSelectionRepository>(UserSelectionApi(get.operations())), current);
    awaitOutcome(controller.initialize());
    QCOMPARE(controller.users().size(), 1);
    // Selecting the current user again clears the choice, and a further call restores it: 7, none,
    // 7.
    controller.select(controller.users().first());
    QVERIFY(!controller.initialSelection());
    controller.select(controller.users().first());
    QCOMPARE(controller.initialSelection()->userId, QStringLiteral("7"));
    // A user with an id but no name is ignored, so 7 stays selected.
    SelectableUser nameless;
    nameless.userId = QStringLiteral("9");
    controller.select(nameless);
    QCOMPARE(controller.initialSelection()->userId, QStringLiteral("7"));
}

// Q_OBJECT is used in a source file, so the moc output must be included after the class.
APP_TEST_MAIN(TestDesktopUserSelection)
#include "test_desktop_user_selection.moc"
