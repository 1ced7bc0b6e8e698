/*
 * Loads the options, stored entries and attachments for cost entries, and uploads files and saves
 * entries. The public loaders and writers hand over to free coroutines that take the shared
 * Context by value, so a running call does not depend on the repository object. Option reads go
 * through fetchData and rely on the adapter's get, while edit loads, uploads and saves add their
 * own session and right checks. A failed envelope becomes an ApiException before its data is
 * decoded, and both saves shape their body through payload.
 */
#include "features/cost_entries/av_project_cost_entry_repository.h"

#include "core/errors.h"
#include "core/files/oss_resource_api.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "features/project_management/av_project_management_repositories.h"

struct AvProjectCostEntryRepository::Context
{
    AvProjectManagementRepositories *adapter = nullptr;
    RightCheck canCreate;
    RightCheck canEdit;
    // Held by the calls through the context, so the adapter outlives a shell released meanwhile.
    std::shared_ptr<AvProjectManagementRepositories> keptAdapter;

    bool mayCreate() const { return canCreate && canCreate(); }
    bool mayEdit() const { return canEdit && canEdit(); }

    void requireEdit() const
    {
        if (!mayEdit()) {
            throw StateError(QStringLiteral("当前无成本录入修改权限"));
        }
    }
};

namespace {

using Context = AvProjectCostEntryRepository::Context;
using ContextPtr = std::shared_ptr<const Context>;

// The av envelope: the server's message as sent, even when it is empty.
void ensureSuccess(const ApiResponse &response)
{
    if (!response.success) {
        throw ApiException(response.message, std::nullopt, response.code);
    }
}

// One bad element fails the whole list instead of being skipped; an empty array is valid and gives
// an empty list.
template <typename Option>
QList<Option> readList(const Json &data)
{
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("选项响应格式错误"));
    }
    QList<Option> options;
    for (const Json &element : data) {
        if (!element.is_object()) {
            throw FormatError(QStringLiteral("选项响应格式错误"));
        }
        options.append(Option::fromJson(element));
    }
    return options;
}

// Takes the context by value: the copy in the coroutine frame keeps it, and an adapter it shares,
// alive until the reply is in.
QCoro::Task<Json> fetchData(ContextPtr context, QString path, QueryParameters query)
{
    const ApiResponse response = co_await context->adapter->get(std::move(path), std::move(query));
    ensureSuccess(response);
    co_return response.data;
}

template <typename Option>
QCoro::Task<QList<Option>> fetchList(ContextPtr context, QString path, QueryParameters query)
{
    const Json data = co_await fetchData(context, std::move(path), std::move(query));
    co_return readList<Option>(data);
}

// Only page 1 is asked for and no caller goes on to page 2, so pageSize is also the most options
// requested: 500 for cost types, 200 for peers.
QueryParameters pagedEnabled(int pageSize)
{
    return {{QStringLiteral("pageNum"), QStringLiteral("1")},
            {QStringLiteral("pageSize"), QString::number(pageSize)},
            {QStringLiteral("status"), QStringLiteral("enabled")}};
}

QCoro::Task<QList<CostEntryTypeOption>> fetchCostTypes(ContextPtr context, CostEntryType entryType)
{
    // The query does not carry the entry type, so the narrowing happens below, keeping the order
    // of the reply.
    const QList<CostEntryTypeOption> all = co_await fetchList<CostEntryTypeOption>(
        context, QStringLiteral("/erp/base/cost-entry-type/options"), pagedEnabled(500));
    const QString code = costEntryTypeCode(entryType);
    QList<CostEntryTypeOption> usable;
    for (const CostEntryTypeOption &option : all) {
        // A reserve-fund loan is booked under either entry type.
        if (option.entryType == code || option.isReserveLoan()) {
            usable.append(option);
        }
    }
    co_return usable;
}

QCoro::Task<CostEntryProjectOption> fetchProject(ContextPtr context, QString projectId)
{
    const Json data = co_await fetchData(
        context, QStringLiteral("/av/selector/project/data-scope/") + encodePathSegment(projectId), {});
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("项目详情响应格式异常"));
    }
    CostEntryProjectOption project = CostEntryProjectOption::fromJson(data);
    // Keeps another project's data from being returned: asking for "7" and getting "8" throws. The
    // comparison is exact, without trimming, so a projectId with stray spaces does not match.
    if (project.id != projectId) {
        throw StateError(QStringLiteral("项目详情与选择的项目不一致"));
    }
    co_return project;
}

