#pragma once

#include "core/json.h"
#include "core/net/http_types.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One line of the expenditure board: any money the company pays out. Texts are kept as sent but for
// the two keys and the amount, which are trimmed.
struct DesktopExpenditureRow
{
    QString rowKey;
    // The payable record whose invoice status may change; may be empty.
    QString recordKey;
    QString sourceType;
    bool invoiceEditable = true;
    QString supplierName;
    QString expenseType;
    QString costType;
    QString costTypeName;
    QString businessDate;
    QString paymentMethod;
    QString projectNames;
    QString invoiceStatus;
    QString paymentStatus;
    // The decimal text as received, trimmed; none when the service sent none.
    std::optional<QString> expenseAmount;

    // FormatError "支出明细缺少行身份" without a row key, "支出金额格式异常" for an amount that is no
    // decimal.
    static DesktopExpenditureRow fromJson(const Json &object);
    // Only a payable of a project payment, a general payment, a reimbursement or a cost entry that is
    // not awaiting approval.
    bool canEditInvoice() const;

    friend bool operator==(const DesktopExpenditureRow &, const DesktopExpenditureRow &) = default;
};

// An amount of the board as received: none when missing or null, else the trimmed text, which must
// be a decimal number (FormatError "支出金额格式异常").
std::optional<QString> expenditureAmount(const Json &value);

// The board's totals under their twelve keys, in order; a key the answer lacks holds none.
class DesktopExpenditureSummary final
{
public:
    static const QStringList &keys();
    static DesktopExpenditureSummary fromJson(const Json &object);

    std::optional<QString> value(const QString &key) const { return m_values.value(key); }

    friend bool operator==(const DesktopExpenditureSummary &, const DesktopExpenditureSummary &) = default;

private:
    QMap<QString, std::optional<QString>> m_values;
};

struct DesktopExpenditureListResult
{
    QList<DesktopExpenditureRow> rows;
    qint64 total = 0;
};

// The board's paging, twelve filters and sort; an empty text is no filter.
struct DesktopExpenditureQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString supplierName;
    QString projectNameSnapshot;
    // The expense type's word ("项目付款", …).
    QString expenseType;
    QString costType;
    QString paymentMethod;
    // "project" or "admin", with the expense type "挂账付款".
    QString payableType;
    QString paymentStatus;
    QString invoiceStatus;
    QString beginExpenseAmount;
    QString endExpenseAmount;
    // "yyyy-MM-dd HH:mm:ss".
    QString beginTime;
    QString endTime;
    QString orderByColumn = QStringLiteral("businessDate");
    QString isAsc = QStringLiteral("descending");

    // Page 1 of 10 over the year of `day`, by "businessDate" descending.
    static DesktopExpenditureQuery currentYear(const QDate &day);
    // The twelve filters from stored texts ("" for a missing key), nothing trimmed or checked.
    static DesktopExpenditureQuery fromFilters(const QMap<QString, QString> &filters, int page = 1,
                                               int pageSize = 10,
                                               const QString &orderByColumn = QStringLiteral("businessDate"),
                                               const QString &isAsc = QStringLiteral("descending"));
    static const QStringList &sortColumns();

    // The twelve filter keys in order, and their values.
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);
    QList<QPair<QString, QString>> toFilters() const;

    DesktopExpenditureQuery withPage(int page) const;
    // Back to page 1.
    DesktopExpenditureQuery withOrderBy(const QString &column, const QString &direction) const;

    // ArgumentError "分页参数无效", "金额区间须为非负数字" or "金额下限不能大于上限"; the time range goes as
    // "params[beginTime]" and "params[endTime]", the sort only on its three columns.
    QueryParameters toQueryParameters() const;

    // Whether the query already holds the card's filter; toggling sets or clears it, at page 1.
    bool cardActive(const QString &card) const;
    DesktopExpenditureQuery toggleCard(const QString &card) const;

    friend bool operator==(const DesktopExpenditureQuery &, const DesktopExpenditureQuery &) = default;
};

// Value to label in the service's order: a repeated value keeps its first place and takes the later
// label.
struct DesktopExpenditureOptions
{
    QList<QPair<QString, QString>> entries;

    QString label(const QString &value) const;
    bool contains(const QString &value) const;
    void insert(const QString &value, const QString &label);

    friend bool operator==(const DesktopExpenditureOptions &, const DesktopExpenditureOptions &) = default;
};
