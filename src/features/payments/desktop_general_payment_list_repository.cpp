/*
 * Reads the fee type dictionary through the general payment API and turns its options into the
 * labels the list shows.
 */
#include "features/payments/desktop_general_payment_list_repository.h"

#include "features/payments/general_payment_api.h"

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> DesktopGeneralPaymentListRepository::loadFeeTypeLabels() const
{
    // The flag is taken at the call, since a null QPointer alone can't tell a client never given
    // from one destroyed since.
    return feeTypeLabelsOf(formClient(), formClient() != nullptr);
}

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels>
DesktopGeneralPaymentListRepository::feeTypeLabelsOf(QPointer<ApiClient> client, bool given)
{
    ApiClient *const live = liveClient(client, given);
    const GeneralPaymentApi api = live ? GeneralPaymentApi(ApiOperations::of(*live)) : GeneralPaymentApi();
    const QList<DictOptionVo> options = co_await api.listDict(QStringLiteral("erp_admin_fee_type"));
    co_return DesktopGeneralPaymentFeeTypeLabels::fromOptions(options);
}
