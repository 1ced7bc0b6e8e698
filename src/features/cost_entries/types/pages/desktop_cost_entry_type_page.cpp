/*
 * Assembles the cost entry types page from a definition: texts, filters, columns, detail fields,
 * form editor and export. The generic page does the work and calls back into the functions stored
 * there, which read the controller at the time of the call. They outlive definitionOf, so they
 * capture copies and never the inputs themselves. Codes are shown through the label functions
 * shared with the table and the dialog.
 */
#include "features/cost_entries/types/pages/desktop_cost_entry_type_page.h"

#include "features/cost_entries/types/desktop_cost_entry_type_columns.h"
#include "features/cost_entries/types/desktop_cost_entry_type_controller.h"
#include "features/cost_entries/types/pages/desktop_cost_entry_type_form_fields.h"
#include "kit/detail/desktop_detail_fields.h"

namespace {

// Pairs of code and label: the query carries the code, the user reads the label.
QList<QPair<QString, QString>> entryTypeOptions()
{
    return {{QStringLiteral("project_payment"), costEntryTypeLabel(QStringLiteral("project_payment"))},
            {QStringLiteral("admin_payment"), costEntryTypeLabel(QStringLiteral("admin_payment"))}};
}

QList<QPair<QString, QString>> statusOptions()
{
    return {{QStringLiteral("enabled"), costEntryTypeStatusLabel(QStringLiteral("enabled"))},
            {QStringLiteral("disabled"), costEntryTypeStatusLabel(QStringLiteral("disabled"))}};
}

} // namespace

DesktopBaseDataPageDefinition
DesktopCostEntryTypePage::definitionOf(const DesktopCostEntryTypePageInputs &inputs)
{
    // A QPointer turns null when the controller is destroyed, so each callback that reads the
    // controller can test its copy first instead of following a dead pointer.
    QPointer<DesktopCostEntryTypeController> controller = inputs.controller;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.texts = DesktopBaseDataPageTexts::of(QStringLiteral("成本录入类型"));

    // The queryKey of each filter must be one of DesktopCostEntryTypeQuery::filterKeys(), as the
    // field table knows the filters by those names. The draft and applied keys differ from each
    // other so that an edited value and the one in force can be told apart.
    DesktopBaseDataFilterSpec entryType;
    entryType.label = QStringLiteral("录入类型");
    entryType.queryKey = QStringLiteral("entryType");
    entryType.draftKey = QStringLiteral("draftEntryType");
    entryType.appliedKey = QStringLiteral("appliedEntryType");
    entryType.focusKey = QStringLiteral("entryType");
    entryType.options = entryTypeOptions();
    DesktopBaseDataFilterSpec name;
    name.kind = DesktopBaseDataFilterSpec::Kind::text;
    name.label = QStringLiteral("类型名称");
    name.queryKey = QStringLiteral("typeName");
    name.draftKey = QStringLiteral("draftName");
    name.appliedKey = QStringLiteral("appliedName");
    name.focusKey = QStringLiteral("name");
    name.inputWidth = 220;
    DesktopBaseDataFilterSpec status;
    status.label = QStringLiteral("状态");
    status.queryKey = QStringLiteral("status");
    status.draftKey = QStringLiteral("draftStatus");
    status.appliedKey = QStringLiteral("appliedStatus");
    status.focusKey = QStringLiteral("status");
    status.options = statusOptions();
    definition.filters = {entryType, name, status};

    // With the controller gone, the table gets an empty list of rows.
    costEntryTypeColumns().define(
        definition, [controller] { return controller ? controller->rows() : QList<DesktopCostEntryType>(); },
        &DesktopCostEntryType::typeId, &DesktopCostEntryType::typeName,
        [](const DesktopCostEntryType &type) {
            // A type without a name is called by the list's own title, so the text is not empty.
            return type.typeName.isEmpty() ? QStringLiteral("成本录入类型") : type.typeName;
        });
    // The detail reads the controller's form, not the selected row, so it shows nothing until a
    // form is there.
    definition.detailFields = [controller] {
        QList<DesktopDetailField *> fields;
        if (!controller || !controller->form()) {
            return fields;
        }
        const DesktopCostEntryTypeForm &form = *controller->form();
        // The fields are created without a parent, so the caller that receives the list has to
        // take them over. Name, sort order and remark show the dash when blank, as in the table;
        // the two codes go through their label functions.
        fields << new DesktopDetailField(QStringLiteral("录入类型"), costEntryTypeLabel(form.entryType))
               << new DesktopDetailField(QStringLiteral("类型名称"), costEntryTypeTextOrDash(form.typeName))
               << new DesktopDetailField(QStringLiteral("排序"),
                                         costEntryTypeTextOrDash(costEntryTypeSortOrderText(form.sortOrder)))
               << new DesktopDetailField(QStringLiteral("状态"), costEntryTypeStatusLabel(form.status))
               << new DesktopDetailField(QStringLiteral("备注"), costEntryTypeTextOrDash(form.remark), true);
        return fields;
    };
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * {
        return newCostEntryTypeForm(controller);
    };
    // Copied out of the inputs because the export callback runs long after that reference has
    // ended. When no factory is given, one over the default repository takes its place.
    const std::function<DesktopCostEntryTypeExport()> newExport =
        inputs.newExport ? inputs.newExport : [] { return DesktopCostEntryTypeExport(); };
    definition.exportBuild = [controller, newExport](DesktopListExport::CancelQuery isCancelled,
                                                     DesktopListExport::Progress onProgress) {
        // The query is copied when the export starts, so a filter changed while it runs does not
        // mix two result sets. Without a controller the default query is used: page size 10, no
        // filters and no sort.
        const DesktopCostEntryTypeQuery query =
            controller ? controller->query() : DesktopCostEntryTypeQuery();
        return newExport().build(query, std::move(isCancelled), std::move(onProgress));
    };
    return definition;
}

// The inputs are read and not moved from: the base's arguments are evaluated in no fixed order,
// and definitionOf needs the controller and the export factory still in place.
DesktopCostEntryTypePage::DesktopCostEntryTypePage(DesktopCostEntryTypePageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, inputs.busy,
                          parent)
{}

DesktopCostEntryTypePage::~DesktopCostEntryTypePage() = default;
