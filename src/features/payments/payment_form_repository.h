#pragma once

#include "core/api_response.h"
#include "core/dict/dict_option_vo.h"
#include "core/errors.h"
#include "core/files/oss_resource_api.h"
#include "core/files/oss_upload_api.h"
#include "core/json.h"
#include "core/net/api_client.h"
#include "core/net/api_operations.h"
#include "core/net/envelope_rows.h"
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
// records read as `Record` and failures named by the kind ("项目付款"), both given by `Routes`: the
// dictionaries, the first 50 enabled suppliers, the create, the update and the stored record. A failed
// envelope throws ApiException with the server's message, or the operation's own text when that is
// blank, and the body code. The selector and dictionary lists take their rows from data that is a list, or
// from its "rows" (else "data") when it is an object; rows that are no objects are skipped.
template <typename Record, typename Routes>
class PaymentFormApiOf
{
public:
    // Over the management realm's client, read at each call.
    PaymentFormApiOf()
        : PaymentFormApiOf(ApiOperations::management())
    {}
    // Uses the get, post and put.
    explicit PaymentFormApiOf(ApiOperations operations)
        : m_operations(std::move(operations))
    {}

    QCoro::Task<QList<DictOptionVo>> listDict(QString dictType) const
    {
        return readDictRows<DictOptionVo>(m_operations.get, std::move(dictType));
    }
    QCoro::Task<QList<SupplierVo>> listSuppliers() const { return readPaymentSuppliers(m_operations.get); }
    QCoro::Task<void> submit(Json body) const
    {
        return writeEnvelopeRecord(m_operations.post, base(), std::move(body),
                                   QStringLiteral("提交付款申请失败"));
    }
    QCoro::Task<void> update(Json body) const
    {
        return writeEnvelopeRecord(m_operations.put, base(), std::move(body),
                                   QStringLiteral("保存%1失败").arg(noun()));
    }
    // Data that is no object counts as a failed envelope; a record of another payment throws
    // "<kind>详情与当前业务单据不一致".
    QCoro::Task<Record> getDetail(QString paymentId) const
    {
        return readPaymentRecord<Record>(m_operations.get, base(), std::move(paymentId),
                                         QStringLiteral("获取%1失败").arg(noun()),
                                         QStringLiteral("%1详情与当前业务单据不一致").arg(noun()));
    }

protected:
    static QString base() { return QString::fromUtf8(Routes::base); }
    static QString noun() { return QString::fromUtf8(Routes::noun); }

    ApiOperations m_operations;
};

// The factory-domain gateway of a payment form of either kind: the kind's form routes (`Api`) and the
// object storage, all on one client. A kind's repository adds its own selectors.
template <typename Gateway, typename Api>
class PaymentFormRepositoryOf : public Gateway
{
public:
    using Payment = typename Gateway::Payment;

    // On the management realm's client.
    PaymentFormRepositoryOf()
        : PaymentFormRepositoryOf(ApiClient::forRealm())
    {}
    explicit PaymentFormRepositoryOf(ApiClient &client)
        : m_api(ApiOperations::of(client))
        , m_upload(client)
        , m_resources(client)
    {}

    QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) override
    {
        return m_api.listDict(std::move(dictType));
    }
    QCoro::Task<void> submit(Payment payment) override { return m_api.submit(payment.toJson()); }
    QCoro::Task<void> update(Payment payment) override { return m_api.update(payment.toJson()); }
    QCoro::Task<Payment> loadForEdit(QString paymentId) override
    {
        return m_api.getDetail(std::move(paymentId));
    }
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override
    {
        return m_resources.listByIds(std::move(ids));
    }
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override
    {
        return m_upload.upload(std::move(localPath), std::move(fileName));
    }

protected:
    Api m_api;

private:
    OssUploadApi m_upload;
    OssResourceApi m_resources;
};