QCoro::Task<ProjectCostEntrySubmitBo> fetchForEdit(ContextPtr context, QString costEntryId)
{
    context->adapter->ensureCurrent();
    context->requireEdit();
    const ApiResponse response = co_await context->adapter->get(
        QStringLiteral("/av/project/cost-entry/") + encodePathSegment(costEntryId), {});
    // A right withdrawn while the read ran refuses what it brought.
    context->requireEdit();
    ensureSuccess(response);
    if (!response.data.is_object()) {
        throw StateError(QStringLiteral("成本录入详情响应格式异常"));
    }
    ProjectCostEntrySubmitBo entry = ProjectCostEntrySubmitBo::fromJson(response.data);
    // Both sides are trimmed, so " 42" matches "42". A reply without an id compares as empty text
    // and is refused for any requested id that is not blank.
    if (entry.costEntryId.value_or(QString()).trimmed() != costEntryId.trimmed()) {
        throw StateError(QStringLiteral("成本录入详情与当前单据不一致"));
    }
    co_return entry;
}

QCoro::Task<QList<UploadResult>> fetchAttachments(ContextPtr context, QString ids)
{
    // This request does not go through the adapter's get, so the session is checked by hand on
    // both sides of it.
    context->adapter->ensureCurrent();
    const OssResourceApi resources(context->adapter->client());
    QList<UploadResult> entries = co_await resources.listByIds(std::move(ids), context->adapter->scope());
    context->adapter->ensureCurrent();
    co_return entries;
}

QCoro::Task<OssUploadResult> sendUpload(ContextPtr context, QString localPath, QString fileName)
{
    context->adapter->ensureCurrent();
    // Either right is enough, since the upload itself does not say whether the entry is new or
    // being changed.
    if (!context->mayCreate() && !context->mayEdit()) {
        throw StateError(QStringLiteral("当前无成本录入写入权限"));
    }
    const ApiOperations operations = ApiOperations::of(context->adapter->client(), context->adapter->scope());
    // fileName is copied, not moved like localPath, because it is needed again below as the name
    // to fall back on.
    const ApiResponse response =
        co_await operations.multipart(QStringLiteral("/resource/oss/upload"), std::move(localPath), fileName);
    // The session is checked before the envelope, so a change during the upload is told ahead of a
    // server refusal.
    context->adapter->ensureCurrent();
    ensureSuccess(response);
    const JsonFields fields(response.data);
    const std::optional<QString> ossId = fields.nonEmptyText("ossId");
    if (!response.data.is_object() || !ossId) {
        throw StateError(QStringLiteral("附件上传返回格式异常"));
    }
    OssUploadResult result;
    result.ossId = *ossId;
    result.url = fields.text("url");
    result.fileName = fields.optionalText("fileName").value_or(fileName);
    co_return result;
}

// POST creates an entry, PUT replaces a stored one.
QString costEntrySavePath()
{
    return QStringLiteral("/av/project/cost-entry/save");
}

QCoro::Task<void> sendCreate(ContextPtr context, ProjectCostEntrySubmitBo entry)
{
    context->adapter->ensureCurrent();
    if (!context->mayCreate()) {
        throw StateError(QStringLiteral("当前无新增成本录入权限"));
    }
    // payload throws on incomplete input before anything is sent, so such an entry never reaches
    // the server.
    Json body = AvProjectCostEntryRepository::payload(entry);
    const ApiResponse response = co_await context->adapter->postSave(costEntrySavePath(), std::move(body));
    ensureSuccess(response);
}

QCoro::Task<void> sendUpdate(ContextPtr context, ProjectCostEntrySubmitBo entry)
{
    context->adapter->ensureCurrent();
    context->requireEdit();
    // Both saves use one path without an id in it, so the entry itself must name the stored one; a
    // blank id is stopped here, before the PUT.
    if (entry.costEntryId.value_or(QString()).trimmed().isEmpty()) {
        throw StateError(QStringLiteral("修改缺少成本录入单号"));
    }
    Json body = AvProjectCostEntryRepository::payload(entry);
    const ApiResponse response = co_await context->adapter->putSave(costEntrySavePath(), std::move(body));
    ensureSuccess(response);
    // Here the server's refusal is told first, the reverse of sendUpload. A session change after
    // an accepted PUT still fails the call, although the entry may be stored.
    context->adapter->ensureCurrent();
}

QueryParameters supplierQuery(const QString &keyword)
{
    // A blank keyword sends only the status filter; " ab " is sent as partnerName "ab".
    QueryParameters query = {{QStringLiteral("status"), QStringLiteral("enabled")}};
    if (!keyword.trimmed().isEmpty()) {
        query.append({QStringLiteral("partnerName"), keyword.trimmed()});
    }
    return query;
}

bool isMissing(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null();
}

} // namespace

// keptAdapter stays empty on this path, so the caller must keep the adapter alive until each
// started call has ended; the constructor below shares ownership instead.
AvProjectCostEntryRepository::AvProjectCostEntryRepository(AvProjectManagementRepositories &adapter,
                                                           RightCheck canCreate, RightCheck canEdit)
    : m_context(
          std::make_shared<const Context>(Context{&adapter, std::move(canCreate), std::move(canEdit), {}}))
{}

AvProjectCostEntryRepository::AvProjectCostEntryRepository(
    std::shared_ptr<AvProjectManagementRepositories> adapter, RightCheck canCreate, RightCheck canEdit)
    : m_context(std::make_shared<const Context>(
          Context{adapter.get(), std::move(canCreate), std::move(canEdit), adapter}))
{}

