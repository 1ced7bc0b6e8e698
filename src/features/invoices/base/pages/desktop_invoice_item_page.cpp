/*
 * Sets up the invoice item page by filling in the definition that the shared base page is
 * constructed from: texts, filters, columns, and callbacks for rows, detail, form and export. The
 * callbacks run later than definitionOf, so they hold copies of a guarded controller pointer and
 * ask it for its state at that moment. Detail and form share one field layout, so a field added
 * there appears in both.
 */
#include "features/invoices/base/pages/desktop_invoice_item_page.h"

#include "features/invoices/base/desktop_invoice_item_columns.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "features/invoices/base/pages/desktop_invoice_item_form_fields.h"
#include "kit/base_data/desktop_base_data_specs.h"

// Static because it is called for the base class's constructor argument, before the page itself
// exists.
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
    // This text filter and the ready-made status filter below are listed in definition.filters in
    // that order.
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

    // The row callback returns an empty list once the controller is gone; the id and name members
    // tell the table how to identify and name a row.
    invoicebase::invoiceItemColumns().define(
        definition,
        [controller] { return controller ? controller->rows() : QList<invoicebase::DesktopInvoiceItem>(); },
        &invoicebase::DesktopInvoiceItem::itemId, &invoicebase::DesktopInvoiceItem::itemName);
    definition.detailContent = [controller]() -> QWidget * {
        // The controller may have been destroyed, or may have no item opened; both are tested
        // before form() is dereferenced below, and either gives no content.
        if (!controller || !controller->form()) {
            return nullptr;
        }
        // Takes the plain values and not the form's, so an item without a status is not shown as
        // enabled.
        return createDesktopBaseDataFieldDetail(invoicebase::invoiceItemFieldLayout(),
                                                invoicebase::invoiceItemValues(*controller->form()));
    };
    definition.detailWidth = 620;
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * {
        return invoicebase::newInvoiceItemForm(controller);
    };
    definition.formWidth = 620;
    definition.formConfirmFirst = true;
    // Calling an empty std::function throws, so a missing factory is replaced here once and the
    // export callback can call it without a test.
    const std::function<DesktopInvoiceItemExport()> newExport =
        inputs.newExport ? inputs.newExport : [] { return DesktopInvoiceItemExport(); };
    // Captures copies, since inputs is only a reference and may be gone when an export is started.
    definition.exportBuild = [controller, newExport](DesktopListExport::CancelQuery isCancelled,
                                                     DesktopListExport::Progress onProgress) {
        // Read when the export starts, so it follows the controller's query of that moment and not
        // the one the page was built with. Without a controller a default query is used.
        const invoicebase::DesktopInvoiceItemQuery query =
            controller ? controller->query() : invoicebase::DesktopInvoiceItemQuery();
        return newExport().build(query, std::move(isCancelled), std::move(onProgress));
    };
    return definition;
}

// The inputs are read several times in this list, by definitionOf too, in no fixed order, so none
// of them may be moved out.
DesktopInvoiceItemPage::DesktopInvoiceItemPage(DesktopInvoiceItemPageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, inputs.busy,
                          parent)
{}

DesktopInvoiceItemPage::~DesktopInvoiceItemPage() = default;
