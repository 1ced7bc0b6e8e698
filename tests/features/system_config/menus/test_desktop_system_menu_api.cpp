/*
 * Checks the menu administration client against a local scripted service: which request each call
 * sends, how replies are judged, and what is refused before anything is sent. Each test builds a
 * fresh world that holds the service, a signed-in client and a set of switchable rights. Calls are
 * boiled down to short texts, either the request and its result or the text of the failure, so
 * that a table row can state the whole outcome. The number of requests received tells a local
 * refusal from one by the service. The last tests cover the parent choices of the editor and the
 * effect of saving and deleting on the service's own records.
 */
#include "core/errors.h"
#include "features/system_config/menus/desktop_system_menu_api.h"

#include "service/system_menu_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// What the shell's check answers: each action's right, and every right gone once `gone` says so.
struct MenuApiRights
{
    bool read = true;
    bool create = true;
    bool edit = true;
    bool remove = true;
    // This is a function and not a flag so that the answer can change while a request is under
    // way, for example once the service has received it.
    std::function<bool()> gone = [] { return false; };
};

// Setup order matters: the routes are installed before the service starts, and the client signs in
// before the scoped API is built from its scope. The fixture is declared first and is therefore
// destroyed last, after the API that uses its client.
struct MenuApiWorld
{
    ApiFixture f;
    std::shared_ptr<SystemAccessRouteState> routes;
    // The rights are shared with the check inside the API, so a test can change them after
    // construction and the next check sees the new values.
    std::shared_ptr<MenuApiRights> rights = std::make_shared<MenuApiRights>();
    // Optional because the API cannot be built until the constructor body has started the service
    // and signed in.
    std::optional<DesktopSystemMenuApi> api;

    MenuApiWorld()
    {
        SystemAccessRoutesSeed seed = sampleSystemAccessSeed();
        seed.menuRecords = sampleSystemMenuRecords();
        routes = installSystemAccessRoutes(f.service, std::move(seed));
        installSystemMenuRoutes(f.service, routes);
        f.service.start();
        f.signIn();
        // The check captures its own shared pointer instead of this world, so it stays valid
        // wherever the API carries it.
        const std::shared_ptr<MenuApiRights> kept = rights;
        api.emplace(DesktopSystemMenuApi::scoped(
            [kept](SystemMenuAction action) {
                // Tested before the single rights, so a withdrawn session refuses each action
                // whatever the flags say.
                if (kept->gone()) {
                    return false;
                }
                switch (action) {
                case SystemMenuAction::read:
                    return kept->read;
                case SystemMenuAction::create:
                    return kept->create;
                case SystemMenuAction::edit:
                    return kept->edit;
                case SystemMenuAction::delete_:
                    return kept->remove;
                }
                // Reached only by a value outside the four named actions, which is refused.
                // Leaving out a default case lets a compiler point out an action added to the enum
                // later.
                return false;
            },
            *f.scope(), *f.client));
    }

    // The route is given as the method and path together, such as "GET /system/menu/list". The
    // body is parsed here, so a scripted reply must be valid JSON even when its content is meant
    // to be wrong.
    void reply(const std::string &route, const QByteArray &body)
    {
        routes->change([&](SystemAccessRoutesSeed &seed) {
            seed.replies[route] = nlohmann::ordered_json::parse(body.toStdString());
        });
    }
    // Tests compare this with 0 after a local refusal, so setting up the world and signing in must
    // not add requests of their own to this service.
    std::size_t sent() const { return f.service.requests().size(); }
    QString lastTarget() const
    {
        const auto requests = f.service.requests();
        return requests.empty()
                   ? QString()
                   : QString::fromStdString(requests.back().method + " " + requests.back().target);
    }
    QString lastBody() const
    {
        const auto requests = f.service.requests();
        return requests.empty() ? QString() : QString::fromStdString(requests.back().body);
    }
};

// Takes a callable and not a finished task, so that an exception thrown while the call is being
// made is caught here as well. Either way the result is "ok" or the failure's text.
template <typename Make>
QString menuApiEnding(Make make)
{
    try {
        auto outcome = awaitOutcome(make());
        return outcome.error ? failureListText(outcome.error) : QStringLiteral("ok");
    } catch (...) {
        return failureListText(std::current_exception());
    }
}

