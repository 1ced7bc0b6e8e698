/*
 * Holds the values of one directory record while it is edited, checks them by the rules of its
 * kind and turns them into a request body. Construction lays the given record over the kind's
 * defaults, the editor then changes values in place, and toJson copies the default keys into a new
 * body before checking. The checks read the form through its text form, so a number and the same
 * number typed as text are judged alike. The first broken rule throws, so a caller gets a complete
 * body or none, and the form itself stays unchanged. The choice functions at the end feed the
 * select fields, and one of them also serves as a rule.
 */
#include "features/system_config/directory/system_directory_form.h"

#include "core/errors.h"
#include "features/system_config/directory/system_directory_record.h"

#include <QtCore/QRegularExpression>

namespace {

using K = SystemDirectoryKind;

// It never returns, so code after a failed check may rely on the condition, for example by
// dereferencing the optional number. Field keys are plain ASCII, but the messages are Chinese and
// must be decoded as UTF-8.
[[noreturn]] void refuse(const char *field, const char *message)
{
    throw ArgumentError(QString::fromLatin1(field), QString::fromUtf8(message));
}

// Trimming serves the test only: " A " counts as filled, and the body carries the text as it was
// entered.
bool blank(const SystemDirectoryForm &form, const char *key)
{
    return form.text(QString::fromLatin1(key)).trimmed().isEmpty();
}

// A whole number of at least 0 and at most 999999999, surrounding blanks ignored.
std::optional<qint64> orderOf(const QString &text)
{
    // At most nine digits are accepted, so the conversion below cannot overflow. "007" gives 7,
    // while "-1", "1.5", "1000000000" and an empty text give no number.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    return trimmed.toLongLong();
}

// Overwrites the value already copied into the body, so " 12 " held as text travels as the integer
// 12. It must run after the copy loop of toJson, which would otherwise put the held value back.
void order(const SystemDirectoryForm &form, Json &body, const char *key, const char *message)
{
    const std::optional<qint64> number = orderOf(form.text(QString::fromLatin1(key)));
    if (!number) {
        refuse(key, message);
    }
    body[key] = *number;
}

// The comparison is exact and untrimmed, so an empty status is refused as well as an unknown one.
bool isStatus(const QString &value)
{
    return value == QStringLiteral("0") || value == QStringLiteral("1");
}

} // namespace

SystemDirectoryForm::SystemDirectoryForm(SystemDirectoryKind kind, const Json &values)
    : m_kind(kind)
    , m_values(defaults(kind))
{
    // Anything but an object leaves the plain defaults. A null member still replaces its default:
    // a record opened with a null "status" reads as "" and toJson refuses it until a status is
    // chosen.
    if (values.is_object()) {
        for (auto member = values.begin(); member != values.end(); ++member) {
            m_values[member.key()] = member.value();
        }
    }
}

// These keys also decide what toJson sends: a field added here reaches the request, and one left
// out does not, apart from the identity key. Order numbers start as integers and statuses as text.
Json SystemDirectoryForm::defaults(SystemDirectoryKind kind)
{
    const auto of = [](std::initializer_list<const char *> keys) {
        Json values = Json::object();
        for (const char *key : keys) {
            values[key] = "";
        }
        return values;
    };
    Json values;
    switch (kind) {
    case K::departments:
        values =
            of({"parentId", "deptName", "deptCategory", "orderNum", "leader", "phone", "email", "status"});
        values["orderNum"] = 0;
        values["status"] = "0";
        break;
    case K::posts:
        values = of({"deptId", "postCode", "postName", "postCategory", "postSort", "status", "remark"});
        values["postSort"] = 0;
        values["status"] = "0";
        break;
    case K::dictionaryTypes:
        values = of({"dictName", "dictType", "remark"});
        break;
    case K::dictionaryData:
        values = of({"dictType", "dictLabel", "dictValue", "cssClass", "listClass", "dictSort", "remark"});
        values["listClass"] = "primary";
        values["dictSort"] = 0;
        break;
    case K::notices:
        values = of({"noticeTitle", "noticeType", "noticeContent", "status", "remark", "createByName"});
        values["status"] = "0";
        break;
    }
    return values;
}

QString SystemDirectoryForm::text(const QString &key) const
{
    return systemDirectoryText(m_values, key);
}

// The value is stored as a string even where the default was a number, so setting "5" over 0 holds
// "5". Order fields become integers again only in toJson's body.
void SystemDirectoryForm::setText(const QString &key, const QString &text)
{
    m_values[key.toStdString()] = text.toStdString();
}

QString SystemDirectoryForm::id() const
{
    return text(SystemDirectoryKinds::idKey(m_kind));
}

