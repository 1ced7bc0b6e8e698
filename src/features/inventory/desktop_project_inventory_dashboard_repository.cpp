/*
 * Fetches the in/out dashboard and a project's ledger rows and turns the JSON replies into text
 * maps. load() and ledgers() are plain functions that pass a copy of the shared adapter to
 * coroutines in the unnamed namespace; the copy sits in the coroutine's frame, so a suspended read
 * does not depend on the repository object still existing. Each reply goes through ensureSuccess()
 * first, then a shape check, then rowOf() for its records.
 */
#include "features/inventory/desktop_project_inventory_dashboard_repository.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/text_values.h"
#include "features/project_management/av_project_management_repositories.h"

#include <QtCore/QSet>

#include <limits>

namespace {

const QString dashboardMalformed = QStringLiteral("出入库看板响应格式异常");
const QString dashboardWithoutIdentity = QStringLiteral("出入库看板缺少记录身份");

QCoro::Task<DesktopProjectInventoryDashboardResult>
loadProjectInventoryDashboard(std::shared_ptr<AvProjectManagementRepositories> adapter, QueryParameters query)
{
    // Both start before either is awaited.
    QCoro::Task<Json> listRead = adapter->rawGet(DesktopProjectInventoryDashboardRepository::listPath, query);
    // The query is passed without a move in both calls, because the list and the totals must be
    // read under the same filters.
    QCoro::Task<Json> summaryRead =
        adapter->rawGet(DesktopProjectInventoryDashboardRepository::summaryPath, query);
    const Json list = co_await listRead;
    const Json summary = co_await summaryRead;
    // Both replies have arrived by now; when both carry a failure code, the list's is the one
    // thrown.
    DesktopProjectInventoryDashboardRepository::ensureSuccess(list);
    DesktopProjectInventoryDashboardRepository::ensureSuccess(summary);

    const Json &rows = JsonFields::member(list, "rows");
    bool totalRead = false;
    const qint64 total = JsonText::textOf(JsonFields::member(list, "total")).toLongLong(&totalRead);
    const bool hasTotal = !JsonFields::member(list, "total").is_null() && totalRead;
    // A total below the page's own row count is refused: 3 with ten rows fails, 0 with an empty
    // list passes. Since a size is never below zero, this also refuses a negative total.
    if (!rows.is_array() || !hasTotal || total < qint64(rows.size())) {
        throw FormatError(QStringLiteral("出入库看板列表格式异常"));
    }
    DesktopProjectInventoryDashboardResult result;
    result.total = total;
    QSet<QString> seen;
    for (const Json &row : rows) {
        DesktopProjectInventoryDashboardRow project =
            DesktopProjectInventoryDashboardRepository::rowOf(row, QStringLiteral("projectId"));
        // rowOf() has already refused an empty "projectId", so the duplicate check compares real
        // ids only. The id is a copy and stays usable after the row is moved into the result.
        const QString id = project.value(QStringLiteral("projectId"));
        if (seen.contains(id)) {
            throw FormatError(QStringLiteral("出入库看板项目身份重复"));
        }
        seen.insert(id);
        result.rows.append(std::move(project));
    }
    // No identity key is given, as the totals belong to no single record; an empty object is
    // accepted and yields an empty map.
    result.summary = DesktopProjectInventoryDashboardRepository::rowOf(JsonFields::member(summary, "data"));
    co_return result;
}

QCoro::Task<QList<DesktopProjectInventoryDashboardRow>>
loadProjectInventoryLedgers(std::shared_ptr<AvProjectManagementRepositories> adapter, QString projectId,
                            QueryParameters query)
{
    // The id is joined into the path unescaped, so text such as "12/3" has to be stopped here.
    // Inside a coroutine the exception reaches the caller when the task is awaited.
    if (!isAsciiDigits(projectId)) {
        throw ArgumentError(QStringLiteral("projectId"), QStringLiteral("项目身份无效"), projectId);
    }
    const Json body = co_await adapter->rawGet(QStringLiteral("/av/purchase/inventory/project-dashboard/") +
                                                   projectId + QStringLiteral("/ledgers"),
                                               std::move(query));
    DesktopProjectInventoryDashboardRepository::ensureSuccess(body);
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("出入库明细格式异常"));
    }
    QList<DesktopProjectInventoryDashboardRow> rows;
    for (const Json &row : data) {
        // One unusable row fails the whole read; the rows gathered so far are not returned.
        rows.append(DesktopProjectInventoryDashboardRepository::rowOf(row, QStringLiteral("ledgerId")));
    }
    co_return rows;
}

} // namespace

DesktopProjectInventoryDashboardRepository::DesktopProjectInventoryDashboardRepository(
    std::shared_ptr<AvProjectManagementRepositories> adapter)
    : m_adapter(std::move(adapter))
{}

QCoro::Task<DesktopProjectInventoryDashboardResult>
DesktopProjectInventoryDashboardRepository::load(QueryParameters query) const
{
    return loadProjectInventoryDashboard(m_adapter, std::move(query));
}

QCoro::Task<QList<DesktopProjectInventoryDashboardRow>>
DesktopProjectInventoryDashboardRepository::ledgers(QString projectId, QueryParameters query) const
{
    return loadProjectInventoryLedgers(m_adapter, std::move(projectId), std::move(query));
}

DesktopProjectInventoryDashboardRow
DesktopProjectInventoryDashboardRepository::rowOf(const Json &value, const QString &identityKey)
{
    if (!value.is_object()) {
        throw FormatError(dashboardMalformed);
    }
    DesktopProjectInventoryDashboardRow row;
    for (auto it = value.begin(); it != value.end(); ++it) {
        row.insert(JsonText::toQString(it.key()), JsonText::textOrEmpty(it.value()));
    }
    // value() gives empty text for an absent key, so a missing identity and an empty one end in
    // the same error.
    if (!identityKey.isEmpty() && row.value(identityKey).isEmpty()) {
        throw FormatError(dashboardWithoutIdentity);
    }
    return row;
}

void DesktopProjectInventoryDashboardRepository::ensureSuccess(const Json &body)
{
    const Json &code = JsonFields::member(body, "code");
    // The type is tested before the value because a JSON 200.0 compares equal to 200; with this
    // test neither 200.0 nor the text "200" counts as success.
    const bool integer = code.is_number_integer() || code.is_number_unsigned();
    if (integer && (code == 0 || code == 200)) {
        return;
    }
    const Json &message = JsonFields::member(body, "msg");
    const QString text = message.is_null() ? QString() : JsonText::textOf(message);
    std::optional<int> bodyCode;
    // A code outside int's range is left out rather than narrowed: 3000000000 leaves bodyCode
    // empty, while 500 is passed on.
    if (code.is_number_integer() && code.get<qint64>() >= std::numeric_limits<int>::min() &&
        code.get<qint64>() <= std::numeric_limits<int>::max()) {
        bodyCode = int(code.get<qint64>());
    }
    // Trimming only decides whether the message is blank; a message with content is thrown with
    // its surrounding spaces intact.
    throw ApiException(text.trimmed().isEmpty() ? QStringLiteral("加载出入库看板失败") : text, std::nullopt,
                       bodyCode);
}
