/*
 * Checks the values exchanged with the system management service: queries, ids, choices, user and
 * role forms, records and permission trees. Most tests are tables in which a single expected
 * column holds either the printed result or the text of the failure, since `thrownListText` gives
 * an empty string when nothing is thrown. Bodies are compared as dumped text, so key order and the
 * difference between numbers, strings and null count too. The tree tests run a selection over a
 * small fixed tree and then read nodes at the depth limit.
 */
#include "core/errors.h"
#include "features/system_records/system_access_forms.h"
#include "features/system_records/system_tree_selection.h"

#include "support/test_support.h"

#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

#include <functional>

namespace {

Json parsed(const char *text)
{
    return Json::parse(text);
}

// The failure's list text, or "" when the call succeeded.
SystemUserForm validUser()
{
    // In order: an empty id, department, user name, nickname and password. The empty id marks a
    // user not yet created, and five characters is the shortest password the rule accepts. Tests
    // start from this valid form and spoil one field, so the failure can be traced to that field.
    SystemUserForm form(QString(), QStringLiteral("101"), QStringLiteral("pm02"), QStringLiteral("王工"),
                        QStringLiteral("abc12"));
    // Without a role the form would be refused, whatever field a test is about.
    form.roleIds = {QStringLiteral("2")};
    return form;
}

// The label repeats the id, so a node can be named by its id alone in expected results.
SystemTreeNode node(const QString &id, QList<SystemTreeNode> children = {}, bool disabled = false)
{
    SystemTreeNode n;
    n.id = id;
    n.label = id;
    n.disabled = disabled;
    n.children = std::move(children);
    return n;
}

} // namespace

class TestSystemAccessRecords : public QObject
{
    Q_OBJECT

private slots:
    void queryToJson_data();
    void queryToJson();
    void readers_data();
    void readers();
    void idChecks_data();
    void idChecks();
    void queryText();
    void userFormChecks_data();
    void userFormChecks();
    void userFormBody();
    void roleFormReadAndChecks_data();
    void roleFormReadAndChecks();
    void defaultPasswordPassesTheRule();
    void records();
    void treeSelection_data();
    void treeSelection();
    void treeNodesWithoutRecursion();
};

void TestSystemAccessRecords::queryToJson_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");
    // Both ends of the range are covered: page 0 and size 0 are too low, size 101 is too high and
    // size 100 is the largest accepted.
    QTest::newRow("page 0") << 0 << 10 << "Invalid argument(s): 分页参数无效";
    QTest::newRow("size 0") << 1 << 0 << "Invalid argument(s): 分页参数无效";
    QTest::newRow("size 101") << 1 << 101 << "Invalid argument(s): 分页参数无效";
    QTest::newRow("size 100") << 2 << 100 << R"({"pageNum":2,"pageSize":100,"status":"0"})";
}

void TestSystemAccessRecords::queryToJson()
{
    QFETCH(int, page);
    QFETCH(int, size);
    QFETCH(QString, expected);
    // Page 0 or size 101 can be constructed here without a throw; the range is checked in
    // `toJson`, which is why only that call sits inside `thrownListText`. The empty userName has
    // no key in the expected body, while status "0" is kept.
    const SystemAccessQuery query(
        page, size,
        {{QStringLiteral("userName"), QString()}, {QStringLiteral("status"), QStringLiteral("0")}});
    QString shown;
    const QString failure = thrownListText([&] { shown = JsonText::toQString(query.toJson().dump()); });
    // Shows the result on success and the failure text otherwise, so one column serves both kinds
    // of row.
    QCOMPARE(failure.isEmpty() ? shown : failure, expected);
}