Json SystemDirectoryForm::toJson() const
{
    Json body = Json::object();
    // Walking the default keys instead of the held ones drops the extra members of an opened
    // record, such as "createTime".
    const Json keys = defaults(m_kind);
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        const std::string &name = key.key();
        // The key is looked for before it is read because the held values are const here and
        // cannot gain a missing member.
        body[name] = m_values.contains(name) && !m_values[name].is_null() ? m_values[name] : Json("");
    }
    switch (m_kind) {
    case K::departments: {
        if (blank(*this, "deptName")) {
            refuse("deptName", "请填写部门名称");
        }
        if (blank(*this, "parentId")) {
            refuse("parentId", "请填写上级部门");
        }
        static const QRegularExpression email(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
        const QString mail = text(QStringLiteral("email")).trimmed();
        if (!mail.isEmpty() && !email.match(mail).hasMatch()) {
            refuse("email", "邮箱格式不正确");
        }
        // Also optional: a 1, a digit from 3 to 9 and nine more digits make the 11 in the message.
        static const QRegularExpression phone(QStringLiteral("^1[3-9][0-9]{9}$"));
        const QString number = text(QStringLiteral("phone")).trimmed();
        if (!number.isEmpty() && !phone.match(number).hasMatch()) {
            refuse("phone", "请输入正确的11位手机号码");
        }
        order(*this, body, "orderNum", "显示顺序必须为非负整数");
        if (!isStatus(text(QStringLiteral("status")))) {
            refuse("status", "请选择状态");
        }
        break;
    }
    case K::posts:
        if (blank(*this, "postName")) {
            refuse("postName", "请填写岗位名称");
        }
        if (blank(*this, "postCode")) {
            refuse("postCode", "请填写岗位编码");
        }
        if (blank(*this, "deptId")) {
            refuse("deptId", "请填写归属部门");
        }
        order(*this, body, "postSort", "显示顺序必须为非负整数");
        if (!isStatus(text(QStringLiteral("status")))) {
            refuse("status", "请选择状态");
        }
        break;
    case K::dictionaryTypes:
        if (blank(*this, "dictName")) {
            refuse("dictName", "请填写字典名称");
        }
        if (blank(*this, "dictType")) {
            refuse("dictType", "请填写字典类型");
        }
        // The length is counted on the untrimmed text in UTF-16 units: 100 pass, 101 are refused.
        if (text(QStringLiteral("dictType")).size() > 100) {
            refuse("dictType", "字典类型不能超过100个字符");
        }
        break;
    case K::dictionaryData: {
        if (blank(*this, "dictType")) {
            refuse("dictType", "请填写字典类型");
        }
        if (blank(*this, "dictLabel")) {
            refuse("dictLabel", "请填写字典标签");
        }
        if (blank(*this, "dictValue")) {
            refuse("dictValue", "请填写字典键值");
        }
        // Parsed here but written to the body only after the list class has passed, so the sort
        // message comes before the list class message.
        const std::optional<qint64> sort = orderOf(text(QStringLiteral("dictSort")));
        if (!sort) {
            refuse("dictSort", "显示排序必须为非负整数");
        }
        // The choices include the empty value, so an unset list class is accepted while a value
        // outside the list is refused.
        bool known = false;
        for (const auto &[value, label] : SystemDirectoryChoices::listClasses()) {
            known = known || value == text(QStringLiteral("listClass"));
        }
        if (!known) {
            refuse("listClass", "请选择回显样式");
        }
        body["dictSort"] = *sort;
        break;
    }
    case K::notices:
        if (blank(*this, "noticeTitle")) {
            refuse("noticeTitle", "请填写公告标题");
        }
        if (blank(*this, "noticeType")) {
            refuse("noticeType", "请填写公告类型");
        }
        if (!isStatus(text(QStringLiteral("status")))) {
            refuse("status", "请选择公告状态");
        }
        break;
    }
    // Read from the form because the loop above copies default keys only. An empty id adds
    // nothing, and a present one is sent as text even if the record held a number.
    const QString identity = id();
    if (!identity.isEmpty()) {
        body[SystemDirectoryKinds::idKey(m_kind).toStdString()] = identity.toStdString();
    }
    return body;
}

namespace SystemDirectoryChoices {

// Walks with an explicit stack instead of recursion. Siblings are pushed last to first so that
// they are popped in their order: roots A (with child A1) and B give A, then A1 after one U+3000,
// then B. The stack holds pointers into the given trees, which must stay unchanged during the
// walk.
QList<QPair<QString, QString>> treeOptions(const QList<SystemTreeNode> &roots)
{
    QList<QPair<QString, QString>> options;
    QList<std::pair<const SystemTreeNode *, int>> pending;
    for (qsizetype at = roots.size() - 1; at >= 0; --at) {
        pending.append({&roots.at(at), 0});
    }
    while (!pending.isEmpty()) {
        const auto [node, depth] = pending.takeLast();
        if (!node->disabled) {
            options.append({node->id, QString(depth, QChar(0x3000)) + node->label});
        }
        // Children are pushed even under a disabled node and keep their real depth, so they stay
        // indented although their parent is not offered.
        for (qsizetype at = node->children.size() - 1; at >= 0; --at) {
            pending.append({&node->children.at(at), depth + 1});
        }
    }
    return options;
}

// A disabled node with the id does not end the search; an enabled one found later still counts.
bool enabledNode(const QList<SystemTreeNode> &roots, const QString &id)
{
    for (const SystemTreeNode &root : roots) {
        for (const SystemTreeNode *node : root.all()) {
            if (node->id == id && !node->disabled) {
                return true;
            }
        }
    }
    return false;
}

// toJson checks "listClass" against this list, so an entry added here is both offered and
// accepted.
const QList<QPair<QString, QString>> &listClasses()
{
    static const QList<QPair<QString, QString>> classes{{QString(), QStringLiteral("未设置")},
                                                        {QStringLiteral("default"), QStringLiteral("默认")},
                                                        {QStringLiteral("primary"), QStringLiteral("主要")},
                                                        {QStringLiteral("success"), QStringLiteral("成功")},
                                                        {QStringLiteral("info"), QStringLiteral("信息")},
                                                        {QStringLiteral("warning"), QStringLiteral("警告")},
                                                        {QStringLiteral("danger"), QStringLiteral("危险")}};
    return classes;
}

// The keys must agree with isStatus, which compares with its own "0" and "1": a third status added
// only here could be chosen but toJson would refuse it.
const QList<QPair<QString, QString>> &statuses()
{
    static const QList<QPair<QString, QString>> values{{QStringLiteral("0"), QStringLiteral("正常")},
                                                       {QStringLiteral("1"), QStringLiteral("停用")}};
    return values;
}

} // namespace SystemDirectoryChoices
