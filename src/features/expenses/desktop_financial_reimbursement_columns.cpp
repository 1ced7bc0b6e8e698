/*
 * Defines the reimbursement columns: key, title, width, the cell text taken from a row and, for
 * the three coded columns, a tag tone. The helpers build single columns, columnTable() puts them
 * in order, and textColumns() keeps one shared table built without a row lookup. That shared table
 * also supplies the workbook's headers and cells and the sortable names, so a change to a column
 * here reaches all of them.
 */
#include "features/expenses/desktop_financial_reimbursement_columns.h"

#include "core/dict/invoice_status_vocabulary.h"

namespace DesktopFinancialReimbursementColumns {

namespace {

namespace Labels = DesktopFinancialReimbursementLabels;
using Row = DesktopFinancialReimbursementRow;

// Only "admin" gets the warning tone; "project", an empty code and an unknown code all fall to the
// primary tone.
DesktopTagTone typeTone(const Row &row)
{
    return row.reimbursementType == QLatin1String("admin") ? DesktopTagTone::Warning
                                                           : DesktopTagTone::Primary;
}

DesktopTagTone invoiceTone(const Row &row)
{
    return row.invoiceStatus == InvoiceStatusVocabulary::issued ? DesktopTagTone::Success
                                                                : DesktopTagTone::Info;
}

// Any code but exactly "paid" is toned as unpaid, the same test that canPay() and
// canDeleteDetail() make.
DesktopTagTone paymentTone(const Row &row)
{
    return row.paymentStatus == QLatin1String("paid") ? DesktopTagTone::Success : DesktopTagTone::Danger;
}

// Each column of the table is made here, so they share one flex factor and differ in width. Titles
// are decoded as UTF-8, but keys are read as Latin-1 and must stay plain ASCII.
DesktopListColumnOf<Row> reviewColumn(const char *key, const char *title, qreal width,
                                      std::function<QString(const Row &)> cell)
{
    return DesktopListColumnOf<Row>::text(QLatin1String(key), QString::fromUtf8(title), width,
                                          std::move(cell))
        .flexed(1);
}

// A text as held; "-" on screen when it is blank.
DesktopListColumnOf<Row> textColumn(const char *key, const char *title, qreal width, QString Row::*member)
{
    // The member pointer is captured by value, so the cell function stays valid after this call
    // returns.
    return reviewColumn(key, title, width, [member](const Row &row) { return row.*member; })
        .blankOrSpacesShownAs(QStringLiteral("-"));
}

// The text before the first "T" or blank.
QString dayOf(const Row &row)
{
    // section() gives the whole text when the separator is missing, so a bare day passes
    // unchanged; a text that starts with a blank gives an empty one.
    return row.reimbursementDate.section(QLatin1Char('T'), 0, 0).section(QLatin1Char(' '), 0, 0);
}

} // namespace

DesktopListColumnTable<Row> columnTable(const RowWithId &rowWithId)
{
    // An amount of 12.5 reads "12.50" in its cell but is exported as the received "12.5", and a
    // missing amount is exported as an empty text. Type and payment have no rule for blanks
    // because their labels already word an empty code.
    return DesktopListColumnTable<Row>({
        reviewColumn("reimbursementType", "报销类型", 120,
                     [](const Row &row) { return Labels::type(row.reimbursementType); })
            .taggedByRow(rowWithId, &typeTone),
        textColumn("projectNameSnapshot", "项目名称", 180, &Row::projectNameSnapshot),
        textColumn("clientNameSnapshot", "客户名称", 160, &Row::clientNameSnapshot),
        textColumn("clientPrincipalSnapshot", "客户负责人", 140, &Row::clientPrincipalSnapshot),
        textColumn("projectManagerNameSnapshot", "项目负责人", 140, &Row::projectManagerNameSnapshot),
        textColumn("reimbursementUserName", "报销人", 120, &Row::reimbursementUserName),
        reviewColumn("reimbursementDate", "报销日期", 180, &dayOf).blankShownAs(QStringLiteral("-")),
        reviewColumn("reimbursementAmount", "报销金额", 120,
                     [](const Row &row) { return Labels::money(row.reimbursementAmount); })
            .figure()
            .exportedAs([](const Row &row) { return row.reimbursementAmount.value_or(QString()); }),
        reviewColumn("invoiceStatus", "发票情况", 120,
                     [](const Row &row) { return Labels::invoice(row.invoiceStatus); })
            .blankOrSpacesShownAs(QStringLiteral("-"))
            .taggedByRow(rowWithId, &invoiceTone),
        reviewColumn("paymentStatus", "发放状态", 120,
                     [](const Row &row) { return Labels::payment(row.paymentStatus); })
            .taggedByRow(rowWithId, &paymentTone),
    });
}

const DesktopListColumnTable<Row> &textColumns()
{
    // Built on the first call, not during static initialisation, so other source files can rely on
    // it whatever their order.
    static const DesktopListColumnTable<Row> columns = columnTable({});
    return columns;
}

} // namespace DesktopFinancialReimbursementColumns
