#pragma once

#include "features/access_control/desktop_system_access_list.h"
#include "features/access_control/pages/desktop_system_access_dialogs.h"
#include "features/system_records/department_scope/desktop_department_scope_controller.h"
#include "kit/list/desktop_list_busy_report.h"
#include "kit/list_page/desktop_rights_list_page_of.h"

#include <functional>
#include <memory>

// What the shell gives the users or roles page on every build.
struct DesktopSystemAccessPageInputs
{
    // Never null when the page is made.
    QPointer<DesktopSystemAccessController> controller;
    // The shell's live check for this kind.
    std::function<bool(SystemAccessAction action)> allowed;
    // The seven answers of `allowed` joined: it changes whenever a right changes.
    QString signature;
    QPointer<DesktopWorkspaceContextController> context;
    std::function<void(bool busy)> onBusyChanged;
    // How the import picks its file; the system dialog when empty.
    std::function<QCoro::Task<QList<DesktopPickedLocalFile>>()> pickImportFiles;
    // Where exports and the template are saved; the system save dialog when empty.
    DesktopSaveLocationChooser saveLocation;
    // The roles page's department business isolation; the entry is offered only with it.
    std::shared_ptr<const DesktopDepartmentScopeRepository> departmentScopeRepository;
};

// What the page holds of its own: its dialogs, the roles page's department business isolation, what
// it last told the shell of being busy, and whether it is closing (it then answers nothing).
struct DesktopSystemAccessPageState
{
    QPointer<DesktopSystemAccessDialogs> dialogs;
    QPointer<DesktopDepartmentScopeController> departmentScope;
    DesktopListBusyReport busy;
};

// The administration page of users or of roles, after the kind of its controller: a list-page
// definition over the controller's query list (filters, tool-bar and row actions per right, the status
// switch, the page toggle and, for users, the department tree beside the table) whose actions open
// the page's dialogs. Without the read right the page is "当前没有访问权限".
class DesktopSystemAccessPage final
    : public DesktopRightsListPageOf<DesktopSystemAccessPageInputs, SystemAccessRecordPtr,
                                     DesktopSystemAccessPageState, DesktopSystemAccessList>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemAccessPage)

public:
    inline static const QString noAccess = QStringLiteral("当前没有访问权限");

    explicit DesktopSystemAccessPage(DesktopSystemAccessPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopSystemAccessPage() override;

    // A rebuild of the shell: a changed signature is looked at after the frame.
    void setInputs(DesktopSystemAccessPageInputs inputs);

    bool can(SystemAccessAction action) const;
    // Loaded, no change or export running, no failure: what the row actions and the ticked rows' actions
    // wait for.
    bool isReady() const;
    bool isUsers() const;
    DesktopSystemAccessDialogs *dialogs() const { return state().dialogs; }
    // The roles page's own, kept between openings; none on the users page or without a repository.
    DesktopDepartmentScopeController *departmentScope() const { return state().departmentScope; }
    // What the refresh button does: the list again, and the scope entry asked again.
    void refresh();

    static const Unit &unit();

private:
    static DesktopListPageDefinition definitionOf(const Bound &bound);
    bool isBusy() const;
    // Tells the shell when the page turns busy or idle.
    void reportBusy();
    // That, and the page drawn again.
    void changed();
    void rightsChanged() override;
    void probeDepartmentScope();
};