// Keeps the order of the records, so the expected texts check sorting as well as content.
QString menuApiIdsOf(const QList<SystemMenuRecord> &records)
{
    QStringList ids;
    for (const SystemMenuRecord &record : records) {
        ids.append(record.id());
    }
    return ids.join(QLatin1Char(','));
}

// A leaf is written as its id and a parent as its id with the children in brackets, so directory 2
// with the menus 200 and 201 reads as 2(200 201).
QString menuApiShapeOf(const QList<SystemTreeNode> &nodes)
{
    QStringList parts;
    for (const SystemTreeNode &node : nodes) {
        parts.append(node.children.isEmpty() ? node.id : node.id + "(" + menuApiShapeOf(node.children) + ")");
    }
    return parts.join(QLatin1Char(' '));
}

// One text serves all the cases of lost rights, whether the right was missing from the start or
// went away during the request.
const QString menuApiChanged = QStringLiteral("Bad state: 菜单管理会话或权限已变化");

// The API, name and status are taken by value because the coroutine may be suspended after the
// caller's expression has ended. The result goes through a pointer that must outlive the task, and
// it stays empty when the call fails.
QCoro::Task<void> menuApiListInto(DesktopSystemMenuApi api, QString name, QString status,
                                  std::optional<QList<SystemMenuRecord>> *out)
{
    *out = co_await api.list(SystemMenuAction::read, std::move(name), std::move(status));
}

// The call's menuApiEnding without its value.
template <typename T>
QCoro::Task<void> menuApiDropped(QCoro::Task<T> task)
{
    // The task is held by value, which keeps it alive in this coroutine while it is awaited. Its
    // result is dropped but a failure still passes through to the caller.
    co_await std::move(task);
}

// One call of the repository by its name.
QCoro::Task<void> menuApiCall(const DesktopSystemMenuRepository &repository, const QString &what)
{
    if (what == QLatin1String("list")) {
        return menuApiDropped(repository.list({}, {}));
    }
    if (what == QLatin1String("deletionTree")) {
        return menuApiDropped(repository.deletionTree());
    }
    if (what == QLatin1String("detail")) {
        // An existing id makes this the editing of a record, which needs the edit right. The same
        // call with an empty id, below, opens the form for a new menu and needs the create right.
        return menuApiDropped(repository.editor(QStringLiteral("100"), QStringLiteral("0")));
    }
    if (what == QLatin1String("create")) {
        return menuApiDropped(repository.editor(QString(), QStringLiteral("0")));
    }
    if (what == QLatin1String("save")) {
        // The form carries no menuId, so this counts as creating a menu and the create right is
        // the one that decides.
        return repository.save(SystemMenuForm(Json::parse(R"({"menuName":"a","path":"p"})")));
    }
    // Any name not matched above ends up here, so a mistyped name in a table row would run a
    // deletion.
    return repository.remove({QStringLiteral("1001")}, false);
}

} // namespace

class TestDesktopSystemMenuApi final : public QObject
{
    Q_OBJECT

private slots:
    void listReplies_data();
    void listReplies();
    void listQueries_data();
    void listQueries();
    void details_data();
    void details();
    void saves_data();
    void saves();
    void removals_data();
    void removals();
    void rightsAroundRequests_data();
    void rightsAroundRequests();
    void editorParents_data();
    void editorParents();
    void savedMenusShowInTheRolesTree();
};

