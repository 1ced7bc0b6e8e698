/*
 * Reads the performance page, summary and project options through one injected GET function and
 * turns each reply into typed values. The repository forwards to the API object, whose methods
 * hand a copy of the read function to the free coroutines above them. A coroutine sends the
 * request, checks the reply's code and shape, then parses it. Because those coroutines own their
 * arguments, a pending request does not depend on the API object staying alive.
 */
#include "features/finance_reports/desktop_financial_performance_api.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/net/page_payload.h"

namespace {

QCoro::Task<DesktopFinancialPerformanceListResult> listWith(ApiOperations::RawGet read,
                                                            DesktopFinancialPerformanceQuery query)
{
    const QueryParameters parameters = query.toQueryParameters();
    const Json body = co_await read(QStringLiteral("/erp/finance/query/worker-performance/list"), parameters);
    // The three messages cover, in order, a failed reply, a reply without a page and a row of the
    // wrong shape.
    const auto page = readPagePayloadRows<DesktopFinancialPerformanceRow>(
        body, {QStringLiteral("获取财务绩效列表失败"), QStringLiteral("财务绩效列表响应格式异常"),
               QStringLiteral("财务绩效列表行格式异常")});
    co_return DesktopFinancialPerformanceListResult{page.rows, page.total};
}

QCoro::Task<DesktopFinancialPerformanceSummary> summaryWith(ApiOperations::RawGet read,
                                                            DesktopFinancialPerformanceQuery query)
{
    const QueryParameters parameters = query.toQueryParameters();
    const Json body =
        co_await read(QStringLiteral("/erp/finance/query/worker-performance/summary"), parameters);
    const CheckedDataObject data = checkedDataObject(body, QStringLiteral("获取财务绩效汇总失败"),
                                                     QStringLiteral("财务绩效汇总响应格式异常"));
    // The lambda may refer to `data` because it is called before the coroutine returns, while its
    // frame still holds the reply.
    co_return readWithResponseCode(
        data.code, [&data] { return DesktopFinancialPerformanceSummary::fromJson(data.data); });
}

// The body's "data", or its "rows", "records" or "list" when it is an object.
const Json &projectItems(const Json &body)
{
    // The result refers into `body`, so the caller must keep the body alive while using it.
    const Json &data = JsonFields::member(body, "data");
    if (data.is_object()) {
        for (const char *key : {"rows", "records", "list"}) {
            // The first key that is not null wins, even if it holds no list. `{"rows": null,
            // "list": [...]}` gives the list, but `{"rows": {}, "list": [...]}` gives the empty
            // object, which `projectsWith` then refuses.
            if (const Json &found = JsonFields::member(data, key); !found.is_null()) {
                return found;
            }
        }
    }
    return data;
}

// Every project on one page.
QueryParameters projectOptionsQuery()
{
    return {{QStringLiteral("pageNum"), QStringLiteral("1")},
            {QStringLiteral("pageSize"), QStringLiteral("1000")}};
}

QList<DesktopFinancialPerformanceProject> projectsOf(const Json &items)
{
    QList<DesktopFinancialPerformanceProject> projects;
    projects.reserve(qsizetype(items.size()));
    for (const Json &item : items) {
        // One bad item fails the whole load; no partial list is returned.
        if (!item.is_object()) {
            throw FormatError(QStringLiteral("财务绩效项目选项格式异常"));
        }
        projects.append(DesktopFinancialPerformanceProject::fromJson(item));
    }
    return projects;
}

QCoro::Task<QList<DesktopFinancialPerformanceProject>> projectsWith(ApiOperations::RawGet read)
{
    const Json body = co_await read(QStringLiteral("/erp/selector/project/options"), projectOptionsQuery());
    // The code is checked before the shape, so a refused request is reported as a failure to load
    // and not as a malformed list.
    const int code = checkedResponseCode(body, QStringLiteral("获取财务绩效项目选项失败"));
    const Json *items = &projectItems(body);
    if (!items->is_array()) {
        throw ApiException(QStringLiteral("财务绩效项目选项响应格式异常"), std::nullopt, code);
    }
    // Parsing runs inside `readWithResponseCode`, together with the reply's code, because
    // `projectsOf` throws a plain FormatError while callers are told to expect an ApiException.
    co_return readWithResponseCode(code, [items] { return projectsOf(*items); });
}

} // namespace

// An empty function selects the management read, so `m_read` is callable whenever that default is.
DesktopFinancialPerformanceApi::DesktopFinancialPerformanceApi(ApiOperations::RawGet read)
    : m_read(read ? std::move(read) : ApiOperations::management().rawGet)
{}

QCoro::Task<DesktopFinancialPerformanceListResult>
DesktopFinancialPerformanceApi::list(DesktopFinancialPerformanceQuery query) const
{
    return listWith(m_read, std::move(query));
}

QCoro::Task<DesktopFinancialPerformanceSummary>
DesktopFinancialPerformanceApi::summary(DesktopFinancialPerformanceQuery query) const
{
    return summaryWith(m_read, std::move(query));
}

QCoro::Task<QList<DesktopFinancialPerformanceProject>> DesktopFinancialPerformanceApi::projects() const
{
    return projectsWith(m_read);
}

DesktopFinancialPerformanceRepository::DesktopFinancialPerformanceRepository(
    DesktopFinancialPerformanceApi api)
    : m_api(std::move(api))
{}

QCoro::Task<DesktopFinancialPerformanceListResult>
DesktopFinancialPerformanceRepository::loadPage(DesktopFinancialPerformanceQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<DesktopFinancialPerformanceSummary>
DesktopFinancialPerformanceRepository::loadSummary(DesktopFinancialPerformanceQuery query) const
{
    return m_api.summary(std::move(query));
}

QCoro::Task<QList<DesktopFinancialPerformanceProject>>
DesktopFinancialPerformanceRepository::loadProjects() const
{
    return m_api.projects();
}
