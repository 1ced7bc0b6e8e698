#pragma once

#include "core/dict/dict_option_vo.h"
#include "core/files/upload_pending_attachments.h"
#include "core/files/upload_result.h"
#include "features/payments/erp_general_payment_bo.h"
#include "features/payments/general_payment_gateway.h"
#include "features/payments/payment_form_controller.h"
#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

extern template class PaymentFormControllerOf<GeneralPaymentGateway>;

// The option lists, the submit state and the saves of the general payment form in either domain. The
// five option lists load together and are replaced together; they load again only when forced or
// while the fee types are empty.
class GeneralPaymentController final : public PaymentFormControllerOf<GeneralPaymentGateway>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeneralPaymentController)

public:
    static inline const QString reserveFundLabel = QStringLiteral("备用金");

    // Without a gateway: the factory repository. With `filterReserveByLabel` the fee types and
    // methods whose label names the reserve fund are not offered (the factory domain's rule).
    explicit GeneralPaymentController(std::shared_ptr<GeneralPaymentGateway> gateway = {},
                                      bool filterReserveByLabel = true, QObject *parent = nullptr);
    ~GeneralPaymentController() override;

    bool filterReserveByLabel() const { return m_filterReserveByLabel; }

    const QList<DictOptionVo> &feeTypeOptions() const { return m_feeTypeOptions; }
    const QList<DictOptionVo> &paymentMethodOptions() const { return m_paymentMethodOptions; }
    const QList<DictOptionVo> &invoiceTypeOptions() const { return m_invoiceTypeOptions; }
    const QList<DictOptionVo> &taxRateOptions() const { return m_taxRateOptions; }
    const QList<SupplierVo> &supplierOptions() const { return m_supplierOptions; }
    bool isLoadingOptions() const { return m_loadingOptions; }
    // The user message of the last failed option load; none after a load that succeeded.
    const std::optional<QString> &optionsError() const { return m_optionsError; }

    // Does nothing once disposed or while a load runs, nor, unless forced, when fee types are loaded.
    // The five reads run at once; when one fails the lists stay as they were and its message is kept.
    QCoro::Task<void> loadOptions(bool force = false);

    // The options in their order less those whose trimmed label contains "备用金".
    static QList<DictOptionVo> withoutReserveFund(const QList<DictOptionVo> &options);

private:
    bool m_filterReserveByLabel = true;
    QList<DictOptionVo> m_feeTypeOptions;
    QList<DictOptionVo> m_paymentMethodOptions;
    QList<DictOptionVo> m_invoiceTypeOptions;
    QList<DictOptionVo> m_taxRateOptions;
    QList<SupplierVo> m_supplierOptions;
    bool m_loadingOptions = false;
    std::optional<QString> m_optionsError;
};