void TestDesktopSystemMenuApi::listReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // Both 200 and 0 mean success, and the code may be a text. The ids come back in the order of
    // the reply, 2 before 1, so the client does not sort them.
    QTest::newRow("code 200 as text")
        << QByteArray(R"({"code":"200","data":[{"menuId":2,"parentId":1},{"menuId":1}]})") << "2,1";
    QTest::newRow("code 0") << QByteArray(R"({"code":0,"data":[]})") << "";
    // A reply without a code is a failure even when its data is a proper list, and the message
    // falls back to the general one when msg is missing, null or blank.
    QTest::newRow("no code, no msg") << QByteArray(R"({"data":[]})")
                                     << "ApiException: 菜单读取失败 (statusCode: null, code: null)";
    QTest::newRow("no code, a msg") << QByteArray(R"({"msg":"忙","data":[]})")
                                    << "ApiException: 忙 (statusCode: null, code: null)";
    QTest::newRow("refused with its code") << QByteArray(R"({"code":500,"msg":null})")
                                           << "ApiException: 菜单读取失败 (statusCode: null, code: 500)";
    QTest::newRow("blank msg falls back") << QByteArray(R"({"code":403,"msg":" "})")
                                          << "ApiException: 菜单读取失败 (statusCode: null, code: 403)";
    QTest::newRow("data no list") << QByteArray(R"({"code":200,"data":{}})")
                                  << "FormatException: 系统管理列表格式异常";
    QTest::newRow("a row no object") << QByteArray(R"({"code":200,"data":[1]})")
                                     << "FormatException: 系统管理响应格式异常";
    // The id "0" does not identify a menu. One such row fails the whole list instead of being
    // dropped, so no tree is built from partial data.
    QTest::newRow("a row without an id fails the list")
        << QByteArray(R"({"code":200,"data":[{"menuId":1},{"menuId":"0"}]})")
        << "FormatException: 菜单身份异常";
    // The number 1 and the text "1" are the same id once read as text, so they count as a
    // duplicate.
    QTest::newRow("one id twice") << QByteArray(R"({"code":200,"data":[{"menuId":1},{"menuId":"1"}]})")
                                  << "FormatException: 菜单身份重复";
    // Menu 1 names 2 as its parent and 2 names 1, so following the parents would never reach a
    // root.
    QTest::newRow("a cycle")
        << QByteArray(R"({"code":200,"data":[{"menuId":1,"parentId":2},{"menuId":2,"parentId":1}]})")
        << "FormatException: 菜单层级存在循环";
}

void TestDesktopSystemMenuApi::listReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    MenuApiWorld w;
    w.reply("GET /system/menu/list", body);
    const auto outcome = awaitOutcome(w.api->list());
    QCOMPARE(outcome.value ? menuApiIdsOf(*outcome.value) : failureListText(outcome.error), expected);
}

void TestDesktopSystemMenuApi::listQueries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    // The target and the ids answered, or the failure with nothing sent.
    QTest::addColumn<QString>("expected");
    // Without filters the address carries no query at all. The sample's nine records come back
    // grouped by parent, the top directories first and the children of 100 last.
    QTest::newRow("all, by parent and order") << ""
                                              << ""
                                              << "GET /system/menu/list|1,2,100,101,102,200,201,1001,1002";
    // The name travels percent-encoded as UTF-8. Only record 102 has status 1, and it is the one
    // missing from the status 0 row below.
    QTest::newRow("name and status") << "管理"
                                     << "1"
                                     << "GET /system/menu/list?menuName=%E7%AE%A1%E7%90%86&status=1|102";
    QTest::newRow("status alone") << ""
                                  << "0"
                                  << "GET /system/menu/list?status=0|1,2,100,101,200,201,1001,1002";
    // Statuses other than 0, 1 or empty are refused locally, so the service never sees them.
    QTest::newRow("unknown status") << ""
                                    << "2"
                                    << "Invalid argument(s): 菜单状态无效";
}

void TestDesktopSystemMenuApi::listQueries()
{
    QFETCH(QString, name);
    QFETCH(QString, status);
    QFETCH(QString, expected);
    MenuApiWorld w;
    std::optional<QList<SystemMenuRecord>> listed;
    const QString end = menuApiEnding([&] { return menuApiListInto(*w.api, name, status, &listed); });
    if (end == QStringLiteral("ok")) {
        // The list may be read only on this branch, since a failed call leaves it unset.
        QCOMPARE(w.lastTarget() + "|" + menuApiIdsOf(*listed), expected);
    } else {
        QCOMPARE(end, expected);
        QCOMPARE(w.sent(), std::size_t(0));
    }
}

