/*
 * Turns a mode plus an anchor date, or a custom range, into a period of whole days. range() is the
 * single place where the period is computed, and beginTime() and endTime() only format its ends.
 * toFilters() and restore() carry mode and anchor through saved page state as texts, while the
 * custom range travels separately and must be handed back by the caller.
 */
#include "core/time/desktop_time_scope.h"

#include "core/time/app_clock.h"
#include "core/time/app_time_formatter.h"

DesktopTimeScope::DesktopTimeScope(QString mode, std::optional<QDateTime> anchor,
                                   std::optional<DesktopDateRange> customRange)
    : m_mode(std::move(mode))
    , m_anchor(std::move(anchor))
    , m_customRange(std::move(customRange))
{}

QStringList DesktopTimeScope::modes()
{
    return {modeAll, modeMonth, modeQuarter, modeYear, modeCustom};
}

DesktopTimeScope DesktopTimeScope::current(const QString &mode)
{
    return DesktopTimeScope(mode, AppClock::now());
}

std::optional<DesktopDateRange> DesktopTimeScope::range() const
{
    // Custom mode ignores the anchor and returns the stored range unchanged, which may be none.
    if (m_mode == modeCustom) {
        return m_customRange;
    }
    if (m_mode == modeAll || !m_anchor || !m_anchor->isValid()) {
        return std::nullopt;
    }
    const QDate anchor = m_anchor->date();
    int startMonth = 1;
    int length = 12;
    if (m_mode == modeMonth) {
        startMonth = anchor.month();
        length = 1;
    } else if (m_mode == modeQuarter) {
        // Integer division finds the first month of the quarter: May gives (5 - 1) / 3 * 3 + 1 =
        // 4, so April to June.
        startMonth = (anchor.month() - 1) / 3 * 3 + 1;
        length = 3;
    } else if (m_mode != modeYear) {
        // The constructor accepts any mode text; an unknown one yields no period.
        return std::nullopt;
    }
    const QDate start(anchor.year(), startMonth, 1);
    // The last day is the one before the next period starts, so month lengths and leap years need
    // no table: February 2024 goes to 1 March and back to the 29th.
    return DesktopDateRange{start, start.addMonths(length).addDays(-1)};
}

std::optional<QString> DesktopTimeScope::beginTime() const
{
    const std::optional<DesktopDateRange> period = range();
    return period ? std::optional<QString>(period->start.toString(QStringLiteral("yyyy-MM-dd")) +
                                           QStringLiteral(" 00:00:00"))
                  : std::nullopt;
}

std::optional<QString> DesktopTimeScope::endTime() const
{
    const std::optional<DesktopDateRange> period = range();
    return period ? std::optional<QString>(period->end.toString(QStringLiteral("yyyy-MM-dd")) +
                                           QStringLiteral(" 23:59:59"))
                  : std::nullopt;
}

QString DesktopTimeScope::anchorText(const QDateTime &anchor)
{
    const QDate date = anchor.date();
    const QTime time = anchor.time();
    const int year = date.year() < 0 ? date.year() + 1 : date.year();
    QString yearText;
    if (year >= 0 && year <= 9999) {
        yearText = QString::number(year).rightJustified(4, QLatin1Char('0'));
    } else {
        // Years outside 0 to 9999 get a sign and at least six digits, such as "-000005";
        // parseStrict() accepts a sign and up to six year digits.
        yearText = (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                   QString::number(qAbs(year)).rightJustified(6, QLatin1Char('0'));
    }
    const auto two = [](int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); };
    QString text = yearText + QLatin1Char('-') + two(date.month()) + QLatin1Char('-') + two(date.day()) +
                   QLatin1Char('T') + two(time.hour()) + QLatin1Char(':') + two(time.minute()) +
                   QLatin1Char(':') + two(time.second()) + QLatin1Char('.') +
                   QString::number(time.msec()).rightJustified(3, QLatin1Char('0'));
    // parseStrict() takes a text without a zone as local time, so the mark decides which kind of
    // time restore() gets back.
    if (anchor.timeSpec() == Qt::UTC) {
        text += QLatin1Char('Z');
    }
    return text;
}

DesktopTimeScope::Filters DesktopTimeScope::toFilters() const
{
    // Both keys are written even without a valid anchor; the anchor text is then empty and
    // restore() reads it as no anchor.
    return {{modeKey, m_mode},
            {anchorKey, m_anchor && m_anchor->isValid() ? anchorText(*m_anchor) : QString()}};
}

DesktopTimeScope DesktopTimeScope::restore(const Filters &filters,
                                           const std::optional<DesktopDateRange> &range)
{
    const auto stored = filters.constFind(modeKey);
    if (stored == filters.constEnd()) {
        // State without a mode becomes a custom scope if a range was kept, else the current year.
        return range ? DesktopTimeScope(modeCustom, std::nullopt, range) : current();
    }
    // An unknown stored mode falls back to year, but keeps the stored anchor.
    const QString mode = modes().contains(stored.value()) ? stored.value() : modeYear;
    std::optional<QDateTime> anchor;
    if (const std::optional<AppDateTime> parsed = AppTimeFormatter::parseStrict(filters.value(anchorKey))) {
        const QDateTime value = parsed->toDateTime();
        if (value.isValid()) {
            anchor = value;
        }
    }
    // An unreadable anchor stays none, so month, quarter and year then give no period rather than
    // today's. The range is kept in every mode, though range() uses it only for custom.
    return DesktopTimeScope(mode, anchor, range);
}
