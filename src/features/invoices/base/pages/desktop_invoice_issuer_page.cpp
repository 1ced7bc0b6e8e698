#include "features/invoices/base/pages/desktop_invoice_issuer_page.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "features/invoices/base/pages/desktop_invoice_issuer_form_fields.h"
#include "kit/base_data/desktop_base_data_specs.h"

DesktopBaseDataPageDefinition
DesktopInvoiceIssuerPage::definitionOf(const DesktopInvoiceIssuerPageInputs &inputs)
{
    QPointer<DesktopInvoiceIssuerController> controller = inputs.controller;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.layout = DesktopBaseDataLayout::listToolbar;
    definition.texts = DesktopBaseDataPageTexts::ofList(QStringLiteral("开票主体"));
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

    const auto column = [](const QString &key, const QString &title) {
        DesktopBaseDataColumnSpec spec;
        spec.key = key;
        spec.title = title;
        return spec;
    };
    DesktopBaseDataColumnSpec issuerName = column(QStringLiteral("issuerName"), QStringLiteral("开票主体"));
    issuerName.flex = 3;
    issuerName.minWidth = 220;
    DesktopBaseDataColumnSpec statusColumn = column(QStringLiteral("status"), QStringLiteral("状态"));
    statusColumn.width = 100;
    statusColumn.tagTone = &desktopBaseDataStatusTone;
    DesktopBaseDataColumnSpec defaultFlag = column(QStringLiteral("defaultFlag"), QStringLiteral("默认主体"));
    defaultFlag.width = 100;
    DesktopBaseDataColumnSpec orderNum = column(QStringLiteral("orderNum"), QStringLiteral("排序"));
    orderNum.width = 90;
    DesktopBaseDataColumnSpec remark = column(QStringLiteral("remark"), QStringLiteral("备注"));
    remark.flex = 2;
    remark.minWidth = 180;
    definition.columns = {issuerName, statusColumn, defaultFlag, orderNum, remark};

    definition.rows = [controller] {
        QList<DesktopTableRowData> rows;
        if (!controller) {
            return rows;
        }
        for (const invoicebase::DesktopInvoiceIssuer &issuer : controller->rows()) {
            DesktopTableRowData row;
            row.id = issuer.issuerId;
            row.cells = {issuer.issuerName,
                         invoicebase::statusLabel(issuer.status),
                         issuer.defaultFlag ? QStringLiteral("是") : QStringLiteral("否"),
                         QString::number(issuer.orderNum),
                         issuer.remark,
                         QString()};
            row.semanticLabel = issuer.issuerName;
            rows.append(row);
        }
        return rows;
    };
    definition.nameOf = [controller](const QString &id) {
        if (controller) {
            for (const invoicebase::DesktopInvoiceIssuer &issuer : controller->rows()) {
                if (issuer.issuerId == id) {
                    return issuer.issuerName;
                }
            }
        }
        return QString();
    };
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * {
        return invoicebase::newInvoiceIssuerForm(controller);
    };
    definition.formWidth = 600;
    return definition;
}

DesktopInvoiceIssuerPage::DesktopInvoiceIssuerPage(DesktopInvoiceIssuerPageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, inputs.busy,
                          parent)
{}

DesktopInvoiceIssuerPage::~DesktopInvoiceIssuerPage() = default;
