/*
 * Builds the column tables of the two payment lists, giving each column a key, title, least width,
 * sort flag, optional tone and a function that reads its cell from a row. Cells holding a code
 * turn it into a label, and the tone functions judge that label, not the code, which is why they
 * compare Chinese texts. The project table is one shared constant, while the general table is
 * built on each call because it carries the caller's source of fee type labels. Each table also
 * names the keys it exports, separately from its columns.
 */
#include "features/payments/desktop_payment_list_columns.h"

#include "core/money_amount.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"

namespace DesktopPaymentListColumns {

namespace {

using ProjectRow = DesktopProjectPaymentListRow;
using GeneralRow = DesktopGeneralPaymentListRow;

// Only the exact full-payment label gets Danger; any other text, an empty one included, gets
// Warning. If the wording from desktopPaymentStageLabel changes, this text must change with it, or
// the tag turns to Warning without any error.
DesktopTagTone stageTone(const QString &label)
{
    return label == QStringLiteral("全款") ? DesktopTagTone::Danger : DesktopTagTone::Warning;
}

DesktopTagTone feeTypeTone(const QString &label)
{
    // The || binds tighter than the ?:, so either label gives Success. The label depends on the
    // fee type labels supplied at run time, so a type relabelled there falls back to Primary.
    return label == QStringLiteral("招待费") || label == QStringLiteral("日常开销") ? DesktopTagTone::Success
                                                                                    : DesktopTagTone::Primary;
}

} // namespace

// Both tables use this, so a change of tone shows in both lists. Unknown and empty labels end up
// as Info.
DesktopTagTone methodTone(const QString &label)
{
    if (label == QStringLiteral("电汇")) {
        return DesktopTagTone::Primary;
    }
    return label == QStringLiteral("现金") ? DesktopTagTone::Warning : DesktopTagTone::Info;
}

// The unused parameter keeps the signature that column() expects of a tone. Passing nullptr there
// instead would show the status as plain text, not as a tag.
DesktopTagTone invoiceTone(const QString &)
{
    return DesktopTagTone::Primary;
}

const DesktopListColumnTable<ProjectRow> &projectColumnTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Sharing works because the cells read nothing but the row they are given. The amount
    // has two readings: its cell shows formatted text, while the export takes the field itself. A
    // column's key appears again in the export list below, so renaming one means renaming both.
    static const DesktopListColumnTable<ProjectRow> columns =
        DesktopListColumnTable<ProjectRow>(
            {
                column<ProjectRow>("projectNameSnapshot", "项目名称", 150, true, nullptr,
                                   [](const ProjectRow &row) { return row.projectNameSnapshot; })
                    .emphasized(),
                column<ProjectRow>("projectManagerNameSnapshot", "项目负责人", 130, true, nullptr,
                                   [](const ProjectRow &row) { return row.projectManagerNameSnapshot; }),
                column<ProjectRow>("payeeName", "收款人", 130, true, nullptr,
                                   [](const ProjectRow &row) { return row.payeeName; }),
                column<ProjectRow>("submitDate", "付款提交日期", 140, true, nullptr,
                                   [](const ProjectRow &row) { return row.submitDate; })
                    .dateTime(),
                column<ProjectRow>(
                    "paymentAmount", "付款金额", 120, true, nullptr,
                    [](const ProjectRow &row) { return MoneyAmount::displayText(row.paymentAmount); })
                    .figure()
                    .exportedAs(&ProjectRow::paymentAmount),
                column<ProjectRow>(
                    "paymentMethod", "付款方式", 120, false, &methodTone,
                    [](const ProjectRow &row) { return desktopPaymentMethodLabel(row.paymentMethod); }),
                column<ProjectRow>(
                    "paymentStage", "付款类型", 120, false, &stageTone,
                    [](const ProjectRow &row) { return desktopPaymentStageLabel(row.paymentStage); }),
                column<ProjectRow>(
                    "invoiceStatus", "发票情况", 120, false, &invoiceTone,
                    [](const ProjectRow &row) { return desktopInvoiceStatusLabel(row.invoiceStatus); }),
                column<ProjectRow>("createByName", "申请人", 120, false, nullptr,
                                   [](const ProjectRow &row) { return row.createByName; }),
                column<ProjectRow>(
                    "approveStatus", "审批状态", 110, true, &desktopApproveStatusLabelTone,
                    [](const ProjectRow &row) { return desktopApproveStatusLabel(row.approveStatus); }),
            })
            .exportedAs({QStringLiteral("projectNameSnapshot"), QStringLiteral("projectManagerNameSnapshot"),
                         QStringLiteral("payeeName"), QStringLiteral("submitDate"),
                         QStringLiteral("paymentAmount"), QStringLiteral("paymentMethod"),
                         QStringLiteral("paymentStage"), QStringLiteral("invoiceStatus"),
                         QStringLiteral("approveStatus"), QStringLiteral("createByName")});
    return columns;
}

