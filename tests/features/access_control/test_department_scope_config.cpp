/*
 * Checks how a department scope configuration is read from JSON, how a draft of it is edited and
 * validated, and how a preview reply is read. Most tests start from baseConfig(), change one part
 * of it and compare either the resulting values or the exact text of the refusal. Reading throws
 * format errors and validating throws state errors, and bad() and refused() build the matching
 * expected texts. A draft is made from a configuration that has already been read, so the reader's
 * refusals come before any draft rule. The fingerprint is what shows whether a draft has changed.
 */
#include "core/errors.h"
#include "features/system_records/department_scope/department_scope_config.h"

#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

#include <functional>

namespace {

// Departments: 1 company (root, parent 0 unlisted), 10 sales under 1, 11 east under 10, 20 works
// under 1, 30 retired (disabled) under 1; boundaries 10; public 20.
Json baseConfig()
{
    // Department 20 has its id and its parent written as numbers, while the others use strings, so
    // reading this data also covers the conversion of ids to text. The array positions matter: the
    // rows below address entries by index, for example /departments/2 for department 11.
    return Json::parse(R"({
      "tenantId": "000000", "state": "PREPARING", "revision": 4, "publicDeptId": "20",
      "boundaryDeptIds": ["10"], "headquartersRoleIds": ["2"], "legacyGrantReviewRequired": false,
      "departments": [
        {"deptId": "1", "deptName": "公司", "status": "0", "parentId": "0"},
        {"deptId": "10", "deptName": "销售部", "status": "0", "parentId": "1"},
        {"deptId": "11", "deptName": "华东组", "status": "0", "parentId": "10"},
        {"deptId": 20, "deptName": "生产部", "status": "0", "parentId": 1},
        {"deptId": "30", "deptName": "旧部门", "status": "1", "parentId": "1"},
        {"deptId": "40", "deptName": "仓储部", "status": "0", "parentId": "1"}
      ],
      "roles": [
        {"roleId": "2", "roleName": "总部财务", "status": "0"},
        {"roleId": "3", "roleName": "停用角色", "status": "1"}
      ],
      "scopeBindings": [
        {"scopeId": "0", "scopeName": "公司公共", "managerDeptId": null, "newBusinessDefault": false},
        {"scopeId": "100", "scopeName": "销售范围", "managerDeptId": "10", "newBusinessDefault": true},
        {"scopeId": "101", "scopeName": "销售二部", "managerDeptId": "10", "newBusinessDefault": false}
      ]
    })");
}

// The default argument is evaluated at each call, so config() parses a fresh copy and no test sees
// another's edits.
DepartmentScopeConfig config(const Json &json = baseConfig())
{
    return DepartmentScopeConfig::fromJson(json);
}

// Expected text for a refusal by the reader, in the form the failure text helper gives it.
QString bad(const char *message)
{
    return QStringLiteral("FormatException: ") + QString::fromUtf8(message);
}

// Expected text for a refusal by the draft's validation, which differs from a reader refusal in
// its prefix.
QString refused(const char *message)
{
    return QStringLiteral("Bad state: ") + QString::fromUtf8(message);
}

// Returns a reference into the draft's own list, so it holds only until that list is resized or
// replaced; the tests look the binding up again for each use. An unknown id ends the program
// through qFatal, which is why nothing is returned after the loop.
DepartmentScopeBinding &binding(DepartmentScopeDraft &draft, const char *scopeId)
{
    for (auto &b : draft.scopeBindings) {
        if (b.scopeId == QString::fromUtf8(scopeId)) {
            return b;
        }
    }
    qFatal("no binding");
}

} // namespace

class TestDepartmentScopeConfig : public QObject
{
    Q_OBJECT

private slots:
    void readsTheConfiguration();
    void readerRefusals_data();
    void readerRefusals();
    void ancestorsAndPublic();
    void selectBoundary_data();
    void selectBoundary();
    void headquartersOptions();
    void defaultsAndManagers();
    void validate_data();
    void validate();
    void fingerprintIsTheCompactBody();
    void preview_data();
    void preview();
};

