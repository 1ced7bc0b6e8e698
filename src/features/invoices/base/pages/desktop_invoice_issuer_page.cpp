/*
 * Sets up the invoice issuer page by filling in a definition that the shared base page is
 * constructed from. The definition holds the texts, the two filters, the columns and the callbacks
 * that fetch rows and create the form. The callbacks reach the controller through a guarded
 * pointer each time they run, so they see its current state. The page class adds no behaviour of
 * its own; changes to what the page shows belong in definitionOf or issuerColumns.
 */
#include "features/invoices/base/pages/desktop_invoice_issuer_page.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "features/invoices/base/pages/desktop_invoice_issuer_form_fields.h"
#include "kit/base_data/desktop_base_data_column_table.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace {

// The issuers' columns; none of them sorts and the list has no workbook.
const DesktopBaseDataColumnTable<invoicebase::DesktopInvoiceIssuer> &issuerColumns()
{
    using Row = invoicebase::DesktopInvoiceIssuer;
    using Column = DesktopBaseDataColumnOf<Row>;
    // Name and remark are given no width but a minimum of 220 and 180; the other three have a set
    // width and a minimum of 0.
    const auto spec = [](const QString &key, const QString &title, int flex, std::optional<int> width,
                         int minWidth) {
        DesktopBaseDataColumnSpec column = desktopBaseDataColumn(key, title, false, width, minWidth);
        column.flex = flex;
        return column;
    };
    // One table for all pages of this kind, built on first use. Nothing in it may depend on a
    // single page or controller.
    static const DesktopBaseDataColumnTable<Row> table({
        Column::of(spec(QStringLiteral("issuerName"), QStringLiteral("开票主体"), 3, std::nullopt, 220),
                   &Row::issuerName),
        Column::of(spec(QStringLiteral("status"), QStringLiteral("状态"), 1, 100, 0),
                   [](const Row &row) { return invoicebase::statusLabel(row.status); })
            .tagged(&desktopBaseDataStatusTone),
        Column::of(
            spec(QStringLiteral("defaultFlag"), QStringLiteral("默认主体"), 1, 100, 0),
            [](const Row &row) { return row.defaultFlag ? QStringLiteral("是") : QStringLiteral("否"); }),
        Column::of(spec(QStringLiteral("orderNum"), QStringLiteral("排序"), 1, 90, 0),
                   [](const Row &row) { return QString::number(row.orderNum); }),
        Column::of(spec(QStringLiteral("remark"), QStringLiteral("备注"), 2, std::nullopt, 180),
                   &Row::remark),
    });
    return table;
}

} // namespace

// Runs while the base class is still being constructed, which is why it is static and takes all it
// needs from the inputs.
DesktopBaseDataPageDefinition
DesktopInvoiceIssuerPage::definitionOf(const DesktopInvoiceIssuerPageInputs &inputs)
{
    // The callbacks below copy this pointer. It turns null when the controller is destroyed, which
    // a raw pointer would not do.
    QPointer<DesktopInvoiceIssuerController> controller = inputs.controller;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.layout = DesktopBaseDataLayout::listToolbar;
    // Assigns the whole set of texts, so the three changes after it must stay below or they would
    // be overwritten.
    definition.texts = DesktopBaseDataPageTexts::ofList(QStringLiteral("开票主体"));
    // The opening quotation mark stands at the end of this text and the closing one at the start
    // of the suffix; change the two together.
    definition.texts.deleteOnePrefix = QStringLiteral("确认删除开票主体“");
    definition.texts.deleteOneSuffix = QStringLiteral("”？");
    definition.texts.editAction = QStringLiteral("修改");
    definition.selection = DesktopBaseDataSelection::none;
    definition.rowActions = DesktopBaseDataRowActions::textEditDelete;
    definition.rowClickOpensDetail = false;
    definition.actionsWidth = 130;
    definition.paginationOnlyWithRows = true;
    definition.rowNumbersPerPage = true;
    definition.toolbarTools = false;

    DesktopBaseDataFilterSpec name;
    // The applied key and the query key are the same text here, while the draft has a key of its
    // own.
    name.kind = DesktopBaseDataFilterSpec::Kind::text;
    name.label = QStringLiteral("开票主体");
    name.queryKey = QStringLiteral("issuerName");
    name.draftKey = QStringLiteral("draftName");
    name.appliedKey = QStringLiteral("issuerName");
    name.focusKey = QStringLiteral("name");
    name.placeholder = QStringLiteral("请输入主体名称");
    name.elementKey = QStringLiteral("invoice-issuer-filter-name");
    name.inputWidth = 240;
    DesktopBaseDataFilterSpec status = desktopBaseDataStatusFilter();
    status.elementKey = QStringLiteral("invoice-issuer-filter-status");
    definition.filters = {name, status};

    // Besides the columns, the table is told how to get the rows and which members hold a row's id
    // and name. Without a controller the row callback gives an empty list.
    issuerColumns().define(
        definition,
        [controller] { return controller ? controller->rows() : QList<invoicebase::DesktopInvoiceIssuer>(); },
        &invoicebase::DesktopInvoiceIssuer::issuerId, &invoicebase::DesktopInvoiceIssuer::issuerName);
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * {
        return invoicebase::newInvoiceIssuerForm(controller);
    };
    definition.formWidth = 600;
    return definition;
}

// The inputs are copied and not moved into the base: definitionOf reads the same struct, and the
// order in which the arguments are evaluated is not fixed.
DesktopInvoiceIssuerPage::DesktopInvoiceIssuerPage(DesktopInvoiceIssuerPageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, inputs.busy,
                          parent)
{}

DesktopInvoiceIssuerPage::~DesktopInvoiceIssuerPage() = default;
