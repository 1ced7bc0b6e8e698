#pragma once

#include "features/workers/desktop_worker_drafts.h"
#include "features/workers/desktop_worker_rows.h"
#include "features/workers/pages/desktop_worker_report_preview_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopFormFrame;
class DesktopListPage;
class DesktopNumberStepper;
class DesktopPagedOptionSelect;
class DesktopQueryList;
class DesktopSegmentSelect;
class DesktopTextCounter;
class DesktopTextInput;
class DesktopWorkerAttendanceController;
class DesktopWorkspaceContextController;
class ManagementPermissionContext;
class QLabel;

// What the console lets the user do with attendance: audit and correct a finished record (asked each
// time; false once the console is gone) and tick records into a labour report (fixed for the
// workspace's life).
struct DesktopWorkerAttendanceRights
{
    std::function<bool()> canAudit;
    // Fixed when the console builds the workspace.
    bool canGenerateReport = false;
};

// The attendance area of the worker console: the clock-in records with their filters (worker, phone,
// a project picked from pages of projects, the three statuses and the work-date range), the audit
// dialog of a record, and, with the report right, ticked records of one project and day turned into
// a prefilled labour report. The list, its query and its ticks live in the shell's controller; the
// workspace keeps only the unapplied filter values and starts from the filter last applied.
class DesktopWorkerManagementAttendance final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerManagementAttendance)

public:
    // The controller and the permission context outlive the workspace. Its list loads once shown when
    // the controller has read nothing yet and no load runs (the console loads it otherwise).
    DesktopWorkerManagementAttendance(DesktopWorkerAttendanceController *controller,
                                      DesktopWorkerAttendanceRights rights,
                                      ManagementPermissionContext *permissions, QWidget *parent = nullptr);
    ~DesktopWorkerManagementAttendance() override;

    DesktopWorkerAttendanceController *controller() const { return m_controller; }
    DesktopListPage *listPage() const { return m_page; }
    DesktopPagedOptionSelect *projectSelect() const;
    // "已选择：…" while records are ticked.
    QLabel *selectionLabel() const { return m_selection; }
    bool canAudit() const;
    bool canGenerateReport() const { return m_rights.canGenerateReport; }
    // What the row's action link reads: "修正" for a completed record with the audit right, else "查看".
    QString actionText(const QString &attendanceId) const;

    // Where the report previews take their controllers (a test's); the factory routes without it.
    void setReportControllers(DesktopWorkerReportPreviewPage::ControllerFactory factory)
    {
        m_reportControllers = std::move(factory);
    }

    // Ctrl+F: shows the filters and focuses the worker-name filter.
    void find();
    // The record's audit dialog (or its read-only view); awaits its closing.
    QCoro::Task<void> openRecord(QString attendanceId);
    // The report preview of the ticked records; true once a report was generated.
    QCoro::Task<bool> openReportPreview();

    // The "已选择：" text of the ticked records, empty without any.
    static QString selectionText(const QList<DesktopWorkerAttendance> &ticked);
    // The "核算状态" tag's text and tone.
    static QString reportStatusLabel(const DesktopWorkerAttendance &row);
    static int reportStatusTone(const QString &code);

private:
    std::optional<DesktopWorkerAttendance> record(const QString &id) const;
    void syncSelection();
    static QCoro::Task<QList<WorkerManagementAttendance>>
    reloadedRecords(QPointer<DesktopWorkerManagementAttendance> self);

    QPointer<DesktopWorkerAttendanceController> m_controller;
    DesktopWorkerAttendanceRights m_rights;
    QPointer<ManagementPermissionContext> m_permissions;
    DesktopWorkspaceContextController *m_context = nullptr;
    DesktopQueryList *m_list = nullptr;
    DesktopListPage *m_page = nullptr;
    QLabel *m_selection = nullptr;
    DesktopWorkerReportPreviewPage::ControllerFactory m_reportControllers;
};

// The audit and correction of one attendance record, on the form frame: the result, the normal and
// overtime hours and the remark, sent through the controller; "打卡记录已更新" once saved.
class DesktopWorkerAttendanceDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerAttendanceDialog)

public:
    DesktopWorkerAttendanceDialog(DesktopWorkerAttendanceController *controller,
                                  DesktopWorkerAttendance record, std::function<bool()> mayAudit,
                                  ManagementPermissionContext *permissions, std::function<void()> onCancel,
                                  std::function<void()> onSaved, QWidget *parent = nullptr);

    DesktopFormFrame *frame() const { return m_frame; }
    DesktopSegmentSelect *resultChoice() const { return m_result; }
    DesktopNumberStepper *normalHours() const { return m_normal; }
    DesktopNumberStepper *overtimeHours() const { return m_overtime; }
    DesktopTextInput *remark() const { return m_remark; }
    const QString &status() const { return m_status; }

    // What the confirm does: only for a record still completed on a page that is neither loading nor
    // failed, and never while an audit runs.
    void submit();

    static constexpr int remarkLimit = 300;

private:
    // The audit the dialog's values make.
    DesktopWorkerAttendanceDraft draft() const;
    void refresh();
    static QCoro::Task<void> runAudit(QPointer<DesktopWorkerAttendanceDialog> self,
                                      DesktopWorkerAttendanceDraft draft);

    QPointer<DesktopWorkerAttendanceController> m_controller;
    DesktopWorkerAttendance m_record;
    std::function<bool()> m_mayAudit;
    std::function<void()> m_onSaved;
    QString m_status;
    DesktopFormFrame *m_frame = nullptr;
    DesktopSegmentSelect *m_result = nullptr;
    DesktopNumberStepper *m_normal = nullptr;
    DesktopNumberStepper *m_overtime = nullptr;
    DesktopTextInput *m_remark = nullptr;
    DesktopTextCounter *m_counter = nullptr;
    // The rule the values broke when the user last pressed confirm; its notice goes once they hold it.
    std::optional<QString> m_pressedRefusal;
};

// The record's dialog over `context`: the audit form while `mayAudit` holds for a completed record,
// else the read-only "查看打卡记录"; completes when it closes (true once audited).
QCoro::Task<bool> showDesktopWorkerAttendanceDialog(QWidget *context,
                                                    DesktopWorkerAttendanceController *controller,
                                                    DesktopWorkerAttendance record,
                                                    std::function<bool()> mayAudit,
                                                    ManagementPermissionContext *permissions = nullptr);
