#pragma once

#include "features/settlements/ratios/desktop_ratio.h"
#include "kit/base_data/desktop_base_data_field_form.h"

#include <QtCore/QPointer>

class DesktopRatioController;

// The ratio fields of the form and the detail, one under another with their labels at the side:
// "比例编码", "比例名称", "比例值" (the exact-decimal stepper of four places, step 0.01, never below 0),
// "状态" (the status radios, an unknown code as one more) and "备注".
const DesktopBaseDataFieldLayout &ratioFieldLayout();
// The values the dialogs show: the value with four places; a ratio without a status opens as enabled
// in the form.
DesktopBaseDataValues ratioValues(const DesktopRatio &ratio);
// The ratio of the values; a value text the decimal rule refuses fails with "比例值须为非负数，最多四位小数".
DesktopRatio ratioOf(const DesktopBaseDataValues &values);
// The ratio dialog's form over the controller's opened ratio; "确定" wants a code, a name and a value
// of at most four places, and the value field says so while its text is none.
DesktopBaseDataFieldForm *newRatioForm(QPointer<DesktopRatioController> controller);
