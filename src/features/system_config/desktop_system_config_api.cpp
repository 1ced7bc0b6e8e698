/*
 * Sends the system parameter requests by giving the shared record API its routes, messages and id
 * member, and adds the writes on top. Reading a page or a record is left to the base class. The
 * scoped factories wrap the operations in the rights checks before the object is built, so
 * requests made through operations() pass those checks. Refusals in create and update come back as
 * failed tasks, while a client of the wrong realm throws at once.
 */
#include "features/system_config/desktop_system_config_api.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/net/api_client.h"

namespace {

const QString operationFailed = QStringLiteral("参数设置操作失败");

} // namespace

// Designated initializers must follow the order in which the fields are declared, so a new route
// or text goes in at its declared place. recordPrefix ends in "/" because ids are appended to it;
// the create and update paths do not, since there the id travels in the body.
DesktopSystemConfigApi::DesktopSystemConfigApi(ApiOperations operations)
    : DesktopBaseDataRecordApi(std::move(operations),
                               {
                                   .listPath = QStringLiteral("/system/config/list"),
                                   .recordPrefix = QStringLiteral("/system/config/"),
                                   .createPath = QStringLiteral("/system/config"),
                                   .updatePath = QStringLiteral("/system/config"),
                               },
                               {
                                   .listFailed = QStringLiteral("获取参数设置失败"),
                                   .detailFailed = QStringLiteral("获取参数设置失败"),
                                   .createFailed = operationFailed,
                                   .updateFailed = operationFailed,
                                   .removeFailed = operationFailed,
                                   .removeManyFailed = operationFailed,
                                   .listMalformed = QStringLiteral("参数设置分页响应格式异常"),
                                   .rowMalformed = QStringLiteral("参数设置行格式异常"),
                                   .detailMalformed = QStringLiteral("参数设置详情响应格式异常"),
                                   .otherRecord = QStringLiteral("参数设置详情与当前记录不一致"),
                                   .blankId = QStringLiteral("缺少参数设置记录身份"),
                                   .invalidIds = QStringLiteral("删除记录身份无效"),
                                   .pageRecordsMalformed = QStringLiteral("参数设置分页记录异常"),
                                   .repeatedIdsRefused = true,
                                   .unreadCodeAbsent = true,
                               },
                               &DesktopSystemConfig::configId)
{}

DesktopSystemConfigApi DesktopSystemConfigApi::scoped(ApiOperationChecks checks, ManagementDomainScope scope,
                                                      ApiClient &client)
{
    // Tested before any operations are built, and thrown directly because this factory returns an
    // object and has no task to carry the failure.
    if (client.realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("client"), QStringLiteral("参数设置需要管理端会话"));
    }
    // The scope is bound first and the checks go around the result, so a request is both tied to
    // its scope and covered by the rights check.
    return DesktopSystemConfigApi(
        checkedApiOperations(ApiOperations::of(client, std::move(scope)), std::move(checks), changedMessage));
}

DesktopSystemConfigApi DesktopSystemConfigApi::scoped(ApiOperationChecks checks, ManagementDomainScope scope)
{
    return scoped(std::move(checks), std::move(scope), ApiClient::forRealm(SessionRealm::management));
}

QCoro::Task<void> DesktopSystemConfigApi::create(DesktopSystemConfigForm form) const
{
    // This is a plain function and not a coroutine, so a throw would leave the call itself.
    // Catching it here, including one from toJson(), lets callers handle every refusal by awaiting
    // the task.
    try {
        // Only a truly empty id passes: one made of spaces counts as present and is refused.
        if (!form.configId.isEmpty()) {
            throw ArgumentError(QStringLiteral("configId"), QStringLiteral("新增不能包含已有记录身份"));
        }
        return DesktopBaseDataApi::write(operations().post, routes().createPath, form.toJson(),
                                         texts().createFailed);
    } catch (...) {
        return failedTask(std::current_exception());
    }
}

QCoro::Task<void> DesktopSystemConfigApi::update(DesktopSystemConfigForm form) const
{
    try {
        // Called only for its refusal of an unusable id; the returned segment is dropped, since
        // the path has no id in it.
        DesktopBaseDataApi::idSegment(form.configId, texts().blankId);
        return DesktopBaseDataApi::write(operations().put, routes().updatePath, form.toJson(),
                                         texts().updateFailed);
    } catch (...) {
        return failedTask(std::current_exception());
    }
}

QCoro::Task<void> DesktopSystemConfigApi::removeMany(QStringList ids) const
{
    // Ids "7" and "8" become one DELETE of "/system/config/7,8", which is why an id holding a
    // comma has to be refused.
    return DesktopBaseDataApi::removeMany(operations().del, routes().recordPrefix, std::move(ids), texts());
}

QCoro::Task<void> DesktopSystemConfigApi::refreshCache() const
{
    // The refresh is a DELETE without a body, but write calls its operation with a path and a
    // Json. The lambda bridges the two by ignoring the Json, and holds its own copy of the
    // operation.
    return DesktopBaseDataApi::write(
        [del = operations().del](QString path, Json) { return del(std::move(path)); },
        QStringLiteral("/system/config/refreshCache"), Json(), operationFailed);
}
