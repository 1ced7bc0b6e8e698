#pragma once

#include "features/payments/av_payment_edit_snapshot.h"
#include "features/payments/general_payment_gateway.h"

#include <QtCore/QHash>

#include <functional>
#include <memory>
#include <optional>

class AvProjectFormTransport;

// The av gateway of the general payment form. Before anything is written it checks the payment
// against the dictionaries and suppliers it loaded itself and, for an edit, against the stored record
// of the last edit load. Every refusal is a StateError with the form's text.
class AvGeneralPaymentFormRepository final : public GeneralPaymentGateway
{
public:
    // Answers whether attachments may be left out; one that fails counts as no.
    using Setting = std::function<bool()>;

    AvGeneralPaymentFormRepository(std::shared_ptr<AvProjectFormTransport> transport,
                                   Setting attachmentOptional);

    // The four general payment dictionaries only: StateError "未登记的综合付款字典" for any other.
    // The reserve fund is not a payment method of the av domain.
    QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) override;
    // Every enabled supplier.
    QCoro::Task<QList<SupplierVo>> loadSupplierOptions() override;
    QCoro::Task<void> submit(ErpGeneralPaymentBo payment) override;
    QCoro::Task<void> update(ErpGeneralPaymentBo payment) override;
    QCoro::Task<ErpGeneralPaymentBo> loadForEdit(QString paymentId) override;
    // StateError "请通过共享附件上传入口操作": the desktop controller uploads through the transport.
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override;
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override;

    // The editable keys a general payment snapshot keeps.
    static const QStringList &snapshotKeys();

private:
    // Shared with running calls, which may outlive the repository.
    struct State
    {
        std::shared_ptr<AvProjectFormTransport> transport;
        Setting attachmentOptional;
        std::optional<AvPaymentEditSnapshot> snapshot;
        QHash<QString, QList<DictOptionVo>> dictionaries;
        QHash<QString, SupplierVo> suppliers;
    };

    static QCoro::Task<QList<DictOptionVo>> runLoadDict(std::shared_ptr<State> state, QString dictType);
    static QCoro::Task<QList<SupplierVo>> runLoadSuppliers(std::shared_ptr<State> state);
    static QCoro::Task<ErpGeneralPaymentBo> runLoadForEdit(std::shared_ptr<State> state, QString paymentId);
    static QCoro::Task<void> save(std::shared_ptr<State> state, ErpGeneralPaymentBo payment, bool updating);

    std::shared_ptr<State> m_state;
};
