/*
 * Turns the read-only requests for personal bonuses into typed results. Each method builds its
 * parameters, awaits the raw GET, then checks and parses the answer, so the caller gets either a
 * whole result or an exception. The list and the total build their parameters from a query and
 * user in the same way, so equal arguments describe the same filter. The project options have a
 * reader of their own because their answer comes in several shapes.
 */
#include "features/finance_reports/desktop_personal_performance_api.h"

#include "core/json_fields.h"
#include "core/net/page_payload.h"

namespace {

// The options of an answer: "data", or its "rows", "records" or "list" when it is an object.
QList<DesktopPersonalPerformanceProject> readProjects(const Json &body)
{
    const int code = checkedResponseCode(body, QStringLiteral("获取个人绩效项目选项失败"));
    const Json *options = &JsonFields::member(body, "data");
    if (options->is_object()) {
        // The first of these names with a non-null value wins, whatever its type: {"rows": null,
        // "records": [...]} reads the records, while an object under "rows" ends the search and
        // fails the array check below. With none of them, the pointer stays on the object and
        // fails there too.
        for (const char *key : {"rows", "records", "list"}) {
            const Json &inner = JsonFields::member(*options, key);
            if (!inner.is_null()) {
                options = &inner;
                break;
            }
        }
    }
    if (!options->is_array()) {
        throw ApiException(QStringLiteral("个人绩效项目选项响应格式异常"), std::nullopt, code);
    }
    // One entry that is no object fails the whole read; none is skipped.
    return readWithResponseCode(code, [options] {
        QList<DesktopPersonalPerformanceProject> projects;
        projects.reserve(qsizetype(options->size()));
        for (const Json &option : *options) {
            if (!option.is_object()) {
                throw FormatError(QStringLiteral("个人绩效项目选项格式异常"));
            }
            projects.append(DesktopPersonalPerformanceProject::fromJson(option));
        }
        return projects;
    });
}

} // namespace

DesktopPersonalPerformanceApi::DesktopPersonalPerformanceApi(ApiOperations::RawGet read)
    : m_read(read ? std::move(read) : ApiOperations::management().rawGet)
{}

QCoro::Task<DesktopPersonalPerformanceListResult>
DesktopPersonalPerformanceApi::list(DesktopPersonalPerformanceQuery query, QString userId) const
{
    // A missing user fails here, before anything is sent.
    QueryParameters parameters = query.toQueryParameters(userId);
    // A copy in the coroutine's frame, so the running request does not depend on this object
    // staying alive; nothing after the await touches a member.
    const ApiOperations::RawGet read = m_read;
    const Json body = co_await read(listPath, std::move(parameters));
    PagePayloadRows<DesktopPersonalPerformanceRow> page = readPagePayloadRows<DesktopPersonalPerformanceRow>(
        body, {QStringLiteral("获取个人绩效列表失败"), QStringLiteral("个人绩效列表响应格式异常"),
               QStringLiteral("个人绩效列表行格式异常")});
    co_return DesktopPersonalPerformanceListResult{std::move(page.rows), page.total};
}

QCoro::Task<DesktopPersonalPerformanceSummary>
DesktopPersonalPerformanceApi::summary(DesktopPersonalPerformanceQuery query, QString userId) const
{
    QueryParameters parameters = query.toQueryParameters(userId);
    const ApiOperations::RawGet read = m_read;
    const Json body = co_await read(summaryPath, std::move(parameters));
    const CheckedDataObject data = checkedDataObject(body, QStringLiteral("获取个人绩效汇总失败"),
                                                     QStringLiteral("个人绩效汇总响应格式异常"));
    co_return readWithResponseCode(
        data.code, [&data] { return DesktopPersonalPerformanceSummary::fromJson(data.data); });
}

QCoro::Task<QList<DesktopPersonalPerformanceProject>> DesktopPersonalPerformanceApi::projects() const
{
    const ApiOperations::RawGet read = m_read;
    QueryParameters parameters;
    parameters.append({QStringLiteral("pageNum"), QStringLiteral("1")});
    parameters.append({QStringLiteral("pageSize"), QStringLiteral("1000")});
    const Json body = co_await read(projectsPath, std::move(parameters));
    co_return readProjects(body);
}
