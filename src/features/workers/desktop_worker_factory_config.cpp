/*
 * Converts the settings record to and from JSON and holds its rules. Parsing does not check
 * anything: a status such as "7" is stored as it came and only validate reports it, so a caller
 * that needs a valid record has to call both.
 */
#include "features/workers/desktop_worker_factory_config.h"

#include "core/json_fields.h"

namespace {

QString textOrDefault(const Json &value, const QString &fallback)
{
    return value.is_null() ? fallback : JsonText::textOf(value);
}

} // namespace

DesktopWorkerFactoryConfig DesktopWorkerFactoryConfig::fromJson(const Json &map)
{
    DesktopWorkerFactoryConfig config;
    config.factoryName = textOrDefault(JsonFields::member(map, "factoryName"), {});
    // The comparisons lean opposite ways, so a missing flag leaves the app closed but both
    // requirements on, the same as the field defaults.
    config.enabled = JsonFields::member(map, "enabled") == Json(true);
    config.requireAudit = JsonFields::member(map, "requireAudit") != Json(false);
    config.requireProject = JsonFields::member(map, "requireProject") != Json(false);
    config.status = textOrDefault(JsonFields::member(map, "status"), QStringLiteral("0"));
    config.remark = textOrDefault(JsonFields::member(map, "remark"), {});
    return config;
}

Json DesktopWorkerFactoryConfig::toJson() const
{
    return Json{{"factoryName", JsonText::toStd(factoryName)},
                {"enabled", enabled},
                {"requireAudit", requireAudit},
                {"requireProject", requireProject},
                {"status", JsonText::toStd(status)},
                {"remark", JsonText::toStd(remark)}};
}

std::optional<QString> DesktopWorkerFactoryConfig::validate() const
{
    // Trimming serves the test only; the stored name keeps its spaces.
    if (factoryName.trimmed().isEmpty()) {
        return QStringLiteral("未获取到当前租户企业名称，请重新加载设置");
    }
    if (status != QLatin1String("0") && status != QLatin1String("1")) {
        return QStringLiteral("请选择配置状态");
    }
    // A character outside the basic plane, such as most emoji, counts as two units, so 128 of them
    // make 256 and fail.
    if (remark.size() > 255) {
        return QStringLiteral("设置备注不能超过255字");
    }
    return std::nullopt;
}
