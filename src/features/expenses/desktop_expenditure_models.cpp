#include "features/expenses/desktop_expenditure_models.h"

#include "core/api_response.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"

namespace {

const QString expenditurePayableWord = QStringLiteral("挂账付款");

const QStringList &invoiceSources()
{
    static const QStringList sources{QStringLiteral("project_payment"), QStringLiteral("admin_payment"),
                                     QStringLiteral("reimbursement"), QStringLiteral("project_cost_entry")};
    return sources;
}

// The expense type each expense-type card stands for.
QString cardExpenseType(const QString &card)
{
    static const QMap<QString, QString> words{{QStringLiteral("projectPayment"), QStringLiteral("项目付款")},
                                              {QStringLiteral("adminPayment"), QStringLiteral("综合付款")},
                                              {QStringLiteral("reimbursement"), QStringLiteral("报销付款")},
                                              {QStringLiteral("wage"), QStringLiteral("工资发放")}};
    return words.value(card);
}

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

std::optional<Decimal> nonNegativeBound(const QString &text)
{
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    if (!value || value->isNegative()) {
        throw ArgumentError(QStringLiteral("expenseAmount"), QStringLiteral("金额区间须为非负数字"), text);
    }
    return value;
}

} // namespace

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
    row.rowKey = readStringId(fields.value("rowKey")).trimmed();
    if (row.rowKey.isEmpty()) {
        throw FormatError(QStringLiteral("支出明细缺少行身份"));
    }
    row.recordKey = readStringId(fields.value("recordKey")).trimmed();
    row.sourceType = fields.text("sourceType");
    const Json &editable = fields.value("invoiceEditable");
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
        summary.m_values.insert(key, expenditureAmount(JsonFields::member(object, name.c_str())));
    }
    return summary;
}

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
    for (const QString &key : filterKeys()) {
        query.setFilterValue(key, filters.value(key));
    }
    query.orderByColumn = orderByColumn;
    query.isAsc = isAsc;
    return query;
}

const QStringList &DesktopExpenditureQuery::sortColumns()
{
    static const QStringList columns{QStringLiteral("supplierName"), QStringLiteral("businessDate"),
                                     QStringLiteral("expenseAmount")};
    return columns;
}

QStringList DesktopExpenditureQuery::filterKeys()
{
    static const QStringList keys{QStringLiteral("supplierName"),       QStringLiteral("projectNameSnapshot"),
                                  QStringLiteral("expenseType"),        QStringLiteral("costType"),
                                  QStringLiteral("paymentMethod"),      QStringLiteral("payableType"),
                                  QStringLiteral("paymentStatus"),      QStringLiteral("invoiceStatus"),
                                  QStringLiteral("beginExpenseAmount"), QStringLiteral("endExpenseAmount"),
                                  QStringLiteral("beginTime"),          QStringLiteral("endTime")};
    return keys;
}

namespace {

QString DesktopExpenditureQuery::*filterField(const QString &key)
{
    using Query = DesktopExpenditureQuery;
    static const QMap<QString, QString Query::*> fields{
        {QStringLiteral("supplierName"), &Query::supplierName},
        {QStringLiteral("projectNameSnapshot"), &Query::projectNameSnapshot},
        {QStringLiteral("expenseType"), &Query::expenseType},
        {QStringLiteral("costType"), &Query::costType},
        {QStringLiteral("paymentMethod"), &Query::paymentMethod},
        {QStringLiteral("payableType"), &Query::payableType},
        {QStringLiteral("paymentStatus"), &Query::paymentStatus},
        {QStringLiteral("invoiceStatus"), &Query::invoiceStatus},
        {QStringLiteral("beginExpenseAmount"), &Query::beginExpenseAmount},
        {QStringLiteral("endExpenseAmount"), &Query::endExpenseAmount},
        {QStringLiteral("beginTime"), &Query::beginTime},
        {QStringLiteral("endTime"), &Query::endTime}};
    return fields.value(key, nullptr);
}

} // namespace

QString DesktopExpenditureQuery::filterValue(const QString &key) const
{
    QString DesktopExpenditureQuery::*field = filterField(key);
    return field ? this->*field : QString();
}

void DesktopExpenditureQuery::setFilterValue(const QString &key, const QString &value)
{
    if (QString DesktopExpenditureQuery::*field = filterField(key)) {
        this->*field = value;
    }
}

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

DesktopExpenditureQuery DesktopExpenditureQuery::withOrderBy(const QString &column,
                                                             const QString &direction) const
{
    DesktopExpenditureQuery query = *this;
    query.pageNum = 1;
    query.orderByColumn = column;
    query.isAsc = direction;
    return query;
}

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
    if (lower && upper && *lower > *upper) {
        throw ArgumentError(QStringLiteral("expenseAmount"), QStringLiteral("金额下限不能大于上限"));
    }
    QueryParameters parameters{{QStringLiteral("pageNum"), QString::number(pageNum)},
                               {QStringLiteral("pageSize"), QString::number(pageSize)}};
    for (const auto &[key, value] : toFilters()) {
        if (key == QLatin1String("beginTime") || key == QLatin1String("endTime")) {
            continue;
        }
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty()) {
            parameters.append({key, trimmed});
        }
    }
    if (!beginTime.isEmpty()) {
        parameters.append({QStringLiteral("params[beginTime]"), beginTime});
    }
    if (!endTime.isEmpty()) {
        parameters.append({QStringLiteral("params[endTime]"), endTime});
    }
    if (sortColumns().contains(orderByColumn) &&
        (isAsc == QLatin1String("ascending") || isAsc == QLatin1String("descending"))) {
        parameters.append({QStringLiteral("orderByColumn"), orderByColumn});
        parameters.append({QStringLiteral("isAsc"), isAsc});
    }
    return parameters;
}

bool DesktopExpenditureQuery::cardActive(const QString &card) const
{
    if (card == QLatin1String("all")) {
        return expenseType.isEmpty() && paymentStatus.isEmpty() && paymentMethod.isEmpty() &&
               payableType.isEmpty();
    }
    if (card == QLatin1String("paid") || card == QLatin1String("unpaid")) {
        return paymentStatus == card;
    }
    if (const QString method = methodOfCard(card); !method.isEmpty()) {
        return paymentMethod == method;
    }
    if (isPayableCard(card)) {
        return expenseType == expenditurePayableWord && payableType == cardPayableType(card);
    }
    const QString word = cardExpenseType(card);
    return !word.isEmpty() && expenseType == word;
}

DesktopExpenditureQuery DesktopExpenditureQuery::toggleCard(const QString &card) const
{
    DesktopExpenditureQuery query = *this;
    query.pageNum = 1;
    const bool active = cardActive(card);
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
        query.expenseType = active ? QString() : expenditurePayableWord;
        query.payableType = active ? QString() : cardPayableType(card);
    } else {
        const QString word = cardExpenseType(card);
        if (active) {
            query.expenseType.clear();
        } else if (!word.isEmpty()) {
            query.expenseType = word;
        }
        query.payableType.clear();
    }
    return query;
}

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
