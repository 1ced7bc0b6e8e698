/*
 * Fetches the choices of the project payment form: both calls pass on the inherited get, and each
 * list fails under its own text.
 */
#include "features/payments/project_payment_api.h"

#include "core/api_response.h"
#include "core/net/envelope_rows.h"
#include "features/payments/payment_form_repository.h"
#include "features/projects/project_selector.h"

namespace {

// Takes the get by value, so the coroutine keeps its own copy and does not depend on the
// ProjectPaymentApi that started it.
QCoro::Task<QList<DictOptionVo>> fetchDepartments(ApiOperations::Get get)
{
    const ApiResponse response = co_await get(QStringLiteral("/system/selector/dept/tree"), {});
    Envelope::ensureSuccess(response, QStringLiteral("获取部门列表失败"));
    co_return parseDepartmentOptions(response.data);
}

} // namespace

QCoro::Task<QList<ProjectVo>> ProjectPaymentApi::listProjects(QString keyword) const
{
    return readEnvelopeRows<ProjectVo>(m_operations.get, QStringLiteral("/erp/selector/project/options"),
                                       projectSelectorQuery(keyword), QStringLiteral("获取项目列表失败"));
}

QCoro::Task<QList<DictOptionVo>> ProjectPaymentApi::listDepartments() const
{
    return fetchDepartments(m_operations.get);
}
