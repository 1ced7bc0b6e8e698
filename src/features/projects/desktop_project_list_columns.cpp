/*
 * Defines how a project row is shown, sorted and exported, as one table of columns with the text
 * helpers behind its cells. A cell can have two values: the text on screen, which may be shortened
 * or dashed, and the one for the workbook set by exportedAs. Status cells go through a label
 * first, and statusTone picks the tag colour from that label.
 */
#include "features/projects/desktop_project_list_columns.h"

#include <QtCore/QRegularExpression>

namespace DesktopProjectListColumns {

// Only an empty text is replaced; one made of blanks is kept as it is.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The order of the columns built here is the order on screen, while the list at the end sets the
// workbook's own. A new column that belongs in the export has to be added in both places.
DesktopListColumnTable<DesktopProjectListRow> columnTable(bool partyKinds,
                                                          const DesktopLabelMap &invoiceStatusLabels)
{
    using Row = DesktopProjectListRow;
    using Column = DesktopListColumnOf<Row>;
    // Titles are Chinese literals and need decoding from UTF-8; keys are plain ASCII, for which
    // QLatin1String is enough.
    const auto column = [](const char *key, const char *title, qreal width, auto cell) {
        return Column::text(QLatin1String(key), QString::fromUtf8(title), width, cell);
    };
    const auto status = [](const char *key, const char *title, auto label) {
        return Column::text(QLatin1String(key), QString::fromUtf8(title), 110, label)
            .tagged(&statusTone, QStringLiteral("-"));
    };
    QList<Column> columns{
        column("projectName", "项目名称", 180, &Row::projectName).lines(2).emphasized(),
    };
    if (partyKinds) {
        // The type is worked out here from two profile ids, and the column is left out of sorting.
        // Appending it now puts it right after the project name.
        columns.append(Column::text(partyTypeKey, QStringLiteral("类型"), 80, &partyType).unsorted());
    }
    // The screen shows the party chosen by partyKinds, but the workbook gets the stored client
    // name. Likewise a date cut to its day on screen is exported in full, and a missing final
    // payment time shows a dash but exports as empty.
    columns << column("clientName", "客户名称", 80,
                      [partyKinds](const Row &row) { return partyName(row, partyKinds); })
                   .exportedAs(&Row::clientName)
            << column("clientPrincipal", "客户负责人", 80, &Row::clientPrincipal).lines(2)
            << column("establishDate", "立项时间", 120,
                      [](const Row &row) { return dateText(row.establishDate); })
                   .exportedAs(&Row::establishDate)
            << column("initialProjectAmount", "初始立项金额", 140, &Row::initialProjectAmount).figure()
            << column("projectManagerName", "项目负责人", 80, &Row::projectManagerName).lines(2)
            << column("entryDate", "进场时间", 170, &Row::entryDate).lines(2)
            << column("contractFinalPaymentTime", "合同尾款时间", 170,
                      [](const Row &row) { return orDash(row.contractFinalPaymentTime.value_or(QString())); })
                   .lines(2)
                   .exportedAs(
                       [](const Row &row) { return row.contractFinalPaymentTime.value_or(QString()); })
            << status("projectStatus", "项目状态",
                      [](const Row &row) { return desktopProjectStatusLabel(row.projectStatus); })
            << status("invoiceStatus", "发票状态",
                      [invoiceStatusLabels](const Row &row) {
                          // The labels were captured by value, because the cell function is called
                          // after columnTable has returned and its reference parameter may be
                          // gone.
                          return desktopProjectInvoiceStatusLabel(row.invoiceStatus, invoiceStatusLabels);
                      })
            << status("receiptStatus", "回款状态",
                      [](const Row &row) { return desktopReceiptStatusLabel(row.receiptStatus); })
            << column("finalReceivableAmount", "应收金额", 80, &Row::finalReceivableAmount).figure()
            << column("totalCostAmount", "项目成本", 80, &Row::totalCostAmount).figure()
            << column("profitAmount", "项目利润", 80, &Row::profitAmount).figure()
            << status("approveStatus", "审批状态",
                      [](const Row &row) { return desktopApproveStatusLabel(row.approveStatus); });
    // The workbook has no party kind and puts the approval status beside the project status.
    return DesktopListColumnTable<Row>(std::move(columns))
        .exportedAs({QStringLiteral("projectName"), QStringLiteral("clientName"),
                     QStringLiteral("clientPrincipal"), QStringLiteral("establishDate"),
                     QStringLiteral("initialProjectAmount"), QStringLiteral("projectManagerName"),
                     QStringLiteral("entryDate"), QStringLiteral("contractFinalPaymentTime"),
                     QStringLiteral("projectStatus"), QStringLiteral("approveStatus"),
                     QStringLiteral("invoiceStatus"), QStringLiteral("receiptStatus"),
                     QStringLiteral("finalReceivableAmount"), QStringLiteral("totalCostAmount"),
                     QStringLiteral("profitAmount")});
}

// A peer profile wins when a row carries both ids. partyName tests them in the same order, and the
// two must stay alike or a name could appear under the wrong type.
QString partyType(const DesktopProjectListRow &row)
{
    if (!row.peerProfileId.isEmpty()) {
        return QStringLiteral("同行");
    }
    if (!row.clientProfileId.isEmpty()) {
        return QStringLiteral("客户");
    }
    return QStringLiteral("-");
}

QString partyName(const DesktopProjectListRow &row, bool partyKinds)
{
    if (!partyKinds) {
        return row.clientName;
    }
    if (!row.peerProfileId.isEmpty()) {
        // A peer without a name gives a dash and does not fall back to the client name, which
        // would belong to another party.
        return row.peerName.isEmpty() ? QStringLiteral("-") : row.peerName;
    }
    // With party kinds on, a client name without a client profile also gives a dash, matching the
    // dash partyType returns for such a row.
    if (!row.clientProfileId.isEmpty() && !row.clientName.isEmpty()) {
        return row.clientName;
    }
    return QStringLiteral("-");
}

// Cuts a text to its day only if the date is followed by a space, a T or the end:
// "2024-05-01T08:00" becomes "2024-05-01", while "2024-05-01x" and an empty text come back
// unchanged. Digits are matched by position, not checked against the calendar.
QString dateText(const QString &text)
{
    static const QRegularExpression datePrefix(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}( |T|$)"));
    return datePrefix.match(text).hasMatch() ? text.left(10) : text;
}

// Goes by the exact label text and not the status code, so rewording a label in its helper or in
// the invoice dictionary drops its tag to Info unless the lists here are changed too.
DesktopTagTone statusTone(const QString &label)
{
    static const QStringList success{QStringLiteral("已结算"), QStringLiteral("已全部开票"),
                                     QStringLiteral("已全部回款"), QStringLiteral("已通过")};
    static const QStringList warning{QStringLiteral("已完结"), QStringLiteral("预付款已开"),
                                     QStringLiteral("预付款已回")};
    if (label == QStringLiteral("执行中")) {
        return DesktopTagTone::Primary;
    }
    if (success.contains(label)) {
        return DesktopTagTone::Success;
    }
    if (warning.contains(label)) {
        return DesktopTagTone::Warning;
    }
    if (label == QStringLiteral("已驳回")) {
        return DesktopTagTone::Danger;
    }
    // Labels not named above, the dash among them, get the neutral tone.
    return DesktopTagTone::Info;
}

} // namespace DesktopProjectListColumns
