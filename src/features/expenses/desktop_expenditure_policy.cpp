/*
 * Turns a set of capability codes into what the expenditure board offers: its expense types, its
 * summary cards, the filters a query may keep and the columns of a row. The yes-or-no tests read
 * the code set on each call and build on one another, so types, cards and filters follow from the
 * same answers. Columns and cell texts come from the column table, looked up by key. The label
 * functions at the end need no policy: they turn stored codes into words, with a fixed text for
 * what they cannot name.
 */
#include "features/expenses/desktop_expenditure_policy.h"

#include "features/expenses/desktop_expenditure_list_columns.h"

namespace {

// Held alone, this code opens cost(), project(), admin() and through them invoice(), so a change
// to its spelling closes all four for a tenant with no other code.
const QString costEntry = QStringLiteral("project_cost_entry");

bool holds(const QSet<QString> &codes, const char *code)
{
    return codes.contains(QLatin1String(code));
}

} // namespace

DesktopExpenditurePolicy::DesktopExpenditurePolicy(QSet<QString> codes)
    : m_codes(std::move(codes))
{}

bool DesktopExpenditurePolicy::cost() const
{
    return m_codes.contains(costEntry);
}

// Cost entry includes project payments: {"project_cost_entry"} makes both project() and admin()
// true, while {"admin_payment"} gives admin() and invoice() but not project().
bool DesktopExpenditurePolicy::project() const
{
    return cost() || holds(m_codes, "project_payment");
}

bool DesktopExpenditurePolicy::admin() const
{
    return cost() || holds(m_codes, "admin_payment");
}

bool DesktopExpenditurePolicy::invoice() const
{
    return project() || admin();
}

bool DesktopExpenditurePolicy::wage() const
{
    return holds(m_codes, "production_report");
}

// "manual_settlement" overrides the bonus code: a set holding both gives false.
bool DesktopExpenditurePolicy::performance() const
{
    return holds(m_codes, "performance_bonus") && !holds(m_codes, "manual_settlement");
}

// The order of the tests is the order of the list, and normalize() compares a query's expense type
// with these exact words, so a reworded entry drops filters stored under the old word.
// {"admin_payment"} gives "综合付款", "报销付款" and "挂账付款"; an empty code set gives an empty list.
QStringList DesktopExpenditurePolicy::expenseTypes() const
{
    QStringList types;
    if (project()) {
        types.append(QStringLiteral("项目付款"));
    }
    if (admin()) {
        types.append(QStringLiteral("综合付款"));
        types.append(QStringLiteral("报销付款"));
    }
    if (wage()) {
        types.append(QStringLiteral("工资发放"));
    }
    if (performance()) {
        types.append(QStringLiteral("绩效发放"));
    }
    if (invoice()) {
        types.append(QStringLiteral("挂账付款"));
    }
    return types;
}

// The whole table is built in display order and then filtered, so hiding a card never reorders the
// others. The first three cards do not depend on the codes: {"production_report"} alone gives
// "all", "paid", "unpaid" and "wage".
QList<DesktopExpenditureMetric> DesktopExpenditurePolicy::metrics() const
{
    struct Card
    {
        DesktopExpenditureMetric metric;
        bool shown;
    };
    const bool either = invoice();
    const QList<Card> cards{
        {{QStringLiteral("all"), QStringLiteral("支出合计"), QStringLiteral("totalPayableAmount")}, true},
        {{QStringLiteral("paid"), QStringLiteral("已支出金额"), QStringLiteral("paidAmount")}, true},
        {{QStringLiteral("unpaid"), QStringLiteral("未支出金额"), QStringLiteral("unpaidAmount")}, true},
        {{QStringLiteral("projectPayment"), QStringLiteral("项目付款总金额"),
          QStringLiteral("projectPaymentAmount")},
         project()},
        {{QStringLiteral("adminPayment"), QStringLiteral("综合付款总金额"),
          QStringLiteral("adminPaymentAmount")},
         admin()},
        {{QStringLiteral("payableTotal"), QStringLiteral("挂账总金额"),
          QStringLiteral("payablePaymentAmount")},
         either},
        {{QStringLiteral("projectPayable"), QStringLiteral("项目挂账支出"),
          QStringLiteral("projectPayableAmount")},
         project()},
        {{QStringLiteral("adminPayable"), QStringLiteral("综合挂账支出"),
          QStringLiteral("adminPayableAmount")},
         admin()},
        {{QStringLiteral("wage"), QStringLiteral("工资支出"), QStringLiteral("wagePaymentAmount")}, wage()},
        {{QStringLiteral("reimbursement"), QStringLiteral("报销支出"),
          QStringLiteral("reimbursementPayableAmount")},
         admin()},
        {{QStringLiteral("cash"), QStringLiteral("现金支出"), QStringLiteral("cashPaymentAmount")}, either},
        {{QStringLiteral("bankTransfer"), QStringLiteral("电汇支出"),
          QStringLiteral("bankTransferPaymentAmount")},
         either}};
    QList<DesktopExpenditureMetric> shown;
    for (const Card &card : cards) {
        if (card.shown) {
            shown.append(card.metric);
        }
    }
    return shown;
}