void TestSystemAccessRecords::readers_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ids of a text") << "ids"
                                   << R"("1,2")"
                                   << "FormatException: 系统管理选中项格式异常";
    // The number 7 becomes the text "7" and null becomes an empty string, which leaves the
    // trailing bar. A null in place of the whole list is a format error instead, as the next row
    // shows.
    QTest::newRow("ids of mixed") << "ids"
                                  << R"([7, "a", null])"
                                  << "7|a|";
    QTest::newRow("ids absent") << "ids"
                                << "null"
                                << "FormatException: 系统管理选中项格式异常";
    QTest::newRow("map of a list") << "map"
                                   << "[]"
                                   << "FormatException: 系统管理响应格式异常";
    QTest::newRow("maps of an object") << "maps"
                                       << "{}"
                                       << "FormatException: 系统管理列表格式异常";
    // Nodes are printed as id:label, depth first, with "!" after a disabled one.
    QTest::newRow("tree") << "tree"
                          << R"([{"id":1,"label":"a","children":[{"id":2,"label":"b","disabled":true}]}])"
                          << "1:a,2:b!";
    // Ids must be unique across the whole tree, not just among siblings: here 1 contains 2, which
    // contains 1 again.
    QTest::newRow("tree grandchild repeats a root")
        << "tree"
        << R"([{"id":1,"children":[{"id":2,"children":[{"id":1}]}]}])"
        << "FormatException: 权限树记录身份缺失或重复";
    // An id of nothing but spaces counts as missing.
    QTest::newRow("tree blank id") << "tree"
                                   << R"([{"id":"  "}])"
                                   << "FormatException: 权限树记录身份缺失或重复";
    // The four parts are id, label, disabled and selected. Status "1" gives "disabled" and a true
    // flag gives "selected"; with neither key present both parts are empty.
    QTest::newRow("role choice") << "role"
                                 << R"({"roleId":2,"roleName":"经理","status":"1","flag":true})"
                                 << "2|经理|disabled|selected";
    QTest::newRow("role choice without status") << "role"
                                                << R"({"roleId":3,"roleName":"x"})"
                                                << "3|x||";
    // A post choice does not take its selection from `flag`: it is true here, yet the last part is
    // empty.
    QTest::newRow("post choice") << "post"
                                 << R"({"postId":4,"postName":"会计","flag":true})"
                                 << "4|会计||";
}

void TestSystemAccessRecords::readers()
{
    QFETCH(QString, reader);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const Json value = Json::parse(input.toStdString());
    QString shown;
    const QString failure = thrownListText([&] {
        if (reader == QStringLiteral("ids")) {
            shown = systemIds(value).join(QLatin1Char('|'));
        } else if (reader == QStringLiteral("map")) {
            // The result is dropped because the rows for `map` and `maps` expect a failure. If the
            // call returned, `shown` would stay empty and the comparison would fail.
            systemMap(value);
        } else if (reader == QStringLiteral("maps")) {
            systemMaps(value);
        } else if (reader == QStringLiteral("tree")) {
            QStringList parts;
            for (const SystemTreeNode &root : SystemAccessIds::tree(value)) {
                // `all` lists the root itself and its descendants, so nested children appear in
                // the flat output.
                for (const SystemTreeNode *each : root.all()) {
                    parts.append(each->id + QLatin1Char(':') + each->label +
                                 (each->disabled ? QStringLiteral("!") : QString()));
                }
            }
            shown = parts.join(QLatin1Char(','));
        } else {
            const SystemChoice choice = reader == QStringLiteral("role") ? SystemAccessIds::roleChoice(value)
                                                                         : SystemAccessIds::postChoice(value);
            shown =
                QStringList{choice.id, choice.label, choice.disabled ? QStringLiteral("disabled") : QString(),
                            choice.selected ? QStringLiteral("selected") : QString()}
                    .join(QLatin1Char('|'));
        }
    });
    QCOMPARE(failure.isEmpty() ? shown : failure, expected);
}

