#pragma once

#include "features/system_records/department_scope/desktop_department_scope_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopModalRoute;

// The department business isolation of the current tenant as a form over one controller: edits,
// the preview of every save or activation with its confirmation, and the discard question. It is
// modal through the kit's stack, not dismissed by a click outside; its end answers a pending
// confirmation with false and closes the controller's session. The caller keeps the controller.
QCoro::Task<void> showDesktopDepartmentScopeDialog(QWidget *context,
                                                   QPointer<DesktopDepartmentScopeController> controller,
                                                   std::function<void(DesktopModalRoute *route)> opened = {});
