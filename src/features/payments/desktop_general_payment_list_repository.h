#pragma once

#include "features/payments/desktop_general_payment_list_api.h"
#include "features/payments/desktop_payment_list_repository.h"
#include "features/payments/general_payment_repository.h"

extern template class DesktopTotalledListRepositoryOf<DesktopGeneralPaymentListApi, GeneralPaymentRepository>;

// The general payment list's reads and deletes in the factory domain, with the fee type labels the
// list shows; the av repository answers the same operations over its own API.
class DesktopGeneralPaymentListRepository
    : public DesktopTotalledListRepositoryOf<DesktopGeneralPaymentListApi, GeneralPaymentRepository>
{
public:
    using DesktopTotalledListRepositoryOf::DesktopTotalledListRepositoryOf;

    // The "erp_admin_fee_type" dictionary, read on the form's client.
    virtual QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> loadFeeTypeLabels() const;

private:
    // A gone client fails the read, not the call.
    static QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> feeTypeLabelsOf(QPointer<ApiClient> client,
                                                                           bool given);
};
