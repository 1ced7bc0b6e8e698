/*
 * Fetches the av business summary for a period through a reader bound to one session. scoped()
 * builds that reader, and summary() hands it to a free coroutine that checks the range, sends the
 * request, unwraps the envelope and parses the data. A failure at any of these steps reaches the
 * caller as an exception when the task is awaited.
 */
#include "features/dashboards/av_business_dashboard_repository.h"

#include "core/errors.h"
#include "features/av/av_scoped_reader.h"

namespace {

const QString avSummaryPath = QStringLiteral("/av/dashboard/summary");

// The year's digits unpadded, then the two-digit month and day.
QString dayText(const QDateTime &date)
{
    // 5 March 2026 becomes 2026-03-05; the time of day is dropped.
    const QDate day = date.date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Takes the reader by value, so a running request does not depend on the repository object staying
// alive.
QCoro::Task<AvDashboardSummary> avSummaryWith(std::shared_ptr<const AvScopedReader> reader,
                                              std::optional<QDateTime> beginDate,
                                              std::optional<QDateTime> endDate)
{
    // Past the first test both dates are present or both absent, which is why checking beginDate
    // alone is enough before endDate is dereferenced, here and below.
    if (beginDate.has_value() != endDate.has_value() || (beginDate && *endDate < *beginDate)) {
        throw ArgumentError(QStringLiteral("dateRange"), QStringLiteral("请选择有效的日期范围"));
    }
    QueryParameters query;
    if (beginDate) {
        // The period covers whole days: the same day at both ends asks from 00:00:00 to 23:59:59
        // of it. Without dates neither parameter is sent.
        query.append({QStringLiteral("beginDate"), dayText(*beginDate) + QStringLiteral(" 00:00:00")});
        query.append({QStringLiteral("endDate"), dayText(*endDate) + QStringLiteral(" 23:59:59")});
    }
    const Json body = co_await AvScopedReader::get(std::move(reader), avSummaryPath, std::move(query));
    // The body stays a named local because data may refer into it until parsing is done.
    const Json &data = avEnvelopeData(body, QStringLiteral("经营数据读取失败"));
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("AV 经营汇总格式异常"));
    }
    co_return AvDashboardSummary::fromJson(data);
}

} // namespace

std::shared_ptr<AvBusinessDashboardRepository>
AvBusinessDashboardRepository::scoped(Check canRead, ManagementDomainScope scope, SessionRegistry &registry,
                                      ApiClient *client)
{
    auto reader = AvScopedReader::create(std::move(canRead), std::move(scope), registry, client,
                                         {QStringLiteral("经营数据 AV 读取需要 AV 管理会话"), changedText()});
    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<AvBusinessDashboardRepository>(
        new AvBusinessDashboardRepository(std::move(reader)));
}

AvBusinessDashboardRepository::AvBusinessDashboardRepository(std::shared_ptr<AvScopedReader> reader)
    : m_reader(std::move(reader))
{}

AvBusinessDashboardRepository::~AvBusinessDashboardRepository() = default;

QCoro::Task<AvDashboardSummary> AvBusinessDashboardRepository::summary(std::optional<QDateTime> beginDate,
                                                                       std::optional<QDateTime> endDate) const
{
    return avSummaryWith(m_reader, std::move(beginDate), std::move(endDate));
}

bool AvBusinessDashboardRepository::readable() const
{
    return m_reader->readable();
}

QString AvBusinessDashboardRepository::changedText()
{
    return QStringLiteral("经营数据会话或权限已变化，请重新进入");
}
