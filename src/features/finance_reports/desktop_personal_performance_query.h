#pragma once

#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/net/http_types.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

// The signed-in user's bonuses of one page: paging, the project and settlement-date filters and the
// sort by the bonus amount. A value: every change returns a copy.
struct DesktopPersonalPerformanceQuery : DesktopListQueryEdits<DesktopPersonalPerformanceQuery>
{
    int pageNum = 1;
    int pageSize = 10;
    // Blank: every project.
    QString projectId;
    // A day followed by " 00:00:00" and " 23:59:59"; none or blank is not sent.
    std::optional<QString> beginDate;
    std::optional<QString> endDate;
    // Only "bonusAmount" sorts; anything else leaves the service's order.
    QString orderByColumn;
    // "ascending", "descending" or empty, as the page holds it; sent as "asc" or "desc".
    QString isAsc;

    // Page 1 of 10 rows over the local year of `now`, unsorted, every project.
    static DesktopPersonalPerformanceQuery currentYear(const QDateTime &now);
    static const DesktopListFilterFields<DesktopPersonalPerformanceQuery> &filterFields();

    // The same query over another settlement-date range, back at page 1.
    DesktopPersonalPerformanceQuery withDates(std::optional<QString> begin, std::optional<QString> end) const;

    // The wire parameters of a list or summary read for the user: StateError "当前登录用户身份尚未就绪"
    // without one. "pageNum", "pageSize", the trimmed "userId", the project and dates when not blank,
    // then the sort when it is by the bonus amount in a known direction.
    QueryParameters toQueryParameters(const QString &userId) const;

    friend bool operator==(const DesktopPersonalPerformanceQuery &,
                           const DesktopPersonalPerformanceQuery &) = default;
};

// The refusal of a read that has no signed-in user to read for.
inline const QString desktopPersonalPerformanceNoUserText = QStringLiteral("当前登录用户身份尚未就绪");