void TestDepartmentScopeConfig::readsTheConfiguration()
{
    const DepartmentScopeConfig read = config();
    QCOMPARE(read.tenantId, QStringLiteral("000000"));
    QCOMPARE(read.revision, 4);
    QCOMPARE(read.publicDeptId, std::optional<QString>(QStringLiteral("20")));
    QCOMPARE(read.departments.size(), 6);
    // Written as the number 20 in the JSON, and its parent as the number 1; both must come out as
    // text, or comparisons with the string ids would miss.
    QCOMPARE(read.departments[3].id, QStringLiteral("20"));
    QCOMPARE(read.departments[3].parentId, QStringLiteral("1"));
    QVERIFY(!read.departments[4].enabled());
    // Roles carry no parent in the JSON, which reads as an empty id. For departments a missing
    // parent is an error.
    QCOMPARE(read.roles[0].parentId, QString());
    QCOMPARE(read.scopeBindings[1].managerDeptId, std::optional<QString>(QStringLiteral("10")));
    // A JSON null for the manager reads as no value: the scope is kept by headquarters.
    QVERIFY(!read.scopeBindings[0].managerDeptId);
    QVERIFY(!read.active());

    Json legacy = baseConfig();
    legacy["state"] = "UNIFIED";
    legacy["legacyGrantReviewRequired"] = true;
    // With its status gone, department 10 must read as disabled, not as enabled by default.
    legacy["departments"][1].erase("status");
    const DepartmentScopeConfig other = config(legacy);
    // UNIFIED counts as active too, so active() is not a plain comparison with ACTIVE.
    QVERIFY(other.active());
    QVERIFY(other.legacyGrantReviewRequired);
    QVERIFY(!other.departments[1].enabled());
}

