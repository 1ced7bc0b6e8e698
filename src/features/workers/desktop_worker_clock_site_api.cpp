/*
 * Sends the clock-in site and settings requests and turns their replies into values or an
 * ApiException. Reads take the raw body through check first and parse it afterwards, so a refusal
 * by the service is reported before any format problem. Writes get a finished envelope and only
 * have its success tested. The public methods are plain functions that start a coroutine from the
 * anonymous namespace, handing it copies of the operation and the data.
 */
#include "features/workers/desktop_worker_clock_site_api.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "features/workers/worker_management_value_reader.h"

#include <limits>

namespace {

const QString clockSitePath = QStringLiteral("/erp/worker/clock-site");
const QString clockSiteListPath = QStringLiteral("/erp/worker/clock-site/list");
const QString factoryConfigPath = QStringLiteral("/erp/worker/factory-config");

// Number and text are treated alike: 200 and " 200 " both give 200. The range is tested before the
// narrowing, so 3000000000, which fits qint64 but not int, gives no code instead of a wrapped one.
std::optional<int> clockSiteCodeOf(const Json &body)
{
    const Json &code = JsonFields::member(body, "code");
    if (code.is_null()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 parsed = JsonText::textOf(code).trimmed().toLongLong(&ok, 10);
    if (!ok || parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(parsed);
}

// "total" as its text parsed as an integer of at least 0.
std::optional<qint64> clockSiteTotalOf(const Json &value)
{
    // Leaves only numbers and texts to be parsed.
    if (value.is_null() || value.is_boolean() || value.is_object() || value.is_array()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 total = JsonText::textOf(value).trimmed().toLongLong(&ok, 10);
    return ok && total >= 0 ? std::optional<qint64>(total) : std::nullopt;
}

QCoro::Task<DesktopWorkerClockSiteResult> listWith(ApiOperations::RawGet rawGet,
                                                   DesktopWorkerClockSiteQuery query)
{
    const Json body = co_await rawGet(clockSiteListPath, query.toQueryParameters());
    DesktopWorkerClockSiteApi::check(body, QStringLiteral("读取打卡点失败"));
    const Json &rows = JsonFields::member(body, "rows");
    const std::optional<qint64> total = clockSiteTotalOf(JsonFields::member(body, "total"));
    const std::optional<int> code = clockSiteCodeOf(body);
    // An empty page still needs both an array and a total of 0; a missing total is not taken as 0.
    // The code goes along in the exception although check has accepted it, so it can be 0 or 200
    // here.
    if (!rows.is_array() || !total) {
        throw ApiException(QStringLiteral("打卡点列表响应格式异常"), std::nullopt, code);
    }
    DesktopWorkerClockSiteResult result;
    result.total = *total;
    // One bad row fails the whole page, so the rows never disagree with the total without notice.
    // The FormatError becomes an ApiException with the same message, which the controller can
    // show, and is kept as its cause.
    try {
        for (const Json &row : rows) {
            if (!row.is_object()) {
                throw FormatError(QStringLiteral("打卡点记录格式异常"));
            }
            result.rows.append(DesktopWorkerClockSite::fromJson(row));
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
    co_return result;
}

// Shared by create, update and the settings; the caller picks the verb and path through the
// arguments.
QCoro::Task<void> writeSiteWith(ApiOperations::Write write, QString path, Json body)
{
    const ApiResponse response = co_await write(std::move(path), std::move(body));
    DesktopWorkerClockSiteApi::write(response);
}

QCoro::Task<DesktopWorkerFactoryConfig> configWith(ApiOperations::RawGet rawGet)
{
    const Json body = co_await rawGet(factoryConfigPath, {});
    DesktopWorkerClockSiteApi::check(body, QStringLiteral("读取工人端开放设置失败"));
    const Json &data = JsonFields::member(body, "data");
    // No data is a valid answer and is read as an empty object, leaving the defaults to fromJson.
    // A list, text or number is a format error.
    if (!data.is_null() && !data.is_object()) {
        throw ApiException(QStringLiteral("开放设置响应格式异常"), std::nullopt, clockSiteCodeOf(body));
    }
    co_return DesktopWorkerFactoryConfig::fromJson(data.is_null() ? Json::object() : data);
}

} // namespace

DesktopWorkerClockSiteApi::DesktopWorkerClockSiteApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

void DesktopWorkerClockSiteApi::check(const Json &body, const QString &fallback)
{
    // A missing or unreadable code counts as a failure, not as success. With code 500 and a msg of
    // spaces, the exception carries the fallback and 500.
    const std::optional<int> code = clockSiteCodeOf(body);
    if (code && (*code == 0 || *code == 200)) {
        return;
    }
    const Json &msg = JsonFields::member(body, "msg");
    const QString text = msg.is_null() ? QString() : JsonText::textOf(msg);
    throw ApiException(text.trimmed().isEmpty() ? fallback : text, std::nullopt, code);
}

void DesktopWorkerClockSiteApi::write(const ApiResponse &response)
{
    if (response.success) {
        return;
    }
    throw ApiException(response.message.isEmpty() ? QStringLiteral("保存失败") : response.message,
                       std::nullopt, response.code);
}

QCoro::Task<DesktopWorkerClockSiteResult>
DesktopWorkerClockSiteApi::list(DesktopWorkerClockSiteQuery query) const
{
    // The operation is copied into the coroutine's frame, so the task does not depend on this
    // object once it has started.
    return listWith(m_operations.rawGet, std::move(query));
}

QCoro::Task<void> DesktopWorkerClockSiteApi::create(DesktopWorkerClockSite site) const
{
    return writeSiteWith(m_operations.post, clockSitePath, site.toJson());
}

QCoro::Task<void> DesktopWorkerClockSiteApi::update(DesktopWorkerClockSite site) const
{
    // Same path as create; the put and the "siteId" in the body make it an update.
    return writeSiteWith(m_operations.put, clockSitePath, site.toJson());
}

QCoro::Task<DesktopWorkerFactoryConfig> DesktopWorkerClockSiteApi::config() const
{
    return configWith(m_operations.rawGet);
}

QCoro::Task<void> DesktopWorkerClockSiteApi::saveConfig(DesktopWorkerFactoryConfig config) const
{
    return writeSiteWith(m_operations.put, factoryConfigPath, config.toJson());
}
