#include "features/payments/general_payment_api.h"

#include "core/net/envelope_rows.h"
#include "features/payments/payment_form_reads.h"

namespace {

const QString paymentBase = QStringLiteral("/erp/admin/payment");

} // namespace

GeneralPaymentApi::GeneralPaymentApi()
    : m_operations(ApiOperations::management())
{}

GeneralPaymentApi::GeneralPaymentApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<QList<DictOptionVo>> GeneralPaymentApi::listDict(QString dictType) const
{
    return readDictRows<DictOptionVo>(m_operations.get, std::move(dictType));
}

QCoro::Task<QList<SupplierVo>> GeneralPaymentApi::listSupplierOptions() const
{
    return readPaymentSuppliers(m_operations.get);
}

QCoro::Task<void> GeneralPaymentApi::submit(Json body) const
{
    return writeEnvelopeRecord(m_operations.post, paymentBase, std::move(body),
                               QStringLiteral("提交付款申请失败"));
}

QCoro::Task<void> GeneralPaymentApi::update(Json body) const
{
    return writeEnvelopeRecord(m_operations.put, paymentBase, std::move(body),
                               QStringLiteral("保存综合付款失败"));
}

QCoro::Task<ErpGeneralPaymentBo> GeneralPaymentApi::getDetail(QString paymentId) const
{
    return readPaymentRecord<ErpGeneralPaymentBo>(m_operations.get, paymentBase, std::move(paymentId),
                                                  QStringLiteral("获取综合付款失败"),
                                                  QStringLiteral("综合付款详情与当前业务单据不一致"));
}
