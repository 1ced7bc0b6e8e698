#pragma once

#include "core/files/desktop_file_choosers.h"
#include "core/time/desktop_time_scope.h"
#include "features/access_control/department_scope/desktop_department_scope_controller.h"
#include "features/access_control/desktop_system_access_controller.h"
#include "features/access_control/pages/desktop_system_action_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "shell/navigation/system_access_vocabulary.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopDataTable;
class DesktopFilePicker;
class DesktopListToolButton;
class DesktopListTreePanel;
class DesktopModalRoute;
class DesktopPlainButton;
class DesktopButton;
class DesktopSelectFilter;
class DesktopStateView;
class DesktopTablePagination;
class DesktopTextFilter;
class DesktopTextInput;
class DesktopTimeScopeFilter;
class DesktopTree;
class DesktopWorkspaceContextController;
class QStackedLayout;
class QWidget;

// What the shell gives the users or roles page on every build.
struct DesktopSystemAccessPageInputs
{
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

// The seven answers in action order, "true" or "false", joined by ",".
QString desktopSystemAccessSignature(const std::function<bool(SystemAccessAction)> &allowed);

// The administration page of users or of roles, after the kind of its controller: the filter bar, the
// actions, the paged table with row actions and the page-wide selection and, for users, the
// department tree that filters the list. Every action that loads, shows and submits opens one dialog
// at a time, closed as soon as its right goes.
class DesktopSystemAccessPage final : public QWidget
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
    bool isReady() const;
    bool isUsers() const;
    bool isExporting() const { return m_exporting; }
    const QSet<QString> &selectedIds() const { return m_selected; }
    const QList<SystemTreeNode> &departments() const { return m_departments; }
    const QString &departmentId() const { return m_deptId; }
    DesktopDataTable *table() const { return m_table; }
    DesktopModalRoute *openDialog() const { return m_openRoute; }
    // The roles page's own department scope controller, kept between openings; none on the users page
    // or without a repository.
    DesktopDepartmentScopeController *departmentScope() const { return m_departmentScope; }
    std::optional<SystemAccessAction> openAction() const { return m_openAction; }

    // What the buttons and row actions run.
    void search();
    void reset();
    void refresh();
    void exportList();
    void toggleRow(const QString &id);
    void togglePage();
    void chooseDepartment(const QString &id);
    void openEditor(SystemAccessRecordPtr record, bool dataScope = false);
    void openRemoval(QList<SystemAccessRecordPtr> records);
    void openStatusChange(SystemAccessRecordPtr record);
    void openUserRoles(SystemAccessRecordPtr user);
    void openPasswordReset(SystemAccessRecordPtr user);
    void openRoleUsers(SystemAccessRecordPtr role);
    void openImport();
    void openDepartmentScope();
    // The loaded, unprotected rows whose ids are selected.
    QList<SystemAccessRecordPtr> selectedRecords() const;

    // "yyyy-MM-dd 00:00:00", or with `end` "… 23:59:59"; "" without a date.
    static QString dateText(const std::optional<QDate> &date, bool end = false);
    // Line-break tags become line breaks, every other tag goes.
    static QString cleanedReport(const QString &report);

private:
    using DialogShow = std::function<QCoro::Task<void>(std::function<void(DesktopModalRoute *)> opened)>;

    void build();
    void restore();
    void start();
    void changed();
    void sync();
    void syncRows();
    void rightsChanged();
    void dismiss();
    // Asks eligibility again while the user may edit roles, else forgets it.
    void probeDepartmentScope();
    bool canOpenDialog(SystemAccessAction action) const;
    SystemAccessRecordPtr recordOf(const QString &id) const;
    QString title() const;
    DesktopSaveLocationChooser saveLocation() const;
    static QCoro::Task<void> showDialog(QPointer<DesktopSystemAccessPage> self, SystemAccessAction action,
                                        DialogShow dialog);
    void openConfirmation(SystemAccessAction action, const QString &title, const QString &message,
                          DesktopSystemAccessController::Change run);
    void openSpec(SystemAccessAction action, DesktopSystemActionDialogSpec spec);
    static DialogShow specShow(QPointer<DesktopSystemAccessPage> self, DesktopSystemActionDialogSpec spec);
    static QCoro::Task<void> runExport(QPointer<DesktopSystemAccessPage> self);
    static QCoro::Task<void> loadDepartments(QPointer<DesktopSystemAccessPage> self);
    static QCoro::Task<void> runImport(QPointer<DesktopSystemAccessPage> self);
    static QCoro::Task<void> downloadTemplate(QPointer<DesktopSystemAccessPage> self);
    std::function<bool()> liveCheck(SystemAccessAction action) const;

    DesktopSystemAccessPageInputs m_inputs;
    QSet<QString> m_selected;
    QString m_status;
    QString m_deptId;
    DesktopTimeScope m_timeScope{DesktopTimeScope::modeAll};
    QList<SystemTreeNode> m_departments;
    std::optional<QString> m_departmentsError;
    QPointer<DesktopModalRoute> m_openRoute;
    std::optional<SystemAccessAction> m_openAction;
    bool m_exporting = false;
    bool m_reportedBusy = false;
    bool m_started = false;
    bool m_closing = false;
    DesktopDepartmentScopeController *m_departmentScope = nullptr;

    QStackedLayout *m_stack = nullptr;
    DesktopStateView *m_noAccess = nullptr;
    QWidget *m_main = nullptr;
    // The users page's department tree, whose choice filters the list.
    DesktopListTreePanel *m_departmentPanel = nullptr;
    DesktopPlainButton *m_create = nullptr;
    DesktopPlainButton *m_edit = nullptr;
    DesktopPlainButton *m_remove = nullptr;
    DesktopPlainButton *m_import = nullptr;
    DesktopPlainButton *m_export = nullptr;
    DesktopPlainButton *m_departmentScopeButton = nullptr;
    DesktopListToolButton *m_refresh = nullptr;
    QList<DesktopTextFilter *> m_textFilters;
    DesktopSelectFilter *m_statusFilter = nullptr;
    DesktopTimeScopeFilter *m_timeFilter = nullptr;
    DesktopButton *m_searchButton = nullptr;
    DesktopButton *m_resetButton = nullptr;
    QStackedLayout *m_content = nullptr;
    DesktopStateView *m_state = nullptr;
    QWidget *m_tableBlock = nullptr;
    DesktopButton *m_pageToggle = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopTablePagination *m_pagination = nullptr;
};