void TestSystemAccessRecords::idChecks_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("expected");
    QTest::newRow("id with comma") << "id" << QStringList{"1,2"} << "Invalid argument(s): 记录身份无效";
    QTest::newRow("blank id") << "id" << QStringList{"  "} << "Invalid argument(s): 记录身份无效";
    // The id is encoded for use in a path: the space becomes %20 and the slash %2F, so the slash
    // cannot split the path, while the asterisk is left as it is.
    QTest::newRow("id encoded") << "id" << QStringList{"a b/c*"} << "a%20b%2Fc*";
    QTest::newRow("mutable 1") << "mutable" << QStringList{"1"} << "Bad state: 不允许维护超级管理员记录";
    QTest::newRow("mutable spaced 1") << "mutable" << QStringList{" 1"} << "%201";
    QTest::newRow("ids empty") << "ids" << QStringList{} << "Invalid argument(s): 请选择有效记录";
    QTest::newRow("ids empty allowed") << "idsAllowEmpty" << QStringList{} << "";
    // A repeated id gets the message for the list as a whole, whereas a blank one in the next row
    // gets the message for a single id.
    QTest::newRow("ids repeated") << "ids" << QStringList{"2", "2"} << "Invalid argument(s): 请选择有效记录";
    QTest::newRow("ids blank") << "ids" << QStringList{"2", " "} << "Invalid argument(s): 记录身份无效";
}

void TestSystemAccessRecords::idChecks()
{
    QFETCH(QString, check);
    QFETCH(QStringList, ids);
    QFETCH(QString, expected);
    QString shown;
    const QString failure = thrownListText([&] {
        if (check == QStringLiteral("id")) {
            shown = SystemAccessIds::id(ids.first());
        } else if (check == QStringLiteral("mutable")) {
            shown = SystemAccessIds::mutableId(ids.first());
        } else {
            // Nothing is printed for a list, so success shows as an empty string; "idsAllowEmpty"
            // differs from "ids" only in passing true here.
            SystemAccessIds::ids(ids, check == QStringLiteral("idsAllowEmpty"));
        }
    });
    QCOMPARE(failure.isEmpty() ? shown : failure, expected);
}

void TestSystemAccessRecords::queryText()
{
    // An empty value leaves the bare key without "=", and the pairs keep the order in which they
    // were given.
    QCOMPARE(SystemAccessIds::query(
                 QStringLiteral("/system/user/authRole"),
                 {{QStringLiteral("userId"), QStringLiteral("5")}, {QStringLiteral("roleIds"), QString()}}),
             QStringLiteral("/system/user/authRole?userId=5&roleIds"));
    // Query values are encoded differently from path ids: a space becomes "+" here but %20 there.
    // The comma becomes %2C and the tilde stays.
    QCOMPARE(SystemAccessIds::query(QStringLiteral("/p"), {{QStringLiteral("userIds"), QStringLiteral("2,3")},
                                                           {QStringLiteral("n"), QStringLiteral("a b~")}}),
             QStringLiteral("/p?userIds=2%2C3&n=a+b~"));
}

