#pragma once

#include "core/errors.h"
#include "features/payments/av_payment_save_rules.h"

#include <memory>
#include <utility>

// The av gateway of a payment form of either kind (`Gateway`, for records of type `Payment`): the
// kind's dictionaries, the suppliers and the edit snapshot through the form transport, the stored
// files, and the saves, which check the record against what was loaded before anything is written
// (the kind's `Save`). Every refusal is a StateError with the form's text.
template <typename Gateway>
class AvPaymentFormRepositoryOf : public Gateway
{
public:
    using Payment = typename Gateway::Payment;
    using Setting = std::function<bool()>;

    // Only the kind's dictionaries, each cached under its type.
    QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) override
    {
        return AvPaymentSaveRules::loadDictionary(m_state, std::move(dictType));
    }
    QCoro::Task<void> submit(Payment payment) override { return m_save(m_state, std::move(payment), false); }
    QCoro::Task<void> update(Payment payment) override { return m_save(m_state, std::move(payment), true); }
    // Drops the snapshot held, then keeps the one of the stored record.
    QCoro::Task<Payment> loadForEdit(QString paymentId) override { return readForEdit(m_state, paymentId); }
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override
    {
        return AvPaymentSaveRules::loadAttachments(m_state, std::move(ids));
    }
    // StateError "请通过共享附件上传入口操作": the desktop controller uploads through the transport.
    QCoro::Task<OssUploadResult> uploadAttachment(QString, QString) override
    {
        throw StateError(QStringLiteral("请通过共享附件上传入口操作"));
        co_return OssUploadResult();
    }

    const AvPaymentSaveRules::Kind &kind() const { return *m_state->kind; }

protected:
    using State = AvPaymentSaveRules::State;
    using Save = QCoro::Task<void> (*)(std::shared_ptr<State> state, Payment payment, bool updating);

    AvPaymentFormRepositoryOf(std::shared_ptr<AvProjectFormTransport> transport,
                              const AvPaymentSaveRules::Kind &kind, Save save)
        : m_state(std::make_shared<State>())
        , m_save(save)
    {
        m_state->transport = std::move(transport);
        m_state->kind = &kind;
    }

    // Shared with running calls, which may outlive the repository.
    std::shared_ptr<State> m_state;

private:
    static QCoro::Task<Payment> readForEdit(std::shared_ptr<State> state, QString paymentId)
    {
        const Json values = co_await AvPaymentSaveRules::loadSnapshot(state, std::move(paymentId));
        co_return Payment::fromJson(values);
    }

    Save m_save;
};
