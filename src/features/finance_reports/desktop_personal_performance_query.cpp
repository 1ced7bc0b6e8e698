/*
 * Builds the query of a user's bonus list and turns it into request parameters. A query can start
 * from currentYear, is changed through copies such as withDates, and ends in toQueryParameters,
 * which trims what it sends. A blank filter is left out, while a blank user stops the request.
 */
#include "features/finance_reports/desktop_personal_performance_query.h"

#include "core/errors.h"
#include "features/finance_reports/desktop_personal_performance_columns.h"

DesktopPersonalPerformanceQuery DesktopPersonalPerformanceQuery::currentYear(const QDateTime &now)
{
    // The local year counts: 2024-12-31 20:00 UTC is already 2025 at UTC+8 and gives a range from
    // "2025-01-01 00:00:00".
    const QString year = QString::number(now.toLocalTime().date().year());
    DesktopPersonalPerformanceQuery query;
    query.beginDate = year + QStringLiteral("-01-01 00:00:00");
    query.endDate = year + QStringLiteral("-12-31 23:59:59");
    return query;
}

const DesktopListFilterFields<DesktopPersonalPerformanceQuery> &
DesktopPersonalPerformanceQuery::filterFields()
{
    static const DesktopListFilterFields<DesktopPersonalPerformanceQuery> fields{
        {QStringLiteral("projectId"), &DesktopPersonalPerformanceQuery::projectId},
    };
    return fields;
}

DesktopPersonalPerformanceQuery DesktopPersonalPerformanceQuery::withDates(std::optional<QString> begin,
                                                                           std::optional<QString> end) const
{
    // Back to page 1, since a page number of the old range may lie past the end of the new one.
    DesktopPersonalPerformanceQuery copy = copyWith(1);
    copy.beginDate = std::move(begin);
    copy.endDate = std::move(end);
    return copy;
}

QueryParameters DesktopPersonalPerformanceQuery::toQueryParameters(const QString &userId) const
{
    const QString user = userId.trimmed();
    if (user.isEmpty()) {
        throw StateError(desktopPersonalPerformanceNoUserText);
    }
    const QString direction = isAsc.trimmed();
    // An unknown word, even "asc" itself, becomes empty and so drops the sort below.
    const QString sortWord = direction == QStringLiteral("ascending")    ? QStringLiteral("asc")
                             : direction == QStringLiteral("descending") ? QStringLiteral("desc")
                                                                         : QString();
    QueryParameters parameters;
    parameters.append({QStringLiteral("pageNum"), QString::number(pageNum)});
    parameters.append({QStringLiteral("pageSize"), QString::number(pageSize)});
    parameters.append({QStringLiteral("userId"), user});
    // " 42 " is sent as "42" and "  " not at all; an absent date arrives as empty text and is
    // skipped the same way.
    const auto appendGiven = [&parameters](const QString &name, const QString &value) {
        if (!value.trimmed().isEmpty()) {
            parameters.append({name, value.trimmed()});
        }
    };
    appendGiven(QStringLiteral("projectId"), projectId);
    appendGiven(QStringLiteral("beginDate"), beginDate.value_or(QString()));
    appendGiven(QStringLiteral("endDate"), endDate.value_or(QString()));
    static const QStringList sorted = DesktopPersonalPerformanceColumns::columnTable().columns().sortNames();
    // Column and direction go out as a pair or not at all.
    if (sorted.contains(orderByColumn) && !sortWord.isEmpty()) {
        parameters.append({QStringLiteral("orderByColumn"), orderByColumn});
        parameters.append({QStringLiteral("isAsc"), sortWord});
    }
    return parameters;
}
