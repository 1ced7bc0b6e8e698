/*
 * Builds the supplier list page by filling in a definition that the base page runs: texts,
 * filters, columns, dialogs and export. One table of keys and member pointers turns a supplier
 * into dialog values and back, so the detail and the form share the same keys and the same field
 * layout. The definition's callbacks reach the controller through a QPointer and read rows,
 * selection and query when they are called, not when the page is built. The definition is complete
 * before the base constructor runs.
 */
#include "features/materials/pages/desktop_supplier_page.h"

#include "core/errors.h"
#include "features/materials/desktop_supplier_columns.h"
#include "features/materials/desktop_supplier_controller.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace {

using Field = DesktopBaseDataFieldSpec;

// The supplier's texts by field key, in the order the dialogs show them.
const QList<std::pair<QString, QString DesktopSupplier::*>> &members()
{
    // Both conversions walk this table, so a text missing here would reach neither the dialogs nor
    // the supplier built from them. partnerId has no field in supplierFieldLayout(); it is listed
    // so that the id travels with the values.
    static const QList<std::pair<QString, QString DesktopSupplier::*>> fields{
        {QStringLiteral("partnerName"), &DesktopSupplier::partnerName},
        {QStringLiteral("principalName"), &DesktopSupplier::principalName},
        {QStringLiteral("contactPhone"), &DesktopSupplier::contactPhone},
        {QStringLiteral("bankName"), &DesktopSupplier::bankName},
        {QStringLiteral("bankAccount"), &DesktopSupplier::bankAccount},
        {QStringLiteral("taxNo"), &DesktopSupplier::taxNo},
        {QStringLiteral("status"), &DesktopSupplier::status},
        {QStringLiteral("remark"), &DesktopSupplier::remark},
        {QStringLiteral("partnerId"), &DesktopSupplier::partnerId},
    };
    return fields;
}

const QList<DesktopSupplier> &rowsOf(const DesktopSupplierController *controller)
{
    // Static because the function returns a reference: an empty list local to the call would be
    // gone before the caller read it.
    static const QList<DesktopSupplier> none;
    return controller ? controller->rows() : none;
}

} // namespace

const DesktopBaseDataFieldLayout &supplierFieldLayout()
{
    // Built once, on the first call, and then shared by the detail and the form. Each key used
    // below must match one in members(), otherwise the field has no supplier text behind it.
    static const DesktopBaseDataFieldLayout layout = [] {
        Field name = Field::typed(QStringLiteral("partnerName"), QStringLiteral("供应商名称"), true);
        Field status;
        status.kind = Field::Kind::radios;
        status.key = QStringLiteral("status");
        status.label = QStringLiteral("状态");
        status.required = true;
        status.fullWidth = true;
        status.options = desktopCodeOptions(DesktopBaseDataLabels::statuses());
        status.blankLabel = DesktopBaseDataLabels::unset;
        Field remark = Field::typed(QStringLiteral("remark"), QStringLiteral("备注"));
        remark.lines = 2;
        remark.fullWidth = true;
        DesktopBaseDataFieldLayout fields;
        fields.stem = QStringLiteral("supplier");
        fields.labelWidth = 98;
        fields.sections = {
            {QStringLiteral("基础信息"),
             {name, Field::typed(QStringLiteral("principalName"), QStringLiteral("联系人")),
              Field::typed(QStringLiteral("contactPhone"), QStringLiteral("联系电话"))}},
            {QStringLiteral("财务信息"),
             {Field::typed(QStringLiteral("bankName"), QStringLiteral("开户行")),
              Field::typed(QStringLiteral("bankAccount"), QStringLiteral("银行账号")),
              Field::typed(QStringLiteral("taxNo"), QStringLiteral("税号"))}},
            {QStringLiteral("状态与备注"), {status, remark}},
        };
        return fields;
    }();
    return layout;
}

DesktopBaseDataValues supplierValues(const DesktopSupplier &supplier)
{
    DesktopBaseDataValues values;
    for (const auto &[key, member] : members()) {
        values.insert(key, supplier.*member);
    }
    return values;
}

DesktopSupplier supplierOf(const DesktopBaseDataValues &values)
{
    DesktopSupplier supplier;
    for (const auto &[key, member] : members()) {
        // Starts from a default supplier, so a member that members() does not list keeps its
        // default and is not taken from the edited row.
        supplier.*member = values.value(key);
    }
    return supplier;
}