void TestDepartmentScopeConfig::readerRefusals_data()
{
    // A JSON pointer to the one place in baseConfig() that the row changes.
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QString>("value"); // JSON text; empty removes the key
    QTest::addColumn<QString>("expected");

    QTest::newRow("no tenant") << "/tenantId"
                               << "" << bad("部门业务隔离记录身份异常");
    // A blank id is told apart from one that is missing or of the wrong type: those two share the
    // message of the rows around this one.
    QTest::newRow("blank tenant") << "/tenantId"
                                  << R"("  ")" << bad("缺少记录身份");
    QTest::newRow("float tenant") << "/tenantId"
                                  << "1.0" << bad("部门业务隔离记录身份异常");
    QTest::newRow("negative revision") << "/revision"
                                       << "-1" << bad("部门业务隔离版本或记录数异常");
    // A revision must be a whole number that is not negative; fractions and numeric text are
    // refused, not converted.
    QTest::newRow("float revision") << "/revision"
                                    << "1.5" << bad("部门业务隔离版本或记录数异常");
    QTest::newRow("text revision") << "/revision"
                                   << R"("3")" << bad("部门业务隔离版本或记录数异常");
    QTest::newRow("bad public id") << "/publicDeptId"
                                   << "true" << bad("部门业务隔离记录身份异常");
    QTest::newRow("no boundaries") << "/boundaryDeptIds"
                                   << "" << bad("部门业务隔离列表缺失");
    // Duplicates are looked for after the ids become text, so the number 1 and the string "1" are
    // the same department.
    QTest::newRow("boundary 1 and \"1\"") << "/boundaryDeptIds"
                                          << R"([1, "1"])" << bad("部门业务隔离身份重复");
    QTest::newRow("roles not a list") << "/headquartersRoleIds"
                                      << "{}" << bad("部门业务隔离列表缺失");
    QTest::newRow("department not an object") << "/departments"
                                              << "[1]" << bad("部门业务隔离列表格式异常");
    // A missing object list gets the malformed-list message, whereas a missing id list, as in the
    // boundary row above, gets the missing-list message.
    QTest::newRow("no departments") << "/departments"
                                    << "" << bad("部门业务隔离列表格式异常");
    QTest::newRow("department without parent") << "/departments/0/parentId"
                                               << "" << bad("部门业务隔离记录身份异常");
    QTest::newRow("binding default text") << "/scopeBindings/1/newBusinessDefault"
                                          << R"("true")" << bad("业务范围默认标记异常");
    // Replaces the whole binding with one that has a blank id and no default flag. Both are wrong,
    // and the expected text shows that the flag is checked first.
    QTest::newRow("binding default before id") << "/scopeBindings/1"
                                               << R"({"scopeId": " "})" << bad("业务范围默认标记异常");
    QTest::newRow("unknown state") << "/state"
                                   << R"("PAUSED")" << bad("部门业务隔离契约版本不兼容，当前不能保存");
    QTest::newRow("legacy as text") << "/legacyGrantReviewRequired"
                                    << R"("false")" << bad("部门业务隔离契约版本不兼容，当前不能保存");
    QTest::newRow("format before state") << "/scopeBindings"
                                         << "[[]]" << bad("部门业务隔离列表格式异常");
    // Entry 2 is department 11; renamed to 10 it collides with entry 1.
    QTest::newRow("duplicate department") << "/departments/2/deptId"
                                          << R"("10")" << bad("配置记录身份重复");
    // The number 2 collides with the role id "2", again because ids are compared as text.
    QTest::newRow("duplicate role") << "/roles/1/roleId"
                                    << "2" << bad("配置记录身份重复");
    QTest::newRow("duplicate scope") << "/scopeBindings/2/scopeId"
                                     << R"("100")" << bad("配置记录身份重复");
    // Putting the root under 11 closes the loop 1, 11, 10, 1. Any walk up the parents would never
    // end, so the reader refuses the tree.
    QTest::newRow("cycle") << "/departments/0/parentId"
                           << R"("11")" << bad("部门树存在循环");
    // A department that is its own parent is the one loop allowed: it is treated as a root and the
    // configuration loads.
    QTest::newRow("own parent is a root") << "/departments/0/parentId"
                                          << R"("1")" << QString();
}

void TestDepartmentScopeConfig::readerRefusals()
{
    QFETCH(QString, pointer);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Json json = baseConfig();
    const Json::json_pointer at(pointer.toStdString());
    if (value.isEmpty()) {
        // Erasing by key works on objects only, so a row that removes something must point at an
        // object member, not at a list entry. For /departments/0/parentId the parent pointer is
        // /departments/0 and the key is parentId.
        json[at.parent_pointer()].erase(at.back());
    } else {
        json[at] = Json::parse(value.toStdString());
    }
    // The helper gives an empty string when nothing is thrown, which is what the row that loads
    // expects.
    QCOMPARE(thrownListText([&json] { config(json); }), expected);
}

void TestDepartmentScopeConfig::ancestorsAndPublic()
{
    const DepartmentScopeConfig read = config();
    // Nearest first and without the department itself: 11 leads to 10, then to 1. The walk stops
    // there, because parent 0 is not a listed department.
    QCOMPARE(read.ancestors(QStringLiteral("11")), (QStringList{"10", "1"}));
    QCOMPARE(read.ancestors(QStringLiteral("1")), QStringList());
    // An unknown id has no ancestors; it is not an error.
    QCOMPARE(read.ancestors(QStringLiteral("99")), QStringList());

    DepartmentScopeDraft draft(read);
    QVERIFY(!draft.nested());
    QVERIFY(draft.publicAllowed(QStringLiteral("20")));
    QVERIFY(!draft.publicAllowed(QStringLiteral("10"))); // the boundary itself
    QVERIFY(!draft.publicAllowed(QStringLiteral("11"))); // inside it
    QVERIFY(!draft.publicAllowed(QStringLiteral("30"))); // disabled
    QVERIFY(!draft.publicAllowed(QStringLiteral("99"))); // unlisted
    // Appended straight to the list, because selectBoundary() would refuse 11 while its parent 10
    // is selected.
    draft.boundaryDeptIds.append(QStringLiteral("11"));
    QVERIFY(draft.nested());
}

