/*
 * Describes the parameter form as data and converts between a form record and the keyed values
 * that its fields edit. The layout names its fields by the same keys that both converters use, so
 * a value goes from the record into the map, through the field of that key, and back into a
 * record. The dialog's form is then put together from the layout, the controller and the two
 * converters.
 */
#include "features/system_config/pages/desktop_system_config_form_fields.h"

#include "features/system_config/desktop_system_config_controller.h"

namespace {

using Field = DesktopBaseDataFieldSpec;

// The layout and both converters share these keys; a key that differed between them would cut its
// field off from the record.
const QString configIdKey = QStringLiteral("configId");
const QString configNameKey = QStringLiteral("name");
const QString configKeyKey = QStringLiteral("key");
const QString configValueKey = QStringLiteral("value");
const QString configTypeKey = QStringLiteral("type");
const QString configRemarkKey = QStringLiteral("remark");

} // namespace

// Built once, on the first call, and handed out by reference afterwards, so nothing that depends
// on one parameter or one dialog may go in here.
const DesktopBaseDataFieldLayout &systemConfigFieldLayout()
{
    static const DesktopBaseDataFieldLayout layout = [] {
        Field name = Field::of(Field::Kind::text, configNameKey, QStringLiteral("参数名称"), true);
        name.hint = QStringLiteral("请输入参数名称");
        Field key = Field::of(Field::Kind::text, configKeyKey, QStringLiteral("参数键名"), true);
        key.hint = QStringLiteral("请输入参数键名");
        Field value = Field::of(Field::Kind::text, configValueKey, QStringLiteral("参数键值"), true);
        value.hint = QStringLiteral("请输入参数键值");
        value.lines = 3;
        Field type = Field::of(Field::Kind::radios, configTypeKey, QStringLiteral("系统内置"), true);
        type.options = {{QStringLiteral("Y"), QStringLiteral("是")},
                        {QStringLiteral("N"), QStringLiteral("否")}};
        type.blankLabel = QStringLiteral("未设置");
        type.unknownTip = QStringLiteral("请选择是否系统内置");
        Field remark = Field::of(Field::Kind::text, configRemarkKey, QStringLiteral("备注"), false);
        remark.hint = QStringLiteral("请输入备注");
        remark.lines = 3;
        DesktopBaseDataFieldLayout fields;
        fields.stem = QStringLiteral("config");
        fields.formName = QStringLiteral("desktop-system-config-form-fields");
        fields.arrangement = DesktopBaseDataArrangement::column;
        fields.rowSpacing = 4;
        fields.labelsAtTop = true;
        fields.sections = {{QString(), {name, key, value, type, remark}}};
        return fields;
    }();
    return layout;
}

// The layout has no field for configId, yet it goes into the map so that systemConfigFormOf can
// give an edited parameter its identity back.
DesktopBaseDataValues systemConfigValues(const DesktopSystemConfigForm &form)
{
    return {{configIdKey, form.configId},     {configNameKey, form.configName},
            {configKeyKey, form.configKey},   {configValueKey, form.configValue},
            {configTypeKey, form.configType}, {configRemarkKey, form.remark}};
}

// Mirrors systemConfigValues key by key: a new member of the form needs a line in both, or it is
// lost on the round trip.
DesktopSystemConfigForm systemConfigFormOf(const DesktopBaseDataValues &values)
{
    DesktopSystemConfigForm form;
    form.configId = values.value(configIdKey);
    form.configName = values.value(configNameKey);
    form.configKey = values.value(configKeyKey);
    form.configValue = values.value(configValueKey);
    form.configType = values.value(configTypeKey);
    form.remark = values.value(configRemarkKey);
    return form;
}

DesktopBaseDataFieldForm *newSystemConfigForm(QPointer<DesktopSystemConfigController> controller)
{
    return desktopBaseDataFieldFormOver(systemConfigFieldLayout(), controller, &systemConfigValues,
                                        &systemConfigFormOf, {},
                                        QStringLiteral("当前无法保存，请重新加载表单"));
}
