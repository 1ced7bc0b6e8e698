/*
 * Describes the material standard page as a definition and hands it to the shared page class. One
 * field layout serves both the detail and the form, and materialStandardValues and
 * materialStandardOf convert between a material and the keyed values that layout works on. Rows,
 * detail, form and export are callbacks that look up the controller when called, so they work on
 * its current state and not on a copy from construction. The columns come from the table that the
 * workbook uses too.
 */
#include "features/materials/pages/desktop_material_standard_page.h"

#include "core/errors.h"
#include "features/materials/desktop_material_standard_columns.h"
#include "features/materials/desktop_material_standard_controller.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace {

using Field = DesktopBaseDataFieldSpec;

// The amount as the detail shows it: the rule's text (12.50 shows 12.5).
QString shownAmount(const QString &value)
{
    // A stored text that is no decimal is shown as it is, so the exception does not reach the
    // detail view. A longer fraction is rounded: 12.345 shows 12.35. The list pads to two decimals
    // through materialAmountText instead.
    try {
        return normalizeMaterialAmount(value);
    } catch (const FormatError &) {
        return value;
    }
}

Field amount(const QString &key, const QString &label, const QString &step)
{
    // The step differs between the two amounts but the decimals do not: the stock steps by 1 and
    // may still hold 2.5, which checkMaterial accepts.
    Field spec = Field::of(Field::Kind::number, key, label, true);
    spec.step = step;
    spec.decimals = 2;
    spec.detailText = &shownAmount;
    return spec;
}

const QList<DesktopMaterialStandard> &rowsOf(const DesktopMaterialStandardController *controller)
{
    // The function returns a reference, so the case without a controller needs an empty list that
    // outlives the call.
    static const QList<DesktopMaterialStandard> none;
    return controller ? controller->rows() : none;
}

} // namespace

const DesktopBaseDataFieldLayout &materialStandardFieldLayout()
{
    // Built once by a lambda that is called on the spot, then shared by the detail and the form.
    static const DesktopBaseDataFieldLayout layout = [] {
        // The field keys are the form's own short names, not the JSON keys. They must match the
        // keys in materialStandardValues and materialStandardOf, or a field loses its value on the
        // way in or out.
        Field name = Field::of(Field::Kind::text, QStringLiteral("name"), QStringLiteral("物料名称"), true);
        name.hint = QStringLiteral("请输入物料名称");
        Field unit = Field::of(Field::Kind::text, QStringLiteral("unit"), QStringLiteral("单位"), true);
        unit.hint = QStringLiteral("请输入单位");
        Field type = Field::of(Field::Kind::choice, QStringLiteral("type"), QStringLiteral("物料类型"), true);
        // The choices come from the same label list as the list column and the filter, so a type
        // added there appears in all three.
        type.options = desktopCodeOptions(materialTypeLabels());
        type.hint = QStringLiteral("请选择");
        // The type is required in the form, yet a record read from the service may have none, so
        // an empty value needs a label of its own.
        type.blankLabel = DesktopBaseDataLabels::unset;
        Field status = Field::of(Field::Kind::radios, QStringLiteral("status"), QStringLiteral("状态"), true);
        status.options = desktopCodeOptions(DesktopBaseDataLabels::statuses());
        status.blankLabel = DesktopBaseDataLabels::unset;
        Field remark = Field::of(Field::Kind::text, QStringLiteral("remark"), QStringLiteral("备注"), false);
        remark.lines = 2;
        remark.fullWidth = true;
        remark.hint = QStringLiteral("请输入备注");
        DesktopBaseDataFieldLayout fields;
        fields.stem = QStringLiteral("material");
        fields.labelWidth = 88;
        fields.sections = {
            {QStringLiteral("物料基础信息"), {name, unit, type}},
            {QStringLiteral("价格与状态"),
             {amount(QStringLiteral("price"), QStringLiteral("标准单价"), QStringLiteral("0.01")),
              amount(QStringLiteral("stock"), QStringLiteral("安全库存"), QStringLiteral("1")), status}},
            {QStringLiteral("备注信息"), {remark}},
        };
        return fields;
    }();
    return layout;
}

DesktopBaseDataValues materialStandardValues(const DesktopMaterialStandard &material)
{
    // The id has no field in the layout but travels with the values, so that materialStandardOf
    // can restore it. Without it an edited material would be written without "materialId", like a
    // new one.
    return {
        {QStringLiteral("materialId"), material.materialId}, {QStringLiteral("name"), material.materialName},
        {QStringLiteral("unit"), material.unitName},         {QStringLiteral("type"), material.materialType},
        {QStringLiteral("price"), material.standardPrice},   {QStringLiteral("stock"), material.safeStock},
        {QStringLiteral("status"), material.status},         {QStringLiteral("remark"), material.remark}};
}

