/*
 * Turns a list of users or roles into the filters, columns, rows, row actions and department panel
 * of a list page, the kind choosing between two fixed sets. Much of what it hands out is callbacks
 * rather than data: the page definition and the side panel ask the list again at each call, so
 * they show what it holds at that moment. A row is tied to its record by id, and the status cell
 * finds the record again through that id when it is built.
 */
#include "features/access_control/pages/desktop_system_access_table.h"

#include "features/access_control/pages/desktop_system_access_fields.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/list/desktop_list_switch_cell.h"

namespace {

using SystemAccessColumns = DesktopListColumnTable<SystemAccessRecordPtr>;

// `key` is captured as a bare pointer and read again whenever a cell text is asked for, so it must
// live as long as the columns; the string literals passed below do. The width argument grows with
// the share: flex 3 gives 40.0 * 3 = 120, flex 2 gives 80.
DesktopListColumnOf<SystemAccessRecordPtr> systemAccessColumn(const char *key, QString title, int flex)
{
    return DesktopListColumnOf<SystemAccessRecordPtr>::text(
               QString::fromLatin1(key), std::move(title), 40.0 * flex,
               [key](const SystemAccessRecordPtr &record) { return record->text(key); })
        .flexed(flex)
        .unsorted();
}

// The status has to stay second to last in both sets, because show() replaces the cell builder at
// specs.size() - 2: index 4 of the six user columns, index 3 of the five role columns. A column
// added behind it would put the switch in the wrong place.
SystemAccessColumns systemAccessColumns(SystemAccessKind kind)
{
    const QString status = QStringLiteral("状态");
    const QString created = QStringLiteral("创建时间");
    if (kind == SystemAccessKind::users) {
        return SystemAccessColumns({systemAccessColumn("userName", QStringLiteral("用户名称"), 3),
                                    systemAccessColumn("nickName", QStringLiteral("用户昵称"), 3),
                                    systemAccessColumn("deptName", QStringLiteral("部门"), 2),
                                    systemAccessColumn("phonenumber", QStringLiteral("手机号码"), 3),
                                    systemAccessColumn("status", status, 2),
                                    systemAccessColumn("createTime", created, 4)});
    }
    return SystemAccessColumns({systemAccessColumn("roleName", QStringLiteral("角色名称"), 3),
                                systemAccessColumn("roleKey", QStringLiteral("权限字符"), 3),
                                systemAccessColumn("roleSort", QStringLiteral("显示顺序"), 2),
                                systemAccessColumn("status", status, 2),
                                systemAccessColumn("createTime", created, 4)});
}

} // namespace

namespace DesktopSystemAccessTable {

DesktopListFilterSpec filters(SystemAccessKind kind, const QString &name)
{
    const bool users = kind == SystemAccessKind::users;
    // Keys and labels are paired by index and the loop runs over the keys, so the labels must
    // follow the order of textKeys() and be at least as many. A key added there needs its label
    // here, or labels[i] reads past the end.
    const QStringList keys = DesktopSystemAccessList::textKeys(kind);
    const QStringList labels = users ? QStringList{QStringLiteral("用户名称"), QStringLiteral("用户昵称"),
                                                   QStringLiteral("手机号码")}
                                     : QStringList{QStringLiteral("角色名称"), QStringLiteral("权限字符")};
    DesktopListFilterSpec spec;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        spec.texts.append({keys[i], labels[i], name + QStringLiteral("-filter-") + keys[i], QString(), 180});
    }
    // The same "0" and "1" are compared in the status cell of show(); a change to these values has
    // to be made in both places.
    spec.selects = {DesktopListFilterSpec::Select::of(
        DesktopSystemAccessList::statusKey, QStringLiteral("状态"), name + QStringLiteral("-filter-status"),
        {{QStringLiteral("0"), QStringLiteral("正常")}, {QStringLiteral("1"), QStringLiteral("停用")}}, 140)};
    spec.selects[0].placeholder = QStringLiteral("全部");
    spec.timeScope =
        DesktopListFilterSpec::TimeScope{QStringLiteral("创建时间"), QStringLiteral("自定义范围"),
                                         name + QStringLiteral("-filter-time"), QString()};
    spec.timeScope->keepsMode = false;
    spec.timeScope->modes = {DesktopTimeScope::modeAll, DesktopTimeScope::modeCustom};
    spec.rangeApplies = DesktopListFilterSpec::RangeApplies::onSearch;
    // Built from `keys`, so a text filter added to textKeys() takes its place before the status
    // without a change here.
    spec.order = keys + QStringList{DesktopSystemAccessList::statusKey, QStringLiteral("timeScope")};
    return spec;
}