// Static because it runs in the constructor's initializer list, before there is a page whose
// members could be used.
DesktopBaseDataPageDefinition DesktopSupplierPage::definitionOf(const DesktopSupplierPageInputs &inputs)
{
    // The callbacks below copy this QPointer, which turns null when the controller is destroyed. A
    // raw pointer would dangle there and the null tests would not notice.
    QPointer<DesktopSupplierController> controller = inputs.controller;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.layout = DesktopBaseDataLayout::listToolbar;
    definition.texts = DesktopBaseDataPageTexts::ofList(QStringLiteral("供应商"));
    definition.texts.editTitle = QStringLiteral("编辑供应商");
    definition.texts.deleteManyMeasure = QStringLiteral(" 家");
    definition.selection = DesktopBaseDataSelection::pageMulti;
    definition.checkRights = DesktopBaseDataCheckRights::deleteOnly;
    definition.toolbarEdit = false;
    // A count of 3 gives "删除 3 家".
    definition.batchDeleteLabel = [](int count) {
        return QStringLiteral("删除 ") + QString::number(count) + QStringLiteral(" 家");
    };
    definition.resetKeepsSort = true;
    definition.rowActions = DesktopBaseDataRowActions::icons;
    definition.actionsWidth = 160;

    definition.filters = {
        desktopBaseDataTextFilter(QStringLiteral("供应商"), QStringLiteral("partnerName"),
                                  QStringLiteral("draftName"), QStringLiteral("name"),
                                  QStringLiteral("请输入供应商名称"), QStringLiteral("supplier-filter-name")),
        desktopBaseDataTextFilter(QStringLiteral("联系人"), QStringLiteral("principalName"),
                                  QStringLiteral("draftPrincipal"), QStringLiteral("principal"),
                                  QStringLiteral("请输入联系人"),
                                  QStringLiteral("supplier-filter-principal")),
        desktopBaseDataStatusFilter()};

    // The lambda returns the list by value. QList shares its data implicitly, so this costs no
    // deep copy, and the caller's list stays intact if the controller replaces its rows.
    supplierColumns().define(
        definition, [controller] { return rowsOf(controller); }, &DesktopSupplier::partnerId,
        &DesktopSupplier::partnerName);
    definition.minimumTableWidth = 1300;

    // Without a controller or a selected supplier there is nothing to show and the result is null.
    // Otherwise the selection is turned into values at the time of the call.
    definition.detailContent = [controller]() -> QWidget * {
        if (!controller || !controller->selected()) {
            return nullptr;
        }
        return createDesktopBaseDataFieldDetail(supplierFieldLayout(),
                                                supplierValues(*controller->selected()));
    };
    definition.detailWidth = 720;
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * {
        const auto opened = [](DesktopSupplier supplier) {
            // A supplier without a stored status is edited as enabled.
            if (supplier.status.isEmpty()) {
                // Changes only the lambda's own copy, since the supplier is taken by value; the
                // controller's row keeps its empty status.
                supplier.status = QStringLiteral("enabled");
            }
            return supplierValues(supplier);
        };
        return desktopBaseDataFieldFormOver(
            supplierFieldLayout(), controller, opened, &supplierOf, [](const DesktopBaseDataValues &values) {
                // Matches the two fields marked required in the layout. Both are trimmed first, so
                // a name of blanks alone counts as missing.
                return !values.value(QStringLiteral("partnerName")).trimmed().isEmpty() &&
                       !values.value(QStringLiteral("status")).trimmed().isEmpty();
            });
    };
    definition.formWidth = 720;
    definition.formConfirmFirst = true;
    // An empty std::function would throw when called, so the fallback is settled here once and the
    // export callback can call newExport without a test.
    const std::function<DesktopSupplierExport()> newExport =
        inputs.newExport ? inputs.newExport : [] { return DesktopSupplierExport(); };
    definition.exportBuild = [controller, newExport](DesktopListExport::CancelQuery isCancelled,
                                                     DesktopListExport::Progress onProgress) {
        // The query is read when the export starts, so it follows the controller's query of that
        // moment. With the controller gone, a default query is used.
        const DesktopSupplierQuery query = controller ? controller->query() : DesktopSupplierQuery();
        return newExport().build(query, std::move(isCancelled), std::move(onProgress));
    };
    return definition;
}

// Nothing is moved out of inputs here: the order in which the arguments are evaluated is
// unspecified, and definitionOf reads the same object.
DesktopSupplierPage::DesktopSupplierPage(DesktopSupplierPageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, inputs.busy,
                          parent)
{}

DesktopSupplierPage::~DesktopSupplierPage() = default;
