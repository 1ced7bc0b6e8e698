#include "features/cost_entries/desktop_project_cost_entry_list_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"

#include <algorithm>

namespace {

const QString listPath = QStringLiteral("/erp/project/cost-entry/list");
const QString summaryPath = QStringLiteral("/erp/project/cost-entry/personal-summary");
const QString entryPrefix = QStringLiteral("/erp/project/cost-entry/");
const QString costTypeOptionsPath = QStringLiteral("/erp/base/cost-entry-type/options");

// The body's code; a failed one throws with "msg", else the operation's own text.
int checkedCode(const Json &body, const QString &fallback)
{
    const int code = Envelope::code(JsonFields::member(body, "code"));
    if (code != 0 && code != 200) {
        throw ApiException(Envelope::message(JsonFields::member(body, "msg"), fallback), std::nullopt, code);
    }
    return code;
}

QCoro::Task<DesktopProjectCostEntryListResult> listWith(ApiOperations::RawGet get,
                                                        DesktopProjectCostEntryListQuery query)
{
    const Json body = co_await get(listPath, query.toQueryParameters());
    const int code = checkedCode(body, QStringLiteral("获取成本录入列表失败"));
    const Json &rows = JsonFields::member(body, "rows");
    const std::optional<qint64> total = Envelope::total(JsonFields::member(body, "total"));
    if (!rows.is_array() || !total) {
        throw ApiException(QStringLiteral("成本录入列表响应格式异常"), std::nullopt, code);
    }
    DesktopProjectCostEntryListResult result;
    result.total = *total;
    result.rows.reserve(qsizetype(rows.size()));
    try {
        for (const Json &row : rows) {
            if (!row.is_object()) {
                throw FormatError(QStringLiteral("成本录入列表行格式异常"));
            }
            result.rows.append(DesktopProjectCostEntryListRow::fromJson(row));
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
    co_return result;
}

QCoro::Task<Decimal> summaryWith(ApiOperations::RawGet get, DesktopProjectCostEntryListQuery query)
{
    const Json body = co_await get(summaryPath, query.toQueryParameters());
    const int code = checkedCode(body, QStringLiteral("获取个人成本录入汇总失败"));
    // A number is read from its shortest text, so 0.1 stays 0.1; a text is read trimmed.
    const std::optional<Decimal> total = Decimal::fromJson(JsonFields::member(body, "data"));
    if (!total) {
        throw ApiException(QStringLiteral("个人成本录入汇总响应格式异常"), std::nullopt, code);
    }
    co_return *total;
}

QCoro::Task<ProjectCostEntryBusinessDetailVo> detailWith(ApiOperations::RawGet get, QString costEntryId)
{
    const QString id = costEntryId.trimmed();
    if (id.isEmpty()) {
        throw ArgumentError(QStringLiteral("costEntryId"), QStringLiteral("成本录入身份不能为空"));
    }
    const Json body = co_await get(entryPrefix + encodePathSegment(id), {});
    checkedCode(body, QStringLiteral("获取成本录入详情失败"));
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("成本录入详情响应格式异常"));
    }
    ProjectCostEntryBusinessDetailVo detail = ProjectCostEntryBusinessDetailVo::fromJson(data);
    if (detail.costEntryId.value_or(QString()).trimmed() != id) {
        throw ApiException(QStringLiteral("成本录入详情与当前记录不一致"));
    }
    co_return detail;
}

QCoro::Task<QList<CostEntryTypeOption>> costTypeOptionsWith(ApiOperations::RawGet get)
{
    QueryParameters enabled;
    enabled.append({QStringLiteral("status"), QStringLiteral("enabled")});
    const Json body = co_await get(costTypeOptionsPath, std::move(enabled));
    const int code = checkedCode(body, QStringLiteral("获取成本类型失败"));
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_array()) {
        throw ApiException(QStringLiteral("成本类型响应格式异常"), std::nullopt, code);
    }
    QList<CostEntryTypeOption> options;
    options.reserve(qsizetype(data.size()));
    try {
        for (const Json &option : data) {
            if (!option.is_object()) {
                throw FormatError(QStringLiteral("成本类型选项格式异常"));
            }
            options.append(CostEntryTypeOption::fromJson(option));
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
    co_return options;
}

QCoro::Task<void> removeManyWith(ApiOperations::Delete remove, QStringList costEntryIds)
{
    QStringList ids;
    for (const QString &id : costEntryIds) {
        const QString trimmed = id.trimmed();
        if (!ids.contains(trimmed)) {
            ids.append(trimmed);
        }
    }
    // A dot segment would address another route once the path is read, so it is no id either.
    const bool invalid = ids.isEmpty() || std::any_of(ids.cbegin(), ids.cend(), [](const QString &id) {
                             return id.isEmpty() || id.contains(QLatin1Char(',')) ||
                                    id == QLatin1String(".") || id == QLatin1String("..");
                         });
    if (invalid) {
        throw ArgumentError(QStringLiteral("costEntryIds"), QStringLiteral("成本录入身份无效"));
    }
    QStringList encoded;
    for (const QString &id : ids) {
        encoded.append(encodePathSegment(id));
    }
    const ApiResponse response = co_await remove(entryPrefix + encoded.join(QLatin1Char(',')));
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? QStringLiteral("删除成本录入失败") : response.message,
                           std::nullopt, response.code);
    }
}

} // namespace

DesktopProjectCostEntryListApi::DesktopProjectCostEntryListApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<DesktopProjectCostEntryListResult>
DesktopProjectCostEntryListApi::list(DesktopProjectCostEntryListQuery query) const
{
    return listWith(m_operations.rawGet, std::move(query));
}

QCoro::Task<Decimal>
DesktopProjectCostEntryListApi::personalSummary(DesktopProjectCostEntryListQuery query) const
{
    return summaryWith(m_operations.rawGet, std::move(query));
}

QCoro::Task<ProjectCostEntryBusinessDetailVo>
DesktopProjectCostEntryListApi::detail(QString costEntryId) const
{
    return detailWith(m_operations.rawGet, std::move(costEntryId));
}

QCoro::Task<QList<CostEntryTypeOption>> DesktopProjectCostEntryListApi::costTypeOptions() const
{
    return costTypeOptionsWith(m_operations.rawGet);
}

QCoro::Task<void> DesktopProjectCostEntryListApi::remove(QString costEntryId) const
{
    return removeManyWith(m_operations.del, QStringList{std::move(costEntryId)});
}

QCoro::Task<void> DesktopProjectCostEntryListApi::removeMany(QStringList costEntryIds) const
{
    return removeManyWith(m_operations.del, std::move(costEntryIds));
}
