#pragma once

#include "core/net/http_types.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The project list's paging, filters and sort. A value: every "with" returns a changed copy.
struct DesktopProjectListQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString projectNo;
    QString projectName;
    QString clientName;
    QString projectStatus;
    QString projectStatusScope;
    QString approveStatus;
    QString invoiceStatus;
    QString receiptStatus;
    // Establish-date range, "YYYY-MM-DD HH:MM:SS"; absent leaves that side open.
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    QString orderByColumn = QStringLiteral("establishDate");
    // "ascending" or "descending"; sent as these words.
    QString isAsc = QStringLiteral("descending");

    // The values copyWith may replace; a value not given keeps the field (pageNum is not reset).
    struct Changes
    {
        std::optional<int> pageNum;
        std::optional<int> pageSize;
        std::optional<QString> projectName;
        std::optional<QString> clientName;
        std::optional<QString> approveStatus;
        std::optional<QString> invoiceStatus;
        std::optional<QString> receiptStatus;
    };

    // Page 1 of 10 rows of the year of the local date-time, newest establishment first.
    static DesktopProjectListQuery currentYear(const QDateTime &now);

    DesktopProjectListQuery withPage(int page) const;
    // Back to page 1.
    DesktopProjectListQuery withOrderBy(const QString &column, const QString &direction) const;
    // Back to page 1.
    DesktopProjectListQuery withDateRange(std::optional<QString> begin, std::optional<QString> end) const;
    DesktopProjectListQuery copyWith(const Changes &changes) const;

    // The text filters by the names the page context stores them under.
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // The query of the list request; blank text filters and absent range ends are left out.
    QueryParameters toQueryParameters() const;

    friend bool operator==(const DesktopProjectListQuery &, const DesktopProjectListQuery &) = default;
};