DesktopMaterialStandard materialStandardOf(const DesktopBaseDataValues &values)
{
    // Texts are taken over as typed. Trimming and rounding are left to toJson and the checks to
    // checkMaterial, so a wrong price reaches the check that has a message for it.
    DesktopMaterialStandard material;
    material.materialId = values.value(QStringLiteral("materialId"));
    material.materialName = values.value(QStringLiteral("name"));
    material.unitName = values.value(QStringLiteral("unit"));
    material.materialType = values.value(QStringLiteral("type"));
    material.standardPrice = values.value(QStringLiteral("price"));
    material.safeStock = values.value(QStringLiteral("stock"));
    material.status = values.value(QStringLiteral("status"));
    material.remark = values.value(QStringLiteral("remark"));
    return material;
}

DesktopBaseDataPageDefinition
DesktopMaterialStandardPage::definitionOf(const DesktopMaterialStandardPageInputs &inputs)
{
    // The callbacks below capture this QPointer by value. It turns null when the controller is
    // destroyed, which the row, detail and export callbacks test before using it.
    QPointer<DesktopMaterialStandardController> controller = inputs.controller;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.layout = DesktopBaseDataLayout::listToolbar;
    definition.texts = DesktopBaseDataPageTexts::ofList(QStringLiteral("物料标准"));
    definition.selection = DesktopBaseDataSelection::pageMulti;
    definition.rowActions = DesktopBaseDataRowActions::icons;
    definition.actionsWidth = 160;

    DesktopBaseDataFilterSpec type = desktopBaseDataSelectFilter(
        QStringLiteral("物料类型"), QStringLiteral("materialType"), QStringLiteral("draftType"),
        QStringLiteral("type"), materialTypeLabels(), QStringLiteral("请选择物料类型"), 140);
    // The filters stand in the order of DesktopMaterialStandardQuery::filterFields: name, unit,
    // type, status.
    definition.filters = {desktopBaseDataTextFilter(QStringLiteral("物料名称"),
                                                    QStringLiteral("materialName"),
                                                    QStringLiteral("draftName"), QStringLiteral("name"),
                                                    QStringLiteral("请输入物料名称"),
                                                    QStringLiteral("material-standard-filter-name")),
                          desktopBaseDataTextFilter(QStringLiteral("单位"), QStringLiteral("unitName"),
                                                    QStringLiteral("draftUnit"), QStringLiteral("unit"),
                                                    QStringLiteral("请输入单位"),
                                                    QStringLiteral("material-standard-filter-unit")),
                          type, desktopBaseDataStatusFilter()};

    // Rows are passed as a function, so each call reads the controller's current page and gets an
    // empty list once the controller is gone. The two members tell the table which texts are a
    // row's id and name.
    materialStandardColumns().define(
        definition, [controller] { return rowsOf(controller); }, &DesktopMaterialStandard::materialId,
        &DesktopMaterialStandard::materialName);

    definition.detailContent = [controller]() -> QWidget * {
        // Both tests must come before the selection is dereferenced below; with nothing selected
        // there is no detail widget.
        if (!controller || !controller->selected()) {
            return nullptr;
        }
        return createDesktopBaseDataFieldDetail(materialStandardFieldLayout(),
                                                materialStandardValues(*controller->selected()));
    };
    definition.detailWidth = 680;
    // The form is filled through materialStandardValues and read back through materialStandardOf,
    // so a new field needs an entry in the layout and in both conversions.
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * {
        // "确定" stays enabled: the controller's checks answer with their texts.
        return desktopBaseDataFieldFormOver(materialStandardFieldLayout(), controller,
                                            &materialStandardValues, &materialStandardOf);
    };
    definition.formWidth = 680;
    definition.formConfirmFirst = true;
    // Calling an empty std::function throws, so a factory that was not supplied is replaced here
    // by one that makes a default export.
    const std::function<DesktopMaterialStandardExport()> newExport =
        inputs.newExport ? inputs.newExport : [] { return DesktopMaterialStandardExport(); };
    definition.exportBuild = [controller, newExport](DesktopListExport::CancelQuery isCancelled,
                                                     DesktopListExport::Progress onProgress) {
        // A copy of the controller's query, taken when the export starts, so the workbook follows
        // the applied filters and sort. Without a controller a default query is used, whose four
        // filters are empty.
        const DesktopMaterialStandardQuery query =
            controller ? controller->query() : DesktopMaterialStandardQuery();
        // Each run gets a fresh export from the factory, so runs share no export object.
        return newExport().build(query, std::move(isCancelled), std::move(onProgress));
    };
    return definition;
}

// The definition is built before the base class is constructed, so definitionOf must not rely on
// the state of the page object. The inputs are not moved, because several arguments of the same
// call read them and their order of evaluation is unspecified.
DesktopMaterialStandardPage::DesktopMaterialStandardPage(DesktopMaterialStandardPageInputs inputs,
                                                         QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, inputs.busy,
                          parent)
{}

DesktopMaterialStandardPage::~DesktopMaterialStandardPage() = default;
