/*
 * Reads the board's rows and summary from JSON and holds the query that asks for them. Malformed
 * amounts and rows without a key throw while being read, so they never reach the board. The
 * query's filters are described once, in `filterFields`, through which filters are stored,
 * restored and sent; its sort columns come from the list's column table, so a column made unsorted
 * there can no longer be sorted by here. Cards are shortcuts that set some of the same filters:
 * `cardActive` tells whether a card's filters are set, and `toggleCard` sets or clears them.
 */
#include "features/expenses/desktop_expenditure_models.h"

#include "core/api_response.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_query_fields.h"
#include "features/expenses/desktop_expenditure_list_columns.h"

namespace {

const QString expenditurePayableWord = QStringLiteral("挂账付款");

// The sources whose rows may have their invoice status changed; `canEditInvoice` refuses any
// other.
const QStringList &invoiceSources()
{
    static const QStringList sources{QStringLiteral("project_payment"), QStringLiteral("admin_payment"),
                                     QStringLiteral("reimbursement"), QStringLiteral("project_cost_entry")};
    return sources;
}

// The expense type each expense-type card stands for.
QString cardExpenseType(const QString &card)
{
    // An unknown card gives the empty text, which the callers take as "no expense-type card".
    static const QMap<QString, QString> words{{QStringLiteral("projectPayment"), QStringLiteral("项目付款")},
                                              {QStringLiteral("adminPayment"), QStringLiteral("综合付款")},
                                              {QStringLiteral("reimbursement"), QStringLiteral("报销付款")},
                                              {QStringLiteral("wage"), QStringLiteral("工资发放")}};
    return words.value(card);
}

// "payableTotal" has no type of its own and falls through to the empty text, meaning payables of
// both types.
QString cardPayableType(const QString &card)
{
    if (card == QLatin1String("projectPayable")) {
        return QStringLiteral("project");
    }
    if (card == QLatin1String("adminPayable")) {
        return QStringLiteral("admin");
    }
    return {};
}

bool isPayableCard(const QString &card)
{
    return card == QLatin1String("payableTotal") || card == QLatin1String("projectPayable") ||
           card == QLatin1String("adminPayable");
}

// Empty for a card that names no payment method; `cardActive` and `toggleCard` use that to go on
// to the next kind of card.
QString methodOfCard(const QString &card)
{
    if (card == QLatin1String("cash")) {
        return QStringLiteral("cash");
    }
    if (card == QLatin1String("bankTransfer")) {
        return QStringLiteral("bank_transfer");
    }
    return {};
}

// Blanks around the number are ignored when parsing, but the error carries the text as it was
// typed. Zero is accepted.
std::optional<Decimal> nonNegativeBound(const QString &text)
{
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    if (!value || value->isNegative()) {
        throw ArgumentError(QStringLiteral("expenseAmount"), QStringLiteral("金额区间须为非负数字"), text);
    }
    return value;
}

} // namespace

// The amount is checked as a decimal but kept as text, so "12.50" stays "12.50" and nothing is
// lost to rounding. Null means no amount, which is not the same as zero.
std::optional<QString> expenditureAmount(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    const QString text = JsonText::textOf(value).trimmed();
    if (!Decimal::parse(text)) {
        throw FormatError(QStringLiteral("支出金额格式异常"));
    }
    return text;
}

DesktopExpenditureRow DesktopExpenditureRow::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopExpenditureRow row;
    // The key is the row's identity in the list and the export, so a row without one is refused
    // rather than shown. The record key further down may be empty: such a row has no payable.
    row.rowKey = readStringId(fields.value("rowKey")).trimmed();
    if (row.rowKey.isEmpty()) {
        throw FormatError(QStringLiteral("支出明细缺少行身份"));
    }
    row.recordKey = readStringId(fields.value("recordKey")).trimmed();
    row.sourceType = fields.text("sourceType");
    const Json &editable = fields.value("invoiceEditable");
    // Only a real boolean false switches editing off; null or the text "false" leaves it on, and
    // `canEditInvoice` then decides by its other conditions.
    row.invoiceEditable = !(editable.is_boolean() && !editable.get<bool>());
    row.supplierName = fields.text("supplierName");
    row.expenseType = fields.text("expenseType");
    row.costType = fields.text("costType");
    row.costTypeName = fields.text("costTypeName");
    row.businessDate = fields.text("businessDate");
    row.paymentMethod = fields.text("paymentMethod");
    row.projectNames = fields.text("projectNames");
    row.invoiceStatus = fields.text("invoiceStatus");
    row.paymentStatus = fields.text("paymentStatus");
    row.expenseAmount = expenditureAmount(fields.value("expenseAmount"));
    return row;
}

// All four conditions must hold: a row with a pending payment stays closed even when the server
// marks it editable.
bool DesktopExpenditureRow::canEditInvoice() const
{
    return !recordKey.isEmpty() && invoiceEditable && paymentStatus != QLatin1String("pending") &&
           invoiceSources().contains(sourceType);
}

