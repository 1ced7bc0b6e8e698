/*
 * Drives the directory API against a local service and compares exact request targets, bodies and
 * failure texts. A world object holds the API, the service with its sample records and the set of
 * refused rights; each test function run builds a fresh one, so changed replies and rights do not
 * leak into the next. Calls go through helpers that wait for the task and turn its result into
 * text, which lets one table column hold either a success or a refusal. Where a call must be
 * refused early, the count of sent requests shows that the service was not reached.
 */
#include "core/errors.h"
#include "system_directory_world.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

using DirectoryKind = SystemDirectoryKind;
using DirectoryAction = SystemDirectoryAction;

// The text of a refusal for a missing right. It is the same whether the right was missing before
// the request or was withdrawn before the reply was taken.
const QString directoryChanged = QStringLiteral("Bad state: 当前会话或管理权限已变化");

// The defaults show up in the expected targets as pageNum=1 and pageSize=10, and the reply rows
// with eleven records count on the size of ten.
SystemAccessQuery directoryQuery(const SystemAccessFilters &filters, int page = 1, int size = 10)
{
    return SystemAccessQuery(page, size, filters);
}

// Joins the ids with commas and puts the total after a slash, so one row with id 1 and total 1
// gives 1/1. Ids and total are checked together this way.
QString directoryIdsOf(const SystemDirectoryPage &page)
{
    QStringList ids;
    for (const SystemDirectoryRecord &record : page.rows) {
        ids.append(record.id());
    }
    return ids.join(QLatin1Char(',')) + QLatin1Char('/') + QString::number(page.total);
}

