/*
 * Sends the cost entry form's requests and turns the answers into typed options and entries. Each
 * public method puts together a path, a query or body and a failure text, then hands them with one
 * operation of m_operations to a coroutine in the anonymous namespace. That coroutine awaits the
 * response, has Envelope::ensureSuccess judge it, and only then looks at the data. The coroutines
 * take their arguments by value, so a suspended task refers neither to the api object nor to the
 * caller's strings.
 */
#include "features/cost_entries/project_cost_entry_api.h"

#include "core/errors.h"
#include "core/files/path_segments.h"

namespace {

const QString selectable = QStringLiteral("selectable");

QueryParameters enabledQuery()
{
    return {{QStringLiteral("status"), QStringLiteral("enabled")}};
}

// Leaves the parameter out for a blank keyword instead of sending an empty filter; "  abc " is
// sent as "abc" and "   " adds nothing.
void putKeyword(QueryParameters &query, const QString &key, const QString &keyword)
{
    if (!keyword.trimmed().isEmpty()) {
        query.append({key, keyword.trimmed()});
    }
}

// Only null counts as an empty list. Any other value that is not an array throws, so a malformed
// answer is not mistaken for a list without options. Of [{...}, 5, null] just the first element
// reaches Option::fromJson.
template <typename Option>
QList<Option> readOptionList(const Json &data)
{
    QList<Option> options;
    if (data.is_null()) {
        return options;
    }
    if (!data.is_array()) {
        throw ApiException(QStringLiteral("选项响应格式错误"));
    }
    for (const Json &element : data) {
        if (element.is_object()) {
            options.append(Option::fromJson(element));
        }
    }
    return options;
}

template <typename Option>
QCoro::Task<QList<Option>> fetchList(ApiOperations::Get get, QString path, QueryParameters query,
                                     QString fallback)
{
    const ApiResponse response = co_await get(std::move(path), std::move(query));
    // Checked before the data is read, so an unsuccessful answer is reported as that and not as a
    // malformed list.
    Envelope::ensureSuccess(response, fallback);
    co_return readOptionList<Option>(response.data);
}

QCoro::Task<CostEntryProjectOption> fetchProject(ApiOperations::Get get, QString projectId)
{
    // The id becomes part of the path, so it is encoded to remain one segment whatever characters
    // it holds.
    const ApiResponse response =
        co_await get(QStringLiteral("/erp/selector/project/data-scope/") + encodePathSegment(projectId), {});
    Envelope::ensureSuccess(response, QStringLiteral("获取项目详情失败"));
    if (!response.data.is_object()) {
        throw ApiException(QStringLiteral("项目详情响应格式错误"), std::nullopt, response.code);
    }
    co_return CostEntryProjectOption::fromJson(response.data);
}

QCoro::Task<ProjectCostEntrySubmitBo> fetchDetail(ApiOperations::Get get, QString costEntryId)
{
    const ApiResponse response =
        co_await get(QStringLiteral("/erp/project/cost-entry/") + encodePathSegment(costEntryId), {});
    Envelope::ensureSuccess(response, QStringLiteral("获取成本录入失败"));
    if (!response.data.is_object()) {
        throw ApiException(QStringLiteral("成本录入详情响应格式错误"), std::nullopt, response.code);
    }
    ProjectCostEntrySubmitBo entry = ProjectCostEntrySubmitBo::fromJson(response.data);
    // Compares the ids trimmed: asking for " 42 " accepts "42". An answer without an id counts as
    // an empty one and is refused when a non-blank id was asked for.
    if (entry.costEntryId.value_or(QString()).trimmed() != costEntryId.trimmed()) {
        throw ApiException(QStringLiteral("成本录入详情与当前业务单据不一致"), std::nullopt, response.code);
    }
    co_return entry;
}

QCoro::Task<void> sendEntry(ApiOperations::Write write, Json body, QString fallback)
{
    const ApiResponse response = co_await write(QStringLiteral("/erp/project/cost-entry"), std::move(body));
    Envelope::ensureSuccess(response, fallback);
}

} // namespace

ProjectCostEntryApi::ProjectCostEntryApi()
    : m_operations(ApiOperations::management())
{}

ProjectCostEntryApi::ProjectCostEntryApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<QList<CostEntryTypeOption>> ProjectCostEntryApi::listCostTypes(CostEntryType entryType) const
{
    // Two filters go out together: the enabled status and the code of the entry type, so a list
    // read for one entry type has to be read again for the other.
    QueryParameters query = enabledQuery();
    query.append({QStringLiteral("entryType"), costEntryTypeCode(entryType)});
    return fetchList<CostEntryTypeOption>(m_operations.get,
                                          QStringLiteral("/erp/base/cost-entry-type/options"),
                                          std::move(query), QStringLiteral("获取成本类型失败"));
}

QCoro::Task<QList<CostEntryProjectOption>> ProjectCostEntryApi::listProjects(QString keyword) const
{
    // Projects are narrowed by "selectable" and not by the enabled status that the cost type and
    // supplier lists send.
    QueryParameters query = {{selectable, QStringLiteral("true")}};
    putKeyword(query, QStringLiteral("projectName"), keyword);
    return fetchList<CostEntryProjectOption>(m_operations.get,
                                             QStringLiteral("/erp/selector/project/data-scope/options"),
                                             std::move(query), QStringLiteral("获取项目列表失败"));
}

QCoro::Task<CostEntryProjectOption> ProjectCostEntryApi::getProject(QString projectId) const
{
    return fetchProject(m_operations.get, std::move(projectId));
}

QCoro::Task<QList<CostEntrySupplierOption>> ProjectCostEntryApi::listSuppliers(QString keyword) const
{
    QueryParameters query = enabledQuery();
    putKeyword(query, QStringLiteral("partnerName"), keyword);
    return fetchList<CostEntrySupplierOption>(m_operations.get,
                                              QStringLiteral("/erp/selector/supplier/options"),
                                              std::move(query), QStringLiteral("获取供应商列表失败"));
}

QCoro::Task<ProjectCostEntrySubmitBo> ProjectCostEntryApi::getDetail(QString costEntryId) const
{
    return fetchDetail(m_operations.get, std::move(costEntryId));
}

QCoro::Task<void> ProjectCostEntryApi::create(ProjectCostEntrySubmitBo entry) const
{
    // The JSON is made here, before the coroutine starts, so the task carries its own body and
    // needs nothing of `entry` later.
    return sendEntry(m_operations.post, entry.toJson(), QStringLiteral("成本录入提交失败"));
}

QCoro::Task<void> ProjectCostEntryApi::update(ProjectCostEntrySubmitBo entry) const
{
    return sendEntry(m_operations.put, entry.toJson(), QStringLiteral("保存成本录入失败"));
}