// `field` names what `userFormChecks` changes in a valid form, `value` is what it puts there and
// `self` is handed to `toJson`. An empty `expected` means the form is accepted.
void TestSystemAccessRecords::userFormChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("self");
    QTest::addColumn<QString>("expected");
    QTest::newRow("valid") << ""
                           << "" << false << "";
    QTest::newRow("posts loading") << "postsReady"
                                   << "" << false << "Bad state: 请先完成岗位加载";
    // Spaces are not counted towards the length: " a " is one character and is refused, while " a
    // b " in the next row counts as "ab" and just reaches the minimum of 2.
    QTest::newRow("one-letter name") << "name"
                                     << " a " << false
                                     << "Invalid argument(s): 用户名称长度必须介于 2 和 20 之间";
    QTest::newRow("spaced name") << "name"
                                 << " a b " << false << "";
    QTest::newRow("blank nickname") << "nickname"
                                    << "  " << false << "Invalid argument(s): 用户昵称不能为空";
    // An empty role list is refused for an ordinary save but accepted when users edit their own
    // account, as the next row shows.
    QTest::newRow("no roles") << "roles"
                              << "" << false << "Invalid argument(s): 用户角色不能为空";
    QTest::newRow("own account without roles") << "ownRoles"
                                               << "" << true << "";
    // Four characters fall below the lower limit of 5; the twenty characters in the next row sit
    // exactly on the upper one.
    QTest::newRow("short password") << "password"
                                    << "abcd" << false
                                    << "Invalid argument(s): 用户密码长度必须介于 5 和 20 之间";
    QTest::newRow("password 20") << "password"
                                 << "abcdefghijabcdefghij" << false << "";
    QTest::newRow("password bar") << "password"
                                  << "abc|de" << false << "Invalid argument(s): 密码包含非法字符";
    // Eleven digits are not enough: with 2 as the second digit the number is refused, with 3 it
    // passes.
    QTest::newRow("phone second digit")
        << "phone"
        << "12012345678" << false << "Invalid argument(s): 请输入正确的手机号码";
    QTest::newRow("phone ok") << "phone"
                              << "13912345678" << false << "";
    QTest::newRow("email without dot") << "email"
                                       << "a@b" << false << "Invalid argument(s): 请输入正确的邮箱地址";
    QTest::newRow("email dot last") << "email"
                                    << "a@bc." << false << "Invalid argument(s): 请输入正确的邮箱地址";
    QTest::newRow("email two ats") << "email"
                                   << "a@b@c.d" << false << "Invalid argument(s): 请输入正确的邮箱地址";
    QTest::newRow("email ok") << "email"
                              << "a@b.cn" << false << "";
    // Sex "3" and status "2" lie outside the accepted values and share one message, so the text
    // does not tell which of the two was wrong.
    QTest::newRow("sex") << "sex"
                         << "3" << false << "Invalid argument(s): 用户状态或性别无效";
    QTest::newRow("status") << "status"
                            << "2" << false << "Invalid argument(s): 用户状态或性别无效";
}

void TestSystemAccessRecords::userFormChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, self);
    QFETCH(QString, expected);
    SystemUserForm form = validUser();
    if (field == QStringLiteral("postsReady")) {
        form.postsReady = false;
        // The name is spoiled as well, to show the order of the checks: the unfinished posts are
        // reported, not the name.
        form.name.clear();
    } else if (field == QStringLiteral("name")) {
        form.name = value;
    } else if (field == QStringLiteral("nickname")) {
        form.nickname = value;
    } else if (field == QStringLiteral("roles") || field == QStringLiteral("ownRoles")) {
        form.roleIds.clear();
        // Only the own-account case gets an id, because it stands for an existing user.
        form.id = field == QStringLiteral("ownRoles") ? QStringLiteral("5") : QString();
    } else if (field == QStringLiteral("password")) {
        form.password = value;
    } else if (field == QStringLiteral("phone")) {
        form.phone = value;
    } else if (field == QStringLiteral("email")) {
        form.email = value;
    } else if (field == QStringLiteral("sex")) {
        form.sex = value;
    } else if (field == QStringLiteral("status")) {
        form.status = value;
    }
    // The body is thrown away; what matters is whether `toJson` refuses the form before returning
    // one.
    QCOMPARE(thrownListText([&] { form.toJson(self); }), expected);
}

void TestSystemAccessRecords::userFormBody()
{
    SystemUserForm created = validUser();
    // Spaces inside the user name are removed too, so " p m " is sent as "pm". The nickname loses
    // the spaces around it.
    created.name = QStringLiteral(" p m ");
    created.nickname = QStringLiteral(" 王工 ");
    // A form with an empty id sends no userId and does send the password.
    QCOMPARE(JsonText::toQString(created.toJson(false).dump()),
             QStringLiteral(
                 R"({"userName":"pm","nickName":"王工","password":"abc12","deptId":"101","roleIds":["2"],)"
                 R"("postIds":[],"phonenumber":"","email":"","sex":"","status":"0","remark":""})"));
    // The detail has neither password nor status. The password reads as empty instead of taking
    // the initial one that a new form starts with, and the status falls back to "0".
    SystemUserForm own =
        SystemUserForm::fromJson(parsed(R"({"userId":5,"deptId":101,"userName":"me","nickName":"我"})"));
    QCOMPARE(own.password, QString());
    QCOMPARE(own.status, QStringLiteral("0"));
    // For the own account the department, roles and posts are sent as null, even though department
    // 101 was read, and there is no password key. The numeric userId 5 goes out as the text "5".
    QCOMPARE(
        JsonText::toQString(own.toJson(true).dump()),
        QStringLiteral(R"({"userId":"5","userName":"me","nickName":"我","deptId":null,"roleIds":null,)"
                       R"("postIds":null,"phonenumber":"","email":"","sex":"","status":"0","remark":""})"));
}

