#include "features/payments/project_payment_api.h"

#include "core/api_response.h"
#include "core/net/envelope_rows.h"
#include "features/payments/payment_form_reads.h"

namespace {

const QString paymentBase = QStringLiteral("/erp/project/payment");

QCoro::Task<QList<DictOptionVo>> fetchDepartments(ApiOperations::Get get)
{
    const ApiResponse response = co_await get(QStringLiteral("/system/selector/dept/tree"), {});
    Envelope::ensureSuccess(response, QStringLiteral("获取部门列表失败"));
    co_return parseDepartmentOptions(response.data);
}

} // namespace

ProjectPaymentApi::ProjectPaymentApi()
    : m_operations(ApiOperations::management())
{}

ProjectPaymentApi::ProjectPaymentApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QList<Json> ProjectPaymentApi::extractList(const Json &data)
{
    return envelopeRowObjects(data);
}

QCoro::Task<QList<ProjectVo>> ProjectPaymentApi::listProjects(QString keyword) const
{
    QueryParameters query = {{QStringLiteral("pageNum"), QStringLiteral("1")},
                             {QStringLiteral("pageSize"), QStringLiteral("50")},
                             {QStringLiteral("selectable"), QStringLiteral("true")}};
    if (!keyword.trimmed().isEmpty()) {
        query.append({QStringLiteral("projectName"), keyword.trimmed()});
    }
    return readEnvelopeRows<ProjectVo>(m_operations.get, QStringLiteral("/erp/selector/project/options"),
                                       std::move(query), QStringLiteral("获取项目列表失败"));
}

QCoro::Task<QList<SupplierVo>> ProjectPaymentApi::listSuppliers() const
{
    return readPaymentSuppliers(m_operations.get);
}

QCoro::Task<QList<DictOptionVo>> ProjectPaymentApi::listDict(QString dictType) const
{
    return readDictRows<DictOptionVo>(m_operations.get, std::move(dictType));
}

QCoro::Task<QList<DictOptionVo>> ProjectPaymentApi::listDepartments() const
{
    return fetchDepartments(m_operations.get);
}

QCoro::Task<void> ProjectPaymentApi::submit(Json body) const
{
    return writeEnvelopeRecord(m_operations.post, paymentBase, std::move(body),
                               QStringLiteral("提交付款申请失败"));
}

QCoro::Task<void> ProjectPaymentApi::update(Json body) const
{
    return writeEnvelopeRecord(m_operations.put, paymentBase, std::move(body),
                               QStringLiteral("保存项目付款失败"));
}

QCoro::Task<ErpProjectPaymentBo> ProjectPaymentApi::getDetail(QString paymentId) const
{
    return readPaymentRecord<ErpProjectPaymentBo>(m_operations.get, paymentBase, std::move(paymentId),
                                                  QStringLiteral("获取项目付款失败"),
                                                  QStringLiteral("项目付款详情与当前业务单据不一致"));
}
