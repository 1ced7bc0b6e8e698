/*
 * Builds the one column table that serves the board, the workbook and the sort rule. The small
 * helpers at the top pair what a cell shows with what the workbook writes, mostly the member as
 * read. columnTable() lists the board's columns in order, then names by key the workbook's own
 * order and adds the columns found only there. The table is made on the first call and shared by
 * reference afterwards, so callers must treat it as fixed.
 */
#include "features/payables_receivables/desktop_receivable_list_columns.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "kit/table/desktop_tag_cell.h"

namespace DesktopReceivableListColumns {

namespace {

using Row = DesktopReceivableRow;
using Column = DesktopListColumnOf<Row>;
namespace Labels = DesktopReceivableLabels;

// The moment on two lines, the time under the day.
QString timeCell(const QString &createTime)
{
    // The trimmed text is only used for the test; a moment that is not blank goes on untrimmed.
    if (createTime.trimmed().isEmpty()) {
        return QStringLiteral("-");
    }
    QString cell = createTime;
    // Only the first blank becomes a line break: "2024-03-05 10:20:30" turns into "2024-03-05"
    // above "10:20:30". A text without a blank stays on one line.
    const qsizetype blank = cell.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        cell[blank] = QLatin1Char('\n');
    }
    return cell;
}

// A text shown with "-" when blank and written as read.
Column dashed(const char *key, const char *title, qreal width, QString Row::*member)
{
    // The lambda captures the member pointer by value, so it outlives this call. The same pointer
    // given to exportedAs keeps the "-" out of the workbook, where a blank text stays blank.
    return Column::text(QLatin1String(key), QString::fromUtf8(title), width,
                        [member](const Row &row) { return Labels::orDash(row.*member); })
        .exportedAs(member);
}

// An amount shown with two decimals and written as read.
Column amount(const char *key, const char *title, qreal width, QString Row::*member)
{
    // The shown text is rounded for reading, so the workbook takes the member itself and loses no
    // decimals.
    return Column::text(QLatin1String(key), QString::fromUtf8(title), width,
                        [member](const Row &row) { return Labels::money(row.*member); })
        .figure()
        .exportedAs(member);
}

// A column of the workbook alone: the row's text as read.
DesktopListColumn<Row> workbookOnly(const char *key, const char *title, QString Row::*member)
{
    // A bare column with no width or tag, since the board never lays it out. Its key must be
    // repeated in the export order of columnTable() to be placed in the sheet.
    DesktopListColumn<Row> column;
    column.key = QLatin1String(key);
    column.title = QString::fromUtf8(title);
    column.cell = [member](const Row &row) { return row.*member; };
    column.sorted = false;
    return column;
}

} // namespace

const DesktopListColumnTable<Row> &columnTable()
{
    // The lambda runs once, under the language's guarantee that a local static is initialised by a
    // single thread. Columns whose spec is altered after building are made as named values first,
    // because the initialiser list below takes finished columns.
    static const DesktopListColumnTable<Row> columns = [] {
        Column status =
            Column::text(QStringLiteral("receiptStatus"), QStringLiteral("标记回款状态"), 140,
                         [](const Row &row) { return desktopReceiptStatusLabel(row.receiptStatus); })
                .tagged(
                    [](const QString &label) {
                        // The tone is chosen from the label, not from the status code, so this
                        // text must stay equal to the one desktopReceiptStatusLabel gives for a
                        // marked receipt. A different wording would turn the tag to Info without
                        // an error.
                        return label == QLatin1String("已标记回款") ? DesktopTagTone::Success
                                                                    : DesktopTagTone::Info;
                    },
                    QStringLiteral("-"));
        status.spec.shownByDefault = false;
        // One line per invoice item, composed from five summaries of the row. The key
        // "invoiceInfo" is missing from the export order, as the workbook writes those summaries
        // in columns of their own.
        Column invoices =
            Column::text(QStringLiteral("invoiceInfo"), QStringLiteral("发票信息"), 560,
                         [](const Row &row) { return Labels::invoiceLines(row).join(QLatin1Char('\n')); })
                .unsorted()
                .lines(2);
        invoices.spec.shownByDefault = false;
        // The key is "projectInfo" although the member is projectNames; the export order refers to
        // the key.
        Column projects = dashed("projectInfo", "项目名称", 220, &Row::projectNames)
                              .exportTitled(QStringLiteral("项目名称汇总"))
                              .unsorted()
                              .lines(2);
        projects.spec.shownByDefault = false;
        // The first list is the board's order, the key list after it the workbook's. The fifteen
        // keys are ten of the eleven board columns plus the five workbook-only ones, so a new
        // workbook column needs both its definition and its key.
        return DesktopListColumnTable<Row>(
                   {
                       dashed("invoiceIssuerName", "开票主体", 180, &Row::invoiceIssuerName).unsorted(),
                       Column::text(
                           QStringLiteral("applyType"), QStringLiteral("类型"), 120,
                           [](const Row &row) { return desktopInvoiceApplyTypeLabel(row.applyType); })
                           .tagged([](const QString &) { return DesktopTagTone::Primary; },
                                   QStringLiteral("-")),
                       dashed("invoiceTitle", "开票抬头", 200, &Row::invoiceTitle),
                       dashed("taxNo", "税号", 180, &Row::taxNo),
                       Column::text(QStringLiteral("createTime"), QStringLiteral("提交时间"), 160,
                                    [](const Row &row) { return timeCell(row.createTime); })
                           .lines(2)
                           .exportedAs(&Row::createTime),
                       amount("invoiceAmount", "开票金额", 120, &Row::invoiceAmount)
                           .exportTitled(QStringLiteral("开票金额汇总"))
                           .exportedAs([](const Row &row) {
                               // Takes the place of the plain amount set by amount(). With
                               // invoiceAmount "300" and the summary "100 / 200" the workbook gets
                               // "100 / 200"; with an empty summary it gets "300".
                               return row.invoiceAmountSummary.isEmpty() ? row.invoiceAmount
                                                                         : row.invoiceAmountSummary;
                           }),
                       amount("receivedAmount", "已标记回款金额", 150, &Row::receivedAmount),
                       amount("totalProjectAmount", "项目总应收", 120, &Row::totalProjectAmount),
                       status,
                       invoices,
                       projects,
                   })
            .exportedAs({QStringLiteral("applyType"), QStringLiteral("invoiceIssuerName"),
                         QStringLiteral("invoiceTitle"), QStringLiteral("taxNo"),
                         QStringLiteral("createTime"), QStringLiteral("invoiceItemSummary"),
                         QStringLiteral("invoiceTypeSummary"), QStringLiteral("invoiceStageSummary"),
                         QStringLiteral("taxRateSummary"), QStringLiteral("invoiceAmount"),
                         QStringLiteral("receivedAmount"), QStringLiteral("unreceivedAmount"),
                         QStringLiteral("projectInfo"), QStringLiteral("totalProjectAmount"),
                         QStringLiteral("receiptStatus")},
                        {
                            workbookOnly("invoiceItemSummary", "开票项目汇总", &Row::invoiceItemSummary),
                            workbookOnly("invoiceTypeSummary", "开票类型汇总", &Row::invoiceTypeSummary),
                            workbookOnly("invoiceStageSummary", "开票阶段汇总", &Row::invoiceStageSummary),
                            workbookOnly("taxRateSummary", "税点汇总", &Row::taxRateSummary),
                            workbookOnly("unreceivedAmount", "未回款金额", &Row::unreceivedAmount),
                        });
    }();
    return columns;
}

} // namespace DesktopReceivableListColumns
