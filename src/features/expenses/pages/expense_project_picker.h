#pragma once

#include "features/expenses/desktop_expense_apply_controller.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The project chooser of the expense application, a definition over the kit's picker: "选择项目", a
// search over the first 50 selectable projects by name, run as it opens and again on Enter or its
// button; a failed search shows "项目加载失败，请重试".
QCoro::Task<std::optional<DesktopExpenseProject>>
showExpenseProjectPicker(QWidget *context, DesktopExpenseApplyController *controller);
