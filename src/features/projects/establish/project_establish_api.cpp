/*
 * Sends the establishment form's requests for client profiles and projects and turns the answers
 * into records. Each call awaits its response and hands an unsuccessful one to Envelope::fail with
 * a fallback text for that operation. The two writes build their body with toJson first, so an
 * amount it refuses throws before any request goes out, and they return nothing of what the
 * service stored.
 */
#include "features/projects/establish/project_establish_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"

ProjectEstablishApi::ProjectEstablishApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<QList<InvoiceProfileVo>> ProjectEstablishApi::listInvoiceProfiles() const
{
    QueryParameters query;
    query.append({QStringLiteral("pageNum"), QStringLiteral("1")});
    query.append({QStringLiteral("pageSize"), QStringLiteral("50")});
    query.append({QStringLiteral("status"), QStringLiteral("enabled")});
    const ApiResponse response =
        co_await m_operations.get(QStringLiteral("/erp/selector/invoice-profile/options"), std::move(query));
    if (!response.success) {
        Envelope::fail(response, QStringLiteral("获取客户列表失败"));
    }
    // The list is accepted as the data itself, under "rows" or under "data"; any other shape gives
    // an empty result, not an error.
    Json list = Json::array();
    const Json &data = response.data;
    if (data.is_array()) {
        list = data;
    } else if (data.is_object()) {
        if (data.contains("rows") && data.at("rows").is_array()) {
            list = data.at("rows");
        } else if (data.contains("data") && data.at("data").is_array()) {
            list = data.at("data");
        }
    }
    QList<InvoiceProfileVo> profiles;
    for (const Json &element : list) {
        // Elements that are no objects are skipped, but an object with a mistyped text field makes
        // fromJson throw and ends the whole load.
        if (element.is_object()) {
            profiles.append(InvoiceProfileVo::fromJson(element));
        }
    }
    co_return profiles;
}

QCoro::Task<ErpProjectBo> ProjectEstablishApi::getProject(QString id) const
{
    const ApiResponse response =
        co_await m_operations.get(QStringLiteral("/erp/project/") + encodePathSegment(id), {});
    if (!response.success || !response.data.is_object()) {
        Envelope::fail(response, QStringLiteral("获取项目立项失败"));
    }
    ErpProjectBo record = ErpProjectBo::fromJson(response.data);
    // Blanks around the ids do not matter, but a record without an id is refused: updateProject
    // names its target only by the id in the body, so editing a wrong record would overwrite
    // another project.
    if (!record.projectId || record.projectId->trimmed() != id.trimmed()) {
        throw ApiException(QStringLiteral("项目立项详情与当前业务单据不一致"), std::nullopt, response.code);
    }
    co_return record;
}

QCoro::Task<void> ProjectEstablishApi::createProject(ErpProjectBo record) const
{
    const ApiResponse response = co_await m_operations.post(QStringLiteral("/erp/project"), record.toJson());
    if (!response.success) {
        Envelope::fail(response, QStringLiteral("提交立项失败"));
    }
}

QCoro::Task<void> ProjectEstablishApi::updateProject(ErpProjectBo record) const
{
    const ApiResponse response = co_await m_operations.put(QStringLiteral("/erp/project"), record.toJson());
    if (!response.success) {
        Envelope::fail(response, QStringLiteral("保存项目立项失败"));
    }
}
