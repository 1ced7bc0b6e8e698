#include "features/cost_entries/desktop_project_cost_entry_list_query.h"

DesktopProjectCostEntryListQuery DesktopProjectCostEntryListQuery::currentYear(const QDateTime &now)
{
    const QString year = QString::number(now.toLocalTime().date().year());
    DesktopProjectCostEntryListQuery query;
    query.beginTime = year + QStringLiteral("-01-01 00:00:00");
    query.endTime = year + QStringLiteral("-12-31 23:59:59");
    return query;
}

DesktopProjectCostEntryListQuery
DesktopProjectCostEntryListQuery::copyWith(int page, std::optional<QString> orderBy,
                                           std::optional<QString> direction) const
{
    DesktopProjectCostEntryListQuery copy = *this;
    copy.pageNum = page;
    if (orderBy) {
        copy.orderByColumn = std::move(*orderBy);
    }
    if (direction) {
        copy.isAsc = std::move(*direction);
    }
    return copy;
}

DesktopProjectCostEntryListQuery DesktopProjectCostEntryListQuery::withPage(int page) const
{
    return copyWith(page);
}

DesktopProjectCostEntryListQuery DesktopProjectCostEntryListQuery::withOrderBy(const QString &column,
                                                                               const QString &direction) const
{
    return copyWith(1, column, direction);
}

DesktopProjectCostEntryListQuery
DesktopProjectCostEntryListQuery::withDateRange(std::optional<QString> begin,
                                                std::optional<QString> end) const
{
    DesktopProjectCostEntryListQuery copy = copyWith(1);
    copy.beginTime = std::move(begin);
    copy.endTime = std::move(end);
    return copy;
}

QStringList DesktopProjectCostEntryListQuery::filterKeys()
{
    static const QStringList keys{
        QStringLiteral("projectName"),   QStringLiteral("entryType"), QStringLiteral("costType"),
        QStringLiteral("paymentMethod"), QStringLiteral("payeeName"), QStringLiteral("approveStatus"),
    };
    return keys;
}

namespace {

template <typename Query>
auto *filterField(Query &query, const QString &key)
{
    if (key == QLatin1String("projectName")) {
        return &query.projectName;
    }
    if (key == QLatin1String("entryType")) {
        return &query.entryType;
    }
    if (key == QLatin1String("costType")) {
        return &query.costType;
    }
    if (key == QLatin1String("paymentMethod")) {
        return &query.paymentMethod;
    }
    if (key == QLatin1String("payeeName")) {
        return &query.payeeName;
    }
    if (key == QLatin1String("approveStatus")) {
        return &query.approveStatus;
    }
    return static_cast<decltype(&query.approveStatus)>(nullptr);
}

} // namespace

QString DesktopProjectCostEntryListQuery::filterValue(const QString &key) const
{
    const QString *field = filterField(*this, key);
    return field ? *field : QString();
}

void DesktopProjectCostEntryListQuery::setFilterValue(const QString &key, const QString &value)
{
    if (QString *field = filterField(*this, key)) {
        *field = value;
    }
}

QueryParameters DesktopProjectCostEntryListQuery::toQueryParameters() const
{
    QueryParameters parameters;
    parameters.append({QStringLiteral("pageNum"), QString::number(pageNum)});
    parameters.append({QStringLiteral("pageSize"), QString::number(pageSize)});
    const auto addIfSet = [&parameters](const char *name, const QString &value) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty()) {
            parameters.append({QLatin1String(name), trimmed});
        }
    };
    addIfSet("projectNameSnapshot", projectName);
    addIfSet("entryType", entryType);
    addIfSet("costType", costType);
    addIfSet("paymentMethod", paymentMethod);
    addIfSet("payeeName", payeeName);
    addIfSet("approveStatus", approveStatus);
    if (beginTime) {
        addIfSet("params[beginTime]", *beginTime);
    }
    if (endTime) {
        addIfSet("params[endTime]", *endTime);
    }
    addIfSet("orderByColumn", orderByColumn);
    addIfSet("isAsc", isAsc);
    return parameters;
}
