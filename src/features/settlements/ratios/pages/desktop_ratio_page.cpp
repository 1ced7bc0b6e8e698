#include "features/settlements/ratios/pages/desktop_ratio_page.h"

#include "core/base_data/desktop_base_data_labels.h"
#include "features/settlements/ratios/desktop_ratio_controller.h"
#include "features/settlements/ratios/pages/desktop_ratio_form_fields.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace {

DesktopBaseDataFilterSpec textFilter(const QString &label, const QString &key, const QString &draftKey,
                                     const QString &focusKey)
{
    return desktopBaseDataTextFilter(label, key, draftKey, focusKey, QStringLiteral("请输入") + label,
                                     QStringLiteral("ratio-filter-") + focusKey, 220);
}

DesktopBaseDataColumnSpec column(const QString &key, const QString &title, int minWidth)
{
    return desktopBaseDataColumn(key, title, true, std::nullopt, minWidth);
}

} // namespace

DesktopBaseDataPageDefinition DesktopRatioPage::definitionOf(const DesktopRatioPageInputs &inputs)
{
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

    DesktopBaseDataColumnSpec name = column(QStringLiteral("ratioName"), QStringLiteral("比例名称"), 120);
    name.emphasized = true;
    DesktopBaseDataColumnSpec statusColumn = column(QStringLiteral("status"), QStringLiteral("状态"), 120);
    statusColumn.tagTone = &desktopBaseDataStatusTone;
    definition.columns = {column(QStringLiteral("ratioCode"), QStringLiteral("比例编码"), 200), name,
                          column(QStringLiteral("ratioValue"), QStringLiteral("比例值"), 120), statusColumn,
                          column(QStringLiteral("remark"), QStringLiteral("备注"), 120)};

    definition.rows = [controller] {
        QList<DesktopTableRowData> rows;
        if (!controller) {
            return rows;
        }
        for (const DesktopRatio &ratio : controller->rows()) {
            DesktopTableRowData row;
            row.id = ratio.ratioId;
            row.cells = {ratio.ratioCode,
                         ratio.ratioName,
                         desktopRatioValueText(ratio.ratioValue),
                         DesktopBaseDataLabels::labelOrUnset(DesktopBaseDataLabels::statuses(), ratio.status),
                         ratio.remark,
                         QString()};
            row.semanticLabel = ratio.ratioName;
            rows.append(row);
        }
        return rows;
    };
    definition.nameOf = [controller](const QString &id) {
        if (controller) {
            for (const DesktopRatio &ratio : controller->rows()) {
                if (ratio.ratioId == id) {
                    return ratio.ratioName;
                }
            }
        }
        return QString();
    };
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
    const std::function<DesktopRatioExport()> newExport =
        inputs.newExport ? inputs.newExport : [] { return DesktopRatioExport(); };
    definition.exportBuild = [controller, newExport](DesktopListExport::CancelQuery isCancelled,
                                                     DesktopListExport::Progress onProgress) {
        const DesktopRatioQuery query = controller ? controller->query() : DesktopRatioQuery();
        return newExport().build(query, std::move(isCancelled), std::move(onProgress));
    };
    return definition;
}

DesktopRatioPage::DesktopRatioPage(DesktopRatioPageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, inputs.busy,
                          parent)
{}

DesktopRatioPage::~DesktopRatioPage() = default;
