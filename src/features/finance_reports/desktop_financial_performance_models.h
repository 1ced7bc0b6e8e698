#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/net/http_types.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The bonus items that project settlements granted to workers, as the finance staff filter them:
// worker, one project, payment status and the settlement days, with paging and an optional sort by
// the bonus. The range ends travel as "beginDate" and "endDate".
struct DesktopFinancialPerformanceQuery : DesktopRangedListQuery<DesktopFinancialPerformanceQuery>
{
    // A kept page size that does not read as a whole number comes back as 10.
    static constexpr int storedPageSizeFallback = 10;
    QString userName;
    // The id of one project of the options; empty for all.
    QString projectId;
    // "paid", "unpaid" or empty for both.
    QString paymentStatus;

    // Page 1 of 10 rows of the local year of `now`, unsorted.
    static DesktopFinancialPerformanceQuery currentYear(const QDateTime &now = QDateTime::currentDateTime());
    // "bonusAmount", the only column ever sent.
    static const QStringList &sortableColumns();
    // The filters by the names the page keeps them under ("userName", "projectId", "paymentStatus").
    static const DesktopListFilterFields<DesktopFinancialPerformanceQuery> &filterFields();

    // "pageNum", "pageSize", the worker, project and payment status trimmed, the range ends trimmed
    // (each only when not blank), then the sort only by the bonus with a direction. ArgumentError
    // "分页参数无效" for a page or size below 1, before any request.
    QueryParameters toQueryParameters() const;

    friend bool operator==(const DesktopFinancialPerformanceQuery &,
                           const DesktopFinancialPerformanceQuery &) = default;
};

// One bonus item. Texts as the service sent them; the bonus as its decimal text, trimmed and checked
// to be a number, none when absent.
struct DesktopFinancialPerformanceRow
{
    QString bonusItemId;
    QString userName;
    QString settlementDate;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    QString paymentStatus;
    QString paymentApplyId;
    QString remark;
    std::optional<QString> bonusAmount;

    // FormatError "绩效明细缺少 bonusItemId" without an id, "绩效金额格式异常" for a bonus that is no
    // number.
    static DesktopFinancialPerformanceRow fromJson(const Json &object);

    // An unpaid item not bound to a payment application.
    bool canPay() const;

    friend bool operator==(const DesktopFinancialPerformanceRow &,
                           const DesktopFinancialPerformanceRow &) = default;
};

// The figures of a filter: amounts as decimal text (none where none was sent) and three counts.
struct DesktopFinancialPerformanceSummary
{
    std::optional<QString> totalAmount;
    std::optional<QString> paidAmount;
    std::optional<QString> unpaidAmount;
    qint64 workerCount = 0;
    qint64 itemCount = 0;
    qint64 projectCount = 0;

    // FormatError "绩效金额格式异常" or "绩效汇总笔数格式异常".
    static DesktopFinancialPerformanceSummary fromJson(const Json &data);

    friend bool operator==(const DesktopFinancialPerformanceSummary &,
                           const DesktopFinancialPerformanceSummary &) = default;
};

// One project of the filter's options.
struct DesktopFinancialPerformanceProject
{
    QString projectId;
    QString projectName;

    // The id from "projectId", else "id"; FormatError "项目选项缺少 projectId" without either.
    static DesktopFinancialPerformanceProject fromJson(const Json &object);

    friend bool operator==(const DesktopFinancialPerformanceProject &,
                           const DesktopFinancialPerformanceProject &) = default;
};

using DesktopFinancialPerformanceListResult = DesktopListPaging::Page<DesktopFinancialPerformanceRow>;
