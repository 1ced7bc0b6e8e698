#include "features/projects/desktop_project_list_api.h"

#include "core/async/on_thread_pool.h"
#include "core/errors.h"
#include "core/json_fields.h"

#include <QtCore/QUrl>

#include <algorithm>

namespace {

bool isSuccessCode(int code)
{
    return code == 0 || code == 200;
}

// A path segment that cannot leave its place in the path, whatever the id holds.
QString pathSegment(const QString &id)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(id));
}

// Pages this long (an export reads a hundred rows at a time) are read on the thread pool, where their
// JSON was decoded: the rows and the release of the JSON tree stay off the GUI thread.
constexpr std::size_t readRowsOnPoolFrom = 64;

DesktopProjectListResult rowsOf(const Json &rows, qint64 total, int code)
{
    DesktopProjectListResult result;
    result.total = total;
    result.rows.reserve(qsizetype(rows.size()));
    try {
        for (const Json &row : rows) {
            if (!row.is_object()) {
                throw FormatError(QStringLiteral("项目列表行格式异常"));
            }
            result.rows.append(DesktopProjectListRow::fromJson(row));
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
    return result;
}

QCoro::Task<DesktopProjectListResult> listWith(ApiOperations::RawGet get, DesktopProjectListQuery query)
{
    Json body = co_await get(QStringLiteral("/erp/project/list"), query.toQueryParameters());
    const int code = Envelope::code(JsonFields::member(body, "code"));
    if (!isSuccessCode(code)) {
        throw ApiException(
            Envelope::message(JsonFields::member(body, "msg"), QStringLiteral("获取项目列表失败")),
            std::nullopt, code);
    }
    const Json &rows = JsonFields::member(body, "rows");
    const std::optional<qint64> total = Envelope::total(JsonFields::member(body, "total"));
    if (!rows.is_array() || !total) {
        throw ApiException(QStringLiteral("项目列表响应格式异常"), std::nullopt, code);
    }
    if (rows.size() < readRowsOnPoolFrom) {
        co_return rowsOf(rows, *total, code);
    }
    QCoro::Task<DesktopProjectListResult> read =
        onThreadPool([body = std::move(body), pageTotal = *total, code] {
            return rowsOf(JsonFields::member(body, "rows"), pageTotal, code);
        });
    co_return co_await std::move(read);
}

QCoro::Task<DesktopProjectDetail> detailWith(ApiOperations::RawGet get, QString projectId)
{
    const QString id = projectId.trimmed();
    if (id.isEmpty()) {
        throw ArgumentError(QStringLiteral("projectId"), QStringLiteral("项目身份不能为空"));
    }
    const Json body = co_await get(QStringLiteral("/erp/project/") + pathSegment(id), {});
    const int code = Envelope::code(JsonFields::member(body, "code"));
    if (!isSuccessCode(code)) {
        throw ApiException(
            Envelope::message(JsonFields::member(body, "msg"), QStringLiteral("获取项目详情失败")),
            std::nullopt, code);
    }
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("项目详情响应格式异常"), std::nullopt, code);
    }
    try {
        DesktopProjectDetail detail = DesktopProjectDetail::fromJson(data);
        if (detail.row.projectId != id) {
            throw FormatError(QStringLiteral("项目详情与当前项目不一致"));
        }
        co_return detail;
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
}

QCoro::Task<void> removeManyWith(ApiOperations::Delete remove, QStringList projectIds)
{
    QStringList ids;
    for (const QString &id : projectIds) {
        const QString trimmed = id.trimmed();
        if (!ids.contains(trimmed)) {
            ids.append(trimmed);
        }
    }
    const bool invalid = ids.isEmpty() || std::any_of(ids.cbegin(), ids.cend(), [](const QString &id) {
                             return id.isEmpty() || id.contains(QLatin1Char(','));
                         });
    if (invalid) {
        throw ArgumentError(QStringLiteral("projectIds"), QStringLiteral("项目身份无效"));
    }
    QStringList encoded;
    for (const QString &id : ids) {
        encoded.append(pathSegment(id));
    }
    const ApiResponse response =
        co_await remove(QStringLiteral("/erp/project/") + encoded.join(QLatin1Char(',')));
    if (!response.success) {
        const QString message = response.message.trimmed();
        throw ApiException(message.isEmpty() ? QStringLiteral("删除项目失败") : response.message,
                           std::nullopt, response.code);
    }
}

} // namespace

DesktopProjectListApi::DesktopProjectListApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<DesktopProjectListResult> DesktopProjectListApi::list(DesktopProjectListQuery query) const
{
    return listWith(m_operations.rawGet, std::move(query));
}

QCoro::Task<DesktopProjectDetail> DesktopProjectListApi::detail(QString projectId) const
{
    return detailWith(m_operations.rawGet, std::move(projectId));
}

QCoro::Task<void> DesktopProjectListApi::remove(QString projectId) const
{
    return removeManyWith(m_operations.del, QStringList{std::move(projectId)});
}

QCoro::Task<void> DesktopProjectListApi::removeMany(QStringList projectIds) const
{
    return removeManyWith(m_operations.del, std::move(projectIds));
}