void TestDepartmentScopeConfig::selectBoundary_data()
{
    QTest::addColumn<QString>("deptId");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("boundaries");
    QTest::addColumn<QString>("publicDept");

    // Even unticking is refused for a department that is not listed.
    QTest::newRow("unlisted") << "99" << false << "该部门不可选" << QStringList{"10"} << "20";
    QTest::newRow("disabled ticked") << "30" << true << "该部门不可选" << QStringList{"10"} << "20";
    QTest::newRow("below a boundary")
        << "11" << true << "独立部门不可互为上下级，请保留其中一个部门" << QStringList{"10"} << "20";
    // The conflict is found in both directions: department 1 is above boundary 10, as 11 in the
    // row before is below it.
    QTest::newRow("above a boundary")
        << "1" << true << "独立部门不可互为上下级，请保留其中一个部门" << QStringList{"10"} << "20";
    // Here a message does not mean a refusal. Department 20 becomes a boundary, and since it was
    // also the public department, that choice is cleared and the message reports it.
    QTest::newRow("over the public department")
        << "20" << true << "公共管理部门不能位于独立部门范围内，已清空该选择" << QStringList{"10", "20"}
        << "";
    QTest::newRow("beside") << "40" << true << "" << QStringList{"10", "40"} << "20";
    QTest::newRow("unticked") << "10" << false << "" << QStringList{} << "20";
}

void TestDepartmentScopeConfig::selectBoundary()
{
    QFETCH(QString, deptId);
    QFETCH(bool, selected);
    QFETCH(QString, message);
    QFETCH(QStringList, boundaries);
    QFETCH(QString, publicDept);
    DepartmentScopeDraft draft(config());
    // No message and an empty message look the same here, so an empty column stands for a change
    // accepted without remark.
    QCOMPARE(draft.selectBoundary(deptId, selected).value_or(QString()), message);
    QCOMPARE(draft.boundaryDeptIds, boundaries);
    QCOMPARE(draft.publicDeptId.value_or(QString()), publicDept);
}

void TestDepartmentScopeConfig::headquartersOptions()
{
    DepartmentScopeDraft draft(config());
    // Disabled role 3 is offered as well, although it is not selected.
    QCOMPARE(draft.headquartersOptions().size(), 2);
    QVERIFY(draft.invalidRoles().isEmpty());

    // Role 3 is disabled and role 9 is not in the configuration at all. The deleted role still
    // gets an option, named after its id and marked disabled, so that the user can see it and
    // clear it.
    draft.headquartersRoleIds = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("9")};
    const auto options = draft.headquartersOptions();
    QCOMPARE(options.size(), 3);
    QCOMPARE(options[2].name, QStringLiteral("已删除角色（9）"));
    QCOMPARE(options[2].status, QStringLiteral("1"));
    // Covers both kinds, disabled and deleted, in the order they were selected.
    const auto invalid = draft.invalidRoles();
    QCOMPARE(invalid.size(), 2);
    QCOMPARE(invalid[0].id, QStringLiteral("3"));
    QCOMPARE(invalid[1].id, QStringLiteral("9"));
}