// "id(label)" of the trees, children in brackets, a disabled node marked "!".
QString directoryShape(const QList<SystemTreeNode> &nodes)
{
    QStringList parts;
    for (const SystemTreeNode &node : nodes) {
        // Only the id and the mark are written for a node, then its children through a recursive
        // call. A disabled 104 with the child 105 becomes 104![105], and a leaf gets no brackets.
        QString part = node.id + (node.disabled ? QStringLiteral("!") : QString());
        if (!node.children.isEmpty()) {
            part += QLatin1Char('[') + directoryShape(node.children) + QLatin1Char(']');
        }
        parts.append(part);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

// The directory API against the local service: the query each kind sends or refuses, the replies it
// takes or refuses, the rights asked around every request, the department trees, deletes, exports and
// the editor with its saves.
class TestDesktopSystemDirectoryApi final : public QObject
{
    Q_OBJECT

private slots:
    void queries_data();
    void queries();
    void replies_data();
    void replies();
    void rightsAroundEveryRequest();
    void departmentTrees();
    void deletes_data();
    void deletes();
    void exports();
    void editorsAndSaves();
};

void TestDesktopSystemDirectoryApi::queries_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<SystemAccessFilters>("filters");
    // Holds the request target when the query is accepted and the failure text when it is refused;
    // the test tells them apart by the leading GET.
    QTest::addColumn<QString>("sent");
    using K = DirectoryKind;
    // The empty status is left out of the target, and the name is sent as percent-encoded UTF-8.
    QTest::newRow("posts") << int(K::posts) << SystemAccessFilters{{"postName", "会"}, {"status", ""}}
                           << "GET /system/post/list?pageNum=1&pageSize=10&postName=%E4%BC%9A";
    // Departments carry no page number or size, even though the query object has both.
    QTest::newRow("departments read whole") << int(K::departments) << SystemAccessFilters{{"deptName", "部"}}
                                            << "GET /system/dept/list?deptName=%E9%83%A8";
    QTest::newRow("both departments")
        << int(K::posts) << SystemAccessFilters{{"deptId", "101"}, {"belongDeptId", "102"}}
        << "Invalid argument(s): 部门范围不能与筛选部门同时提交";
    // An empty department filter does not count as set, so it neither clashes with the sidebar
    // department nor reaches the target.
    QTest::newRow("sidebar department")
        << int(K::posts) << SystemAccessFilters{{"deptId", ""}, {"belongDeptId", "101"}}
        << "GET /system/post/list?pageNum=1&pageSize=10&belongDeptId=101";
    QTest::newRow("data without a type")
        << int(K::dictionaryData) << SystemAccessFilters{} << "Invalid argument(s): 请先选择字典类型";
    // A time range needs both ends; one alone is refused before sending.
    QTest::newRow("begin only") << int(K::dictionaryTypes)
                                << SystemAccessFilters{{"params[beginTime]", "2024-03-01 00:00:00"}}
                                << "Invalid argument(s): 创建时间范围无效";
    // The begin lies one second after the end, the smallest step that turns the range around.
    QTest::newRow("begin after end") << int(K::dictionaryTypes)
                                     << SystemAccessFilters{{"params[beginTime]", "2024-03-02 00:00:00"},
                                                            {"params[endTime]", "2024-03-01 23:59:59"}}
                                     << "Invalid argument(s): 创建时间范围无效";
    // Equal ends are accepted, so the begin may be at or before the end. The brackets in the keys
    // are percent-encoded, and the two adjacent literals form one string.
    QTest::newRow("equal ends")
        << int(K::dictionaryTypes)
        << SystemAccessFilters{{"params[beginTime]", "2024-03-01"}, {"params[endTime]", "2024-03-01"}}
        << "GET /system/dict/type/list?pageNum=1&pageSize=10&params%5BbeginTime%5D=2024-03-01"
           "&params%5BendTime%5D=2024-03-01";
    // The key is refused although its value is empty, so keys are checked before empty values are
    // dropped. Posts accept the same key, which makes the allowed keys a matter of the kind.
    QTest::newRow("unknown key") << int(K::notices) << SystemAccessFilters{{"status", ""}}
                                 << "Invalid argument(s): 不支持的查询条件";
    // The filters here are valid. The test itself recognises this row by its name and asks for
    // page 0.
    QTest::newRow("bad page") << int(K::notices) << SystemAccessFilters{}
                              << "Invalid argument(s): 分页参数无效";
}

void TestDesktopSystemDirectoryApi::queries()
{
    QFETCH(int, kind);
    QFETCH(SystemAccessFilters, filters);
    QFETCH(QString, sent);
    SystemDirectoryWorld world;
    // Wrapping the tag in a QByteArray compares the characters and not the pointers. Renaming the
    // row in the table without changing this would send page 1 and fail the row.
    const bool badPage = QByteArray(QTest::currentDataTag()) == "bad page";
    const QString ended = directoryEnding(
        [&] { return world.api->list(DirectoryKind(kind), directoryQuery(filters, badPage ? 0 : 1)); });
    if (sent.startsWith(QLatin1String("GET"))) {
        QCOMPARE(ended, QStringLiteral("ok"));
        QCOMPARE(QString::fromStdString(world.lastTarget()), sent);
    } else {
        QCOMPARE(ended, sent);
        // The refusal must come before the service is reached, not from its answer.
        QCOMPARE(world.sent(), std::size_t(0));
    }
}

void TestDesktopSystemDirectoryApi::replies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("body");
    // Either the ids and total of an accepted page or the text of the failure.
    QTest::addColumn<QString>("ending");
    using K = DirectoryKind;
    const QString posts = QStringLiteral("GET /system/post/list");
    const QString depts = QStringLiteral("GET /system/dept/list");
    // Code and total may arrive as text and are read as numbers, and a numeric id comes out as
    // text.
    QTest::newRow("code as text") << int(K::posts) << posts
                                  << R"({"code":"200","rows":[{"postId":1}],"total":"1"})"
                                  << "1/1";
    // A reply without a code is a failure even with well-formed rows. With no message from the
    // service, the general read failure text is used.
    QTest::newRow("no code") << int(K::posts) << posts << R"({"rows":[],"total":0})"
                             << "ApiException: 系统管理读取失败 (statusCode: null, code: null)";
    // The message of the service replaces the general text, and its code is carried along. The
    // status code stays null because the failure lies in the body.
    QTest::newRow("service text") << int(K::posts) << posts << R"({"code":500,"msg":"岗位查询失败"})"
                                  << "ApiException: 岗位查询失败 (statusCode: null, code: 500)";
    // Eleven rows answer a request for ten, so the page is refused although the total matches the
    // rows.
    QTest::newRow("more rows than the page")
        << int(K::posts) << posts
        << R"({"code":200,"rows":[{"postId":1},{"postId":2},{"postId":3},{"postId":4},{"postId":5},{"postId":6},{"postId":7},{"postId":8},{"postId":9},{"postId":10},{"postId":11}],"total":11})"
        << "FormatException: 管理列表分页或身份异常";
    // The total counts the rows of the whole list, so it can never be less than the rows on one
    // page.
    QTest::newRow("total below the rows")
        << int(K::posts) << posts << R"({"code":200,"rows":[{"postId":1},{"postId":2}],"total":1})"
        << "FormatException: 管理列表分页或身份异常";
    QTest::newRow("total of letters") << int(K::posts) << posts << R"({"code":200,"rows":[],"total":"x"})"
                                      << "FormatException: 管理列表分页或身份异常";
    // A repeated id fails the whole page; the second row is not just dropped.
    QTest::newRow("one id twice") << int(K::posts) << posts
                                  << R"({"code":200,"rows":[{"postId":1},{"postId":1}],"total":2})"
                                  << "FormatException: 管理列表分页或身份异常";
    QTest::newRow("no identity") << int(K::posts) << posts
                                 << R"({"code":200,"rows":[{"postName":"x"}],"total":1})"
                                 << "FormatException: 管理记录缺少身份";
    QTest::newRow("rows not a list") << int(K::posts) << posts << R"({"code":200,"rows":{},"total":0})"
                                     << "FormatException: 系统管理列表格式异常";
    QTest::newRow("a row not an object") << int(K::posts) << posts << R"({"code":200,"rows":[1],"total":1})"
                                         << "FormatException: 系统管理响应格式异常";
    // The test asks for the type erp_payment_method, so a row naming another type does not belong
    // to the answer.
    QTest::newRow("data of another type")
        << int(K::dictionaryData) << QStringLiteral("GET /system/dict/data/list")
        << R"({"code":200,"rows":[{"dictCode":1,"dictType":"other"}],"total":1})"
        << "FormatException: 字典数据不属于当前类型";
    // Departments are read whole, so eleven rows pass with a page size of ten. The reply has no
    // total, and the number of rows stands in for it.
    QTest::newRow("departments over the page size")
        << int(K::departments) << depts
        << R"({"code":200,"data":[{"deptId":1},{"deptId":2},{"deptId":3},{"deptId":4},{"deptId":5},{"deptId":6},{"deptId":7},{"deptId":8},{"deptId":9},{"deptId":10},{"deptId":11}]})"
        << "1,2,3,4,5,6,7,8,9,10,11/11";
    // Department 2 names itself as its parent. Department 1 is a valid root, so one bad branch is
    // enough to fail the list.
    QTest::newRow("own parent")
        << int(K::departments) << depts
        << R"({"code":200,"data":[{"deptId":1,"parentId":0},{"deptId":2,"parentId":2}]})"
        << "FormatException: 部门树存在循环";
    // Here the loop takes two steps, from 1 to 2 and back, which a check for a node being its own
    // parent would miss.
    QTest::newRow("each other's parent")
        << int(K::departments) << depts
        << R"({"code":200,"data":[{"deptId":1,"parentId":2},{"deptId":2,"parentId":1}]})"
        << "FormatException: 部门树存在循环";
}

