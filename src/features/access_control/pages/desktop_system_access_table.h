#pragma once

#include "features/access_control/desktop_system_access_list.h"
#include "features/access_control/pages/desktop_system_access_dialogs.h"
#include "kit/list_page/desktop_list_page_definition.h"

#include <functional>

// What a users or roles page filters by and shows, after the kind of its list and the page's
// object-name stem ("system-user-page").
namespace DesktopSystemAccessTable {

// The texts, the status (正常 or 停用, 全部 by default) and the creation time (all or a custom range)
// in that order: drafts until a search, which applies the range with them.
DesktopListFilterSpec filters(SystemAccessKind kind, const QString &name);

// The list's records as the definition's centred columns, each its share of the width beside the
// actions, and rows. The status is its switch, pressable while `reacts` says so for the record, whose
// press runs `toggle`; a status neither "0" nor "1" reads "未知". The list outlives the definition.
void show(DesktopListPageDefinition &definition, DesktopSystemAccessList *list,
          std::function<bool(const SystemAccessRecord &record)> reacts,
          std::function<void(SystemAccessRecordPtr record)> toggle);

// An action of a row in the actions column, offered under its right, and the dialog it opens.
struct RowAction
{
    QString icon;
    QString label;
    SystemAccessAction right;
    std::function<void(DesktopSystemAccessDialogs &dialogs, SystemAccessRecordPtr record)> run;
};

// A kind's row actions in their order: 修改 and 删除, then 重置密码 and 分配角色 of a user or 数据权限 and
// 分配用户 of a role.
QList<RowAction> rowActions(SystemAccessKind kind);

// The users list's department tree as the side panel beside the table, whose choice filters the list;
// its choices are pressable while `enabled` says so.
DesktopListPageDefinition::SidePanel departments(DesktopSystemAccessList *list,
                                                 std::function<bool()> enabled);

} // namespace DesktopSystemAccessTable