void TestDesktopSystemMenuApi::details_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // An empty body means that no reply is scripted and the sample routes answer for themselves.
    QTest::newRow("a number id reads as the asked text")
        << "100" << QByteArray() << "GET /system/menu/100|用户管理";
    // The asked id is 100 and the record says 12. Accepting it would open one menu's data under
    // another menu's id, so the mismatch fails.
    QTest::newRow("another record") << "100" << QByteArray(R"({"code":200,"data":{"menuId":12}})")
                                    << "Bad state: 菜单详情与当前记录不一致";
    QTest::newRow("data no object") << "100" << QByteArray(R"({"code":200,"data":[]})")
                                    << "FormatException: 系统管理响应格式异常";
    QTest::newRow("blank") << "  " << QByteArray() << "Invalid argument(s): 菜单身份无效";
    QTest::newRow("zero") << "0" << QByteArray() << "Invalid argument(s): 菜单身份无效";
    // The id becomes one segment of the address, and a comma separates several ids in the cascade
    // deletion's address, so a single id must not contain one.
    QTest::newRow("a comma") << "1,2" << QByteArray() << "Invalid argument(s): 菜单身份无效";
}

void TestDesktopSystemMenuApi::details()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    MenuApiWorld w;
    if (!body.isEmpty()) {
        w.reply("GET /system/menu/100", body);
    }
    const auto outcome = awaitOutcome(w.api->detail(id));
    if (outcome.value) {
        QCOMPARE(w.lastTarget() + "|" + outcome.value->name(), expected);
    } else {
        QCOMPARE(failureListText(outcome.error), expected);
        // With no scripted reply, a failure must come from the client's own check of the id, hence
        // no request.
        if (body.isEmpty()) {
            QCOMPARE(w.sent(), std::size_t(0));
        }
    }
}

void TestDesktopSystemMenuApi::saves_data()
{
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QByteArray>("reply");
    // The request and its body, or the failure's text form (nothing sent unless a reply is scripted).
    QTest::addColumn<QString>("expected");
    // Fields the form was not given are filled with defaults, such as menu type M and order 1. The
    // parent keeps the kind it came in, a text here and a number in the next row.
    QTest::newRow("new: a POST without an id")
        << QByteArray(R"({"parentId":"1","menuName":"日志","path":"log"})") << QByteArray()
        << R"(POST /system/menu|{"parentId":"1","menuName":"日志","icon":"","menuType":"M","isFrame":"1",)"
           R"("isCache":"0","visible":"0","status":"0","path":"log","orderNum":1})";
    // The id given as the number 101 is sent as the text "101" at the end of the body, and the
    // address stays the same as for a new menu.
    QTest::newRow("edit: a PUT with the id in the body only")
        << QByteArray(R"({"menuId":101,"parentId":1,"menuName":"角色","menuType":"C","path":"role"})")
        << QByteArray()
        << R"(PUT /system/menu|{"parentId":1,"menuName":"角色","icon":"","menuType":"C","isFrame":"1",)"
           R"("isCache":"0","visible":"0","status":"0","path":"role","orderNum":1,"menuId":"101"})";
    QTest::newRow("a refused form sends nothing")
        << QByteArray(R"({"menuName":""})") << QByteArray() << "Invalid argument(s): 菜单名称不能为空";
    QTest::newRow("an id that is no segment") << QByteArray(R"({"menuId":"1,2","menuName":"a","path":"p"})")
                                              << QByteArray() << "Invalid argument(s): 菜单身份无效";
    QTest::newRow("the service's refusal") << QByteArray(R"({"menuName":"a","path":"p"})")
                                           << QByteArray(R"({"code":500,"msg":"菜单名称已存在"})")
                                           << "ApiException: 菜单名称已存在 (statusCode: null, code: 500)";
    QTest::newRow("a refusal without a message")
        << QByteArray(R"({"menuName":"a","path":"p"})") << QByteArray(R"({"code":500})")
        << "ApiException: 菜单操作失败 (statusCode: null, code: 500)";
}