void TestSystemAccessRecords::roleFormReadAndChecks_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("expected");
    // Keys missing from the detail take defaults: sort 1, status "0", both strict flags true,
    // scope "5" and empty id lists.
    QTest::newRow("defaults")
        << R"({"roleId":2,"roleName":"经理","roleKey":"pm"})"
        << R"({"roleId":"2","roleName":"经理","roleKey":"pm","roleSort":1,"status":"0","remark":"",)"
           R"("menuCheckStrictly":true,"deptCheckStrictly":true,"dataScope":"5","menuIds":[],"deptIds":[]})";
    // Shows what reading and writing change: the name is trimmed, the sort "0" becomes the number
    // 0, the menu ids 1 and 2 become text, and a null deptIds becomes an empty list. A given false
    // for menuCheckStrictly is kept instead of its default.
    QTest::newRow("read back")
        << R"({"roleId":2,"roleName":" 经理 ","roleKey":"pm","roleSort":"0","menuCheckStrictly":false,)"
           R"("dataScope":"2","menuIds":[1,2],"deptIds":null})"
        << R"({"roleId":"2","roleName":"经理","roleKey":"pm","roleSort":0,"status":"0","remark":"",)"
           R"("menuCheckStrictly":false,"deptCheckStrictly":true,"dataScope":"2","menuIds":["1","2"],"deptIds":[]})";
    // The read-back row accepts a sort of 0, so -1 is the first value below the limit. An unknown
    // scope gives the same message.
    QTest::newRow("negative sort") << R"({"roleName":"a","roleKey":"b","roleSort":-1})"
                                   << "Invalid argument(s): 角色顺序、状态或数据范围无效";
    QTest::newRow("unknown scope") << R"({"roleName":"a","roleKey":"b","dataScope":"7"})"
                                   << "Invalid argument(s): 角色顺序、状态或数据范围无效";
    QTest::newRow("blank key") << R"({"roleName":"a","roleKey":" "})"
                               << "Invalid argument(s): 角色名称和权限字符不能为空";
    // This detail also lacks a name and a key, yet the format error is the one reported: it arises
    // while reading, before the form's own checks run.
    QTest::newRow("menu ids as text") << R"({"menuIds":"1,2"})"
                                      << "FormatException: 系统管理选中项格式异常";
}

void TestSystemAccessRecords::roleFormReadAndChecks()
{
    QFETCH(QString, detail);
    QFETCH(QString, expected);
    QString shown;
    const QString failure = thrownListText([&] {
        // Reading and writing both sit inside the lambda because either may throw: `fromJson` on a
        // wrong shape, `toJson` on a wrong value.
        shown =
            JsonText::toQString(SystemRoleForm::fromJson(Json::parse(detail.toStdString())).toJson().dump());
    });
    QCOMPARE(failure.isEmpty() ? shown : failure, expected);
}

void TestSystemAccessRecords::defaultPasswordPassesTheRule()
{
    // A default-constructed form starts with this password, so it has to satisfy `passwordError`;
    // otherwise a new user's form would be refused before anyone had changed it. An empty optional
    // means no complaint.
    const QString password = systemDefaultInitialPassword();
    QVERIFY(!SystemUserForm::passwordError(password).has_value());
    QCOMPARE(SystemUserForm().password, password);
}

