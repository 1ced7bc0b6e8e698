#include "features/invoices/base/pages/desktop_invoice_item_page.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "features/invoices/base/pages/desktop_invoice_item_form_fields.h"
#include "kit/base_data/desktop_base_data_specs.h"

DesktopBaseDataPageDefinition DesktopInvoiceItemPage::definitionOf(const DesktopInvoiceItemPageInputs &inputs)
{
    QPointer<DesktopInvoiceItemController> controller = inputs.controller;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.layout = DesktopBaseDataLayout::listToolbar;
    definition.texts = DesktopBaseDataPageTexts::ofList(QStringLiteral("开票项目"));
    definition.selection = DesktopBaseDataSelection::pageMulti;
    definition.rowActions = DesktopBaseDataRowActions::icons;
    definition.actionsWidth = 160;

    DesktopBaseDataFilterSpec name;
    name.kind = DesktopBaseDataFilterSpec::Kind::text;
    name.label = QStringLiteral("开票项目");
    name.queryKey = QStringLiteral("itemName");
    name.draftKey = QStringLiteral("draftName");
    name.appliedKey = QStringLiteral("itemName");
    name.focusKey = QStringLiteral("name");
    name.placeholder = QStringLiteral("请输入开票项目");
    name.elementKey = QStringLiteral("invoice-item-filter-name");
    name.inputWidth = 240;
    DesktopBaseDataFilterSpec status = desktopBaseDataStatusFilter();
    status.elementKey = QStringLiteral("invoice-item-filter-status");
    definition.filters = {name, status};

    const auto column = [](const QString &key, const QString &title, const QString &sortColumn) {
        DesktopBaseDataColumnSpec spec;
        spec.key = key;
        spec.title = title;
        spec.sortColumn = sortColumn;
        return spec;
    };
    DesktopBaseDataColumnSpec itemName =
        column(QStringLiteral("itemName"), QStringLiteral("开票项目"), QStringLiteral("itemName"));
    itemName.emphasized = true;
    itemName.minWidth = 220;
    DesktopBaseDataColumnSpec statusColumn =
        column(QStringLiteral("status"), QStringLiteral("状态"), QStringLiteral("status"));
    statusColumn.width = 90;
    statusColumn.tagTone = &desktopBaseDataStatusTone;
    DesktopBaseDataColumnSpec remark = column(QStringLiteral("remark"), QStringLiteral("备注"), QString());
    remark.minWidth = 180;
    definition.columns = {itemName, statusColumn, remark};

    definition.rows = [controller] {
        QList<DesktopTableRowData> rows;
        if (!controller) {
            return rows;
        }
        for (const invoicebase::DesktopInvoiceItem &item : controller->rows()) {
            DesktopTableRowData row;
            row.id = item.itemId;
            row.cells = {item.itemName, invoicebase::statusLabel(item.status), item.remark, QString()};
            row.semanticLabel = item.itemName;
            rows.append(row);
        }
        return rows;
    };
    definition.nameOf = [controller](const QString &id) {
        if (controller) {
            for (const invoicebase::DesktopInvoiceItem &item : controller->rows()) {
                if (item.itemId == id) {
                    return item.itemName;
                }
            }
        }
        return QString();
    };
    definition.detailContent = [controller]() -> QWidget * {
        if (!controller || !controller->form()) {
            return nullptr;
        }
        return createDesktopBaseDataFieldDetail(invoicebase::invoiceItemFieldLayout(),
                                                invoicebase::invoiceItemValues(*controller->form()));
    };
    definition.detailWidth = 620;
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * {
        return invoicebase::newInvoiceItemForm(controller);
    };
    definition.formWidth = 620;
    const std::function<DesktopInvoiceItemExport()> newExport =
        inputs.newExport ? inputs.newExport : [] { return DesktopInvoiceItemExport(); };
    definition.exportBuild = [controller, newExport](DesktopListExport::CancelQuery isCancelled,
                                                     DesktopListExport::Progress onProgress) {
        const invoicebase::DesktopInvoiceItemQuery query =
            controller ? controller->query() : invoicebase::DesktopInvoiceItemQuery();
        return newExport().build(query, std::move(isCancelled), std::move(onProgress));
    };
    return definition;
}

DesktopInvoiceItemPage::DesktopInvoiceItemPage(DesktopInvoiceItemPageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, inputs.busy,
                          parent)
{}

DesktopInvoiceItemPage::~DesktopInvoiceItemPage() = default;