void TestDesktopSystemMenuApi::saves()
{
    QFETCH(QByteArray, values);
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    MenuApiWorld w;
    // Only the POST route is scripted, which is enough because the rows with a reply carry no
    // menuId and are therefore sent as new menus.
    if (!reply.isEmpty()) {
        w.reply("POST /system/menu", reply);
    }
    const QString end =
        menuApiEnding([&] { return w.api->save(SystemMenuForm(Json::parse(values.toStdString()))); });
    if (end == QStringLiteral("ok")) {
        QCOMPARE(w.lastTarget() + "|" + w.lastBody(), expected);
    } else {
        QCOMPARE(end, expected);
        // A failure with a scripted reply must have reached the service exactly once; one without
        // must have been stopped by the form's or the id's check.
        QCOMPARE(w.sent(), reply.isEmpty() ? std::size_t(0) : std::size_t(1));
    }
}

void TestDesktopSystemMenuApi::removals_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("cascade");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << QStringList{"1001"} << false << "DELETE /system/menu/1001";
    // The ids are joined in the order given and not sorted, so the parent 100 stays in front of
    // its buttons.
    QTest::newRow("cascade in the given order")
        << QStringList{"100", "1002", "1001"} << true << "DELETE /system/menu/cascade/100,1002,1001";
    // More than one id is accepted only together with cascade; a single id without it goes to the
    // plain address.
    QTest::newRow("two without cascade")
        << QStringList{"5", "6"} << false << "Invalid argument(s): 请选择有效的菜单";
    // Duplicates are refused and not merged, even with cascade. An empty selection gets the same
    // message, while a blank id fails with the message about ids.
    QTest::newRow("one twice") << QStringList{"5", "5"} << true << "Invalid argument(s): 请选择有效的菜单";
    QTest::newRow("none") << QStringList() << true << "Invalid argument(s): 请选择有效的菜单";
    QTest::newRow("a blank id") << QStringList{"5", " "} << true << "Invalid argument(s): 菜单身份无效";
    QTest::newRow("a menu with sub-menus refused by the service")
        << QStringList{"1"} << false << "ApiException: 存在子菜单,不允许删除 (statusCode: null, code: 601)";
}

void TestDesktopSystemMenuApi::removals()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, cascade);
    QFETCH(QString, expected);
    MenuApiWorld w;
    const QString end = menuApiEnding([&] { return w.api->remove(ids, cascade); });
    if (end == QStringLiteral("ok")) {
        QCOMPARE(w.lastTarget(), expected);
    } else {
        QCOMPARE(end, expected);
        // An ApiException stands for an answer from the service and so for one request. The other
        // failures here are argument checks made before sending.
        QCOMPARE(w.sent(), expected.startsWith("ApiException") ? std::size_t(1) : std::size_t(0));
    }
}

void TestDesktopSystemMenuApi::rightsAroundRequests_data()
{
    QTest::addColumn<QString>("call");
    // Names the right that is switched off before the call. The value "after" leaves all the flags
    // on and withdraws everything once a request has arrived.
    QTest::addColumn<QString>("withdrawn");
    QTest::addColumn<int>("sent");
    QTest::newRow("list without the read right") << "list"
                                                 << "read" << 0;
    // One request goes out and its reply is fine, yet the call fails. The right is checked again
    // after the reply, so data that arrives after a change of rights is not handed over.
    QTest::newRow("read right gone while listing") << "list"
                                                   << "after" << 1;
    QTest::newRow("deletion tree without the delete right") << "deletionTree"
                                                            << "delete" << 0;
    QTest::newRow("detail without the edit right") << "detail"
                                                   << "edit" << 0;
    QTest::newRow("new menu's editor without the create right") << "create"
                                                                << "create" << 0;
    QTest::newRow("save without the create right") << "save"
                                                   << "create" << 0;
    QTest::newRow("delete without the delete right") << "remove"
                                                     << "delete" << 0;
}