void TestDepartmentScopeConfig::defaultsAndManagers()
{
    DepartmentScopeDraft draft(config());
    // Scopes 100 and 101 share manager 10, and a department has at most one default, so setting
    // 101 must clear 100.
    draft.setDefault(binding(draft, "101"), true);
    QVERIFY(binding(draft, "101").newBusinessDefault);
    QVERIFY(!binding(draft, "100").newBusinessDefault);

    // Scope 0 has no manager department, so the request is ignored without an error.
    draft.setDefault(binding(draft, "0"), true);
    QVERIFY(!binding(draft, "0").newBusinessDefault);

    // Handing the scope to headquarters must also drop its default flag; left set, it would make
    // validate() refuse the draft.
    draft.setManager(binding(draft, "101"), std::nullopt);
    QVERIFY(!binding(draft, "101").managerDeptId);
    QVERIFY(!binding(draft, "101").newBusinessDefault);
    draft.setDefault(binding(draft, "101"), true); // kept by headquarters: no default
    QVERIFY(!binding(draft, "101").newBusinessDefault);

    // The public scope stays with headquarters: a manager given to it is ignored.
    draft.setManager(binding(draft, "0"), QStringLiteral("10"));
    QVERIFY(!binding(draft, "0").managerDeptId);
    // Turning a default off picks no other one; a department may be left without any.
    draft.setDefault(binding(draft, "100"), false);
    QVERIFY(!binding(draft, "100").newBusinessDefault);
}

void TestDepartmentScopeConfig::validate_data()
{
    using Edit = std::function<void(DepartmentScopeDraft &)>;
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");

    // The lambdas are wrapped in Edit because the row takes its type from what is streamed in; a
    // bare lambda would not match the column's type.
    const auto none = Edit([](DepartmentScopeDraft &) {});
    QTest::newRow("as loaded") << "PREPARING" << false << none << QString();
    // A draft cannot switch itself to ACTIVE. Activation goes through a request of its own.
    QTest::newRow("preparing to active")
        << "PREPARING" << false << Edit([](DepartmentScopeDraft &d) { d.state = "ACTIVE"; })
        << refused("当前状态不可切换到该模式");
    QTest::newRow("active to off") << "ACTIVE" << false
                                   << Edit([](DepartmentScopeDraft &d) { d.state = "OFF"; })
                                   << refused("当前状态不可切换到该模式");
    QTest::newRow("nested") << "PREPARING" << false
                            << Edit([](DepartmentScopeDraft &d) { d.boundaryDeptIds.append("11"); })
                            << refused("独立部门不可互为上下级");
    // What counts as new is judged against the loaded configuration, where 10 is the sole
    // boundary.
    QTest::newRow("new disabled boundary")
        << "PREPARING" << false << Edit([](DepartmentScopeDraft &d) { d.boundaryDeptIds.append("30"); })
        << refused("不能新增停用或删除的独立部门");
    QTest::newRow("new deleted boundary")
        << "PREPARING" << false << Edit([](DepartmentScopeDraft &d) { d.boundaryDeptIds.append("77"); })
        << refused("不能新增停用或删除的独立部门");
    QTest::newRow("no public while preparing")
        << "PREPARING" << false << Edit([](DepartmentScopeDraft &d) { d.publicDeptId.reset(); })
        << refused("请选择同租户有效公共管理部门，且不能位于独立部门范围内");
    // While the isolation is off the public department may be left open, but the next row shows
    // that a choice that has been made must still be valid.
    QTest::newRow("no public while off")
        << "OFF" << false << Edit([](DepartmentScopeDraft &d) { d.publicDeptId.reset(); }) << QString();
    QTest::newRow("public inside a boundary")
        << "OFF" << false << Edit([](DepartmentScopeDraft &d) { d.publicDeptId = QStringLiteral("11"); })
        << refused("请选择同租户有效公共管理部门，且不能位于独立部门范围内");
    QTest::newRow("disabled role") << "PREPARING" << false
                                   << Edit([](DepartmentScopeDraft &d) { d.headquartersRoleIds.append("3"); })
                                   << refused("已选总部角色含停用或删除角色，请先明确清除");
    QTest::newRow("legacy unconfirmed")
        << "PREPARING" << true << none << refused("请确认清理旧的部分角色范围授权");
    QTest::newRow("legacy confirmed")
        << "PREPARING" << true << Edit([](DepartmentScopeDraft &d) { d.confirmLegacyGrantReset = true; })
        << QString();
    QTest::newRow("binding removed") << "PREPARING" << false
                                     << Edit([](DepartmentScopeDraft &d) { d.scopeBindings.removeLast(); })
                                     << refused("不能新增或删除已有业务范围");
    // The count stays at three, so this row fails unless the ids are compared too: 101 is gone and
    // 100 appears twice.
    QTest::newRow("binding replaced") << "PREPARING" << false << Edit([](DepartmentScopeDraft &d) {
        d.scopeBindings.last().scopeId = "100";
    }) << refused("不能新增或删除已有业务范围");
    QTest::newRow("public scope managed") << "PREPARING" << false << Edit([](DepartmentScopeDraft &d) {
        d.scopeBindings[0].managerDeptId = QStringLiteral("10");
    }) << refused("公司公共范围必须由总部保管");
    // Clearing the boundaries leaves scopes 100 and 101 managed by department 10, which is no
    // longer one. The refusal names the first of them.
    QTest::newRow("manager no longer a boundary")
        << "PREPARING" << false << Edit([](DepartmentScopeDraft &d) { d.boundaryDeptIds.clear(); })
        << refused("请为业务范围“销售范围”选择现有独立部门或总部保管");
    QTest::newRow("two defaults") << "PREPARING" << false << Edit([](DepartmentScopeDraft &d) {
        d.scopeBindings[2].newBusinessDefault = true;
    }) << refused("每个部门只能有一个新业务默认范围");
    QTest::newRow("default kept by headquarters")
        << "PREPARING" << false << Edit([](DepartmentScopeDraft &d) {
               // The default of 100 is taken away first, so no department has two. What remains
               // wrong is a default on a scope without a manager, which gets the same message.
               d.scopeBindings[1].newBusinessDefault = false;
               d.scopeBindings[2].managerDeptId.reset();
               d.scopeBindings[2].newBusinessDefault = true;
           })
        << refused("每个部门只能有一个新业务默认范围");
    // Three things are wrong at once: no public department, a disabled role and an unconfirmed
    // legacy reset. The expected text fixes which is reported first.
    QTest::newRow("first refusal wins") << "PREPARING" << true << Edit([](DepartmentScopeDraft &d) {
        d.publicDeptId.reset();
        d.headquartersRoleIds.append("3");
    }) << refused("请选择同租户有效公共管理部门，且不能位于独立部门范围内");
}

