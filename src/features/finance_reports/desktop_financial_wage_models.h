#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/net/http_types.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The wage items of the workers' daily reports as the finance staff filter them: worker, project,
// employment type, work scene, payment status and the report days, with paging and sort. The range
// ends travel as "beginDate" and "endDate".
struct DesktopFinancialWageQuery : DesktopRangedListQuery<DesktopFinancialWageQuery>
{
    // A kept page size that does not read as a whole number comes back as 10.
    static constexpr int storedPageSizeFallback = 10;
    QString userName;
    QString projectNameSnapshot;
    // Codes of "erp_employment_type" and "erp_report_scene_type", compared exactly by the service.
    QString employmentType;
    QString sceneType;
    // "paid", "unpaid" or empty for both.
    QString paymentStatus;

    // Page 1 of 10 rows of the local year of `now`, the latest report day first.
    static DesktopFinancialWageQuery currentYear(const QDateTime &now = QDateTime::currentDateTime());
    // "salaryAmount" and "reportDate": the only columns ever sent.
    static const QStringList &sortableColumns();
    // The filters by the names the page keeps them under ("userName", "projectNameSnapshot",
    // "employmentType", "sceneType", "paymentStatus").
    static const DesktopListFilterFields<DesktopFinancialWageQuery> &filterFields();

    // The seven filters by name, the range ends as "beginDate" and "endDate", values as they stand.
    QMap<QString, QString> toFilters() const;
    static DesktopFinancialWageQuery fromFilters(const QMap<QString, QString> &filters, int page = 1,
                                                 int size = 10, QString sort = QStringLiteral("reportDate"),
                                                 QString direction = QStringLiteral("descending"));

    // "pageNum", "pageSize", the worker and project names trimmed, the employment type and scene as
    // they stand, the payment status and the range ends trimmed (each only when not blank), then the
    // sort only for a sortable column with a direction. ArgumentError "分页参数无效" for a page or
    // size below 1, before any request.
    QueryParameters toQueryParameters() const;

    friend bool operator==(const DesktopFinancialWageQuery &, const DesktopFinancialWageQuery &) = default;
};

// One wage item. Texts as the service sent them; amounts, prices and shift counts as its decimal
// text, trimmed and checked to be a number, none when absent.
struct DesktopFinancialWageRow
{
    QString itemId;
    QString userName;
    QString reportDate;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    QString paymentStatus;
    QString paymentApplyId;
    QString workType;
    QString skillLevel;
    QString employmentType;
    QString sceneType;
    std::optional<QString> normalUnitPrice;
    std::optional<QString> overtimeUnitPrice;
    std::optional<QString> normalShiftCount;
    std::optional<QString> overtimeShiftCount;
    std::optional<QString> salaryAmount;

    // FormatError "工资明细缺少 itemId" without an id, "工资金额格式异常" for a figure that is no
    // number.
    static DesktopFinancialWageRow fromJson(const Json &object);

    // Normal and overtime shifts added exactly, with two decimals ("1.50").
    QString shiftCount() const;
    // The normal price, else the overtime one; none without either.
    std::optional<QString> unitPrice() const;
    // An unpaid item not bound to a payment application.
    bool canPay() const;

    friend bool operator==(const DesktopFinancialWageRow &, const DesktopFinancialWageRow &) = default;
};

// The figures of a filter: amounts as decimal text (none where none was sent) and three counts.
struct DesktopFinancialWageSummary
{
    std::optional<QString> totalAmount;
    std::optional<QString> paidAmount;
    std::optional<QString> unpaidAmount;
    qint64 workerCount = 0;
    qint64 itemCount = 0;
    qint64 projectCount = 0;

    // FormatError "工资金额格式异常" or "工资汇总笔数格式异常" (a count that is no whole number of 0
    // or more).
    static DesktopFinancialWageSummary fromJson(const Json &data);

    friend bool operator==(const DesktopFinancialWageSummary &,
                           const DesktopFinancialWageSummary &) = default;
};

// One entry of a wage dictionary.
struct DesktopWageDictionaryOption
{
    QString value;
    QString label;
    // The tag tone the dictionary gives the entry; empty when none.
    QString listClass;

    friend bool operator==(const DesktopWageDictionaryOption &,
                           const DesktopWageDictionaryOption &) = default;
};

using DesktopFinancialWageListResult = DesktopListPaging::Page<DesktopFinancialWageRow>;

// The four dictionaries of the wage items, by the key the page and export name them with.
namespace DesktopWageDictionaries {
inline const QString employmentType = QStringLiteral("employmentType");
inline const QString sceneType = QStringLiteral("sceneType");
inline const QString workType = QStringLiteral("workType");
inline const QString skillLevel = QStringLiteral("skillLevel");
// The keys in load order.
const QStringList &keys();
// The service's dictionary type of a key ("erp_employment_type", …); empty for another key.
QString typeOf(const QString &key);
// The options of a key as loaded; for the employment type, while none are, "长工" (long_term) and
// "散工" (temporary).
QList<DesktopWageDictionaryOption> optionsOf(const QHash<QString, QList<DesktopWageDictionaryOption>> &loaded,
                                             const QString &key);
// The label of the first option with the code, else the code.
QString labelOf(const QList<DesktopWageDictionaryOption> &options, const QString &value);
} // namespace DesktopWageDictionaries
