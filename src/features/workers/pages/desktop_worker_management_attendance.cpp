#include "features/workers/pages/desktop_worker_management_attendance.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

DesktopWorkerManagementAttendance::DesktopWorkerManagementAttendance(DesktopWorkerAttendanceController *,
                                                                     DesktopWorkerAttendanceRights,
                                                                     ManagementPermissionContext *,
                                                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-worker-attendance-workspace"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("工人打卡记录"));
    layout->addWidget(title);
    layout->addStretch();
}

DesktopWorkerManagementAttendance::~DesktopWorkerManagementAttendance() = default;
