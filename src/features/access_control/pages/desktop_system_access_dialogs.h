#pragma once

#include "core/files/desktop_file_choosers.h"
#include "features/access_control/desktop_system_access_controller.h"
#include "kit/dialogs/desktop_action_dialog.h"
#include "kit/list/desktop_list_one_dialog.h"
#include "shell/navigation/system_access_vocabulary.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>

class DesktopDepartmentScopeController;
class QWidget;

// The dialogs of a users or roles page, one open at a time under the right it was opened with: the
// editors, the grants, the password reset, the delete and status questions, the import with its
// report, the department scope configuration; and the export. Nothing opens while the controller
// changes, an export runs or another dialog is open.
class DesktopSystemAccessDialogs final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemAccessDialogs)

public:
    struct Context
    {
        QPointer<DesktopSystemAccessController> controller;
        // The page's live check of an action (false once the page closes).
        std::function<bool(SystemAccessAction action)> can;
        // How the import picks its file and where workbooks are saved, as the page's inputs say now.
        std::function<std::function<QCoro::Task<QList<DesktopPickedLocalFile>>()>()> picker;
        std::function<DesktopSaveLocationChooser()> chooser;
        // Runs when a dialog has closed.
        std::function<void()> changed;
        // The page's export of the applied list, and whether it runs.
        std::function<void()> startExport;
        std::function<bool()> exporting;
    };

    // Dialogs and toasts stand over `page`, which owns this.
    DesktopSystemAccessDialogs(QWidget *page, Context context);
    ~DesktopSystemAccessDialogs() override;

    bool isExporting() const { return m_context.exporting && m_context.exporting(); }
    DesktopModalRoute *openDialog() const { return m_dialog->route(); }
    std::optional<SystemAccessAction> openAction() const;
    // Closes the open dialog once the right it was opened under is gone.
    void dismissUnlessAllowed();
    void dismiss() { m_dialog->dismiss(); }

    void openEditor(SystemAccessRecordPtr record, bool dataScope = false);
    void openRemoval(QList<SystemAccessRecordPtr> records);
    void openStatusChange(SystemAccessRecordPtr record);
    void openUserRoles(SystemAccessRecordPtr user);
    void openPasswordReset(SystemAccessRecordPtr user);
    void openRoleUsers(SystemAccessRecordPtr role);
    void openImport();
    void openDepartmentScope(DesktopDepartmentScopeController *scope);
    void exportList();

private:
    bool mayOpen(SystemAccessAction action) const;
    bool isUsers() const;
    std::function<bool()> liveCheck(SystemAccessAction action) const;
    void open(SystemAccessAction action, DesktopListOneDialog::Show show);
    void open(SystemAccessAction action, DesktopActionDialogSpec spec);
    static QCoro::Task<void> run(QPointer<DesktopSystemAccessDialogs> self, SystemAccessAction action,
                                 DesktopListOneDialog::Show show);
    static QCoro::Task<void> runImport(QPointer<DesktopSystemAccessDialogs> self);

    QPointer<QWidget> m_page;
    Context m_context;
    DesktopListOneDialog *m_dialog;
};
