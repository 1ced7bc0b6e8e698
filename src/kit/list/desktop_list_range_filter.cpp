#include "kit/list/desktop_list_range_filter.h"

#include <QtCore/QRegularExpression>

DesktopListRangeFilter::DesktopListRangeFilter(QString orderKey, QString focusKey)
    : DesktopListRangeFilter(std::move(orderKey), std::move(focusKey), Ends())
{}

DesktopListRangeFilter::DesktopListRangeFilter(QString orderKey, QString focusKey, Ends ends)
    : m_orderKey(std::move(orderKey))
    , m_focusKey(std::move(focusKey))
    , m_ends(std::move(ends))
{
    m_ends.begin.focus = m_focusKey;
    m_ends.end.focus = m_focusKey;
}

QString DesktopListRangeFilter::orderKey() const
{
    return m_orderKey;
}

QList<DesktopListFilterKeys> DesktopListRangeFilter::keys() const
{
    return {m_ends.begin, m_ends.end};
}

void DesktopListRangeFilter::draftInto(Values &) const {}

void DesktopListRangeFilter::saveInto(Values &stored) const
{
    const auto kept = [this](const std::optional<QString> &end) {
        return m_ends.draftsAsDays ? dayOf(end.value_or(QString())).toString(QStringLiteral("yyyy-MM-dd"))
                                   : end.value_or(QString());
    };
    stored.insert(m_ends.begin.draft, kept(begin()));
    stored.insert(m_ends.end.draft, kept(end()));
}

void DesktopListRangeFilter::clear() {}

QDate DesktopListRangeFilter::dayOf(const QString &end)
{
    const QString text = end.trimmed();
    const qsizetype time = text.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    return QDate::fromString(time < 0 ? text : text.left(time), QStringLiteral("yyyy-MM-dd"));
}

std::optional<DesktopDateRange> DesktopListRangeFilter::rangeOf(const QString &begin, const QString &end)
{
    const QDate start = dayOf(begin);
    const QDate last = dayOf(end);
    if (!start.isValid() || !last.isValid()) {
        return std::nullopt;
    }
    return DesktopDateRange{start, last};
}

std::optional<QString> DesktopListRangeFilter::beginOf(const std::optional<DesktopDateRange> &range)
{
    return range ? std::optional<QString>(range->start.toString(QStringLiteral("yyyy-MM-dd")) +
                                          QStringLiteral(" 00:00:00"))
                 : std::nullopt;
}

std::optional<QString> DesktopListRangeFilter::endOf(const std::optional<DesktopDateRange> &range)
{
    return range ? std::optional<QString>(range->end.toString(QStringLiteral("yyyy-MM-dd")) +
                                          QStringLiteral(" 23:59:59"))
                 : std::nullopt;
}

std::optional<DesktopDateRange> DesktopListRangeFilter::restoredRange(const Values &stored,
                                                                      const Current &current) const
{
    const QString begin = m_ends.begin.restored(stored, current(m_ends.begin.query));
    const QString end = m_ends.end.restored(stored, current(m_ends.end.query));
    return rangeOf(begin, end);
}