void TestDepartmentScopeConfig::validate()
{
    using Edit = std::function<void(DepartmentScopeDraft &)>;
    QFETCH(QString, state);
    QFETCH(bool, legacy);
    QFETCH(Edit, edit);
    QFETCH(QString, expected);
    Json json = baseConfig();
    json["state"] = state.toStdString();
    json["legacyGrantReviewRequired"] = legacy;
    DepartmentScopeDraft draft(config(json));
    edit(draft);
    // Taken after the edit and compared after validate(), whether or not it threw: validation must
    // leave the draft as it was.
    const QString before = draft.fingerprint();
    QCOMPARE(thrownListText([&draft] { draft.validate(); }), expected);
    QCOMPARE(draft.fingerprint(), before);
}

void TestDepartmentScopeConfig::fingerprintIsTheCompactBody()
{
    // The comparison is by text, so key order and the lack of spaces count. The tenant id, the
    // departments and the roles are left out because they are not part of what is saved.
    DepartmentScopeDraft draft(config());
    QCOMPARE(
        draft.fingerprint(),
        QStringLiteral(
            R"({"state":"PREPARING","revision":4,"publicDeptId":"20","boundaryDeptIds":["10"],)"
            R"("headquartersRoleIds":["2"],"scopeBindings":[)"
            R"({"scopeId":"0","scopeName":"公司公共","managerDeptId":null,"newBusinessDefault":false},)"
            R"({"scopeId":"100","scopeName":"销售范围","managerDeptId":"10","newBusinessDefault":true},)"
            R"({"scopeId":"101","scopeName":"销售二部","managerDeptId":"10","newBusinessDefault":false}]})"));
    const QString loaded = draft.fingerprint();
    // The list goes from [10] to [10, 40], [40], [40, 10] and back to [10], so the fingerprint
    // equals the loaded one and the draft counts as unchanged.
    QVERIFY(!draft.selectBoundary(QStringLiteral("40"), true));
    QVERIFY(!draft.selectBoundary(QStringLiteral("10"), false));
    QVERIFY(!draft.selectBoundary(QStringLiteral("10"), true));
    QVERIFY(!draft.selectBoundary(QStringLiteral("40"), false));
    QCOMPARE(draft.boundaryDeptIds, QStringList{"10"});
    QCOMPARE(draft.fingerprint(), loaded);

    // The same first three steps without the last. Ids stay in the order they were ticked and are
    // not sorted, which gives [40, 10].
    QVERIFY(!draft.selectBoundary(QStringLiteral("40"), true));
    QVERIFY(!draft.selectBoundary(QStringLiteral("10"), false));
    QVERIFY(!draft.selectBoundary(QStringLiteral("10"), true));
    QCOMPARE(draft.boundaryDeptIds, (QStringList{"40", "10"}));

    Json legacy = baseConfig();
    legacy["legacyGrantReviewRequired"] = true;
    // A missing public department is accepted by the reader and left out of the body, unlike a
    // missing manager, which is written as null.
    legacy.erase("publicDeptId");
    DepartmentScopeDraft other(config(legacy));
    const Json body = other.toJson();
    QVERIFY(!body.contains("publicDeptId"));
    // When a legacy review is required, the confirmation is the last key of the body, and false
    // until the user confirms. The exact text above shows that it is absent otherwise.
    QCOMPARE(body.back(), Json(false));
    QCOMPARE(QString::fromStdString((--body.end()).key()), QStringLiteral("confirmLegacyGrantReset"));
}