void TestDesktopSystemDirectoryApi::replies()
{
    QFETCH(int, kind);
    QFETCH(QString, route);
    QFETCH(QString, body);
    QFETCH(QString, ending);
    SystemDirectoryWorld world;
    world.reply(route.toStdString(), body.toUtf8().constData());
    // Dictionary data is refused without a type before anything is sent, so the prepared reply
    // would not be read at all.
    const SystemAccessFilters filters = DirectoryKind(kind) == DirectoryKind::dictionaryData
                                            ? SystemAccessFilters{{"dictType", "erp_payment_method"}}
                                            : SystemAccessFilters{};
    const auto outcome = awaitOutcome(world.api->list(DirectoryKind(kind), directoryQuery(filters)));
    // The value is read only when there is no error, since a failed outcome has none to
    // dereference.
    QCOMPARE(outcome.error ? failureListText(outcome.error) : directoryIdsOf(*outcome.value), ending);
}

void TestDesktopSystemDirectoryApi::rightsAroundEveryRequest()
{
    SystemDirectoryWorld world;
    // Without the kind's read right nothing is sent; with it but without the action's, neither.
    world.refuse(DirectoryKind::posts, DirectoryAction::read);
    QCOMPARE(directoryEnding([&] { return world.api->list(DirectoryKind::posts, directoryQuery({})); }),
             directoryChanged);
    world.allowAll();
    // Refreshing the dictionary cache asks for the delete right of the dictionary types, not for a
    // right of its own.
    world.refuse(DirectoryKind::dictionaryTypes, DirectoryAction::delete_);
    QCOMPARE(directoryEnding([&] { return world.api->refreshDictionaryCache(); }), directoryChanged);
    world.refuse(DirectoryKind::posts, DirectoryAction::create);
    QCOMPARE(directoryEnding([&] { return world.api->editor(DirectoryKind::posts, QString(), QString()); }),
             directoryChanged);
    // One count covers the three refused calls above, so none of them may have reached the
    // service.
    QCOMPARE(world.sent(), std::size_t(0));
    QCOMPARE(world.routes.directory->cacheRefreshes(), 0);

    // A right withdrawn while a read is under way fails the read although the service answered.
    world.allowAll();
    // The handler keeps its own copies of both handles, which still point to the state the world
    // uses. A right refused through the copy is therefore refused for the API as well.
    auto refusals = world.refused;
    const std::shared_ptr<SystemDirectoryRouteState> state = world.routes.directory;
    // The right goes while the request is being answered, and the answer itself is a normal one.
    // Only a check made after the reply can still fail this read.
    world.f.service.on("GET", "/system/notice/list", [refusals, state](const ServiceRequest &request) {
        refusals->insert({int(DirectoryKind::notices), int(DirectoryAction::read)});
        return state->handle(request, request.path);
    });
    QCOMPARE(directoryEnding([&] { return world.api->list(DirectoryKind::notices, directoryQuery({})); }),
             directoryChanged);
    // The request did go out, unlike the three refused before it, so the failure comes from the
    // second check.
    QCOMPARE(world.sent(), std::size_t(1));
}

