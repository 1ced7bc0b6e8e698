#pragma once

#include "core/json.h"
#include "features/system_records/system_access_records.h"
#include "shell/navigation/system_access_vocabulary.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>

// The values of one directory record being edited: the kind's defaults, then every member of the
// record it was opened with (all its keys kept, known or not).
class SystemDirectoryForm final
{
public:
    explicit SystemDirectoryForm(SystemDirectoryKind kind, const Json &values = Json::object());

    // A new object per call, keys in the kind's order: departments "parentId", "deptName",
    // "deptCategory", "orderNum" (0), "leader", "phone", "email", "status" ("0"); posts "deptId",
    // "postCode", "postName", "postCategory", "postSort" (0), "status" ("0"), "remark"; dictionary
    // types "dictName", "dictType", "remark"; dictionary data "dictType", "dictLabel", "dictValue",
    // "cssClass", "listClass" ("primary"), "dictSort" (0), "remark"; notices "noticeTitle",
    // "noticeType", "noticeContent", "status" ("0"), "remark", "createByName"; the others empty texts.
    static Json defaults(SystemDirectoryKind kind);

    SystemDirectoryKind kind() const { return m_kind; }
    const Json &values() const { return m_values; }
    Json &values() { return m_values; }
    // The text form of a value ("" when missing or null); not trimmed.
    QString text(const QString &key) const;
    void setText(const QString &key, const QString &text);
    // The identity key's text; "" for a new record.
    QString id() const;
    SystemDirectoryForm copy() const { return *this; }
    // The values as one text, in their order: two forms with the same text hold the same values.
    std::string dump() const { return m_values.dump(); }

    // The request body: the kind's default keys in order with the values held (missing or null ones
    // empty), then the identity key when there is an id. ArgumentError with the kind's rule otherwise
    // (departments "请填写部门名称", "请填写上级部门", "邮箱格式不正确", "请输入正确的11位手机号码",
    // "显示顺序必须为非负整数", "请选择状态"; posts "请填写岗位名称", "请填写岗位编码", "请填写归属部门",
    // "显示顺序必须为非负整数", "请选择状态"; dictionary types "请填写字典名称", "请填写字典类型",
    // "字典类型不能超过100个字符"; dictionary data "请填写字典类型", "请填写字典标签", "请填写字典键值",
    // "显示排序必须为非负整数", "请选择回显样式"; notices "请填写公告标题", "请填写公告类型",
    // "请选择公告状态"). The order numbers travel as integers (at most 999999999, the field's own text
    // beyond).
    Json toJson() const;

private:
    SystemDirectoryKind m_kind;
    Json m_values;
};

// What a form is opened with: the form and the choices it needs (the department tree of departments and
// posts, the leaders of an edited department, the notices' two dictionaries).
struct SystemDirectoryEditor
{
    SystemDirectoryForm form;
    QList<SystemTreeNode> departments;
    // User id to user name, in the service's order.
    QList<QPair<QString, QString>> leaders;
    // "sys_notice_type" and "sys_notice_status": value to label, in order.
    QMap<QString, QList<QPair<QString, QString>>> dictionaries;
};

namespace SystemDirectoryChoices {
// The options of a tree select: depth first, each enabled node's id with its label after one U+3000 per
// level; a disabled node offers nothing but its descendants are still walked.
QList<QPair<QString, QString>> treeOptions(const QList<SystemTreeNode> &roots);
// Whether a node of the trees has this id and is enabled.
bool enabledNode(const QList<SystemTreeNode> &roots, const QString &id);
// The "listClass" choices: "" 未设置, default 默认, primary 主要, success 成功, info 信息, warning 警告,
// danger 危险.
const QList<QPair<QString, QString>> &listClasses();
// "0" 正常, "1" 停用.
const QList<QPair<QString, QString>> &statuses();
} // namespace SystemDirectoryChoices
