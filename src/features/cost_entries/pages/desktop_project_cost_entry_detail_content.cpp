/*
 * Builds the body of the cost entry detail view from a list row and the detail record. One
 * function works out the label and value pairs; the other lays them out under a heading, a notice
 * for a locked row and a divider. The two sources have separate roles: heading and lock come from
 * the row, the field values from the detail, with the row stepping in for a blank cost type name.
 */
#include "features/cost_entries/pages/desktop_project_cost_entry_detail_content.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/cost_entries/desktop_project_cost_entry_list_columns.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// Shared because the builder picks out the remark by comparing labels; with two differing texts
// the remark would lose its special flag.
const QString remarkLabel = QStringLiteral("备注");

// The trim serves the test alone: "  " becomes "-", while " A " comes back with its spaces.
QString orDash(const QString &value)
{
    return value.trimmed().isEmpty() ? QStringLiteral("-") : value;
}

} // namespace

QList<QPair<QString, QString>>
desktopProjectCostEntryDetailFields(const DesktopProjectCostEntryListRow &row,
                                    const ProjectCostEntryBusinessDetailVo &detail)
{
    using namespace DesktopProjectCostEntryListColumns;
    const QString costType =
        detail.costTypeName.trimmed().isEmpty() ? costTypeLabel(row) : detail.costTypeName;
    // The order here is the order of the result. The attachment is reduced to whether a URL is
    // present, so the URL itself does not appear among the values.
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("录入类型"), desktopEntryTypeLabel(detail.entryType)},
        {QStringLiteral("关联项目"), detail.projectNameSnapshot},
        {QStringLiteral("客户名称"), detail.clientNameSnapshot},
        {QStringLiteral("客户负责人"), detail.clientPrincipalSnapshot},
        {QStringLiteral("项目负责人"), detail.projectManagerNameSnapshot},
        {QStringLiteral("成本类型"), costType},
        {QStringLiteral("成本金额"), detail.costAmount},
        {QStringLiteral("发生日期"), dateText(detail.costDate)},
        {QStringLiteral("付款方式"), paymentMethodLabel(detail.paymentMethod)},
        {QStringLiteral("供应商"), detail.supplierName},
        {QStringLiteral("收款/报销对象"), detail.payeeName},
        {QStringLiteral("开户行"), detail.bankName},
        {QStringLiteral("银行账号"), detail.bankAccount},
        {QStringLiteral("审批状态"), desktopApproveStatusLabel(detail.approveStatus)},
        {QStringLiteral("申请人"), detail.createByName},
        {QStringLiteral("附件"),
         detail.attachmentUrl.trimmed().isEmpty() ? QStringLiteral("无") : QStringLiteral("已上传")},
        {remarkLabel, detail.remark},
    };
    QList<QPair<QString, QString>> shown;
    // The dash is put in last, so it also covers a label helper that returns blank text.
    for (const auto &[label, value] : fields) {
        shown.append({label, orDash(value)});
    }
    return shown;
}

// The returned widget has no parent, so the caller must give it one or delete it. The approval
// section may be null; otherwise the layout makes it a child of the returned widget.
QWidget *buildDesktopProjectCostEntryDetailContent(const DesktopProjectCostEntryListRow &row,
                                                   const ProjectCostEntryBusinessDetailVo &detail,
                                                   QWidget *approvalSection)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cost-entry-detail-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto *heading = new QLabel(DesktopProjectCostEntryListColumns::projectLabel(row));
    heading->setObjectName(QStringLiteral("cost-entry-detail-heading"));
    // A project name holding markup characters is shown literally instead of being read as rich
    // text.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setFont(DesktopThemeFonts::font(18, QFont::DemiBold));
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::primaryText);
    heading->setPalette(palette);
    layout->addWidget(heading);

    if (row.isLockedCreditEntry()) {
        auto *notice = new DesktopFormNotice(QStringLiteral("该挂账成本已进入付款链路，不能再编辑。"), true);
        notice->setObjectName(QStringLiteral("cost-entry-detail-locked"));
        layout->addWidget(notice);
    }

    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("cost-entry-detail-divider"));
    divider->setFrameShape(QFrame::HLine);
    // A plain frame line is drawn in the palette's WindowText colour, which is why the divider
    // colour is set under that role below.
    divider->setFrameShadow(QFrame::Plain);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, DesktopPalette::divider);
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);

    QList<DesktopDetailField *> fields;
    for (const auto &[label, value] : desktopProjectCostEntryDetailFields(row, detail)) {
        fields.append(new DesktopDetailField(label, value, label == remarkLabel));
    }
    auto *grid = new DesktopDetailFields(fields);
    grid->setObjectName(QStringLiteral("cost-entry-detail-fields"));
    layout->addWidget(grid);

    if (approvalSection) {
        layout->addWidget(approvalSection);
    }
    // Takes up spare height, so the blocks keep to the top when the dialog is taller than they
    // are.
    layout->addStretch(1);
    return content;
}
