/*
 * Supplies the customer ranking from the av service behind the general ranking repository
 * interface. list() turns the query into parameters and passes them with the session-bound reader
 * to a free coroutine, which unwraps the envelope and parses the rows. The reader is shared with
 * running requests, so they do not rely on the repository object.
 */
#include "features/dashboards/av_customer_ranking_repository.h"

#include "core/errors.h"
#include "features/av/av_scoped_reader.h"

namespace {

const QString listPath = QStringLiteral("/av/dashboard/customer-rank/list");

QCoro::Task<QList<DesktopCustomerRankingRow>> listWith(std::shared_ptr<const AvScopedReader> reader,
                                                       QueryParameters parameters)
{
    const Json body = co_await AvScopedReader::get(std::move(reader), listPath, std::move(parameters));
    const Json &data = avEnvelopeData(body, QStringLiteral("客户排名读取失败"));
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("AV 客户排名列表格式异常"));
    }
    // All or nothing: the rows are handed out only after the last one has been read, and one bad
    // row fails the list. An empty array gives an empty ranking.
    QList<DesktopCustomerRankingRow> rows;
    for (const Json &element : data) {
        if (!element.is_object()) {
            throw FormatError(QStringLiteral("AV 客户排名行格式异常"));
        }
        rows.append(AvCustomerRankingRow::fromJson(element));
    }
    co_return rows;
}

} // namespace

std::shared_ptr<AvCustomerRankingRepository> AvCustomerRankingRepository::scoped(Check canRead,
                                                                                 ManagementDomainScope scope,
                                                                                 SessionRegistry &registry,
                                                                                 ApiClient *client)
{
    auto reader = AvScopedReader::create(std::move(canRead), std::move(scope), registry, client,
                                         {QStringLiteral("客户排名 AV 读取需要 AV 管理会话"),
                                          QStringLiteral("客户排名会话或权限已变化，请重新进入")});
    return std::shared_ptr<AvCustomerRankingRepository>(new AvCustomerRankingRepository(std::move(reader)));
}

// The base class needs an API object, but list() is overridden to read through m_reader, so it is
// given empty operations.
AvCustomerRankingRepository::AvCustomerRankingRepository(std::shared_ptr<AvScopedReader> reader)
    : DesktopCustomerRankingRepository(DesktopCustomerRankingApi(ApiOperations{}))
    , m_reader(std::move(reader))
{}

AvCustomerRankingRepository::~AvCustomerRankingRepository() = default;

QCoro::Task<QList<DesktopCustomerRankingRow>>
AvCustomerRankingRepository::list(DesktopCustomerRankingQuery query) const
{
    // The query is converted before the coroutine starts, so the task carries plain parameters and
    // no reference to the query.
    QueryParameters parameters = query.toQueryParameters();
    return listWith(m_reader, std::move(parameters));
}

bool AvCustomerRankingRepository::readable() const
{
    return m_reader->readable();
}