void TestDepartmentScopeConfig::preview_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    QTest::newRow("valid")
        << R"({"revision":4,"changes":["a"],"businessCounts":[{"businessType":"项目","total":3,"schemaProbe":1}]})"
        << QString();
    // 4.0 is refused although it equals a whole number, because JSON parses it as a floating-point
    // value.
    QTest::newRow("float revision") << R"({"revision":4.0,"changes":[],"businessCounts":[]})"
                                    << bad("部门业务隔离版本或记录数异常");
    QTest::newRow("no changes") << R"({"revision":4,"businessCounts":[]})"
                                << QStringLiteral("FormatException: ") +
                                       DepartmentScopePreview::malformedChanges;
    QTest::newRow("non-text change") << R"({"revision":4,"changes":[1],"businessCounts":[]})"
                                     << QStringLiteral("FormatException: ") +
                                            DepartmentScopePreview::malformedChanges;
    QTest::newRow("count not an object")
        << R"({"revision":4,"changes":[],"businessCounts":[3]})" << bad("部门业务隔离列表格式异常");
    // Counts follow the same rule as revisions and must not be negative.
    QTest::newRow("negative total")
        << R"({"revision":4,"changes":[],"businessCounts":[{"total":-1,"schemaProbe":0}]})"
        << bad("部门业务隔离版本或记录数异常");
}

void TestDepartmentScopeConfig::preview()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(thrownListText([&json] { DepartmentScopePreview::fromJson(Json::parse(json.toStdString())); }),
             expected);
    // The call above discards its result, so a row that loads is read a second time to check the
    // values.
    if (expected.isEmpty()) {
        const auto read = DepartmentScopePreview::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(read.revision, 4);
        QCOMPARE(read.changes, QStringList{"a"});
        QCOMPARE(read.businessCounts.size(), 1);
        // The initialiser follows the struct's field order, with the probe value 1 before the
        // total 3, not the order of the JSON keys.
        QCOMPARE(read.businessCounts[0], (DepartmentScopeBusinessCount{1, 3, QStringLiteral("项目")}));
    }
}

APP_TEST_GUILESS_MAIN(TestDepartmentScopeConfig)
#include "test_department_scope_config.moc"
