#pragma once

#include "core/files/desktop_file_choosers.h"
#include "features/system_config/directory/desktop_system_directory_list.h"
#include "features/system_records/department_scope/desktop_department_scope_controller.h"
#include "kit/list/desktop_list_busy_report.h"
#include "kit/list_page/desktop_rights_list_page_of.h"

#include <functional>
#include <memory>
#include <optional>

class DesktopListOneDialog;
class OwnedNotifier;

// What the shell (or the dictionary page) gives a directory page on every build.
struct DesktopSystemDirectoryPageInputs
{
    // Never null when the page is made.
    QPointer<DesktopSystemDirectoryController> controller;
    // The shell's check bound to the kind.
    std::function<bool(SystemDirectoryAction action)> can;
    // The five answers of `can` joined: it changes whenever a right changes.
    QString signature;
    // The kind's page context; none inside the dictionary page, which keeps nothing.
    QPointer<DesktopWorkspaceContextController> context;
    std::function<void(bool busy)> onBusyChanged;
    // The departments page's department business isolation.
    std::shared_ptr<const DesktopDepartmentScopeRepository> departmentScopeRepository;
    // The dictionary types panel: the chosen type's id and what a tap on a type does.
    std::function<std::optional<QString>()> selectedId;
    std::function<void(const SystemDirectoryRecord &record)> onSelect;
    // Set while the dictionary page's other panel is busy.
    std::function<bool()> locked;
    // Where exports are saved; the system save dialog when empty.
    DesktopSaveLocationChooser saveLocation;
};

struct DesktopSystemDirectoryPageState
{
    QPointer<DesktopListOneDialog> dialogs;
    QPointer<DesktopDepartmentScopeController> departmentScope;
    QPointer<OwnedNotifier> revision;
    bool exporting = false;
    DesktopListBusyReport busy;
};

// The list page of one directory kind over its controller's query list: the kind's filters (drafts kept
// as "draft:<key>"), tool bar and row actions by the rights, the departments as a tree open from the
// start without paging, the posts' department tree beside the list (above it below 900 wide), dictionary
// labels as tags by their list class, the service's workbook of the filtered list, the dictionary cache's
// refresh and the department business isolation. Without the read right it is "当前没有访问权限";
// dictionary data without a chosen type show "请先选择字典类型".
class DesktopSystemDirectoryPage final
    : public DesktopRightsListPageOf<DesktopSystemDirectoryPageInputs, SystemDirectoryRecord,
                                     DesktopSystemDirectoryPageState, DesktopSystemDirectoryList>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemDirectoryPage)

public:
    inline static const QString noAccess = QStringLiteral("当前没有访问权限");
    inline static const QString noDictionary = QStringLiteral("请先选择字典类型");

    explicit DesktopSystemDirectoryPage(DesktopSystemDirectoryPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopSystemDirectoryPage() override;

    // The page's object name for a kind ("system-dept-page", …).
    static QString nameOf(SystemDirectoryKind kind);

    // A rebuild of the shell: a changed signature is looked at after the frame.
    void setInputs(DesktopSystemDirectoryPageInputs inputs);

    SystemDirectoryKind kind() const { return list()->kind(); }
    bool can(SystemDirectoryAction action) const;
    // The controller busy, an export running or the other panel busy.
    bool isLocked() const;
    // Loaded without a failure and not locked.
    bool isReady() const;
    bool isExporting() const { return state().exporting; }
    bool isDialogOpen() const;
    DesktopDepartmentScopeController *departmentScope() const { return state().departmentScope; }

    // The page's actions, as their buttons run them.
    void edit(const QString &id, const QString &parent = {});
    void remove(const QStringList &ids);
    void exportList();
    void refreshCache();
    void openDepartmentScope();

    static const Unit &unit();

private:
    static DesktopListPageDefinition definitionOf(const Bound &bound);
    static QCoro::Task<void> runExport(QPointer<DesktopSystemDirectoryPage> self);
    static QCoro::Task<void> runRefresh(QPointer<DesktopSystemDirectoryPage> self);
    void reportBusy();
    void changed();
    void rightsChanged() override;
    void loadBeside();
};
