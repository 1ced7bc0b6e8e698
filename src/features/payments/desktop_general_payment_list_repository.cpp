#include "features/payments/desktop_general_payment_list_repository.h"

#include "features/payments/general_payment_api.h"

namespace {

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> feeTypeLabelsOf(GeneralPaymentApi api)
{
    const QList<DictOptionVo> options = co_await api.listDict(QStringLiteral("erp_admin_fee_type"));
    co_return DesktopGeneralPaymentFeeTypeLabels::fromOptions(options);
}

} // namespace

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> DesktopGeneralPaymentListRepository::loadFeeTypeLabels() const
{
    ApiClient *const client = liveClient(formClient(), formClient() != nullptr);
    return feeTypeLabelsOf(client ? GeneralPaymentApi(ApiOperations::of(*client)) : GeneralPaymentApi());
}