// Searches the filtered list instead of repeating its conditions, so a hidden card and an unknown
// key both give false.
bool DesktopExpenditurePolicy::showsCard(const QString &key) const
{
    for (const DesktopExpenditureMetric &metric : metrics()) {
        if (metric.key == key) {
            return true;
        }
    }
    return false;
}

// Works on its own copy, so the caller's query stays as it was. Paging, sort, supplier, project
// name, payment status, amounts and times pass through unchanged.
DesktopExpenditureQuery DesktopExpenditurePolicy::normalize(DesktopExpenditureQuery query) const
{
    if (!expenseTypes().contains(query.expenseType)) {
        query.expenseType.clear();
    }
    // Each payable type needs its own permission, and any other word is emptied: with
    // {"admin_payment"}, "admin" stays and "project" goes.
    const bool payableKept = (query.payableType == QLatin1String("project") && project()) ||
                             (query.payableType == QLatin1String("admin") && admin());
    if (!payableKept) {
        query.payableType.clear();
    }
    if (!invoice()) {
        query.paymentMethod.clear();
        query.invoiceStatus.clear();
    }
    if (!cost()) {
        query.costType.clear();
    }
    return query;
}

QList<DesktopExpenditureColumn> expenditureColumns(const DesktopExpenditurePolicy &policy)
{
    QList<DesktopExpenditureColumn> columns;
    for (const DesktopListColumnSpec &spec : DesktopExpenditureListColumns::columnTable(policy).specs()) {
        columns.append({spec.key, spec.title});
    }
    return columns;
}

// The table is built from the label options, not from a policy, so this does not check whether a
// policy offers the column; expenditureCells() does that by asking only for the policy's keys.
QString expenditureCell(const DesktopExpenditureRow &row, const QString &columnKey,
                        const DesktopExpenditureOptions &methodLabels,
                        const DesktopExpenditureOptions &costTypeLabels, bool exporting)
{
    const DesktopListColumns<DesktopExpenditureRow> columns =
        DesktopExpenditureListColumns::columnTable({methodLabels, costTypeLabels}).columns();
    for (const DesktopListColumn<DesktopExpenditureRow> &column : columns.all()) {
        if (column.key != columnKey) {
            continue;
        }
        // The invoice label also of a row of no payable, whose table cell shows none.
        if (exporting || columnKey == QLatin1String("invoiceStatus")) {
            return column.exportedCellOf(row);
        }
        return column.shownCellOf(row);
    }
    return {};
}

// Walks the same list that supplies the titles, so the text at a given index belongs to the title
// at that index.
QStringList expenditureCells(const DesktopExpenditureRow &row, const DesktopExpenditurePolicy &policy,
                             const DesktopExpenditureOptions &methodLabels,
                             const DesktopExpenditureOptions &costTypeLabels, bool exporting)
{
    QStringList cells;
    for (const DesktopExpenditureColumn &column : expenditureColumns(policy)) {
        cells.append(expenditureCell(row, column.key, methodLabels, costTypeLabels, exporting));
    }
    return cells;
}

// A row without a status counts as unpaid, and a status not listed here is shown as its raw code.
QString expenditurePaymentLabel(const QString &status)
{
    if (status.isEmpty() || status == QLatin1String("unpaid")) {
        return QStringLiteral("未付");
    }
    if (status == QLatin1String("paid")) {
        return QStringLiteral("已付");
    }
    if (status == QLatin1String("pending")) {
        return QStringLiteral("审批中");
    }
    return status;
}

// The passed labels win over the built-in ones: "cash" labelled "备用金" reads "备用金", and without an
// entry "现金". A code known to neither stays visible, so "other" reads "未识别（other）".
QString expenditureMethodLabel(const QString &method, const DesktopExpenditureOptions &methodLabels)
{
    if (method.isEmpty()) {
        return QStringLiteral("-");
    }
    if (methodLabels.contains(method)) {
        return methodLabels.label(method);
    }
    static const QMap<QString, QString> builtIn{{QStringLiteral("cash"), QStringLiteral("现金")},
                                                {QStringLiteral("bank_transfer"), QStringLiteral("电汇")},
                                                {QStringLiteral("credit"), QStringLiteral("供应商挂账")}};
    if (builtIn.contains(method)) {
        return builtIn.value(method);
    }
    return QStringLiteral("未识别（") + method + QStringLiteral("）");
}

// The name sent with the row comes first, even when the options label its code differently. "未设置"
// means the row has no code, "未识别" that it has one the options lack; unlike the method label, the
// code itself is not shown.
QString expenditureCostLabel(const DesktopExpenditureRow &row,
                             const DesktopExpenditureOptions &costTypeLabels)
{
    if (!row.costTypeName.isEmpty()) {
        return row.costTypeName;
    }
    if (row.costType.isEmpty()) {
        return QStringLiteral("未设置");
    }
    if (costTypeLabels.contains(row.costType)) {
        return costTypeLabels.label(row.costType);
    }
    return QStringLiteral("未识别");
}
