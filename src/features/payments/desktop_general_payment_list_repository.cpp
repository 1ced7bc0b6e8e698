#include "features/payments/desktop_general_payment_list_repository.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/payments/general_payment_api.h"
#include "features/payments/general_payment_repository.h"

#include <QtCore/QPointer>

#include <memory>

namespace {

const QString feeTypeDictionary = QStringLiteral("erp_admin_fee_type");

// The shortest text of the number, a whole one with one decimal place (1200 as "1200.0").
QCoro::Task<QString> summaryTextOf(QCoro::Task<Decimal> summary)
{
    const Decimal total = (co_await std::move(summary)).stripTrailingZeros();
    co_return total.scale() == 0 ? total.toString() + QStringLiteral(".0") : total.toString();
}

ApiClient &liveClient(const QPointer<ApiClient> &client)
{
    if (!client) {
        throw StateError(QStringLiteral("综合付款读取客户端已释放"));
    }
    return *client;
}

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> feeTypeLabelsOf(QPointer<ApiClient> client, bool given)
{
    const GeneralPaymentApi api =
        given ? GeneralPaymentApi(ApiOperations::of(liveClient(client))) : GeneralPaymentApi();
    const QList<DictOptionVo> options = co_await api.listDict(feeTypeDictionary);
    co_return DesktopGeneralPaymentFeeTypeLabels::fromOptions(options);
}

// A new form repository per read, as the form itself would read them.
QCoro::Task<QList<DesktopGeneralPaymentAttachment>> attachmentsOf(QPointer<ApiClient> client, bool given,
                                                                  QString ids)
{
    const auto repository = given ? std::make_unique<GeneralPaymentRepository>(liveClient(client))
                                  : std::make_unique<GeneralPaymentRepository>();
    const QList<UploadResult> files = co_await repository->loadAttachments(std::move(ids));
    co_return attachmentRowsOf(files);
}

} // namespace

DesktopGeneralPaymentListRepository::DesktopGeneralPaymentListRepository(
    std::optional<DesktopGeneralPaymentListApi> api, ApiClient *formClient)
    : m_api(api ? std::move(*api) : DesktopGeneralPaymentListApi())
    , m_formClient(formClient)
{}

DesktopGeneralPaymentListRepository::~DesktopGeneralPaymentListRepository() = default;

QCoro::Task<DesktopGeneralPaymentListResult>
DesktopGeneralPaymentListRepository::loadPage(DesktopGeneralPaymentListQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<Decimal>
DesktopGeneralPaymentListRepository::loadSummary(DesktopGeneralPaymentListQuery query) const
{
    return m_api.summary(std::move(query));
}

QCoro::Task<QString>
DesktopGeneralPaymentListRepository::loadSummaryText(DesktopGeneralPaymentListQuery query) const
{
    return summaryTextOf(m_api.summary(std::move(query)));
}

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> DesktopGeneralPaymentListRepository::loadFeeTypeLabels() const
{
    return feeTypeLabelsOf(m_formClient, m_formClient != nullptr);
}

QCoro::Task<Json> DesktopGeneralPaymentListRepository::loadDetail(QString paymentId) const
{
    return m_api.detail(std::move(paymentId));
}

QCoro::Task<QList<DesktopGeneralPaymentAttachment>>
DesktopGeneralPaymentListRepository::loadAttachments(QString ids) const
{
    return attachmentsOf(m_formClient, m_formClient != nullptr, std::move(ids));
}

QCoro::Task<void> DesktopGeneralPaymentListRepository::remove(QString paymentId) const
{
    return m_api.remove(std::move(paymentId));
}

QCoro::Task<void> DesktopGeneralPaymentListRepository::removeMany(QStringList paymentIds) const
{
    return m_api.removeMany(std::move(paymentIds));
}
