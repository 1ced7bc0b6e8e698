#pragma once

#include "core/decimal.h"
#include "core/errors.h"
#include "core/files/upload_result.h"
#include "core/forms/attachment_row.h"
#include "core/json.h"
#include "core/net/api_client.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <utility>

// The reads of a list with an amount total and a detail with stored files, in the factory domain:
// the pages, the total as the list's traits word it, the detail map and the deletes through the list
// API, and the stored files of a detail through a new form repository per read (as the form itself
// would read them). An av repository of such a list answers the same operations over its own API.
template <typename Api, typename FormRepository>
class DesktopTotalledListRepositoryOf
{
public:
    using Traits = typename Api::Traits;
    using Query = typename Traits::Query;
    using Page = typename Traits::Page;

    // Without an API, the factory routes on the management client; the form's reads (attachments and
    // the like) go to the given client, else the management realm's.
    explicit DesktopTotalledListRepositoryOf(std::optional<Api> api = std::nullopt,
                                             ApiClient *formClient = nullptr)
        : m_api(api ? std::move(*api) : Api())
        , m_formClient(formClient)
    {}
    virtual ~DesktopTotalledListRepositoryOf() = default;
    DesktopTotalledListRepositoryOf(const DesktopTotalledListRepositoryOf &) = delete;
    DesktopTotalledListRepositoryOf &operator=(const DesktopTotalledListRepositoryOf &) = delete;

    const Api &api() const { return m_api; }

    virtual QCoro::Task<Page> loadPage(Query query) const { return m_api.list(std::move(query)); }
    QCoro::Task<Decimal> loadSummary(Query query) const { return m_api.summary(std::move(query)); }
    // The total's text as the list words it, which reads back to the same number.
    virtual QCoro::Task<QString> loadSummaryText(Query query) const
    {
        return summaryTextOf(m_api.summary(std::move(query)));
    }
    virtual QCoro::Task<Json> loadDetail(QString id) const { return m_api.detail(std::move(id)); }
    // The stored files of the comma-separated ids, in the reply's order.
    virtual QCoro::Task<QList<AttachmentRow>> loadAttachments(QString ids) const
    {
        return attachmentsOf(m_formClient, m_formClient != nullptr, std::move(ids));
    }
    // Deletes through the list API.
    virtual QCoro::Task<void> remove(QString id) const { return m_api.remove(std::move(id)); }
    virtual QCoro::Task<void> removeMany(QStringList ids) const { return m_api.removeMany(std::move(ids)); }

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
