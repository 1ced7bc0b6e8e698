#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class DesktopWorkerAttendanceController;
class ManagementPermissionContext;

// The rights the console answers for the attendance workspace; the audit right is false once the
// console is gone.
struct DesktopWorkerAttendanceRights
{
    std::function<bool()> canAudit;
    // Fixed when the console builds the workspace.
    bool canGenerateReport = false;
};

// The attendance workspace of the worker console.
class DesktopWorkerManagementAttendance final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerManagementAttendance)

public:
    // The controller and the permission context outlive the workspace.
    DesktopWorkerManagementAttendance(DesktopWorkerAttendanceController *controller,
                                      DesktopWorkerAttendanceRights rights,
                                      ManagementPermissionContext *permissions, QWidget *parent = nullptr);
    ~DesktopWorkerManagementAttendance() override;
};