void show(DesktopListPageDefinition &definition, DesktopSystemAccessList *list,
          std::function<bool(const SystemAccessRecord &record)> reacts,
          std::function<void(SystemAccessRecordPtr record)> toggle)
{
    const SystemAccessColumns columns = systemAccessColumns(list->kind());
    // The callbacks run after show() has returned, so they hold copies of the columns and of both
    // functions; a reference to the local `columns` would dangle.
    definition.columns = [columns, list, reacts, toggle] {
        QList<DesktopListColumnSpec> specs = columns.specs();
        // The builder is replaced in the local `specs`, so `columns`, which the rows callback has
        // its own copy of, keeps the plain text column.
        specs[specs.size() - 2].cellBuilder = [list, reacts, toggle](const DesktopTableRowData &row,
                                                                     int) -> std::optional<DesktopTableCell> {
            // The list may have dropped the record since the rows were made; then there is no cell
            // from this builder instead of a read through null.
            const SystemAccessRecordPtr record = list->recordOf(row.id);
            if (!record ||
                (record->status() != QStringLiteral("0") && record->status() != QStringLiteral("1"))) {
                return record ? std::optional(DesktopTableCell::plainText(QStringLiteral("未知")))
                              : std::nullopt;
            }
            // "0" is the switch turned on, "1" turned off. `reacts` is answered while the cell is
            // built, not at the press, so a changed answer shows once the cells are built again.
            // The press hands over the record and leaves its status as it is.
            return DesktopListSwitchCell::cell(
                record->status() == QStringLiteral("0"), reacts(*record),
                [toggle, record] { toggle(record); }, record->name() + QStringLiteral("状态"));
        };
        return specs;
    };
    // The id given to the row here is the one the status cell passes to recordOf(), so the two
    // must go on using the same id.
    definition.rows = [columns, list] {
        return columns.rowsOf(
            list->records(), [](const SystemAccessRecordPtr &record) { return record->id(); },
            [](const SystemAccessRecordPtr &record) { return record->name(); });
    };
}

QList<RowAction> rowActions(SystemAccessKind kind)
{
    using A = SystemAccessAction;
    using R = SystemAccessRecordPtr;
    using Dialogs = DesktopSystemAccessDialogs;
    // openRemoval() takes a list of records, so the one row is wrapped in a list.
    QList<RowAction> actions{
        {QStringLiteral("edit"), QStringLiteral("修改"), A::edit, [](Dialogs &ui, R r) { ui.openEditor(r); }},
        {QStringLiteral("delete_outline"), QStringLiteral("删除"), A::delete_,
         [](Dialogs &ui, R r) { ui.openRemoval({r}); }}};
    if (kind == SystemAccessKind::users) {
        actions << RowAction{QStringLiteral("lock_outline"), QStringLiteral("重置密码"), A::resetPassword,
                             [](Dialogs &ui, R r) { ui.openPasswordReset(r); }}
                << RowAction{QStringLiteral("verified_user"), QStringLiteral("分配角色"), A::edit,
                             [](Dialogs &ui, R r) { ui.openUserRoles(r); }};
    } else {
        // 数据权限 opens the same editor as 修改, told apart by the second argument. It shares the edit
        // right, as 分配用户 does, so a user holding just that right gets three of a role's four
        // actions.
        actions << RowAction{QStringLiteral("verified_user"), QStringLiteral("数据权限"), A::edit,
                             [](Dialogs &ui, R r) { ui.openEditor(r, true); }}
                << RowAction{QStringLiteral("person"), QStringLiteral("分配用户"), A::edit,
                             [](Dialogs &ui, R r) { ui.openRoleUsers(r); }};
    }
    return actions;
}

DesktopListPageDefinition::SidePanel departments(DesktopSystemAccessList *list, std::function<bool()> enabled)
{
    DesktopListTreePanel::Spec tree{QStringLiteral("system-user-departments"),
                                    QStringLiteral("system-user-department-search"),
                                    QStringLiteral("输入部门名称"),
                                    QStringLiteral("system-user-all-departments"),
                                    QStringLiteral("全部部门"),
                                    QStringLiteral("system-user-retry-departments"),
                                    QStringLiteral("重试加载部门"),
                                    QStringLiteral("system-user-department-tree"),
                                    210,
                                    {},
                                    {},
                                    {},
                                    [list] { list->loadDepartments(); }};
    // The state is put together anew at each call from the list's current departments and error
    // and from `enabled`. Both lambdas keep the bare list pointer, so the list must outlive the
    // panel.
    return DesktopListPageDefinition::SidePanel::tree(
        DesktopSystemAccessList::departmentKey, std::move(tree), [list, enabled] {
            return DesktopListPageDefinition::SidePanel::TreeState{systemTreeItems(list->departments()),
                                                                   list->departmentsError(), enabled()};
        });
}

} // namespace DesktopSystemAccessTable
