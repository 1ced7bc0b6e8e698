#include "kit/list/desktop_list_range_filter.h"

DesktopListRangeFilter::DesktopListRangeFilter(QString orderKey, QString focusKey)
    : m_orderKey(std::move(orderKey))
    , m_focusKey(std::move(focusKey))
{}

QString DesktopListRangeFilter::orderKey() const
{
    return m_orderKey;
}

QList<DesktopListFilterKeys> DesktopListRangeFilter::keys() const
{
    return {DesktopListFilterKeys::of(beginKey, m_focusKey), DesktopListFilterKeys::of(endKey, m_focusKey)};
}

void DesktopListRangeFilter::draftInto(Values &) const {}

void DesktopListRangeFilter::saveInto(Values &stored) const
{
    stored.insert(DesktopListFilterKeys::of(beginKey, {}).draft, begin().value_or(QString()));
    stored.insert(DesktopListFilterKeys::of(endKey, {}).draft, end().value_or(QString()));
}

void DesktopListRangeFilter::clear() {}

std::optional<DesktopDateRange> DesktopListRangeFilter::rangeOf(const QString &begin, const QString &end)
{
    const auto dateOf = [](const QString &text) {
        return QDate::fromString(text.section(QLatin1Char(' '), 0, 0), QStringLiteral("yyyy-MM-dd"));
    };
    const QDate start = dateOf(begin);
    const QDate last = dateOf(end);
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
                                                                      const Current &current)
{
    const QString begin = DesktopListFilterKeys::of(beginKey, {}).restored(stored, current(beginKey));
    const QString end = DesktopListFilterKeys::of(endKey, {}).restored(stored, current(endKey));
    return rangeOf(begin, end);
}