void TestSystemAccessRecords::records()
{
    // Id 1 makes the record protected. The phone number arrives as a JSON number, and `text` still
    // gives it as a string.
    const SystemUser user(parsed(
        R"({"userId":1,"userName":"admin","status":"0","createTime":"2026-01-01 08:00:00","phonenumber":138})"));
    QVERIFY(user.isProtected());
    QCOMPARE(user.name(), QStringLiteral("admin"));
    QCOMPARE(user.created(), QStringLiteral("2026-01-01 08:00:00"));
    QCOMPARE(user.text("phonenumber"), QStringLiteral("138"));
    // Protection needs the whole id to match: "12" merely begins with 1. A null status reads as an
    // empty string.
    const SystemRole role(parsed(R"({"roleId":"12","roleName":"经理","status":null})"));
    QVERIFY(!role.isProtected());
    QCOMPARE(role.status(), QString());
    // A missing id and a null id are both refused on construction, so a record that exists has an
    // identity.
    QCOMPARE(thrownListText([] { SystemUser(parsed(R"({"userName":"x"})")); }),
             QStringLiteral("FormatException: 用户缺少身份"));
    QCOMPARE(thrownListText([] { SystemRole(parsed(R"({"roleId":null})")); }),
             QStringLiteral("FormatException: 角色缺少身份"));
}

// In the states, "+" is checked, "-" unchecked and "~" partly checked. `submitted` is what would
// be sent and `checkedIds` what the selection stores. With cascade on, the two differ: ancestors
// of a checked node are submitted without being stored.
void TestSystemAccessRecords::treeSelection_data()
{
    QTest::addColumn<bool>("cascade");
    QTest::addColumn<QStringList>("initial");
    // Each step "+id" or "-id"; the result "states|submitted|checkedIds" after the last.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    // The tree: R(P(A, B), D(X disabled, Y)) and a lone L.
    QTest::newRow("cascade child on")
        << true << QStringList{} << QStringList{"+A"} << "R~ P~ A+ B- D- X- Y- L-|R,P,A|A";
    // With A and B on, P shows as checked although it is not stored; R stays partial because
    // nothing under D is checked.
    QTest::newRow("cascade both children on")
        << true << QStringList{} << QStringList{"+A", "+B"} << "R~ P+ A+ B+ D- X- Y- L-|R,P,A,B|A,B";
    QTest::newRow("cascade child off again")
        << true << QStringList{} << QStringList{"+A", "+B", "-A"} << "R~ P~ A- B+ D- X- Y- L-|R,P,B|B";
    // R was stored at the start. Checking P stores P, A and B and takes R out again, so R is
    // partial rather than checked.
    QTest::newRow("cascade parent on clears ancestors")
        << true << QStringList{"R"} << QStringList{"+P"} << "R~ P+ A+ B+ D- X- Y- L-|R,P,A,B|P,A,B";
    // Checking D stores D and Y but passes over the disabled X, so D shows as partial.
    QTest::newRow("cascade disabled child kept out")
        << true << QStringList{} << QStringList{"+D"} << "R~ P- A- B- D~ X- Y+ L-|R,D,Y|D,Y";
    // D is stored while neither child is, and it counts as checked by itself; nothing is pushed
    // down to X or Y.
    QTest::newRow("cascade parent with own check")
        << true << QStringList{"D"} << QStringList{} << "R~ P- A- B- D+ X- Y- L-|R,D|D";
    // P is stored too, but as soon as some of its children are checked they decide its state: A on
    // and B off gives partial.
    QTest::newRow("cascade parent in ids, some children")
        << true << QStringList{"P", "A"} << QStringList{} << "R~ P~ A+ B- D- X- Y- L-|R,P,A|P,A";
    // Without cascade, P touches neither its parent nor its children, and what is submitted equals
    // what is stored, including the unknown "zz".
    QTest::newRow("plain stands alone")
        << false << QStringList{"zz"} << QStringList{"+L", "+P"} << "R- P+ A- B- D- X- Y- L+|zz,L,P|zz,L,P";
    QTest::newRow("plain disabled ignored")
        << false << QStringList{} << QStringList{"+X"} << "R- P- A- B- D- X- Y- L-||";
    // With cascade the unknown "zz" remains stored, but only ids found in the tree are submitted.
    QTest::newRow("cascade drops unknown ids")
        << true << QStringList{"zz", "L"} << QStringList{} << "R- P- A- B- D- X- Y- L+|L|zz,L";
}

