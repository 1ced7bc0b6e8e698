#pragma once

#include "features/payments/av_payment_form_repository.h"
#include "features/payments/general_payment_gateway.h"

extern template class AvPaymentFormRepositoryOf<GeneralPaymentGateway>;

// The av gateway of the general payment form. Before anything is written it checks the payment
// against the dictionaries and suppliers it loaded itself and, for an edit, against the stored record
// of the last edit load. The reserve fund is not a payment method of the av domain.
class AvGeneralPaymentFormRepository final : public AvPaymentFormRepositoryOf<GeneralPaymentGateway>
{
public:
    // Answers whether attachments may be left out; one that fails counts as no.
    AvGeneralPaymentFormRepository(std::shared_ptr<AvProjectFormTransport> transport,
                                   Setting attachmentOptional);

    // Every enabled supplier.
    QCoro::Task<QList<SupplierVo>> loadSupplierOptions() override
    {
        return AvPaymentSaveRules::loadSuppliers(m_state);
    }

private:
    static QCoro::Task<void> save(std::shared_ptr<State> state, ErpGeneralPaymentBo payment, bool updating);
};
