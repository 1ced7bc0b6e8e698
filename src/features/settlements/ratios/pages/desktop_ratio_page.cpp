/*
 * Describes the ratio parameter page to the shared base-data page as data and closures, and adds
 * no behaviour of its own. One static function fills the definition with filters, columns, detail,
 * form, delete label and export before the base class is constructed. The closures run later and
 * reach the rows, the loaded form and the current query through a guarded pointer to the
 * controller.
 */
#include "features/settlements/ratios/pages/desktop_ratio_page.h"

#include "features/settlements/ratios/desktop_ratio_columns.h"
#include "features/settlements/ratios/desktop_ratio_controller.h"
#include "features/settlements/ratios/pages/desktop_ratio_form_fields.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace {

// The focus key also ends the element name, so "code" gives "ratio-filter-code"; the status filter
// below keeps to the same pattern by hand.
DesktopBaseDataFilterSpec textFilter(const QString &label, const QString &key, const QString &draftKey,
                                     const QString &focusKey)
{
    return desktopBaseDataTextFilter(label, key, draftKey, focusKey, QStringLiteral("请输入") + label,
                                     QStringLiteral("ratio-filter-") + focusKey, 220);
}

} // namespace

DesktopBaseDataPageDefinition DesktopRatioPage::definitionOf(const DesktopRatioPageInputs &inputs)
{
    // The closures capture this pointer, not `inputs`, whose reference ends with the constructor
    // call. It turns null if the controller is destroyed, which the rows, detail and export
    // closures test.
    QPointer<DesktopRatioController> controller = inputs.controller;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.layout = DesktopBaseDataLayout::listToolbar;
    definition.texts = DesktopBaseDataPageTexts::ofList(QStringLiteral("比例参数"));
    definition.texts.editTitle = QStringLiteral("编辑比例参数");
    definition.selection = DesktopBaseDataSelection::pageMulti;
    definition.checkRights = DesktopBaseDataCheckRights::deleteOnly;
    definition.toolbarEdit = false;
    definition.batchDeleteLabel = [](int count) { return QStringLiteral("删除 %1 条").arg(count); };
    definition.rowActions = DesktopBaseDataRowActions::icons;
    definition.actionsWidth = 160;

    DesktopBaseDataFilterSpec status = desktopBaseDataStatusFilter();
    status.draftKey = QStringLiteral("draftStatus");
    status.elementKey = QStringLiteral("ratio-filter-status");
    definition.filters = {textFilter(QStringLiteral("比例编码"), QStringLiteral("ratioCode"),
                                     QStringLiteral("draftCode"), QStringLiteral("code")),
                          textFilter(QStringLiteral("比例名称"), QStringLiteral("ratioName"),
                                     QStringLiteral("draftName"), QStringLiteral("name")),
                          status};

    ratioColumns().define(
        definition, [controller] { return controller ? controller->rows() : QList<DesktopRatio>(); },
        &DesktopRatio::ratioId, &DesktopRatio::ratioName);
    // Reads the form the controller holds at the time of the call, so a form must be loaded first;
    // without one there is no detail widget.
    definition.detailContent = [controller]() -> QWidget * {
        if (!controller || !controller->form()) {
            return nullptr;
        }
        return createDesktopBaseDataFieldDetail(ratioFieldLayout(), ratioValues(*controller->form()));
    };
    definition.detailWidth = 560;
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * {
        return newRatioForm(controller);
    };
    definition.formWidth = 560;
    // Calling an empty std::function throws, so a missing factory is replaced here by one that
    // makes a default export.
    const std::function<DesktopRatioExport()> newExport =
        inputs.newExport ? inputs.newExport : [] { return DesktopRatioExport(); };
    // The query is read when the export is built, not when the page is, so it follows the filters
    // then set. The export object is a temporary that lives until build returns.
    definition.exportBuild = [controller, newExport](DesktopListExport::CancelQuery isCancelled,
                                                     DesktopListExport::Progress onProgress) {
        const DesktopRatioQuery query = controller ? controller->query() : DesktopRatioQuery();
        return newExport().build(query, std::move(isCancelled), std::move(onProgress));
    };
    return definition;
}

// The members of `inputs` are copied, not moved: the order in which arguments are evaluated is
// unspecified, and definitionOf reads the same object. It is static because no page exists yet at
// this point.
DesktopRatioPage::DesktopRatioPage(DesktopRatioPageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, inputs.busy,
                          parent)
{}

DesktopRatioPage::~DesktopRatioPage() = default;
