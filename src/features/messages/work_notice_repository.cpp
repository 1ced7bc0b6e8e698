/*
 * Forwards each notice and warning operation to the WorkNoticeApi it owns, adding no caching,
 * checks or error handling. The methods are not coroutines: they return the API's own task without
 * awaiting it, so results and failures reach the caller directly from there. Arguments come in by
 * value and the larger ones are moved on.
 */
#include "features/messages/work_notice_repository.h"

WorkNoticeRepository::WorkNoticeRepository(WorkNoticeApi api)
    : m_api(std::move(api))
{}

WorkNoticeRepository::~WorkNoticeRepository() = default;

QCoro::Task<WorkNoticePageResult>
WorkNoticeRepository::page(int page, WorkNoticeFilter filter, WorkNoticeTypeFilter typeFilter,
                           QSet<WorkNoticeBusinessTypeFilter> businessTypeFilters) const
{
    return m_api.page(page, filter, typeFilter, std::move(businessTypeFilters));
}

QCoro::Task<WorkNoticeSummary> WorkNoticeRepository::summary() const
{
    return m_api.summary();
}

QCoro::Task<WorkNoticeItem> WorkNoticeRepository::detail(QString noticeId) const
{
    return m_api.detail(std::move(noticeId));
}

QCoro::Task<void> WorkNoticeRepository::markRead(QString noticeId) const
{
    return m_api.markRead(std::move(noticeId));
}

QCoro::Task<void> WorkNoticeRepository::markAllRead() const
{
    return m_api.markAllRead();
}

QCoro::Task<WorkNoticeItem> WorkNoticeRepository::submitAction(QString action, QString comment,
                                                               QString noticeId) const
{
    return m_api.submitAction(std::move(action), std::move(comment), std::move(noticeId));
}

// This and the three methods after it are the virtual ones, so these bodies run only where a
// subclass has not replaced them.
QCoro::Task<WorkNoticePageResult> WorkNoticeRepository::systemMessagePage(SystemMessagePageQuery query) const
{
    return m_api.systemMessagePage(std::move(query));
}

QCoro::Task<void> WorkNoticeRepository::readSystemMessage(QString id) const
{
    return m_api.readSystemMessage(std::move(id));
}

QCoro::Task<void> WorkNoticeRepository::readAllSystemMessages() const
{
    return m_api.readAllSystemMessages();
}

QCoro::Task<qint64> WorkNoticeRepository::warningUnreadCount() const
{
    return m_api.warningUnreadCount();
}