void TestDesktopSystemDirectoryApi::departmentTrees()
{
    SystemDirectoryWorld world;
    const auto departments = awaitOutcome(world.api->departments(DirectoryKind::departments));
    QVERIFY(departments.value);
    // Department 100 is the root, 103 lies under 101, and the disabled 104 stays in the tree with
    // its child 105.
    QCOMPARE(directoryShape(*departments.value), QStringLiteral("100[101[103],102,104![105]]"));
    // Editing department 101 uses the route that excludes it. Its child 103 goes with it, so a
    // department cannot be offered its own branch as a parent.
    const auto excluded = awaitOutcome(
        world.api->departments(DirectoryKind::departments, DirectoryAction::edit, QStringLiteral("101")));
    QVERIFY(excluded.value);
    QCOMPARE(directoryShape(*excluded.value), QStringLiteral("100[102,104![105]]"));
    QCOMPARE(QString::fromStdString(world.lastTarget()), QStringLiteral("GET /system/dept/list/exclude/101"));
    // Posts read the same tree from a route of their own.
    const auto postTree = awaitOutcome(world.api->departments(DirectoryKind::posts));
    QVERIFY(postTree.value);
    QCOMPARE(directoryShape(*postTree.value), QStringLiteral("100[101[103],102,104![105]]"));
    QCOMPARE(QString::fromStdString(world.lastTarget()), QStringLiteral("GET /system/post/deptTree"));

    // Two departments of one id, or one without, fail the list.
    world.reply("GET /system/dept/list", R"({"code":200,"data":[{"deptId":1},{"deptId":1}]})");
    QCOMPARE(directoryEnding([&] { return world.api->departments(DirectoryKind::departments); }),
             QStringLiteral("FormatException: 部门树身份异常"));
    world.reply("GET /system/dept/list", R"({"code":200,"data":[{"deptId":1},{"deptName":"x"}]})");
    QCOMPARE(directoryEnding([&] { return world.api->departments(DirectoryKind::departments); }),
             QStringLiteral("FormatException: 部门树身份异常"));
}

