#pragma once

#include "core/tenant/management_permission_context.h"
#include "features/workers/desktop_worker_rows.h"
#include "kit/select/desktop_option_select.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopModalDialog;
class DesktopFormField;
class DesktopFormFrame;
class DesktopModalRoute;
class DesktopMultiOptionSelectView;
class DesktopNumberStepper;
class DesktopSegmentSelect;
class DesktopTextCounter;
class DesktopTextInput;
class DesktopWorkerAuditController;
class DesktopWorkerProfileController;
class QLabel;
class QVBoxLayout;

// A text area cut at its limit on every edit (the plain editor has no maximum), counting UTF-16
// units as the service does, with the count under it (" / 300").
DesktopTextCounter *workerLimitedText(const QString &name, const QString &hint, int lines, int limit,
                                      const QString &text, std::function<void(const QString &)> edited);

// A searchable select of option codes labelled by the options; a code not among them shows as none.
// `chosen` hears a pick, and an empty code when cleared.
DesktopOptionSelect<QString> *workerCodeSelect(const QString &name, const QString &hint,
                                               const QList<DesktopWorkerAuditOption> &options,
                                               const QString &code,
                                               std::function<void(const QString &)> chosen);

// The label of an option code among options: the code trimmed, empty for a blank one, the first
// matching option's label, else the code itself.
QString auditOptionLabel(const QList<DesktopWorkerAuditOption> &options, const std::optional<QString> &code);

// An entry application opened from the audit workspace: the form "进厂审核" while the application may
// be audited (pending, on the current page, the list neither loading nor failed, the right held),
// else the read-only "查看进厂记录" with the reason why. It rebuilds on every change of the controller
// and the permissions; its values start from the application and are never overwritten by a reload.
class DesktopWorkerAuditDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerAuditDialog)

public:
    // The controller and the permission context outlive the dialog.
    DesktopWorkerAuditDialog(DesktopWorkerAuditController *controller, DesktopWorkerAuditMember member,
                             std::function<bool()> canAudit, ManagementPermissionContext *permissions,
                             DesktopModalRoute *route, QWidget *parent = nullptr);
    ~DesktopWorkerAuditDialog() override;

    bool canAuditNow() const;
    bool isApproving() const { return m_auditStatus == QLatin1String("approved"); }
    std::optional<QString> readOnlyReason() const;
    DesktopWorkerAuditMember currentMember() const;
    // Whether the form (not the read-only view) shows.
    bool showsForm() const { return m_showsForm; }
    DesktopFormFrame *frame() const { return m_frame; }
    DesktopModalDialog *readOnlyView() const { return m_view; }

    // The choices a user makes, for tests and tools.
    void chooseResult(const QString &status);
    void chooseScope(const QString &scope);
    void setProjectIds(const QStringList &ids);
    void setRemark(const QString &text);
    void setPrice(const QString &text);
    const QString &remark() const { return m_remark; }
    const QStringList &projectIds() const { return m_projectIds; }
    void submit();
    DesktopModalRoute *route() const { return m_route; }

private:
    // The audit the dialog's values make.
    DesktopWorkerAuditDraft draft() const;
    void rebuild();
    // A value the user changed, shown again with the controls made anew.
    void change(QString &value, const QString &text);
    QWidget *buildForm();
    QWidget *buildReadOnly();
    QList<QWidget *> approvalFields(QVBoxLayout *layout);
    static QCoro::Task<void> runSubmit(QPointer<DesktopWorkerAuditDialog> self,
                                       DesktopWorkerAuditDraft draft);

    QPointer<DesktopWorkerAuditController> m_controller;
    DesktopWorkerAuditMember m_member;
    std::function<bool()> m_canAudit;
    QPointer<ManagementPermissionContext> m_permissions;
    QPointer<DesktopModalRoute> m_route;

    QString m_auditStatus = QStringLiteral("approved");
    QString m_workType;
    QString m_employmentType;
    QString m_skillLevel;
    QString m_price;
    QString m_projectScopeType;
    QStringList m_projectIds;
    QString m_remark;
    // The rule the values broke when the user last pressed confirm; its notice goes once they hold it.
    std::optional<QString> m_pressedRefusal;

    QVBoxLayout *m_layout = nullptr;
    bool m_showsForm = false;
    QString m_shownSignature;
    DesktopFormFrame *m_frame = nullptr;
    DesktopModalDialog *m_view = nullptr;
    QWidget *m_shown = nullptr;
};

// "办理工人离场": the reason (required, at most 500) for an approved worker of the profile list. It
// closes with true after "已办理离场".
class DesktopWorkerLeaveDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerLeaveDialog)

public:
    DesktopWorkerLeaveDialog(DesktopWorkerProfileController *controller, DesktopWorkerProfile profile,
                             std::function<bool()> canLeave, ManagementPermissionContext *permissions,
                             DesktopModalRoute *route, QWidget *parent = nullptr);
    ~DesktopWorkerLeaveDialog() override;

    DesktopFormFrame *frame() const { return m_frame; }
    DesktopTextInput *reasonInput() const;
    bool mayConfirm() const;
    void submit();
    DesktopModalRoute *route() const { return m_route; }

private:
    void refresh();
    static QCoro::Task<void> runSubmit(QPointer<DesktopWorkerLeaveDialog> self,
                                       DesktopWorkerLeaveDraft draft);

    QPointer<DesktopWorkerProfileController> m_controller;
    DesktopWorkerProfile m_profile;
    std::function<bool()> m_canLeave;
    QPointer<ManagementPermissionContext> m_permissions;
    QPointer<DesktopModalRoute> m_route;
    QString m_reason;
    DesktopFormFrame *m_frame = nullptr;
    DesktopTextCounter *m_reasonBox = nullptr;
    QLabel *m_error = nullptr;
};