void TestDesktopSystemMenuApi::rightsAroundRequests()
{
    QFETCH(QString, call);
    QFETCH(QString, withdrawn);
    QFETCH(int, sent);
    MenuApiWorld w;
    w.rights->read = withdrawn != "read";
    w.rights->create = withdrawn != "create";
    w.rights->edit = withdrawn != "edit";
    w.rights->remove = withdrawn != "delete";
    // The rights go once the service has the request.
    if (withdrawn == "after") {
        // The world is captured by reference, which holds because the function is stored inside
        // that same world and is used only while this test runs.
        w.rights->gone = [&w] { return w.sent() > 0; };
    }
    const DesktopSystemMenuRepository repository(*w.api);
    const QString end = menuApiEnding([&] { return menuApiCall(repository, call); });
    QCOMPARE(end, menuApiChanged);
    QCOMPARE(w.sent(), std::size_t(sent));
}

void TestDesktopSystemMenuApi::editorParents_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("parent");
    // The form's parent and menu type, then the parents' shape.
    QTest::addColumn<QString>("expected");
    // A new menu starts under the given parent 100 with type M. Nothing is left out of the
    // parents, which hang under the root entry 0.
    QTest::newRow("new under a menu") << ""
                                      << "100"
                                      << "100|M|0(1(100(1001 1002) 101 102) 2(200 201))";
    // Menu 100 and its buttons 1001 and 1002 are missing from the choices. Moving a menu under
    // itself or a descendant would make a cycle, which the list reader refuses.
    QTest::newRow("editing leaves itself and its subtree out") << "100"
                                                               << ""
                                                               << "1|C|0(1(101 102) 2(200 201))";
    // Directory 2 disappears together with 200 and 201. Its own parent is 0, the root entry, which
    // stays available as a choice.
    QTest::newRow("editing a directory") << "2"
                                         << ""
                                         << "0|M|0(1(100(1001 1002) 101 102))";
}

void TestDesktopSystemMenuApi::editorParents()
{
    QFETCH(QString, id);
    QFETCH(QString, parent);
    QFETCH(QString, expected);
    MenuApiWorld w;
    const DesktopSystemMenuRepository repository(*w.api);
    const auto outcome = awaitOutcome(repository.editor(id, parent));
    QVERIFY2(outcome.value,
             qPrintable(outcome.error ? failureListText(outcome.error) : QStringLiteral("no answer")));
    QCOMPARE(outcome.value->form.text("parentId") + "|" + outcome.value->form.text("menuType") + "|" +
                 menuApiShapeOf(outcome.value->parents),
             expected);
    // The root entry is not one of the service's records. It is put in front so that a menu can be
    // placed at the top level.
    QCOMPARE(outcome.value->parents.first().label, QStringLiteral("主类目"));
    if (!id.isEmpty()) {
        // Every key of the record reaches the form.
        QCOMPARE(outcome.value->form.text("createTime"), QStringLiteral("2026-01-05 09:00:00"));
    }
}

void TestDesktopSystemMenuApi::savedMenusShowInTheRolesTree()
{
    MenuApiWorld w;
    QCOMPARE(menuApiEnding([&] {
                 return w.api->save(
                     SystemMenuForm(Json::parse(R"({"parentId":"2","menuName":"项目结算","path":"s"})")));
             }),
             QStringLiteral("ok"));
    // Both ids go in one call, so cascade has to be set even though neither has children in the
    // sample.
    QCOMPARE(menuApiEnding([&] {
                 return w.api->remove({QStringLiteral("1001"), QStringLiteral("1002")}, true);
             }),
             QStringLiteral("ok"));
    // The tree is built from the service's current records and not from a client reply, so it
    // shows what the two calls really changed.
    const nlohmann::ordered_json tree = systemMenuTreeOf(w.routes->seed().menuRecords);
    QCOMPARE(QString::fromStdString(tree.dump()).count(QStringLiteral("项目结算")), 1);
    QVERIFY(!QString::fromStdString(tree.dump()).contains(QStringLiteral("用户新增")));
    const auto listed = awaitOutcome(w.api->list());
    QVERIFY(listed.value);
    // Nine sample records, plus the one saved, minus the two removed, leave eight.
    QCOMPARE(listed.value->size(), 8);
}

APP_TEST_MAIN(TestDesktopSystemMenuApi)
#include "test_desktop_system_menu_api.moc"
