#pragma once

#include "core/time/desktop_date_range.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The time filter of list pages and dashboards: a kind of period and a date inside it, or a chosen
// range. Immutable; it defines no equality.
class DesktopTimeScope final
{
public:
    using Filters = QMap<QString, QString>;

    static inline const QString modeAll = QStringLiteral("all");
    static inline const QString modeMonth = QStringLiteral("month");
    static inline const QString modeQuarter = QStringLiteral("quarter");
    static inline const QString modeYear = QStringLiteral("year");
    static inline const QString modeCustom = QStringLiteral("custom");
    static inline const QString modeKey = QStringLiteral("timeScope.mode");
    static inline const QString anchorKey = QStringLiteral("timeScope.anchor");

    explicit DesktopTimeScope(QString mode, std::optional<QDateTime> anchor = std::nullopt,
                              std::optional<DesktopDateRange> customRange = std::nullopt);

    // The five modes in segment order.
    static QStringList modes();
    // A scope of that mode anchored now.
    static DesktopTimeScope current(const QString &mode = modeYear);
    // A scope from saved page state and the range the page kept under its own keys.
    static DesktopTimeScope restore(const Filters &filters, const std::optional<DesktopDateRange> &range);
    // The anchor as the page state stores it: ISO 8601 extended, milliseconds always, "Z" only for UTC.
    static QString anchorText(const QDateTime &anchor);

    const QString &mode() const { return m_mode; }
    const std::optional<QDateTime> &anchor() const { return m_anchor; }
    const std::optional<DesktopDateRange> &customRange() const { return m_customRange; }

    // The period as two days, or none ("all", no anchor, or "custom" without range).
    std::optional<DesktopDateRange> range() const;
    Filters toFilters() const;

    // The range as lists send it: the first day + " 00:00:00" and the last day + " 23:59:59";
    // none without a range.
    std::optional<QString> beginTime() const;
    std::optional<QString> endTime() const;

private:
    QString m_mode;
    std::optional<QDateTime> m_anchor;
    std::optional<DesktopDateRange> m_customRange;
};
