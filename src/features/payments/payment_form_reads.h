#pragma once

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/net/api_operations.h"
#include "core/net/envelope_rows.h"
#include "features/payments/dict_option_vo.h"
#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

// The reads both payment forms make on the factory routes. A failed envelope throws
// ApiException with the server's message, or the given fallback when that is blank, and the code.

// The first 50 enabled suppliers of the supplier selector.
QCoro::Task<QList<SupplierVo>> readPaymentSuppliers(ApiOperations::Get get);
// `base` + "/" + the id encoded as one segment.
QString paymentRecordPath(const QString &base, const QString &paymentId);

// The stored record at `base` + "/" + the id as one segment. Data that is no object counts as a
// failed envelope; a record whose trimmed "paymentId" is not the trimmed id throws `mismatch`.
template <typename Record>
QCoro::Task<Record> readPaymentRecord(ApiOperations::Get get, QString base, QString paymentId,
                                      QString fallback, QString mismatch)
{
    const ApiResponse response = co_await get(paymentRecordPath(base, paymentId), {});
    if (!response.success || !response.data.is_object()) {
        Envelope::fail(response, fallback);
    }
    Record payment = Record::fromJson(response.data);
    if (payment.paymentId.value_or(QString()).trimmed() != paymentId.trimmed()) {
        throw ApiException(mismatch, std::nullopt, response.code);
    }
    co_return payment;
}

// The factory-domain routes of one payment kind's form under its base ("/erp/project/payment"),
// records read as `Record` and failures named by the kind ("项目付款"): the dictionaries, the first
// 50 enabled suppliers, the create, the update and the stored record. A failed envelope throws
// ApiException with the server's message, or the operation's own text when that is blank, and the
// body code. The selector and dictionary lists take their rows from data that is a list, or from its
// "rows" (else "data") when it is an object; rows that are no objects are skipped.
template <typename Record>
class PaymentFormApiOf
{
public:
    QCoro::Task<QList<DictOptionVo>> listDict(QString dictType) const
    {
        return readDictRows<DictOptionVo>(m_operations.get, std::move(dictType));
    }
    QCoro::Task<QList<SupplierVo>> listSuppliers() const { return readPaymentSuppliers(m_operations.get); }
    QCoro::Task<void> submit(Json body) const
    {
        return writeEnvelopeRecord(m_operations.post, m_base, std::move(body),
                                   QStringLiteral("提交付款申请失败"));
    }
    QCoro::Task<void> update(Json body) const
    {
        return writeEnvelopeRecord(m_operations.put, m_base, std::move(body),
                                   QStringLiteral("保存%1失败").arg(m_noun));
    }
    // Data that is no object counts as a failed envelope; a record of another payment throws
    // "<kind>详情与当前业务单据不一致".
    QCoro::Task<Record> getDetail(QString paymentId) const
    {
        return readPaymentRecord<Record>(m_operations.get, m_base, std::move(paymentId),
                                         QStringLiteral("获取%1失败").arg(m_noun),
                                         QStringLiteral("%1详情与当前业务单据不一致").arg(m_noun));
    }

protected:
    // Uses the get, post and put.
    PaymentFormApiOf(ApiOperations operations, QString base, QString noun)
        : m_operations(std::move(operations))
        , m_base(std::move(base))
        , m_noun(std::move(noun))
    {}

    ApiOperations m_operations;

private:
    QString m_base;
    QString m_noun;
};
