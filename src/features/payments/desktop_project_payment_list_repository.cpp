/*
 * Passes the project payment list's reads and removals to its API object and hands back the API's
 * tasks. Two reads take a further step in a free coroutine: the amount total becomes text, and
 * attachment ids are resolved through the payment form's repository. Those coroutines take their
 * arguments by value, so what they need while waiting lives in their own frames and not in this
 * object.
 */
#include "features/payments/desktop_project_payment_list_repository.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/payments/project_payment_repository.h"

#include <QtCore/QPointer>

#include <memory>

namespace {

// Owns the pending read by value, so the task stays alive until its total arrives. A failed read
// throws out of the co_await and no text is made.
QCoro::Task<QString> summaryTextOf(QCoro::Task<Decimal> summary)
{
    const Decimal total = co_await std::move(summary);
    co_return total.toString();
}

// A new form repository per read, as the form itself would read them.
QCoro::Task<QList<DesktopProjectPaymentAttachment>> attachmentsOf(QPointer<ApiClient> client, bool given,
                                                                  QString ids)
{
    // A null `client` alone is ambiguous: with `given` false the default repository is used, with
    // `given` true the read fails instead of going through another client.
    if (given && !client) {
        throw StateError(QStringLiteral("附件读取客户端已释放"));
    }
    const auto repository = given ? std::make_unique<ProjectPaymentRepository>(*client)
                                  : std::make_unique<ProjectPaymentRepository>();
    // `repository` is a local of the coroutine, so it outlives the awaited read.
    const QList<UploadResult> files = co_await repository->loadAttachments(std::move(ids));
    co_return desktopProjectPaymentAttachmentsOf(files);
}

} // namespace

// Without an API the default one is built; a null client is allowed and makes attachment reads use
// the form repository's default constructor.
DesktopProjectPaymentListRepository::DesktopProjectPaymentListRepository(
    std::optional<DesktopProjectPaymentListApi> api, ApiClient *attachmentClient)
    : m_api(api ? std::move(*api) : DesktopProjectPaymentListApi())
    , m_attachmentClient(attachmentClient)
{}

DesktopProjectPaymentListRepository::~DesktopProjectPaymentListRepository() = default;

QCoro::Task<DesktopProjectPaymentListResult>
DesktopProjectPaymentListRepository::loadPage(DesktopProjectPaymentListQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<Decimal>
DesktopProjectPaymentListRepository::loadSummary(DesktopProjectPaymentListQuery query) const
{
    return m_api.summary(std::move(query));
}

QCoro::Task<QString>
DesktopProjectPaymentListRepository::loadSummaryText(DesktopProjectPaymentListQuery query) const
{
    return summaryTextOf(m_api.summary(std::move(query)));
}

QCoro::Task<Json> DesktopProjectPaymentListRepository::loadDetail(QString paymentId) const
{
    return m_api.detail(std::move(paymentId));
}

QCoro::Task<QList<DesktopProjectPaymentAttachment>>
DesktopProjectPaymentListRepository::loadAttachments(QString ids) const
{
    return attachmentsOf(m_attachmentClient, m_attachmentClient != nullptr, std::move(ids));
}

QCoro::Task<void> DesktopProjectPaymentListRepository::remove(QString paymentId) const
{
    return m_api.remove(std::move(paymentId));
}

QCoro::Task<void> DesktopProjectPaymentListRepository::removeMany(QStringList paymentIds) const
{
    return m_api.removeMany(std::move(paymentIds));
}
