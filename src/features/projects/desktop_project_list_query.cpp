#include "features/projects/desktop_project_list_query.h"

DesktopProjectListQuery DesktopProjectListQuery::currentYear(const QDateTime &now)
{
    const QString year = QString::number(now.date().year()).rightJustified(4, QLatin1Char('0'));
    DesktopProjectListQuery query;
    query.beginTime = year + QStringLiteral("-01-01 00:00:00");
    query.endTime = year + QStringLiteral("-12-31 23:59:59");
    return query;
}

DesktopProjectListQuery DesktopProjectListQuery::withPage(int page) const
{
    DesktopProjectListQuery copy = *this;
    copy.pageNum = page;
    return copy;
}

DesktopProjectListQuery DesktopProjectListQuery::withOrderBy(const QString &column,
                                                             const QString &direction) const
{
    DesktopProjectListQuery copy = *this;
    copy.orderByColumn = column;
    copy.isAsc = direction;
    copy.pageNum = 1;
    return copy;
}

DesktopProjectListQuery DesktopProjectListQuery::withDateRange(std::optional<QString> begin,
                                                               std::optional<QString> end) const
{
    DesktopProjectListQuery copy = *this;
    copy.beginTime = std::move(begin);
    copy.endTime = std::move(end);
    copy.pageNum = 1;
    return copy;
}

DesktopProjectListQuery DesktopProjectListQuery::copyWith(const Changes &changes) const
{
    DesktopProjectListQuery copy = *this;
    copy.pageNum = changes.pageNum.value_or(pageNum);
    copy.pageSize = changes.pageSize.value_or(pageSize);
    copy.projectName = changes.projectName.value_or(projectName);
    copy.clientName = changes.clientName.value_or(clientName);
    copy.approveStatus = changes.approveStatus.value_or(approveStatus);
    copy.invoiceStatus = changes.invoiceStatus.value_or(invoiceStatus);
    copy.receiptStatus = changes.receiptStatus.value_or(receiptStatus);
    return copy;
}

QStringList DesktopProjectListQuery::filterKeys()
{
    static const QStringList keys{
        QStringLiteral("projectNo"),          QStringLiteral("projectName"),
        QStringLiteral("clientName"),         QStringLiteral("projectStatus"),
        QStringLiteral("projectStatusScope"), QStringLiteral("approveStatus"),
        QStringLiteral("invoiceStatus"),      QStringLiteral("receiptStatus"),
    };
    return keys;
}

namespace {

template <typename Query>
auto *filterField(Query &query, const QString &key)
{
    if (key == QLatin1String("projectNo")) {
        return &query.projectNo;
    }
    if (key == QLatin1String("projectName")) {
        return &query.projectName;
    }
    if (key == QLatin1String("clientName")) {
        return &query.clientName;
    }
    if (key == QLatin1String("projectStatus")) {
        return &query.projectStatus;
    }
    if (key == QLatin1String("projectStatusScope")) {
        return &query.projectStatusScope;
    }
    if (key == QLatin1String("approveStatus")) {
        return &query.approveStatus;
    }
    if (key == QLatin1String("invoiceStatus")) {
        return &query.invoiceStatus;
    }
    if (key == QLatin1String("receiptStatus")) {
        return &query.receiptStatus;
    }
    return static_cast<decltype(&query.receiptStatus)>(nullptr);
}

} // namespace

QString DesktopProjectListQuery::filterValue(const QString &key) const
{
    const QString *field = filterField(*this, key);
    return field ? *field : QString();
}

void DesktopProjectListQuery::setFilterValue(const QString &key, const QString &value)
{
    if (QString *field = filterField(*this, key)) {
        *field = value;
    }
}

QueryParameters DesktopProjectListQuery::toQueryParameters() const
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
    addIfSet("projectNo", projectNo);
    addIfSet("projectName", projectName);
    addIfSet("clientName", clientName);
    addIfSet("projectStatus", projectStatus);
    addIfSet("projectStatusScope", projectStatusScope);
    addIfSet("approveStatus", approveStatus);
    addIfSet("invoiceStatus", invoiceStatus);
    addIfSet("receiptStatus", receiptStatus);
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
