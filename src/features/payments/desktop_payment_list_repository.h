#pragma once

#include "core/forms/attachment_row.h"
#include "core/json.h"
#include "core/list/desktop_totalled_list_repository.h"
#include "features/payments/av_payment_list_routes.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <utility>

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
        return m_avApi.detail(std::move(paymentId));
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
