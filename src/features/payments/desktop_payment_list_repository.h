#pragma once

#include "core/decimal.h"
#include "core/errors.h"
#include "core/forms/attachment_row.h"
#include "core/json.h"
#include "core/net/api_client.h"
#include "features/payments/av_payment_list_routes.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <utility>

// A payment list's reads in the factory domain, whichever kind: the pages, the amount total as the
// kind words it, the detail map and the deletes through the list API, and the stored files of a
// detail through a new form repository per read (as the form itself would read them). The av
// repository of the kind answers the same operations over its own API.
template <typename Api, typename FormRepository>
class DesktopPaymentListRepositoryOf
{
public:
    using Traits = typename Api::Traits;
    using Query = typename Traits::Query;
    using Page = typename Traits::Page;

    // Without an API, the factory routes on the management client; the form's reads (attachments and
    // the like) go to the given client, else the management realm's.
    explicit DesktopPaymentListRepositoryOf(std::optional<Api> api = std::nullopt,
                                            ApiClient *formClient = nullptr)
        : m_api(api ? std::move(*api) : Api())
        , m_formClient(formClient)
    {}
    virtual ~DesktopPaymentListRepositoryOf() = default;
    DesktopPaymentListRepositoryOf(const DesktopPaymentListRepositoryOf &) = delete;
    DesktopPaymentListRepositoryOf &operator=(const DesktopPaymentListRepositoryOf &) = delete;

    const Api &api() const { return m_api; }

    virtual QCoro::Task<Page> loadPage(Query query) const { return m_api.list(std::move(query)); }
    QCoro::Task<Decimal> loadSummary(Query query) const { return m_api.summary(std::move(query)); }
    // The total's text as the kind words it, which reads back to the same number.
    virtual QCoro::Task<QString> loadSummaryText(Query query) const
    {
        return summaryTextOf(m_api.summary(std::move(query)));
    }
    virtual QCoro::Task<Json> loadDetail(QString paymentId) const
    {
        return m_api.detail(std::move(paymentId));
    }
    // The stored files of the comma-separated ids, in the reply's order.
    virtual QCoro::Task<QList<AttachmentRow>> loadAttachments(QString ids) const
    {
        return attachmentsOf(m_formClient, m_formClient != nullptr, std::move(ids));
    }
    // Deletes through the list API.
    virtual QCoro::Task<void> remove(QString paymentId) const { return m_api.remove(std::move(paymentId)); }
    virtual QCoro::Task<void> removeMany(QStringList paymentIds) const
    {
        return m_api.removeMany(std::move(paymentIds));
    }

protected:
    // The client the form's reads go to while it lives; none when it was not given.
    static ApiClient *liveClient(const QPointer<ApiClient> &client, bool given)
    {
        if (given && !client) {
            throw StateError(Traits::clientGone);
        }
        return given ? client.data() : nullptr;
    }

    ApiClient *formClient() const { return m_formClient; }

private:
    static QCoro::Task<QString> summaryTextOf(QCoro::Task<Decimal> summary)
    {
        const Decimal total = co_await std::move(summary);
        co_return Traits::summaryTextOf(total);
    }

    static QCoro::Task<QList<AttachmentRow>> attachmentsOf(QPointer<ApiClient> client, bool given,
                                                           QString ids)
    {
        ApiClient *const live = liveClient(client, given);
        const auto repository =
            live ? std::make_unique<FormRepository>(*live) : std::make_unique<FormRepository>();
        const QList<UploadResult> files = co_await repository->loadAttachments(std::move(ids));
        co_return attachmentRowsOf(files);
    }

    Api m_api;
    ApiClient *m_formClient;
};

// The av repository of a payment list kind over the av API of that kind, in the factory list's
// shapes: rows and details are the record's detail map, so the detail dialog reads the same keys in
// both domains; both deletes go through the av API's delete of a list of ids. `Repository` is the
// kind's factory repository; `Derived` gives `avQueryOf(query)`, the av query of a list query.
template <typename Derived, typename Repository, typename AvApi>
class AvPaymentListRepositoryOf : public Repository
{
public:
    using Query = typename Repository::Query;
    using Page = typename Repository::Page;

    explicit AvPaymentListRepositoryOf(AvApi api)
        : m_avApi(std::move(api))
    {}

    const AvApi &avApi() const { return m_avApi; }

    QCoro::Task<Page> loadPage(Query query) const override
    {
        return avPaymentRowsOf<Page, typename Repository::Traits::Row>(
            m_avApi.list(Derived::avQueryOf(query)));
    }
    // The total's text as the service sent it.
    QCoro::Task<QString> loadSummaryText(Query query) const override
    {
        return m_avApi.summary(Derived::avQueryOf(query));
    }
    QCoro::Task<Json> loadDetail(QString paymentId) const override
    {
        return avPaymentDetailMapOf(m_avApi.detail(std::move(paymentId)));
    }
    QCoro::Task<QList<AttachmentRow>> loadAttachments(QString ids) const override
    {
        return rowsOf(m_avApi.attachments(std::move(ids)));
    }
    QCoro::Task<void> remove(QString paymentId) const override
    {
        return m_avApi.removeMany({std::move(paymentId)});
    }
    QCoro::Task<void> removeMany(QStringList paymentIds) const override
    {
        return m_avApi.removeMany(std::move(paymentIds));
    }

private:
    static QCoro::Task<QList<AttachmentRow>> rowsOf(QCoro::Task<QList<UploadResult>> files)
    {
        const QList<UploadResult> read = co_await std::move(files);
        co_return attachmentRowsOf(read);
    }

    AvApi m_avApi;
};
