#pragma once

#include "core/files/oss_resource_api.h"
#include "core/files/oss_upload_api.h"
#include "core/net/api_client.h"
#include "features/payments/dict_option_vo.h"

#include <utility>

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
