/*
 * Lays out a project row as three titled sections of read-only fields, followed by the approval
 * section if there is one. Values are first gathered as lists of Field, with optional texts
 * flattened to empty strings, and section then turns each list into widgets. Dates, party names
 * and status labels come from the same helpers as the list columns, so that dialog and list agree
 * on them.
 */
#include "features/projects/desktop_project_detail_content.h"

#include "features/projects/desktop_project_list_columns.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"

#include <QtWidgets/QVBoxLayout>

namespace {

// One labelled value before it becomes a widget. The key ends up in the value widget's object
// name, so it should be unique across the three sections for a lookup by name to find one widget.
struct Field
{
    QString key;
    QString label;
    QString value;
    bool fullWidth = false;
};

// Builds a bordered block from the fields in their given order and returns it without a parent;
// the layout it is added to takes it over.
DesktopFormSection *section(const QString &title, const QList<Field> &fields)
{
    DesktopFormSection::Options options;
    options.bordered = true;
    auto *block = new DesktopFormSection(title, options);
    for (const Field &field : fields) {
        // An empty value becomes a dash here, so the lists below may pass empty strings for
        // missing data without handling them one by one.
        auto *value =
            new DesktopReadonlyInput(DesktopProjectListColumns::orDash(field.value), QStringLiteral("-"));
        value->setObjectName(QStringLiteral("desktop-project-detail-") + field.key);
        DesktopFormField::Options fieldOptions;
        fieldOptions.labelWidth = 108;
        fieldOptions.labelAlign = Qt::AlignRight;
        fieldOptions.labelPosition = DesktopFormLabelPosition::Side;
        fieldOptions.fullWidth = field.fullWidth;
        block->addChild(new DesktopFormField(field.label, value, fieldOptions));
    }
    return block;
}

} // namespace

// Returns a widget without a parent, which the caller must place or delete. The row and labels are
// only read during the call, so a later change to the row does not show in the content.
QWidget *buildDesktopProjectDetailContent(const DesktopProjectListRow &row, bool partyKinds,
                                          const DesktopLabelMap &invoiceStatusLabels,
                                          QWidget *approvalSection)
{
    using namespace DesktopProjectListColumns;
    // This list is not const like the two below, because the party type is inserted after the
    // project name only when partyKinds is set.
    QList<Field> basics{{QStringLiteral("projectName"), QStringLiteral("项目名称"), row.projectName}};
    if (partyKinds) {
        basics.append({partyTypeKey, QStringLiteral("类型"), partyType(row)});
    }
    // Takes the same flag as the type above, so name and type match. For a row with a peer profile
    // the flag gives the peer's name; without it the client name is shown as stored.
    basics.append({QStringLiteral("clientName"), QStringLiteral("客户名称"), partyName(row, partyKinds)});
    basics.append({QStringLiteral("clientPrincipal"), QStringLiteral("客户负责人"), row.clientPrincipal});
    basics.append(
        {QStringLiteral("projectManagerName"), QStringLiteral("项目负责人"), row.projectManagerName});

    // Only the establishment date is cut to its day, so "2024-05-01 08:00:00" shows as
    // "2024-05-01"; entry and exit times are shown as received. The attachment is reported as
    // present or absent, without its address, and a url of blanks counts as absent.
    const QList<Field> times{
        {QStringLiteral("establishDate"), QStringLiteral("立项日期"), dateText(row.establishDate)},
        {QStringLiteral("entryDate"), QStringLiteral("进场时间"), row.entryDate},
        {QStringLiteral("exitDate"), QStringLiteral("撤场时间"), row.exitDate.value_or(QString())},
        {QStringLiteral("contractFinalPaymentTime"), QStringLiteral("合同尾款时间"),
         row.contractFinalPaymentTime.value_or(QString())},
        {QStringLiteral("initialProjectAmount"), QStringLiteral("初始立项金额"), row.initialProjectAmount},
        {QStringLiteral("attachment"), QStringLiteral("附件"),
         row.attachmentUrl.trimmed().isEmpty() ? QStringLiteral("无") : QStringLiteral("已上传"), true},
        {QStringLiteral("remark"), QStringLiteral("备注"), row.remark.value_or(QString()), true},
    };

    // Amounts are shown as the texts held in the row, with no arithmetic or rounding. Status codes
    // are turned into labels, and only the invoice status needs the dictionary passed in.
    const QList<Field> business{
        {QStringLiteral("paymentAmount"), QStringLiteral("付款金额"), row.paymentAmount},
        {QStringLiteral("laborCost"), QStringLiteral("人工成本"), row.laborCost},
        {QStringLiteral("materialCost"), QStringLiteral("材料成本"), row.materialCost},
        {QStringLiteral("reimbursementAmount"), QStringLiteral("报销金额"), row.reimbursementAmount},
        {QStringLiteral("totalCostAmount"), QStringLiteral("总成本"), row.totalCostAmount},
        {QStringLiteral("profitAmount"), QStringLiteral("利润"), row.profitAmount},
        {QStringLiteral("projectStatus"), QStringLiteral("项目状态"),
         desktopProjectStatusLabel(row.projectStatus)},
        {QStringLiteral("approveStatus"), QStringLiteral("审批状态"),
         desktopApproveStatusLabel(row.approveStatus)},
        {QStringLiteral("invoiceStatus"), QStringLiteral("发票状态"),
         desktopProjectInvoiceStatusLabel(row.invoiceStatus, invoiceStatusLabels)},
        {QStringLiteral("receiptStatus"), QStringLiteral("收款状态"),
         desktopReceiptStatusLabel(row.receiptStatus)},
    };

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-project-detail-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(section(QStringLiteral("项目基础信息"), basics));
    layout->addWidget(section(QStringLiteral("时间、附件与备注"), times));
    layout->addWidget(section(QStringLiteral("经营与状态"), business));
    if (approvalSection) {
        // Adding the section makes it a child of the content, so it is destroyed along with it.
        layout->addWidget(approvalSection);
    }
    // The stretch takes up spare height, which keeps the sections together at the top of a tall
    // dialog.
    layout->addStretch(1);
    return content;
}