void TestSystemAccessRecords::treeSelection()
{
    QFETCH(bool, cascade);
    QFETCH(QStringList, initial);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    const QList<SystemTreeNode> roots{
        node(QStringLiteral("R"),
             {node(QStringLiteral("P"), {node(QStringLiteral("A")), node(QStringLiteral("B"))}),
              node(QStringLiteral("D"), {node(QStringLiteral("X"), {}, true), node(QStringLiteral("Y"))})}),
        node(QStringLiteral("L"))};
    SystemTreeSelection selection(roots, initial, cascade);
    for (const QString &step : steps) {
        // The sign is cut off to get the id. The result of `find` is dereferenced unchecked, so
        // each step must name a node of the tree above.
        selection.toggle(*selection.find(step.mid(1)), step.startsWith(QLatin1Char('+')));
    }
    QStringList states;
    for (const SystemTreeNode *each : selection.all()) {
        // The state has three values: an empty optional is partial, otherwise the bool says
        // checked or not.
        const std::optional<bool> state = selection.state(*each);
        states.append(each->id + (!state   ? QStringLiteral("~")
                                  : *state ? QStringLiteral("+")
                                           : QStringLiteral("-")));
    }
    QCOMPARE(states.join(QLatin1Char(' ')) + QLatin1Char('|') + selection.submitted().join(QLatin1Char(',')) +
                 QLatin1Char('|') + selection.checkedIds.join(QLatin1Char(',')),
             expected);
}

void TestSystemAccessRecords::treeNodesWithoutRecursion()
{
    // A chain of nodes as deep as allowed reads whole, depth first, each before its children.
    Json deepest = Json::object();
    // Built from the innermost node outwards, so level 0 is wrapped last and each id equals its
    // node's depth. The position in `all` can then be compared with the id directly.
    for (int level = SystemTreeNode::maxDepth - 1; level >= 0; --level) {
        Json node = Json::object();
        node["id"] = level;
        node["label"] = "部门";
        // Only level 1 is disabled, so finding level 2 enabled shows that the flag is not
        // inherited from the parent.
        node["disabled"] = level == 1;
        // In the first round `deepest` is still an empty object, so the innermost node gets no
        // children key.
        if (!deepest.empty()) {
            node["children"] = Json::array({deepest});
        }
        deepest = std::move(node);
    }
    const SystemTreeNode root = SystemTreeNode::fromJson(deepest);
    // These are pointers to nodes held by `root`, which must stay alive and unchanged while the
    // list is used.
    const QList<const SystemTreeNode *> all = root.all();
    QCOMPARE(all.size(), SystemTreeNode::maxDepth);
    QCOMPARE(all.at(0)->id, QStringLiteral("0"));
    QCOMPARE(all.back()->id, QString::number(SystemTreeNode::maxDepth - 1));
    QVERIFY(all.at(1)->disabled && !all.at(2)->disabled);

    // Siblings keep their order; one level more, or a child that is no object, is refused.
    const SystemTreeNode wide = SystemTreeNode::fromJson(
        Json::parse(R"({"id":"r","children":[{"id":"a","children":[{"id":"a1"}]},{"id":"b"}]})"));
    QStringList order;
    for (const SystemTreeNode *node : wide.all()) {
        order.append(node->id);
    }
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE(order, (QStringList{"r", "a", "a1", "b"}));
    // One more parent around the deepest allowed chain gives maxDepth + 1 levels.
    Json tooDeep = Json::object();
    tooDeep["id"] = "top";
    tooDeep["children"] = Json::array({deepest});
    QVERIFY_THROWS_EXCEPTION(FormatError, SystemTreeNode::fromJson(tooDeep));
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             SystemTreeNode::fromJson(Json::parse(R"({"id":"r","children":[1]})")));
    // Even an empty object is refused as `children`; the value has to be an array.
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             SystemTreeNode::fromJson(Json::parse(R"({"id":"r","children":{}})")));
}

APP_TEST_GUILESS_MAIN(TestSystemAccessRecords)
#include "test_system_access_records.moc"
