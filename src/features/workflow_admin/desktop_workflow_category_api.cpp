/*
 * Turns category calls into requests through the injected operations and checks what comes back.
 * The list is read and validated here, while detail, writes and removal go through the shared
 * base-data helpers with this feature's messages. Create and update check the id and build the
 * body before a request starts, and a refusal there arrives through the returned task. The
 * repository at the end forwards each call unchanged, so the controller depends on it rather than
 * on the API.
 */
#include "features/workflow_admin/desktop_workflow_category_api.h"

#include "core/api_response.h"
#include "core/async/completed_task.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"
#include "core/list/desktop_list_query_fields.h"

namespace {

const QString readFailed = QStringLiteral("获取流程分类失败");
const QString writeFailed = QStringLiteral("流程分类操作失败");
const QString blankId = QStringLiteral("缺少流程分类记录身份");

// One set of messages serves both detail and remove, so a blank id is refused with the same words
// in either.
DesktopBaseDataApiTexts detailTexts()
{
    DesktopBaseDataApiTexts texts;
    texts.detailFailed = readFailed;
    texts.detailMalformed = QStringLiteral("流程分类详情响应格式异常");
    texts.otherRecord = QStringLiteral("流程分类详情与当前记录不一致");
    texts.blankId = blankId;
    texts.removeFailed = writeFailed;
    texts.unreadCodeAbsent = true;
    return texts;
}

// The operation and the query are taken by value because a coroutine keeps its value parameters in
// its own frame; references to the caller's locals could dangle once the request suspends.
QCoro::Task<QList<DesktopWorkflowCategory>> readCategories(ApiOperations::RawGet get, QueryParameters query)
{
    const Json body = co_await get(QStringLiteral("/workflow/category/list"), std::move(query));
    // Checked before "data" is looked at, so a refusal by the service is reported as such and not
    // as a malformed list.
    DesktopBaseDataApi::ensureSuccess(body, readFailed, true);
    const Json &data = Envelope::member(body, "data");
    if (!data.is_array()) {
        throw ApiException(QStringLiteral("流程分类列表响应格式异常"));
    }
    QList<DesktopWorkflowCategory> categories;
    for (const Json &row : data) {
        // One bad row fails the whole read; no partial list is returned, which would otherwise
        // show children of the lost row as roots.
        if (!row.is_object()) {
            throw FormatError(QStringLiteral("流程分类行格式异常"));
        }
        categories.append(DesktopWorkflowCategory::fromJson(row));
    }
    co_return categories;
}

} // namespace

DesktopWorkflowCategoryApi::DesktopWorkflowCategoryApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<QList<DesktopWorkflowCategory>> DesktopWorkflowCategoryApi::list(QString name) const
{
    QueryParameters query;
    appendTrimmedListParameter(query, "categoryName", name);
    return readCategories(m_operations.rawGet, std::move(query));
}

QCoro::Task<DesktopWorkflowCategory> DesktopWorkflowCategoryApi::detail(QString categoryId) const
{
    return DesktopBaseDataApi::detail<DesktopWorkflowCategory>(
        m_operations.rawGet, QStringLiteral("/workflow/category/"), std::move(categoryId),
        &DesktopWorkflowCategory::categoryId, detailTexts());
}

QCoro::Task<void> DesktopWorkflowCategoryApi::create(DesktopWorkflowCategoryForm form) const
{
    // This function is no coroutine, so an exception would leave the call itself. The catch puts
    // it into a failed task, and callers meet each refusal at the co_await, like a failed request.
    try {
        if (!form.categoryId.isEmpty()) {
            throw ArgumentError(QStringLiteral("categoryId"), QStringLiteral("新增不能包含已有记录身份"));
        }
        // The body is built as an argument, so the form's rules throw before the write is called.
        return DesktopBaseDataApi::write(m_operations.post, QStringLiteral("/workflow/category"),
                                         form.toJson(), writeFailed);
    } catch (...) {
        return failedTask(std::current_exception());
    }
}

QCoro::Task<void> DesktopWorkflowCategoryApi::update(DesktopWorkflowCategoryForm form) const
{
    try {
        // Called only for its refusal of a blank id; the result is dropped because an update
        // carries the id in the body and not in the path.
        DesktopBaseDataApi::idSegment(form.categoryId, blankId);
        return DesktopBaseDataApi::write(m_operations.put, QStringLiteral("/workflow/category"),
                                         form.toJson(), writeFailed);
    } catch (...) {
        return failedTask(std::current_exception());
    }
}

QCoro::Task<void> DesktopWorkflowCategoryApi::remove(QString categoryId) const
{
    return DesktopBaseDataApi::remove(m_operations.del, QStringLiteral("/workflow/category/"),
                                      std::move(categoryId), detailTexts());
}

DesktopWorkflowCategoryRepository::DesktopWorkflowCategoryRepository(DesktopWorkflowCategoryApi api)
    : m_api(std::move(api))
{}

QCoro::Task<QList<DesktopWorkflowCategory>> DesktopWorkflowCategoryRepository::list(QString name) const
{
    return m_api.list(std::move(name));
}

QCoro::Task<DesktopWorkflowCategory> DesktopWorkflowCategoryRepository::detail(QString categoryId) const
{
    return m_api.detail(std::move(categoryId));
}

QCoro::Task<void> DesktopWorkflowCategoryRepository::create(DesktopWorkflowCategoryForm form) const
{
    return m_api.create(std::move(form));
}

QCoro::Task<void> DesktopWorkflowCategoryRepository::update(DesktopWorkflowCategoryForm form) const
{
    return m_api.update(std::move(form));
}

QCoro::Task<void> DesktopWorkflowCategoryRepository::remove(QString categoryId) const
{
    return m_api.remove(std::move(categoryId));
}
