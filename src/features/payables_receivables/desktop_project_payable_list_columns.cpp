/*
 * Builds the column table that serves the shown list, the workbook and the sort rule. The order of
 * the entries is the order of the columns, and each pairs a key, a title and a least width with
 * the cell to show. Where the workbook needs other text, exportedAs() supplies it, so a change to
 * a shown cell may leave the export untouched. The tone helpers test the same codes as the label
 * functions and should change along with them.
 */
#include "features/payables_receivables/desktop_project_payable_list_columns.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/dict/invoice_status_vocabulary.h"
#include "features/finance_actions/desktop_payable_invoice.h"

namespace DesktopProjectPayableListColumns {

namespace {

using Row = DesktopProjectPayableRow;
using Column = DesktopListColumnOf<Row>;
namespace Labels = DesktopProjectPayableLabels;

DesktopTagTone payableTypeTone(const Row &row)
{
    if (row.payableType == QLatin1String("project")) {
        return DesktopTagTone::Warning;
    }
    return row.payableType == QLatin1String("admin") ? DesktopTagTone::Primary : DesktopTagTone::Info;
}

DesktopTagTone paymentStatusTone(const Row &row)
{
    // An empty status counts as unpaid, just as in paymentStatusLabel(). The codes are compared
    // without trimming, so an unfamiliar one gets the neutral tone.
    if (row.paymentStatus.isEmpty() || row.paymentStatus == QLatin1String("unpaid")) {
        return DesktopTagTone::Danger;
    }
    return row.paymentStatus == QLatin1String("paid") ? DesktopTagTone::Success : DesktopTagTone::Info;
}

QString payeeCell(const Row &row)
{
    // Blanks count as no name here and the supplier is shown, whereas payee() gives an empty name
    // for the same row; a cell showing a supplier therefore does not prove that the row can be
    // ticked.
    return row.payeeName.trimmed().isEmpty() ? row.supplierName : row.payeeName;
}

// An amount, shown as money and written as stored.
Column amount(const char *key, const char *title, qreal width, QString Row::*member)
{
    // The member pointer is captured by value, as the cell function outlives this call. A blank
    // amount shows as "0.00" but is exported from the stored text. The title is decoded as UTF-8
    // because it is not ASCII.
    return Column::text(QLatin1String(key), QString::fromUtf8(title), width,
                        [member](const Row &row) { return Labels::money(row.*member); })
        .figure()
        .exportedAs(member);
}

} // namespace

DesktopListColumnTable<Row> columnTable(Shown shown)
{
    // Only this one function is moved out of shown, leaving rowWithId intact for the two tagged
    // columns below. The lambda owns it and falls back to the row's own status when none was
    // given, since an empty function must not be called.
    const auto invoiceStatusOf = [of = std::move(shown.invoiceStatusOf)](const Row &row) {
        return of ? of(row) : row.invoiceStatus;
    };
    return DesktopListColumnTable<Row>({
        Column::text(QStringLiteral("payableType"), QStringLiteral("挂账类型"), 120,
                     [](const Row &row) { return Labels::typeLabel(row.payableType); })
            .taggedByRow(shown.rowWithId, &payableTypeTone)
            .exportedAs([](const Row &row) { return desktopPayableTypeLabel(row.payableType); }),
        Column::text(QStringLiteral("payeeName"), QStringLiteral("收款人"), 150, &payeeCell)
            .exportedAs(&Row::payeeName),
        Column::text(QStringLiteral("projectNameSnapshot"), QStringLiteral("项目名称"), 220,
                     &Row::projectNameSnapshot),
        amount("paymentAmount", "挂账金额", 120, &Row::paymentAmount),
        amount("paidAmount", "已付金额", 150, &Row::paidAmount),
        amount("unpaidAmount", "未付金额", 120, &Row::unpaidAmount),
        Column::text(QStringLiteral("businessDate"), QStringLiteral("提交日期"), 160,
                     [](const Row &row) { return Labels::date(row.businessDate); })
            .exportedAs(&Row::businessDate),
        Column::text(QStringLiteral("invoiceStatus"), QStringLiteral("发票状态"), 170,
                     [invoiceStatusOf](const Row &row) { return payableInvoiceLabel(invoiceStatusOf(row)); })
            .exportedAs([](const Row &row) { return InvoiceStatusVocabulary::label(row.invoiceStatus); }),
        Column::text(QStringLiteral("paymentStatus"), QStringLiteral("付款状态"), 120,
                     [](const Row &row) { return Labels::paymentStatusLabel(row.paymentStatus); })
            .taggedByRow(shown.rowWithId, &paymentStatusTone)
            .exportedAs([](const Row &row) { return desktopPaymentStatusLabel(row.paymentStatus); }),
        Column::text(QStringLiteral("remark"), QStringLiteral("备注"), 220, &Row::remark).unsorted(),
    });
}

const QStringList &sortNames()
{
    // The remark column is marked unsorted, so its name is appended by hand; without it the sort
    // rule would not know "remark" and the controller would treat it as an unknown column. The
    // static keeps the table from being rebuilt at each call.
    static const QStringList names = columnTable().columns().sortNames() << QStringLiteral("remark");
    return names;
}

} // namespace DesktopProjectPayableListColumns
