/*
 * Gives callers the dashboard's reads and saves on top of an API object. Single reads and both
 * saves are passed straight on, while the project and payable lists are gathered page by page by
 * one coroutine template that checks the pages against each other. The scoped factory wraps a
 * session-bound reader into the get, post and put operations the API object runs on, so the rights
 * checks sit below this class and its methods do none themselves.
 */
#include "features/dashboards/offset/av_offset_dashboard_repository.h"

#include "core/errors.h"
#include "features/av/av_scoped_reader.h"

#include <QtCore/QSet>

#include <exception>
#include <type_traits>

namespace {

// Every row of a list, page after page, each page checked against the first one's total.
template <typename Row>
QCoro::Task<QList<Row>> readAll(std::shared_ptr<const AvOffsetDashboardApi> api, AvOffsetQuery query)
{
    // The API pointer and the query are by-value parameters, so the coroutine owns both across
    // each co_await, even if the repository is destroyed meanwhile.
    QList<Row> rows;
    QSet<QString> seen;
    std::optional<qint64> expected;
    for (int pageNum = 1;; ++pageNum) {
        AvOffsetPage<Row> page;
        if constexpr (std::is_same_v<Row, AvOffsetProject>) {
            page = co_await api->projects(query, pageNum, AvOffsetDashboardRepository::listPageSize);
        } else {
            page = co_await api->payables(query, pageNum, AvOffsetDashboardRepository::listPageSize);
        }
        // With a total of 450 and 200 rows a page, the reads bring 200, 200 and 50 rows; a second
        // page that reports 451 stops the read.
        if (!expected) {
            expected = page.total;
        } else if (page.total != *expected) {
            throw StateError(QStringLiteral("查询期间数据已变化，请重试"));
        }
        for (const Row &row : std::as_const(page.rows)) {
            QString identity;
            if constexpr (std::is_same_v<Row, AvOffsetProject>) {
                identity = row.projectId;
            } else {
                identity = row.recordKey;
            }
            // A row that slips onto the next page between two reads shows up twice while the total
            // may stay the same, so the total check alone would not notice it.
            if (identity.isEmpty() || seen.contains(identity)) {
                throw FormatError(QStringLiteral("同行看板数据身份异常"));
            }
            seen.insert(identity);
            rows.append(row);
        }
        // This test must come before the empty-page test below: a total of zero with an empty
        // first page is a complete, empty list.
        if (rows.size() == *expected) {
            co_return rows;
        }
        // The loop has no page limit of its own; failing on an empty page is what ends it when the
        // rows stop short of the total.
        if (rows.size() > *expected || page.rows.isEmpty()) {
            throw StateError(QStringLiteral("同行看板数据不完整，请重试"));
        }
    }
}

} // namespace

AvOffsetDashboardRepository AvOffsetDashboardRepository::scoped(Check canView, Check canSubmit,
                                                                ManagementDomainScope scope,
                                                                SessionRegistry &registry, ApiClient *client)
{
    AvScopedReadTexts texts;
    texts.needsAvSession = QStringLiteral("同行看板需要 AV 管理会话");
    texts.changed = QStringLiteral("当前无权查看同行看板，请重新进入");
    texts.writeRefused = QStringLiteral("当前无权提交同行冲账");
    // Each of the three operations below captures this shared pointer, so the reader lives as long
    // as any of them does.
    std::shared_ptr<const AvScopedReader> reader = AvScopedReader::create(
        std::move(canView), std::move(scope), registry, client, std::move(texts), std::move(canSubmit));
    ApiOperations operations;
    operations.rawGet = [reader](QString path, QueryParameters query) {
        return AvScopedReader::get(reader, std::move(path), std::move(query));
    };
    operations.rawPost = [reader](QString path, Json body) {
        return AvScopedReader::post(reader, std::move(path), std::move(body));
    };
    operations.rawPut = [reader](QString path, Json body) {
        return AvScopedReader::put(reader, std::move(path), std::move(body));
    };
    return AvOffsetDashboardRepository(std::move(operations));
}

AvOffsetDashboardRepository::AvOffsetDashboardRepository(ApiOperations operations)
    : m_api(std::make_shared<const AvOffsetDashboardApi>(std::move(operations)))
{}

QCoro::Task<AvOffsetSummary> AvOffsetDashboardRepository::summary(AvOffsetQuery query) const
{
    return m_api->summary(std::move(query));
}

QCoro::Task<QList<AvOffsetProject>> AvOffsetDashboardRepository::projects(AvOffsetQuery query) const
{
    return readAll<AvOffsetProject>(m_api, std::move(query));
}

QCoro::Task<QList<AvOffsetPayable>> AvOffsetDashboardRepository::payables(AvOffsetQuery query) const
{
    return readAll<AvOffsetPayable>(m_api, std::move(query));
}

QCoro::Task<AvOffsetPage<AvOffsetRecord>> AvOffsetDashboardRepository::records(int page) const
{
    return m_api->records(page);
}

QCoro::Task<AvOffsetRecord> AvOffsetDashboardRepository::detail(QString offsetId) const
{
    return m_api->detail(std::move(offsetId));
}

QCoro::Task<QString> AvOffsetDashboardRepository::update(AvOffsetUpdateCommand command) const
{
    return m_api->update(std::move(command));
}

QCoro::Task<QString> AvOffsetDashboardRepository::submit(AvOffsetSubmitCommand command) const
{
    return m_api->submit(std::move(command));
}
