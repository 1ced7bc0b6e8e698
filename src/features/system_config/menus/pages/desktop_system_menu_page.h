#pragma once

#include "core/list/desktop_query_list.h"
#include "features/system_config/menus/pages/desktop_system_menu_dialogs.h"
#include "kit/list/desktop_list_busy_report.h"
#include "kit/list_page/desktop_rights_list_page_of.h"

#include <functional>

// What the shell gives the menu management page on every build.
struct DesktopSystemMenuPageInputs
{
    // Never null when the page is made.
    QPointer<DesktopSystemMenuController> controller;
    // The shell's live check.
    std::function<bool(SystemMenuAction action)> allowed;
    // The four answers of `allowed` joined: it changes whenever a right changes.
    QString signature;
    QPointer<DesktopWorkspaceContextController> context;
    std::function<void(bool busy)> onBusyChanged;
};

// What the page holds of its own: its dialogs, what it last told the shell of being busy, and whether
// it is closing (it then answers nothing).
struct DesktopSystemMenuPageState
{
    QPointer<DesktopSystemMenuDialogs> dialogs;
    DesktopListBusyReport busy;
};

// The menu management page: the service's menus as a tree list over the controller (name and status
// filters applied by the search, every row's children shown under its expander, no paging, no ticks),
// the tool bar's 新增, 级联删除, 展开／折叠 and the row actions 修改, 新增子菜单, 删除 per right, each
// opening the page's dialogs. Without the read right the page is "暂无菜单管理权限". The page context
// keeps the filter drafts ("draft:menuName", "draft:status"), the expanded menus ("expanded", the ids
// joined by ",") and the scroll offset.
class DesktopSystemMenuPage final
    : public DesktopRightsListPageOf<DesktopSystemMenuPageInputs, SystemMenuRecord,
                                     DesktopSystemMenuPageState, DesktopQueryList>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemMenuPage)

public:
    inline static const QString noAccess = QStringLiteral("暂无菜单管理权限");
    static inline const QString nameKey = QStringLiteral("menuName");
    static inline const QString statusKey = QStringLiteral("status");
    static inline const QString expandedKey = QStringLiteral("expanded");

    explicit DesktopSystemMenuPage(DesktopSystemMenuPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopSystemMenuPage() override;

    // A rebuild of the shell: a changed signature is looked at after the frame.
    void setInputs(DesktopSystemMenuPageInputs inputs);

    bool can(SystemMenuAction action) const;
    // Readable, not loading, not writing and without a failed load: what the actions wait for.
    bool isReady() const;
    DesktopSystemMenuDialogs *dialogs() const { return state().dialogs; }
    // "展开／折叠": every loaded menu open when none is, else every one closed.
    void toggleAllExpanded();

    static const Unit &unit();

private:
    static DesktopListPageDefinition definitionOf(const Bound &bound);
    void reportBusy();
    void changed();
    void rightsChanged() override;
};
