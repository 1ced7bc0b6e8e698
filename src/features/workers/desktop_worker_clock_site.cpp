/*
 * Turns a clock-in site and its list query into the JSON and query parameters of the service, and
 * back. A reply row goes through fromJson, which rejects malformed values with a FormatError,
 * while an edited site passes validate before toJson writes it. Reading is looser than validating:
 * a row without coordinates or with a radius of 0 loads, but cannot be saved until corrected. The
 * helpers at the top hold the rules for nulls, blank texts and numbers.
 */
#include "features/workers/desktop_worker_clock_site.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_query_fields.h"
#include "features/workers/worker_management_value_reader.h"

#include <QtCore/QLocale>

#include <cmath>

namespace {

QString siteTextOf(const Json &value)
{
    return value.is_null() ? QString() : JsonText::textOf(value);
}

// A number as it is, a text read the same in every locale; Qt's parser takes "inf" and "nan", so the
// result is checked for a finite value explicitly.
std::optional<double> readCoordinate(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_number()) {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            throw FormatError(QStringLiteral("打卡点坐标格式异常"));
        }
        return number;
    }
    const QString text = JsonText::textOf(value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number)) {
        throw FormatError(QStringLiteral("打卡点坐标格式异常"));
    }
    return number;
}

// Unlike a coordinate, a radius given as an empty text is an error, not a missing value. " 50 "
// reads as 50, while "50.5" fails and is quoted untrimmed in the message.
std::optional<qint64> readRadius(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    const QString text = JsonText::textOf(value);
    bool ok = false;
    const qint64 radius = text.trimmed().toLongLong(&ok, 10);
    if (!ok) {
        throw FormatError(QStringLiteral("Invalid radix-10 number: ") + text);
    }
    return radius;
}

Json numberOrNull(const std::optional<double> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// A missing value is outside every bound, so validate needs no separate check for an empty
// coordinate. With a bound of 90, both -90 and 90 pass and 90.5 fails.
bool within(const std::optional<double> &value, double bound)
{
    return value && std::isfinite(*value) && *value >= -bound && *value <= bound;
}

// The project only when chosen; the name and the status in every request, empty too, as held.
const DesktopListFilterFields<DesktopWorkerClockSiteQuery> &clockSiteQueryFields()
{
    using Q = DesktopWorkerClockSiteQuery;
    // Built on the first call and shared by all later ones.
    static const DesktopListFilterFields<Q> fields{
        {QStringLiteral("projectId"), &Q::projectId, {}, DesktopListFilterSent::verbatim},
        {QStringLiteral("siteName"), &Q::siteName, {}, DesktopListFilterSent::verbatimAlways},
        {QStringLiteral("status"), &Q::status, {}, DesktopListFilterSent::verbatimAlways},
    };
    return fields;
}

} // namespace

DesktopWorkerClockSite DesktopWorkerClockSite::fromJson(const Json &map)
{
    DesktopWorkerClockSite site;
    site.siteId = readWorkerManagementId(JsonFields::member(map, "siteId"));
    site.projectId = readWorkerManagementId(JsonFields::member(map, "projectId"));
    // Both ids must be there before anything else is read: an empty siteId means a new site
    // elsewhere, so a listed row without one would be created again instead of updated.
    if (site.siteId.isEmpty() || site.projectId.isEmpty()) {
        throw FormatError(QStringLiteral("打卡点缺少记录或项目身份"));
    }
    site.siteName = siteTextOf(JsonFields::member(map, "siteName"));
    site.address = siteTextOf(JsonFields::member(map, "address"));
    site.latitude = readCoordinate(JsonFields::member(map, "latitude"));
    site.longitude = readCoordinate(JsonFields::member(map, "longitude"));
    site.radiusMeter = readRadius(JsonFields::member(map, "radiusMeter"));
    site.status = siteTextOf(JsonFields::member(map, "status"));
    site.remark = siteTextOf(JsonFields::member(map, "remark"));
    return site;
}

Json DesktopWorkerClockSite::toJson() const
{
    Json body = Json::object();
    // Left out for a new site; its presence tells an update's body from a create's.
    if (!siteId.isEmpty()) {
        body["siteId"] = JsonText::toStd(siteId);
    }
    body["projectId"] = JsonText::toStd(projectId);
    body["siteName"] = JsonText::toStd(siteName);
    body["address"] = JsonText::toStd(address);
    body["latitude"] = numberOrNull(latitude);
    body["longitude"] = numberOrNull(longitude);
    body["radiusMeter"] = radiusMeter ? Json(*radiusMeter) : Json(nullptr);
    body["status"] = JsonText::toStd(status);
    body["remark"] = JsonText::toStd(remark);
    return body;
}

std::optional<QString> DesktopWorkerClockSite::validate() const
{
    // The checks run in this order and stop at the first failure, so the user gets one message at
    // a time. Texts are trimmed only for the test; the stored values keep their spaces.
    if (projectId.trimmed().isEmpty()) {
        return QStringLiteral("请选择项目");
    }
    if (siteName.trimmed().isEmpty()) {
        return QStringLiteral("请输入打卡点名称");
    }
    if (!within(latitude, 90)) {
        return QStringLiteral("请填写有效纬度（-90～90）");
    }
    if (!within(longitude, 180)) {
        return QStringLiteral("请填写有效经度（-180～180）");
    }
    // Covers a missing radius as well as 0 and negative ones; 1 is the smallest accepted.
    if (!radiusMeter || *radiusMeter < 1) {
        return QStringLiteral("允许半径必须是大于0的整数");
    }
    if (status != QLatin1String("0") && status != QLatin1String("1")) {
        return QStringLiteral("请选择状态");
    }
    // Characters outside the basic plane take two units each, so 150 such emoji just fit and 151
    // count as 302 and fail.
    if (remark.size() > 300) {
        return QStringLiteral("打卡点备注不能超过300字");
    }
    return std::nullopt;
}

// Works on a copy, so the caller's query keeps its own page.
DesktopWorkerClockSiteQuery DesktopWorkerClockSiteQuery::atPage(int page, std::optional<int> size) const
{
    DesktopWorkerClockSiteQuery copy = *this;
    copy.pageNum = page;
    if (size) {
        copy.pageSize = *size;
    }
    return copy;
}

QueryParameters DesktopWorkerClockSiteQuery::toQueryParameters() const
{
    return clockSiteQueryFields().parameters(*this);
}