const QStringList &DesktopExpenditureSummary::keys()
{
    static const QStringList names{
        QStringLiteral("totalPayableAmount"),   QStringLiteral("paidAmount"),
        QStringLiteral("unpaidAmount"),         QStringLiteral("projectPaymentAmount"),
        QStringLiteral("adminPaymentAmount"),   QStringLiteral("payablePaymentAmount"),
        QStringLiteral("projectPayableAmount"), QStringLiteral("adminPayableAmount"),
        QStringLiteral("wagePaymentAmount"),    QStringLiteral("reimbursementPayableAmount"),
        QStringLiteral("cashPaymentAmount"),    QStringLiteral("bankTransferPaymentAmount")};
    return names;
}

DesktopExpenditureSummary DesktopExpenditureSummary::fromJson(const Json &object)
{
    DesktopExpenditureSummary summary;
    for (const QString &key : keys()) {
        const std::string name = key.toStdString();
        // Each key gets an entry, an amount of null included, while one malformed amount makes the
        // whole summary fail.
        summary.m_values.insert(key, expenditureAmount(JsonFields::member(object, name.c_str())));
    }
    return summary;
}

// Takes only the year of the day: 9 March 2025 gives "2025-01-01 00:00:00" to "2025-12-31
// 23:59:59", both ends included in the text.
DesktopExpenditureQuery DesktopExpenditureQuery::currentYear(const QDate &day)
{
    DesktopExpenditureQuery query;
    const QString year = QString::number(day.year());
    query.beginTime = year + QStringLiteral("-01-01 00:00:00");
    query.endTime = year + QStringLiteral("-12-31 23:59:59");
    return query;
}

DesktopExpenditureQuery DesktopExpenditureQuery::fromFilters(const QMap<QString, QString> &filters, int page,
                                                             int pageSize, const QString &orderByColumn,
                                                             const QString &isAsc)
{
    DesktopExpenditureQuery query;
    query.pageNum = page;
    query.pageSize = pageSize;
    // Goes by the known keys, not by the map: a filter missing from the map becomes empty, and a
    // key the board does not know is ignored.
    for (const QString &key : filterKeys()) {
        query.setFilterValue(key, filters.value(key));
    }
    query.orderByColumn = orderByColumn;
    query.isAsc = isAsc;
    return query;
}

const QStringList &DesktopExpenditureQuery::sortColumns()
{
    // Built at the first call from the full table, so the sortable columns do not depend on the
    // policy or the labels.
    static const QStringList columns = DesktopExpenditureListColumns::columnTable().columns().sortNames();
    return columns;
}

namespace {

// The twelve filters in stored order; the time range goes under "params[…]" as it stands, and the sort
// only on a sortable column of the board.
const DesktopListFilterFields<DesktopExpenditureQuery> &filterFields()
{
    using Query = DesktopExpenditureQuery;
    using Sent = DesktopListFilterSent;
    // Each entry ties a stored key to the member that holds it, and the last two also name the
    // parameter they are sent under. A filter added here is at once covered by `filterKeys`,
    // `filterValue`, `toFilters`, `fromFilters` and the parameters.
    static const DesktopListFilterFields<Query> fields =
        DesktopListFilterFields<Query>(
            {{QStringLiteral("supplierName"), &Query::supplierName},
             {QStringLiteral("projectNameSnapshot"), &Query::projectNameSnapshot},
             {QStringLiteral("expenseType"), &Query::expenseType},
             {QStringLiteral("costType"), &Query::costType},
             {QStringLiteral("paymentMethod"), &Query::paymentMethod},
             {QStringLiteral("payableType"), &Query::payableType},
             {QStringLiteral("paymentStatus"), &Query::paymentStatus},
             {QStringLiteral("invoiceStatus"), &Query::invoiceStatus},
             {QStringLiteral("beginExpenseAmount"), &Query::beginExpenseAmount},
             {QStringLiteral("endExpenseAmount"), &Query::endExpenseAmount},
             {QStringLiteral("beginTime"), &Query::beginTime, QStringLiteral("params[beginTime]"),
              Sent::verbatim},
             {QStringLiteral("endTime"), &Query::endTime, QStringLiteral("params[endTime]"), Sent::verbatim}},
            DesktopListSortWords::asHeld)
            .rangeUnder({}, {})
            .sortedWithin(DesktopExpenditureQuery::sortColumns());
    return fields;
}

} // namespace

QStringList DesktopExpenditureQuery::filterKeys()
{
    return filterFields().keys();
}

QString DesktopExpenditureQuery::filterValue(const QString &key) const
{
    return filterFields().value(*this, key);
}

void DesktopExpenditureQuery::setFilterValue(const QString &key, const QString &value)
{
    filterFields().set(*this, key, value);
}

// Empty filters are listed too, so the result has the same keys in the same order for each query.
QList<QPair<QString, QString>> DesktopExpenditureQuery::toFilters() const
{
    QList<QPair<QString, QString>> filters;
    for (const QString &key : filterKeys()) {
        filters.append({key, filterValue(key)});
    }
    return filters;
}

