/*
 * Parses the summary strictly, so one malformed count fails the whole read.
 */
#include "features/dashboards/workbench_summary_vo.h"

#include "core/errors.h"
#include "core/json_fields.h"

#include <limits>

namespace {

// A JSON integer, or none when absent or null.
std::optional<qint64> integerOf(const Json &data, const char *key)
{
    const Json &value = JsonFields::member(data, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    // 9223372036854775808 is one above the qint64 maximum: it fails this test, and the next one
    // excludes unsigned values because is_number_integer accepts them too, so it reaches the throw
    // instead of wrapping negative.
    if (value.is_number_unsigned() && value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max())) {
        return qint64(value.get<quint64>());
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<qint64>();
    }
    throw FormatError(QStringLiteral("工作台摘要格式异常：") + QLatin1String(key));
}

} // namespace

WorkbenchSummaryVo WorkbenchSummaryVo::fromJson(const Json &data)
{
    if (data.is_null()) {
        return {};
    }
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("工作台摘要格式异常"));
    }
    WorkbenchSummaryVo summary;
    summary.todoCount = integerOf(data, "todoCount").value_or(0);
    // Read only for the type check; the values are dropped.
    integerOf(data, "finishCount");
    integerOf(data, "copyCount");
    return summary;
}
