/*
 * Carries a parameter between the service's JSON, the record and the editable form, and turns a
 * list query into request parameters. Reading is lenient except for the id, while saving and
 * querying refuse bad input with an ArgumentError before anything is built. A record read by
 * fromJson becomes a form through fromRecord and goes back through toJson. A query is checked
 * first and then handed to the filter table, which settles the names that are sent.
 */
#include "features/system_config/desktop_system_config_models.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtCore/QTime>

namespace {

// A year-month-day, optionally followed by a blank or "T" and a time of day, each part a real one.
bool isDateTime(const QString &text)
{
    // Only the shape is fixed here, so "2024-5-1" fails for its single digits while "2024-05-01
    // 08:30" passes. The fraction of a second is not captured, since no digits in it could be out
    // of range.
    static const QRegularExpression shape(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?)?$)"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    // The calendar decides what the pattern cannot: "2024-02-30" has the right shape but is no
    // real day.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid()) {
        return false;
    }
    if (match.captured(4).isEmpty()) {
        return true;
    }
    // A time without seconds counts as the full minute, so "08:30" is checked as 08:30:00 and
    // "24:00" fails on its hour.
    const int seconds = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    return QTime::isValid(match.captured(4).toInt(), match.captured(5).toInt(), seconds);
}

void checkTimeRange(const QString &begin, const QString &end)
{
    if (begin.isEmpty() && end.isEmpty()) {
        return;
    }
    // The bounds are compared as text. For two texts of the same shape this is also the order in
    // time, because the zero-padded parts run from the year down: "2024-05-02 00:00:00" is greater
    // than "2024-05-01 23:59:59".
    if (begin.isEmpty() || end.isEmpty() || !isDateTime(begin) || !isDateTime(end) || begin > end) {
        throw ArgumentError(QStringLiteral("beginTime"), QStringLiteral("创建时间范围无效"));
    }
}

} // namespace

DesktopSystemConfig DesktopSystemConfig::fromJson(const Json &json)
{
    const auto text = [&json](const char *key) { return JsonText::textOrEmpty(Envelope::member(json, key)); };
    DesktopSystemConfig config;
    config.configId =
        DesktopBaseDataApi::requiredText(json, "configId", QStringLiteral("参数设置缺少记录身份"));
    config.configName = text("configName");
    config.configKey = text("configKey");
    config.configValue = text("configValue");
    config.createTime = text("createTime");
    config.configType = text("configType");
    config.remark = text("remark");
    return config;
}

DesktopSystemConfigForm DesktopSystemConfigForm::fromRecord(const DesktopSystemConfig &record)
{
    return {record.configId,    record.configName, record.configKey,
            record.configValue, record.configType, record.remark};
}

Json DesktopSystemConfigForm::toJson() const
{
    if (configType != QStringLiteral("Y") && configType != QStringLiteral("N")) {
        throw ArgumentError(QStringLiteral("configType"), QStringLiteral("请选择是否系统内置"));
    }
    // Trimming serves the check alone; the texts are sent with their surrounding blanks.
    if (configName.trimmed().isEmpty() || configKey.trimmed().isEmpty() || configValue.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("form"), QStringLiteral("参数名称、参数键名和参数键值不能为空"));
    }
    Json json = Json::object();
    if (!configId.isEmpty()) {
        json["configId"] = JsonText::toStd(configId);
    }
    json["configName"] = JsonText::toStd(configName);
    json["configKey"] = JsonText::toStd(configKey);
    json["configValue"] = JsonText::toStd(configValue);
    json["configType"] = JsonText::toStd(configType);
    json["remark"] = JsonText::toStd(remark);
    return json;
}

const DesktopListFilterFields<DesktopSystemConfigQuery> &DesktopSystemConfigQuery::filterFields()
{
    using Query = DesktopSystemConfigQuery;
    // The type and the range go first and as they stand; the list has no sort.
    constexpr auto asItStands = DesktopListFilterSent::verbatim;
    // Built once and shared by all queries. The text after the member is the name sent when it
    // differs from the key, so beginTime goes out as "params[beginTime]".
    static const DesktopListFilterFields<Query> fields =
        DesktopListFilterFields<Query>(
            {
                {QStringLiteral("configName"), &Query::configName},
                {QStringLiteral("configKey"), &Query::configKey},
                {QStringLiteral("configType"), &Query::configType, {}, asItStands, true},
                {QStringLiteral("beginTime"), &Query::beginTime, QStringLiteral("params[beginTime]"),
                 asItStands, true},
                {QStringLiteral("endTime"), &Query::endTime, QStringLiteral("params[endTime]"), asItStands,
                 true},
            })
            .rangeUnder({}, {})
            .sortedBy({});
    return fields;
}

QueryParameters DesktopSystemConfigQuery::toQueryParameters() const
{
    // Pages count from 1, so page 0 is refused.
    if (pageNum < 1 || pageSize < 1) {
        throw ArgumentError(QStringLiteral("pageNum"), QStringLiteral("分页参数无效"));
    }
    if (!configType.isEmpty() && configType != QStringLiteral("Y") && configType != QStringLiteral("N")) {
        throw ArgumentError(QStringLiteral("configType"), QStringLiteral("系统内置筛选无效"));
    }
    checkTimeRange(beginTime, endTime);
    return filterFields().parameters(*this);
}
