#pragma once

#include "features/access_control/desktop_system_access_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopModalRoute;

// Grants a role to users or withdraws it: the users holding the role, or those without it, page by
// page; the checked users are changed in one request after a confirmation, through the controller's
// guarded change, which reloads the roles list.
QCoro::Task<void> showDesktopSystemRoleUsersDialog(QWidget *context,
                                                   QPointer<DesktopSystemAccessController> controller,
                                                   SystemAccessRecordPtr role, std::function<bool()> allowed,
                                                   std::function<void(DesktopModalRoute *route)> opened);
