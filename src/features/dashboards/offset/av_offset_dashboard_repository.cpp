#include "features/dashboards/offset/av_offset_dashboard_repository.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/session/session_registry.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <exception>
#include <type_traits>

namespace {

const QString viewRefused = QStringLiteral("当前无权查看同行看板，请重新进入");
const QString submitRefused = QStringLiteral("当前无权提交同行冲账");

// The session and rights the repository's calls are bound to.
struct Binding
{
    AvOffsetDashboardRepository::Check canView;
    AvOffsetDashboardRepository::Check canSubmit;
    ManagementDomainScope scope;
    QPointer<SessionRegistry> registry;
    QPointer<ApiClient> client;

    void authorize() const
    {
        const std::optional<ManagementDomainScope> current =
            registry ? registry->managementDomainScope() : std::optional<ManagementDomainScope>();
        if (!current || !(*current == scope) || !canView || !canView() || !client) {
            throw StateError(viewRefused);
        }
    }

    void authorizeWrite() const
    {
        authorize();
        if (!canSubmit || !canSubmit()) {
            throw StateError(submitRefused);
        }
    }
};

// A request between two checks: a failure of the request counts only when the rights still hold, a
// reply after they went is dropped.
QCoro::Task<Json> guardedGet(std::shared_ptr<const Binding> binding, QString path, QueryParameters query)
{
    binding->authorize();
    std::exception_ptr failure;
    Json body;
    try {
        body = co_await binding->client->getRawMap(std::move(path), {}, std::move(query), binding->scope);
    } catch (...) {
        failure = std::current_exception();
    }
    binding->authorize();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return body;
}

QCoro::Task<Json> guardedWrite(std::shared_ptr<const Binding> binding, bool create, QString path, Json body)
{
    binding->authorizeWrite();
    std::exception_ptr failure;
    Json reply;
    try {
        if (create) {
            reply = co_await binding->client->postRawMap(std::move(path), std::move(body), binding->scope);
        } else {
            reply = co_await binding->client->putRawMap(std::move(path), std::move(body), binding->scope);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    binding->authorizeWrite();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return reply;
}

// Every row of a list, page after page, each page checked against the first one's total.
template <typename Row>
QCoro::Task<QList<Row>> readAll(std::shared_ptr<const AvOffsetDashboardApi> api, AvOffsetQuery query)
{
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
            if (identity.isEmpty() || seen.contains(identity)) {
                throw FormatError(QStringLiteral("同行看板数据身份异常"));
            }
            seen.insert(identity);
            rows.append(row);
        }
        if (rows.size() == *expected) {
            co_return rows;
        }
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
    ApiClient *effective = client ? client : &ApiClient::forRealm(SessionRealm::management);
    if (scope.businessDomain() != ManagementBusinessDomain::av ||
        effective->realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("scope"), QStringLiteral("同行看板需要 AV 管理会话"));
    }
    auto binding = std::make_shared<const Binding>(
        Binding{std::move(canView), std::move(canSubmit), std::move(scope), &registry, effective});
    ApiOperations operations;
    operations.rawGet = [binding](QString path, QueryParameters query) {
        return guardedGet(binding, std::move(path), std::move(query));
    };
    operations.rawPost = [binding](QString path, Json body) {
        return guardedWrite(binding, true, std::move(path), std::move(body));
    };
    operations.rawPut = [binding](QString path, Json body) {
        return guardedWrite(binding, false, std::move(path), std::move(body));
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