void TestDesktopSystemDirectoryApi::deletes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("sent");
    using K = DirectoryKind;
    // Departments are deleted one at a time: two different ids are refused here, while a single
    // one passes in the last row.
    QTest::newRow("two departments") << int(K::departments) << QStringList{"103", "102"}
                                     << "Invalid argument(s): 删除记录无效";
    // A repeated id is refused, not merged into one.
    QTest::newRow("one post twice") << int(K::posts) << QStringList{"3", "3"}
                                    << "Invalid argument(s): 删除记录无效";
    QTest::newRow("none") << int(K::notices) << QStringList{} << "Invalid argument(s): 删除记录无效";
    // A list with a blank id is told apart from an empty list and ends with a text of its own.
    QTest::newRow("blank") << int(K::notices) << QStringList{" "} << "Invalid argument(s): 缺少记录身份";
    QTest::newRow("posts") << int(K::posts) << QStringList{"3", "4"} << "DELETE /system/post/3,4";
    // An id that is not wholly blank is sent exactly as given, so the leading space travels as
    // %20.
    QTest::newRow("a blank kept") << int(K::notices) << QStringList{" 1"} << "DELETE /system/notice/%201";
    QTest::newRow("a department") << int(K::departments) << QStringList{"103"} << "DELETE /system/dept/103";
}

void TestDesktopSystemDirectoryApi::deletes()
{
    QFETCH(int, kind);
    QFETCH(QStringList, ids);
    QFETCH(QString, sent);
    SystemDirectoryWorld world;
    const QString ended = directoryEnding([&] { return world.api->remove(DirectoryKind(kind), ids); });
    if (sent.startsWith(QLatin1String("DELETE"))) {
        // For accepted ids only the target is compared; how the call itself ended does not count
        // here.
        QCOMPARE(QString::fromStdString(world.lastTarget()), sent);
    } else {
        QCOMPARE(ended, sent);
        QCOMPARE(world.sent(), std::size_t(0));
    }
}

void TestDesktopSystemDirectoryApi::exports()
{
    SystemDirectoryWorld world;
    // A kind without an export says so, its export right asked or not.
    world.refuse(DirectoryKind::departments, DirectoryAction::export_);
    // The export right is refused for departments but not for notices, and both end with the same
    // text. Whether the kind has an export is therefore decided before the right is asked.
    for (const DirectoryKind kind : {DirectoryKind::departments, DirectoryKind::notices}) {
        QCOMPARE(directoryEnding([&] { return world.api->exportList(kind, directoryQuery({})); }),
                 QStringLiteral("Bad state: 当前页面不支持导出"));
    }
    QCOMPARE(world.sent(), std::size_t(0));
    // Page 2 with size 20 is asked for, yet the body below holds the name alone: an export leaves
    // out paging and empty filters.
    const auto bytes = awaitOutcome(world.api->exportList(
        DirectoryKind::posts, directoryQuery({{"postName", "会"}, {"status", ""}}, 2, 20)));
    QVERIFY2(bytes.value, qPrintable(bytes.error ? failureListText(bytes.error) : QString()));
    // A ZIP container, which spreadsheet files in the xlsx format are, starts with these two
    // letters.
    QVERIFY(bytes.value->startsWith("PK"));
    QCOMPARE(QString::fromStdString(world.lastTarget()), QStringLiteral("POST /system/post/export"));
    QCOMPARE(QString::fromStdString(world.lastBody()), QStringLiteral("postName=%E4%BC%9A"));
    world.refuse(DirectoryKind::posts, DirectoryAction::export_);
    QCOMPARE(directoryEnding([&] { return world.api->exportList(DirectoryKind::posts, directoryQuery({})); }),
             directoryChanged);
}

