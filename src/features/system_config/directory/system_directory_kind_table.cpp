/*
 * Answers fixed questions about a directory kind: its path and name key, how it is listed,
 * filtered and exported, and how wide its table and form are. Each function depends on the kind
 * alone, so calls need no order. The lists are built once, on the first call of their function,
 * and handed out by const reference, so callers can keep the reference without copying. A new kind
 * needs a case in each switch and a look at the plain comparisons, which give it an answer without
 * being told.
 */
#include "features/system_config/directory/system_directory_kind_table.h"

namespace SystemDirectoryKindTable {

namespace {

using K = SystemDirectoryKind;

// Decodes the Chinese labels; the record keys beside them are ASCII and convert from the literal
// directly.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QString base(SystemDirectoryKind kind)
{
    return QStringLiteral("/system/") + SystemDirectoryKinds::routeSegment(kind);
}

// The key named here is also one of the kind's columns, so a rename has to be made in both places.
QString nameKey(SystemDirectoryKind kind)
{
    switch (kind) {
    case K::departments:
        return QStringLiteral("deptName");
    case K::posts:
        return QStringLiteral("postName");
    case K::dictionaryTypes:
        return QStringLiteral("dictName");
    case K::dictionaryData:
        return QStringLiteral("dictLabel");
    case K::notices:
        return QStringLiteral("noticeTitle");
    }
    // Reached only by a value outside the five kinds.
    return QString();
}

// A kind added later counts as paged unless it is excluded here.
bool paged(SystemDirectoryKind kind)
{
    return kind != K::departments;
}

bool isDictionary(SystemDirectoryKind kind)
{
    return kind == K::dictionaryTypes || kind == K::dictionaryData;
}

bool exportable(SystemDirectoryKind kind)
{
    return kind == K::posts || isDictionary(kind);
}

// Holds every key of textFilters plus those without a text field, such as "status" or "deptId". A
// text filter added below needs its key here too, or it falls outside what a query may carry.
const QStringList &filterKeys(SystemDirectoryKind kind)
{
    static const QStringList departments{"deptName", "deptCategory", "status"};
    static const QStringList posts{"postCode", "postName",     "postCategory",
                                   "deptId",   "belongDeptId", "status"};
    // The brackets belong to the keys, which must be matched as whole strings.
    static const QStringList types{"dictName", "dictType", "params[beginTime]", "params[endTime]"};
    static const QStringList data{"dictType", "dictLabel"};
    static const QStringList notices{"noticeTitle", "createByName", "noticeType"};
    switch (kind) {
    case K::departments:
        return departments;
    case K::posts:
        return posts;
    case K::dictionaryTypes:
        return types;
    case K::dictionaryData:
        return data;
    case K::notices:
        return notices;
    }
    // A reference has to refer to something that outlives the call, so a value outside the enum
    // gets an existing list rather than a temporary one.
    return notices;
}

const QList<Pair> &textFilters(SystemDirectoryKind kind)
{
    static const QList<Pair> departments{{"deptName", text("部门名称")}, {"deptCategory", text("类别编码")}};
    static const QList<Pair> posts{
        {"postCode", text("岗位编码")}, {"postCategory", text("类别编码")}, {"postName", text("岗位名称")}};
    static const QList<Pair> types{{"dictName", text("字典名称")}, {"dictType", text("字典类型")}};
    static const QList<Pair> data{{"dictLabel", text("字典标签")}};
    static const QList<Pair> notices{{"noticeTitle", text("公告标题")}, {"createByName", text("操作人员")}};
    switch (kind) {
    case K::departments:
        return departments;
    case K::posts:
        return posts;
    case K::dictionaryTypes:
        return types;
    case K::dictionaryData:
        return data;
    case K::notices:
        return notices;
    }
    return notices;
}

// The pairs run label first, then key, the reverse of textFilters. Both halves are QString, so a
// swapped pair would still compile.
const QList<Pair> &columns(SystemDirectoryKind kind)
{
    static const QList<Pair> departments{{text("部门名称"), "deptName"},
                                         {text("类别编码"), "deptCategory"},
                                         {text("显示顺序"), "orderNum"},
                                         {text("状态"), "status"},
                                         {text("创建时间"), "createTime"}};
    // The department column reads "deptName" for display, while the form edits the same relation
    // through "deptId".
    static const QList<Pair> posts{{text("岗位编码"), "postCode"},  {text("类别编码"), "postCategory"},
                                   {text("岗位名称"), "postName"},  {text("归属部门"), "deptName"},
                                   {text("显示顺序"), "postSort"},  {text("状态"), "status"},
                                   {text("创建时间"), "createTime"}};
    static const QList<Pair> types{{text("字典名称"), "dictName"},
                                   {text("字典类型"), "dictType"},
                                   {text("备注"), "remark"},
                                   {text("创建时间"), "createTime"}};
    static const QList<Pair> data{{text("字典标签"), "dictLabel"},
                                  {text("字典键值"), "dictValue"},
                                  {text("显示排序"), "dictSort"},
                                  {text("备注"), "remark"},
                                  {text("创建时间"), "createTime"}};
    static const QList<Pair> notices{{text("公告标题"), "noticeTitle"},
                                     {text("公告类型"), "noticeType"},
                                     {text("状态"), "status"},
                                     {text("创建者"), "createByName"},
                                     {text("创建时间"), "createTime"}};
    switch (kind) {
    case K::departments:
        return departments;
    case K::posts:
        return posts;
    case K::dictionaryTypes:
        return types;
    case K::dictionaryData:
        return data;
    case K::notices:
        return notices;
    }
    return notices;
}

// Gives 650 for both dictionary kinds, 1000 for departments and 1200 for posts and notices.
int minimumTableWidth(SystemDirectoryKind kind)
{
    if (isDictionary(kind)) {
        return 650;
    }
    return kind == K::departments ? 1000 : 1200;
}

// Posts and both dictionary kinds share the 500 at the end, and so would a kind added later.
int formWidth(SystemDirectoryKind kind)
{
    if (kind == K::departments) {
        return 600;
    }
    return kind == K::notices ? 780 : 500;
}

} // namespace SystemDirectoryKindTable