// The label source is moved into the fee type cell and lives as long as the table, so whatever it
// refers to must live that long too. The parameter is empty after the move; a second column that
// needs the labels would have to copy it first.
DesktopListColumnTable<GeneralRow> generalColumnTable(std::function<DesktopLabelMap()> feeTypeLabels)
{
    // Unlike in the project table, the method and invoice status can be sorted here; only
    // "createByName" cannot. The export list names "createTime" last, although the table shows it
    // sixth.
    return DesktopListColumnTable<GeneralRow>(
               {
                   column<GeneralRow>("feeType", "费用类型", 120, true, &feeTypeTone,
                                      [feeTypeLabels = std::move(feeTypeLabels)](const GeneralRow &row) {
                                          // The source is asked again at each cell read, so labels
                                          // that arrive after the table is built appear without
                                          // rebuilding it. Calling an empty std::function would
                                          // throw, so without a source an empty map is passed.
                                          return desktopAdminFeeTypeLabel(row.feeType,
                                                                          feeTypeLabels ? feeTypeLabels()
                                                                                        : DesktopLabelMap());
                                      }),
                   column<GeneralRow>(
                       "paymentAmount", "付款金额", 120, true, nullptr,
                       [](const GeneralRow &row) { return MoneyAmount::displayText(row.paymentAmount); })
                       .figure()
                       .exportedAs(&GeneralRow::paymentAmount),
                   column<GeneralRow>(
                       "paymentMethod", "付款方式", 120, true, &methodTone,
                       [](const GeneralRow &row) { return desktopPaymentMethodLabel(row.paymentMethod); }),
                   column<GeneralRow>("payeeName", "收款人", 150, true, nullptr,
                                      [](const GeneralRow &row) { return row.payeeName; }),
                   column<GeneralRow>(
                       "invoiceStatus", "发票情况", 120, true, &invoiceTone,
                       [](const GeneralRow &row) { return desktopInvoiceStatusLabel(row.invoiceStatus); }),
                   column<GeneralRow>("createTime", "提交时间", 180, true, nullptr,
                                      [](const GeneralRow &row) { return row.createTime; }),
                   column<GeneralRow>("createByName", "申请人", 120, false, nullptr,
                                      [](const GeneralRow &row) { return row.createByName; }),
                   column<GeneralRow>(
                       "approveStatus", "审批状态", 120, true, &desktopApproveStatusLabelTone,
                       [](const GeneralRow &row) { return desktopApproveStatusLabel(row.approveStatus); }),
               })
        .exportedAs({QStringLiteral("feeType"), QStringLiteral("paymentAmount"),
                     QStringLiteral("paymentMethod"), QStringLiteral("payeeName"),
                     QStringLiteral("invoiceStatus"), QStringLiteral("createByName"),
                     QStringLiteral("approveStatus"), QStringLiteral("createTime")});
}

} // namespace DesktopPaymentListColumns