void TestDesktopSystemDirectoryApi::editorsAndSaves()
{
    SystemDirectoryWorld world;
    // A new post under a department, sent with POST and without its identity.
    const auto created =
        awaitOutcome(world.api->editor(DirectoryKind::posts, QString(), QStringLiteral("102")));
    // An empty id asks for a new record, and the third argument presets its department.
    QVERIFY(created.value);
    SystemDirectoryForm post = created.value->form;
    QCOMPARE(post.text(QStringLiteral("deptId")), QStringLiteral("102"));
    post.setText(QStringLiteral("postName"), QStringLiteral("主管"));
    post.setText(QStringLiteral("postCode"), QStringLiteral("lead"));
    // Written straight into the values with blanks around the digit. The body below must hold the
    // plain number 7, so saving trims and converts the order.
    post.values()["postSort"] = " 7 ";
    QCOMPARE(directoryEnding([&] { return world.api->save(post); }), QStringLiteral("ok"));
    QCOMPARE(QString::fromStdString(world.lastTarget()), QStringLiteral("POST /system/post"));
    // The comparison is exact, so the order of the keys counts too. Fields not filled in are still
    // sent, the remark as empty text and the status with its preset 0.
    QCOMPARE(
        QString::fromStdString(world.lastBody()),
        QStringLiteral(
            R"({"deptId":"102","postCode":"lead","postName":"主管","postCategory":"","postSort":7,"status":"0","remark":""})"));

    // An existing department keeps every key, travels with PUT and its identity, and offers its leaders.
    const auto edited =
        awaitOutcome(world.api->editor(DirectoryKind::departments, QStringLiteral("101"), QString()));
    QVERIFY2(edited.value, qPrintable(edited.error ? failureListText(edited.error) : QString()));
    QCOMPARE(edited.value->form.text(QStringLiteral("parentName")), QStringLiteral("总公司"));
    QCOMPARE(edited.value->leaders.size(), 1);
    QCOMPARE(edited.value->leaders.front().second, QStringLiteral("pm01"));
    // The form is saved just as it was loaded, so the body shows what an edit without changes
    // sends.
    QCOMPARE(directoryEnding([&] { return world.api->save(edited.value->form); }), QStringLiteral("ok"));
    QCOMPARE(QString::fromStdString(world.lastTarget()), QStringLiteral("PUT /system/dept"));
    // The identity is added after the ordinary fields, so it must close the body.
    QVERIFY(
        QString::fromStdString(world.lastBody()).endsWith(QStringLiteral(R"("status":"0","deptId":"101"})")));

    // Dictionary data needs its type; the notices bring their two dictionaries.
    QCOMPARE(directoryEnding(
                 [&] { return world.api->editor(DirectoryKind::dictionaryData, QString(), QString()); }),
             QStringLiteral("Invalid argument(s): 请先选择字典类型"));
    // Notices need neither an id nor a type to open an editor for a new record.
    const auto notice = awaitOutcome(world.api->editor(DirectoryKind::notices, QString(), QString()));
    QVERIFY(notice.value);
    QCOMPARE(notice.value->dictionaries.value(QStringLiteral("sys_notice_type")).size(), 2);
    QCOMPARE(notice.value->dictionaries.value(QStringLiteral("sys_notice_status")).front().second,
             QStringLiteral("正常"));

    // A lone parent stays choosable when the service leaves the department list empty.
    world.reply("GET /system/dept/list/exclude/103", R"({"code":200,"data":[]})");
    const auto lone =
        awaitOutcome(world.api->editor(DirectoryKind::departments, QStringLiteral("103"), QString()));
    QVERIFY(lone.value);
    // Department 103 lies under 101, so 101 is the one node left to choose. Its label cannot come
    // from the list, which is empty here.
    QCOMPARE(directoryShape(lone.value->departments), QStringLiteral("101"));
    QCOMPARE(lone.value->departments.front().label, QStringLiteral("工程部"));
    // A form of another kind is refused by the repository.
    QCOMPARE(
        directoryEnding([&] {
            return world.repository(DirectoryKind::posts).save(SystemDirectoryForm(DirectoryKind::notices));
        }),
        QStringLiteral("Invalid argument(s): 表单业务不一致"));
}

APP_TEST_GUILESS_MAIN(TestDesktopSystemDirectoryApi)
#include "test_desktop_system_directory_api.moc"
