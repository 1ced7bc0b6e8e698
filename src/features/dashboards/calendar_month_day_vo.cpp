/*
 * Reads one day's record, passing its three counts through countOf, which brings a number into the
 * int range and throws for anything else but null.
 */
#include "features/dashboards/calendar_month_day_vo.h"

#include "core/errors.h"
#include "core/json_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int countOf(const Json &map, const char *key)
{
    const Json &value = JsonFields::member(map, key);
    if (value.is_null()) {
        return 0;
    }
    if (value.is_number_integer()) {
        // is_number_integer also holds for unsigned values, so these are singled out first: they
        // are read as quint64 and capped, 3000000000 giving 2147483647.
        if (value.is_number_unsigned()) {
            return int(std::min<quint64>(value.get<quint64>(), quint64(std::numeric_limits<int>::max())));
        }
        return int(std::clamp<qint64>(value.get<qint64>(), std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
    }
    if (value.is_number_float()) {
        const double whole = std::trunc(value.get<double>());
        // Clamping comes before the cast, since converting an out-of-range double to int is
        // undefined; -2.7 has already become -2.
        return int(
            std::clamp<double>(whole, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    throw FormatError(QStringLiteral("月历计数格式异常：%1").arg(QLatin1String(key)));
}

} // namespace

CalendarMonthDayVo CalendarMonthDayVo::fromJson(const Json &map)
{
    CalendarMonthDayVo day;
    day.date = JsonFields(map).text("date");
    day.entryCount = countOf(map, "entryCount");
    day.exitCount = countOf(map, "exitCount");
    day.todoCount = countOf(map, "todoCount");
    return day;
}
