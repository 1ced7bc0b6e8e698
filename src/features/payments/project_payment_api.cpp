#include "features/payments/project_payment_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"

namespace {

const QString pageQuery = QStringLiteral("pageNum");
const QString sizeQuery = QStringLiteral("pageSize");

template <typename Row>
QCoro::Task<QList<Row>> fetchRows(ApiOperations::Get get, QString path, QueryParameters query,
                                  QString fallback)
{
    const ApiResponse response = co_await get(std::move(path), std::move(query));
    Envelope::ensureSuccess(response, fallback);
    QList<Row> rows;
    for (const Json &row : ProjectPaymentApi::extractList(response.data)) {
        rows.append(Row::fromJson(row));
    }
    co_return rows;
}

// The type is encoded here, so that a type no path may carry fails the awaited read.
QCoro::Task<QList<DictOptionVo>> fetchDict(ApiOperations::Get get, QString dictType)
{
    co_return co_await fetchRows<DictOptionVo>(
        std::move(get), QStringLiteral("/system/dict/data/type/") + encodePathSegment(dictType), {},
        QStringLiteral("获取字典失败"));
}

QCoro::Task<QList<DictOptionVo>> fetchDepartments(ApiOperations::Get get)
{
    const ApiResponse response = co_await get(QStringLiteral("/system/selector/dept/tree"), {});
    Envelope::ensureSuccess(response, QStringLiteral("获取部门列表失败"));
    co_return parseDepartmentOptions(response.data);
}

QCoro::Task<void> send(ApiOperations::Write write, Json body, QString fallback)
{
    const ApiResponse response = co_await write(QStringLiteral("/erp/project/payment"), std::move(body));
    Envelope::ensureSuccess(response, fallback);
}

QCoro::Task<ErpProjectPaymentBo> fetchDetail(ApiOperations::Get get, QString paymentId)
{
    const QString fallback = QStringLiteral("获取项目付款失败");
    const ApiResponse response =
        co_await get(QStringLiteral("/erp/project/payment/") + encodePathSegment(paymentId), {});
    if (!response.success || !response.data.is_object()) {
        Envelope::fail(response, fallback);
    }
    ErpProjectPaymentBo payment = ErpProjectPaymentBo::fromJson(response.data);
    if (payment.paymentId.value_or(QString()).trimmed() != paymentId.trimmed()) {
        throw ApiException(QStringLiteral("项目付款详情与当前业务单据不一致"), std::nullopt, response.code);
    }
    co_return payment;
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
    const Json *rows = &data;
    if (data.is_object()) {
        const Json &listed = JsonFields::member(data, "rows");
        rows = listed.is_null() ? &JsonFields::member(data, "data") : &listed;
    }
    QList<Json> objects;
    if (!rows->is_array()) {
        return objects;
    }
    for (const Json &row : *rows) {
        if (row.is_object()) {
            objects.append(row);
        }
    }
    return objects;
}

QCoro::Task<QList<ProjectVo>> ProjectPaymentApi::listProjects(QString keyword) const
{
    QueryParameters query = {{pageQuery, QStringLiteral("1")},
                             {sizeQuery, QStringLiteral("50")},
                             {QStringLiteral("selectable"), QStringLiteral("true")}};
    if (!keyword.trimmed().isEmpty()) {
        query.append({QStringLiteral("projectName"), keyword.trimmed()});
    }
    return fetchRows<ProjectVo>(m_operations.get, QStringLiteral("/erp/selector/project/options"),
                                std::move(query), QStringLiteral("获取项目列表失败"));
}

QCoro::Task<QList<SupplierVo>> ProjectPaymentApi::listSuppliers() const
{
    QueryParameters query = {{pageQuery, QStringLiteral("1")},
                             {sizeQuery, QStringLiteral("50")},
                             {QStringLiteral("status"), QStringLiteral("enabled")}};
    return fetchRows<SupplierVo>(m_operations.get, QStringLiteral("/erp/selector/supplier/options"),
                                 std::move(query), QStringLiteral("获取供应商列表失败"));
}

QCoro::Task<QList<DictOptionVo>> ProjectPaymentApi::listDict(QString dictType) const
{
    return fetchDict(m_operations.get, std::move(dictType));
}

QCoro::Task<QList<DictOptionVo>> ProjectPaymentApi::listDepartments() const
{
    return fetchDepartments(m_operations.get);
}

QCoro::Task<void> ProjectPaymentApi::submit(Json body) const
{
    return send(m_operations.post, std::move(body), QStringLiteral("提交付款申请失败"));
}

QCoro::Task<void> ProjectPaymentApi::update(Json body) const
{
    return send(m_operations.put, std::move(body), QStringLiteral("保存项目付款失败"));
}

QCoro::Task<ErpProjectPaymentBo> ProjectPaymentApi::getDetail(QString paymentId) const
{
    return fetchDetail(m_operations.get, std::move(paymentId));
}
