/*
 * Moves user and role records between the service's JSON and the editable forms, and decides
 * whether an edited form may be sent. Reading forgives missing members, which become empty text or
 * a default, while toJson throws at the first broken rule and so hands back either a complete body
 * or nothing. An empty id marks a new record in both forms and changes what is checked and sent.
 * The user form's roleIds and postIds are not filled by fromJson, so the caller has to add them
 * before toJson.
 */
#include "features/system_records/system_access_forms.h"

#include "core/config/build_environment.h"
#include "core/errors.h"

#include <QtCore/QRegularExpression>

namespace {

// A const Json cannot create a missing member, so presence is tested before indexing. A missing
// member and a value that is not an object both give empty text.
QString formMemberText(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) ? systemId(object[key]) : QString();
}

// The fallback covers only a missing member; one that is present but null or empty keeps whatever
// systemId makes of it.
QString memberTextOr(const Json &object, const char *key, const QString &absent)
{
    return object.is_object() && object.contains(key) ? systemId(object[key]) : absent;
}

[[noreturn]] void refuseForm(const QString &message)
{
    throw ArgumentError(QStringLiteral("form"), message);
}

bool isPhone(const QString &phone)
{
    // The length is tested first so that at(0) and at(1) stay in range. The second digit must be 3
    // to 9, so a number starting with 12 fails.
    if (phone.size() != 11 || phone.at(0) != QLatin1Char('1') || phone.at(1) < QLatin1Char('3') ||
        phone.at(1) > QLatin1Char('9')) {
        return false;
    }
    // Compared with the ASCII digits directly, because QChar::isDigit would also accept digits of
    // other scripts.
    for (const QChar c : phone) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

bool isEmail(const QString &email)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    if (email.contains(space) || email.count(QLatin1Char('@')) != 1) {
        return false;
    }
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    const QString domain = email.mid(at + 1);
    // There must be at least one character before the @, and the shortest domain that can pass is
    // three long, like "a.b".
    if (at < 1 || domain.size() < 3) {
        return false;
    }
    // The search starts at index 1, so a leading dot does not count. In "a.b" the dot is at 1 and
    // the last index is 2, which passes; in "ab." both are 2, which fails.
    const qsizetype dot = domain.indexOf(QLatin1Char('.'), 1);
    return dot > 0 && dot < domain.size() - 1;
}

Json textList(const QStringList &texts)
{
    // Starting from an array makes an empty list go out as [] and not as null.
    Json list = Json::array();
    for (const QString &text : texts) {
        list.push_back(JsonText::toStd(text));
    }
    return list;
}

std::string text(const QString &value)
{
    return JsonText::toStd(value);
}

} // namespace

QString systemDefaultInitialPassword()
{
    return BuildSettings::compiled().defaultInitialPassword;
}

void systemAddUnique(QStringList &set, const QString &value)
{
    if (!set.contains(value)) {
        set.append(value);
    }
}

// Only a missing password takes the build's initial one. An empty string that is passed in stays
// empty, which fromJson relies on so that an existing user's form never shows a preset password.
SystemUserForm::SystemUserForm(QString id, QString department, QString name, QString nickname,
                               std::optional<QString> password, QString phone, QString email, QString sex,
                               QString status, QString remark)
    : id(std::move(id))
    , department(std::move(department))
    , name(std::move(name))
    , nickname(std::move(nickname))
    , password(password ? std::move(*password) : systemDefaultInitialPassword())
    , phone(std::move(phone))
    , email(std::move(email))
    , sex(std::move(sex))
    , status(std::move(status))
    , remark(std::move(remark))
{}

SystemUserForm SystemUserForm::fromJson(const Json &user)
{
    return SystemUserForm(formMemberText(user, "userId"), formMemberText(user, "deptId"),
                          formMemberText(user, "userName"), formMemberText(user, "nickName"), QString(),
                          formMemberText(user, "phonenumber"), formMemberText(user, "email"),
                          formMemberText(user, "sex"), memberTextOr(user, "status", QStringLiteral("0")),
                          formMemberText(user, "remark"));
}

std::optional<QString> SystemUserForm::passwordError(const QString &password)
{
    // Both bounds are allowed, and the length counts UTF-16 units. Length is judged before
    // characters, so a short password with a forbidden character reports its length.
    if (password.size() < 5 || password.size() > 20) {
        return QStringLiteral("用户密码长度必须介于 5 和 20 之间");
    }
    for (const QChar c : {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('"'), QLatin1Char('\''),
                          QLatin1Char('|'), QLatin1Char('\\')}) {
        if (password.contains(c)) {
            return QStringLiteral("密码包含非法字符");
        }
    }
    return std::nullopt;
}

