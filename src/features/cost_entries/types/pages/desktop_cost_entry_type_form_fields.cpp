/*
 * Describes the form dialog's fields and converts between the typed form and the text values those
 * fields edit. Opening runs a form through costEntryTypeValues, and saving rebuilds one through
 * costEntryTypeFormOf. Both use the key constants below, which also name the fields in the layout,
 * so the three must change together. Only the sort order needs parsing on the way back; the
 * remaining rules are left to the form's toJson.
 */
#include "features/cost_entries/types/pages/desktop_cost_entry_type_form_fields.h"

#include "core/errors.h"
#include "features/cost_entries/types/desktop_cost_entry_type_controller.h"

namespace {

using Field = DesktopBaseDataFieldSpec;

// No field in the layout has this key. The id travels only among the values, and without it a
// stored type would come back as a new one.
const QString typeIdKey = QStringLiteral("typeId");
const QString typeEntryKey = QStringLiteral("entry-type");
const QString typeNameKey = QStringLiteral("name");
const QString typeSortOrderKey = QStringLiteral("sort-order");
const QString typeStatusKey = QStringLiteral("status");
const QString typeRemarkKey = QStringLiteral("remark");

// Takes the label from the function the list uses, so a code reads the same in the dialog and in
// the table.
QPair<QString, QString> typeOption(const QString &code, QString (*label)(const QString &))
{
    return {code, label(code)};
}

} // namespace

const DesktopBaseDataFieldLayout &costEntryTypeFieldLayout()
{
    // The lambda runs once, on the first call; later calls share the finished layout.
    static const DesktopBaseDataFieldLayout layout = [] {
        Field entryType = Field::of(Field::Kind::choice, typeEntryKey, QStringLiteral("录入类型"), true);
        entryType.options = {typeOption(QStringLiteral("project_payment"), &costEntryTypeLabel),
                             typeOption(QStringLiteral("admin_payment"), &costEntryTypeLabel)};
        entryType.hint = QStringLiteral("请选择");
        entryType.blankLabel = costEntryTypeLabel(QString());
        // "?" is neither of the two option codes, so this asks the label function for its text for
        // a code it does not know.
        entryType.unknownLabel = costEntryTypeLabel(QStringLiteral("?"));
        // A stored code outside the two stays chosen, shown first under its label.
        entryType.listsUnknown = true;
        Field name = Field::of(Field::Kind::text, typeNameKey, QStringLiteral("类型名称"), true);
        name.hint = QStringLiteral("请输入类型名称");
        Field sortOrder = Field::of(Field::Kind::text, typeSortOrderKey, QStringLiteral("排序"), false);
        sortOrder.hint = QStringLiteral("请输入排序");
        Field status = Field::of(Field::Kind::segments, typeStatusKey, QStringLiteral("状态"), true);
        status.options = {typeOption(QStringLiteral("enabled"), &costEntryTypeStatusLabel),
                          typeOption(QStringLiteral("disabled"), &costEntryTypeStatusLabel)};
        status.unknownTip = QStringLiteral("请选择启用或停用状态");
        Field remark = Field::of(Field::Kind::text, typeRemarkKey, QStringLiteral("备注"), false);
        remark.lines = 3;
        remark.hint = QStringLiteral("请输入备注");
        DesktopBaseDataFieldLayout fields;
        fields.stem = QStringLiteral("desktop-cost-entry-type-form");
        fields.formName = QStringLiteral("desktop-cost-entry-type-form-fields");
        fields.arrangement = DesktopBaseDataArrangement::column;
        fields.rowSpacing = 4;
        // Every label stands beside its control, the remark's at the top of its box.
        fields.labelsAtTop = true;
        // One section with an empty title; the fields appear in the order given here.
        fields.sections = {{QString(), {entryType, name, sortOrder, status, remark}}};
        return fields;
    }();
    return layout;
}

DesktopBaseDataValues costEntryTypeValues(const DesktopCostEntryTypeForm &form)
{
    // The sort order goes in as text, since the dialog edits text values; costEntryTypeFormOf
    // parses it again.
    return {{typeIdKey, form.typeId},     {typeEntryKey, form.entryType},
            {typeNameKey, form.typeName}, {typeSortOrderKey, costEntryTypeSortOrderText(form.sortOrder)},
            {typeStatusKey, form.status}, {typeRemarkKey, form.remark}};
}

DesktopCostEntryTypeForm costEntryTypeFormOf(const DesktopBaseDataValues &values)
{
    DesktopCostEntryTypeForm form;
    form.typeId = values.value(typeIdKey);
    form.typeName = values.value(typeNameKey);
    form.entryType = values.value(typeEntryKey);
    form.status = values.value(typeStatusKey);
    form.remark = values.value(typeRemarkKey);
    // Blank input leaves the sort order unset, which toJson sends as null, not as 0. " 5 " is
    // trimmed and parsed as 5, and "abc" is refused below. A negative number is not refused here
    // but by toJson.
    const QString order = values.value(typeSortOrderKey).trimmed();
    if (!order.isEmpty()) {
        form.sortOrder = Decimal::parse(order);
        if (!form.sortOrder) {
            throw ArgumentError(QStringLiteral("sortOrder"), QStringLiteral("请输入有效排序值"), order);
        }
    }
    return form;
}

DesktopBaseDataFieldForm *newCostEntryTypeForm(QPointer<DesktopCostEntryTypeController> controller)
{
    // The two converters are passed as functions, so the generic form can fill the fields from the
    // controller's form and build a form from them again.
    return desktopBaseDataFieldFormOver(costEntryTypeFieldLayout(), controller, &costEntryTypeValues,
                                        &costEntryTypeFormOf, {},
                                        QStringLiteral("当前无法保存，请重新加载表单"));
}