QCoro::Task<QList<CostEntryTypeOption>> AvProjectCostEntryRepository::loadCostTypes(CostEntryType entryType)
{
    return fetchCostTypes(m_context, entryType);
}

QCoro::Task<QList<CostEntryProjectOption>> AvProjectCostEntryRepository::loadProjects()
{
    return fetchList<CostEntryProjectOption>(m_context,
                                             QStringLiteral("/av/selector/project/data-scope/options"),
                                             {{QStringLiteral("selectable"), QStringLiteral("true")}});
}

QCoro::Task<CostEntryProjectOption> AvProjectCostEntryRepository::loadProject(QString projectId)
{
    return fetchProject(m_context, std::move(projectId));
}

QCoro::Task<QList<CostEntrySupplierOption>> AvProjectCostEntryRepository::loadSuppliers(QString keyword)
{
    return fetchList<CostEntrySupplierOption>(m_context, QStringLiteral("/av/selector/supplier/options"),
                                              supplierQuery(keyword));
}

QCoro::Task<QList<CostEntryPeerOption>> AvProjectCostEntryRepository::loadPeers()
{
    return fetchList<CostEntryPeerOption>(m_context, QStringLiteral("/av/selector/invoice-profile/options"),
                                          pagedEnabled(200));
}

QCoro::Task<ProjectCostEntrySubmitBo> AvProjectCostEntryRepository::loadForEdit(QString costEntryId)
{
    return fetchForEdit(m_context, std::move(costEntryId));
}

QCoro::Task<QList<UploadResult>> AvProjectCostEntryRepository::loadAttachments(QString ids)
{
    return fetchAttachments(m_context, std::move(ids));
}

QCoro::Task<OssUploadResult> AvProjectCostEntryRepository::uploadAttachment(QString localPath,
                                                                            QString fileName)
{
    return sendUpload(m_context, std::move(localPath), std::move(fileName));
}

QCoro::Task<void> AvProjectCostEntryRepository::create(ProjectCostEntrySubmitBo entry)
{
    return sendCreate(m_context, std::move(entry));
}

QCoro::Task<void> AvProjectCostEntryRepository::update(ProjectCostEntrySubmitBo entry)
{
    return sendUpdate(m_context, std::move(entry));
}

// Starts from the entry's own JSON and then rewrites fields that depend on the payment method, so
// those steps must follow toJson. The completeness checks at the end read `entry`, not the map, so
// the defaults filled in before cannot satisfy them. Rights are left to the callers.
Json AvProjectCostEntryRepository::payload(const ProjectCostEntrySubmitBo &entry)
{
    const bool credit = entry.paymentMethod == CostPaymentMethod::credit;
    const bool peer = entry.paymentMethod == CostPaymentMethod::peerCompany;
    Json map = entry.toJson();
    map["centralSupplierFlag"] = credit ? "Y" : "N";
    map.erase("status");
    map.erase("approveStatus");
    // Credit sends "Y" with the supplier's name and keeps a supplierId from toJson. Another method
    // sends "N", an empty name and no supplierId, so a supplier still held by the entry does not
    // go along.
    map["supplierName"] = credit ? JsonText::toStd(entry.supplierName.value_or(QString())) : std::string();
    if (!credit) {
        map.erase("supplierId");
    }
    if (peer) {
        map["peerProfileId"] = entry.peerProfileId ? Json(JsonText::toStd(*entry.peerProfileId)) : Json();
    }
    map["peerName"] = peer ? JsonText::toStd(entry.peerName.value_or(QString())) : std::string();
    // Fills only what is absent or null, so values written by toJson stay, an empty text included.
    for (const char *key :
         {"bankName", "bankAccount", "attachmentUrl", "remark", "projectNo", "projectNameSnapshot",
          "clientNameSnapshot", "clientPrincipalSnapshot", "projectManagerNameSnapshot"}) {
        if (isMissing(map, key)) {
            map[key] = "";
        }
    }
    // A project payment needs the project's id, number and name together: id "7" with an empty
    // number throws. Spaces alone count as empty for the id only. Other entry types skip this
    // test.
    if (entry.entryType == CostEntryType::projectPayment &&
        (entry.projectId.value_or(QString()).trimmed().isEmpty() ||
         entry.projectNo.value_or(QString()).isEmpty() ||
         entry.projectNameSnapshot.value_or(QString()).isEmpty())) {
        throw StateError(QStringLiteral("关联项目快照不完整，请重新选择项目"));
    }
    // A peer payment needs both the profile id and the name, so the null written above for an
    // unset id never leaves this method.
    if (peer &&
        (entry.peerProfileId.value_or(QString()).isEmpty() || entry.peerName.value_or(QString()).isEmpty())) {
        throw StateError(QStringLiteral("请选择同行公司"));
    }
    return map;
}