Json SystemUserForm::toJson(bool self) const
{
    // Until the posts of the chosen department have arrived, postIds may not fit it, so nothing is
    // built. This is a StateError, unlike the ArgumentError of the field checks.
    if (!postsReady) {
        throw StateError(QStringLiteral("请先完成岗位加载"));
    }
    // Inner whitespace goes too, not just the ends: " li si " becomes "lisi", and that
    // four-character form is both measured and sent.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString compactName = QString(name).remove(spaces);
    if (compactName.size() < 2 || compactName.size() > 20) {
        refuseForm(QStringLiteral("用户名称长度必须介于 2 和 20 之间"));
    }
    if (nickname.trimmed().isEmpty()) {
        refuseForm(QStringLiteral("用户昵称不能为空"));
    }
    if (!self && roleIds.isEmpty()) {
        refuseForm(QStringLiteral("用户角色不能为空"));
    }
    // The password is checked and sent only for a new user. An existing user's form carries an
    // empty one, which would fail passwordError.
    const bool creating = id.isEmpty();
    if (creating) {
        if (const std::optional<QString> error = passwordError(password)) {
            refuseForm(*error);
        }
    }
    if (!phone.isEmpty() && !isPhone(phone)) {
        refuseForm(QStringLiteral("请输入正确的手机号码"));
    }
    if (!email.isEmpty() && !isEmail(email)) {
        refuseForm(QStringLiteral("请输入正确的邮箱地址"));
    }
    // Sex may be left empty; status may not.
    const QStringList statuses{QStringLiteral("0"), QStringLiteral("1")};
    const QStringList sexes{QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    if (!statuses.contains(status) || !sexes.contains(sex)) {
        refuseForm(QStringLiteral("用户状态或性别无效"));
    }
    Json body = Json::object();
    if (!creating) {
        body["userId"] = text(id);
    }
    body["userName"] = text(compactName);
    body["nickName"] = text(nickname.trimmed());
    if (creating) {
        body["password"] = text(password);
    }
    // For the user's own account the department, roles and posts are sent as explicit nulls, so
    // the members are still present and differ from an empty list. An empty department is null as
    // well.
    body["deptId"] = self || department.isEmpty() ? Json(nullptr) : Json(text(department));
    body["roleIds"] = self ? Json(nullptr) : textList(roleIds);
    body["postIds"] = self ? Json(nullptr) : textList(postIds);
    body["phonenumber"] = text(phone);
    body["email"] = text(email);
    body["sex"] = text(sex);
    body["status"] = text(status);
    body["remark"] = text(remark);
    return body;
}

SystemRoleForm SystemRoleForm::fromJson(const Json &role)
{
    SystemRoleForm form;
    form.roleId = formMemberText(role, "roleId");
    form.name = formMemberText(role, "roleName");
    form.key = formMemberText(role, "roleKey");
    // The order is parsed from text, so "2.5", empty text or a missing member falls back to 1. A
    // negative number parses and is kept here, then refused by toJson.
    bool whole = false;
    const qint64 sort = formMemberText(role, "roleSort").toLongLong(&whole);
    form.sort = whole ? sort : 1;
    form.status = memberTextOr(role, "status", QStringLiteral("0"));
    form.remark = formMemberText(role, "remark");
    // Only a literal false switches the option off; a missing member, null or the text "false"
    // leaves it on.
    const auto strictly = [&role](const char *key) {
        return !(role.is_object() && role.contains(key) && role[key].is_boolean() && !role[key].get<bool>());
    };
    form.menuCheckStrictly = strictly("menuCheckStrictly");
    form.deptCheckStrictly = strictly("deptCheckStrictly");
    form.dataScope = memberTextOr(role, "dataScope", QStringLiteral("5"));
    // Missing or null ids mean none selected, but any other value that is not an array makes
    // systemIds throw a FormatError.
    const auto idsOf = [&role](const char *key) {
        return role.is_object() && role.contains(key) && !role[key].is_null() ? systemIds(role[key])
                                                                              : QStringList();
    };
    form.menuIds = idsOf("menuIds");
    form.deptIds = idsOf("deptIds");
    return form;
}

Json SystemRoleForm::toJson() const
{
    if (name.trimmed().isEmpty() || key.trimmed().isEmpty()) {
        refuseForm(QStringLiteral("角色名称和权限字符不能为空"));
    }
    // The scope must be one of the known codes, so a role loaded with an unknown one cannot be
    // sent until another is chosen.
    if (sort < 0 || (status != QStringLiteral("0") && status != QStringLiteral("1")) ||
        !SystemDataScopes::codes().contains(dataScope)) {
        refuseForm(QStringLiteral("角色顺序、状态或数据范围无效"));
    }
    Json body = Json::object();
    if (!roleId.isEmpty()) {
        body["roleId"] = text(roleId);
    }
    body["roleName"] = text(name.trimmed());
    body["roleKey"] = text(key.trimmed());
    body["roleSort"] = sort;
    body["status"] = text(status);
    body["remark"] = text(remark);
    body["menuCheckStrictly"] = menuCheckStrictly;
    body["deptCheckStrictly"] = deptCheckStrictly;
    body["dataScope"] = text(dataScope);
    body["menuIds"] = textList(menuIds);
    body["deptIds"] = textList(deptIds);
    return body;
}

QString systemFormId(const SystemAccessForm &form)
{
    if (const auto *user = std::get_if<SystemUserForm>(&form)) {
        return user->id;
    }
    // The variant has two alternatives, so a form that is not a user form is a role form.
    return std::get<SystemRoleForm>(form).roleId;
}

namespace SystemDataScopes {

QStringList codes()
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
}

QString label(const QString &code)
{
    // Labels are matched to codes() by position: "3" is at index 2 and gives the third label. Both
    // lists must keep the same order and length, or at() would read the wrong entry or run out of
    // range. An unknown code is shown as it is.
    static const QStringList labels{
        QStringLiteral("全部数据权限"),   QStringLiteral("自定数据权限"),
        QStringLiteral("本部门数据权限"), QStringLiteral("本部门及以下数据权限"),
        QStringLiteral("仅本人数据权限"), QStringLiteral("部门及以下或本人数据权限")};
    const qsizetype index = codes().indexOf(code);
    return index < 0 ? code : labels.at(index);
}

} // namespace SystemDataScopes