DesktopExpenditureQuery DesktopExpenditureQuery::withPage(int page) const
{
    DesktopExpenditureQuery query = *this;
    query.pageNum = page;
    return query;
}

// Another order puts other rows on each page, so the query goes back to the first one. The column
// is not checked here.
DesktopExpenditureQuery DesktopExpenditureQuery::withOrderBy(const QString &column,
                                                             const QString &direction) const
{
    DesktopExpenditureQuery query = *this;
    query.pageNum = 1;
    query.orderByColumn = column;
    query.isAsc = direction;
    return query;
}

// The checks come before any parameter is built, so a bad query throws instead of being sent.
QueryParameters DesktopExpenditureQuery::toQueryParameters() const
{
    if (pageNum <= 0 || pageSize <= 0) {
        throw ArgumentError(QStringLiteral("pageNum"), QStringLiteral("分页参数无效"));
    }
    std::optional<Decimal> lower;
    std::optional<Decimal> upper;
    if (!beginExpenseAmount.isEmpty()) {
        lower = nonNegativeBound(beginExpenseAmount);
    }
    if (!endExpenseAmount.isEmpty()) {
        upper = nonNegativeBound(endExpenseAmount);
    }
    // An empty bound leaves its side open, and equal bounds pass. The comparison is between
    // decimals: "9" to "10" is accepted, though as text "9" would sort after "10"; "200" to "100"
    // is refused.
    if (lower && upper && *lower > *upper) {
        throw ArgumentError(QStringLiteral("expenseAmount"), QStringLiteral("金额下限不能大于上限"));
    }
    return filterFields().parameters(*this);
}

bool DesktopExpenditureQuery::cardActive(const QString &card) const
{
    // Looks only at the four filters the cards can set: a supplier name, a cost type or a date
    // range leaves "all" active.
    if (card == QLatin1String("all")) {
        return expenseType.isEmpty() && paymentStatus.isEmpty() && paymentMethod.isEmpty() &&
               payableType.isEmpty();
    }
    // These two card names are also the status codes, so the card is compared and stored as it is.
    if (card == QLatin1String("paid") || card == QLatin1String("unpaid")) {
        return paymentStatus == card;
    }
    if (const QString method = methodOfCard(card); !method.isEmpty()) {
        return paymentMethod == method;
    }
    if (isPayableCard(card)) {
        // Both filters have to match. With the payable type "project", "projectPayable" is active
        // and "payableTotal" is not, since the total needs an empty type.
        return expenseType == expenditurePayableWord && payableType == cardPayableType(card);
    }
    const QString word = cardExpenseType(card);
    // Without the test for an empty word, an unknown card would count as active whenever no
    // expense type is set.
    return !word.isEmpty() && expenseType == word;
}

// Works on a copy and goes back to page 1, as the page held may not exist in the new result.
// Status, method and expense type are separate filters, so "paid" and "cash" can be active
// together, while two expense-type cards replace each other.
DesktopExpenditureQuery DesktopExpenditureQuery::toggleCard(const QString &card) const
{
    DesktopExpenditureQuery query = *this;
    query.pageNum = 1;
    const bool active = cardActive(card);
    // This card has no off state: pressing it again clears the same four filters.
    if (card == QLatin1String("all")) {
        query.expenseType.clear();
        query.paymentStatus.clear();
        query.paymentMethod.clear();
        query.payableType.clear();
    } else if (card == QLatin1String("paid") || card == QLatin1String("unpaid")) {
        query.paymentStatus = active ? QString() : card;
    } else if (const QString method = methodOfCard(card); !method.isEmpty()) {
        query.paymentMethod = active ? QString() : method;
    } else if (isPayableCard(card)) {
        // The word and the type change together. From "projectPayable", pressing "adminPayable"
        // keeps the word and sets "admin"; pressing "adminPayable" again clears both.
        query.expenseType = active ? QString() : expenditurePayableWord;
        query.payableType = active ? QString() : cardPayableType(card);
    } else {
        const QString word = cardExpenseType(card);
        if (active) {
            query.expenseType.clear();
        } else if (!word.isEmpty()) {
            query.expenseType = word;
        }
        // The payable type belongs to the payable word only. Left in place, going from
        // "projectPayable" to "wage" would ask for wages with the type "project".
        query.payableType.clear();
    }
    return query;
}

// Empty text is returned for an unknown value, but an entry may also have an empty label;
// `contains` tells the two apart.
QString DesktopExpenditureOptions::label(const QString &value) const
{
    for (const auto &[key, label] : entries) {
        if (key == value) {
            return label;
        }
    }
    return {};
}

bool DesktopExpenditureOptions::contains(const QString &value) const
{
    for (const auto &entry : entries) {
        if (entry.first == value) {
            return true;
        }
    }
    return false;
}

// A known value keeps its place and only gets the new label; a new one goes to the end. Inserting
// "cash" twice thus leaves one entry, with the second label.
void DesktopExpenditureOptions::insert(const QString &value, const QString &label)
{
    for (auto &entry : entries) {
        if (entry.first == value) {
            entry.second = label;
            return;
        }
    }
    entries.append({value, label});
}
