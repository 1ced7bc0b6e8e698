#pragma once

#include "features/system_config/desktop_system_config_models.h"
#include "kit/base_data/desktop_base_data_field_form.h"

#include <QtCore/QPointer>

class DesktopSystemConfigController;

// The parameter form, one field under another: name ("config-name"), key ("config-key"), value
// ("config-value", three lines), built-in ("config-type", 是/否 radios with "请选择是否系统内置" while
// neither is chosen) and remark ("config-remark", three lines).
const DesktopBaseDataFieldLayout &systemConfigFieldLayout();
DesktopBaseDataValues systemConfigValues(const DesktopSystemConfigForm &form);
DesktopSystemConfigForm systemConfigFormOf(const DesktopBaseDataValues &values);
// The dialog's form over the controller's prepared form.
DesktopBaseDataFieldForm *newSystemConfigForm(QPointer<DesktopSystemConfigController> controller);
