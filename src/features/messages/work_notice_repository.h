/*
 * Gives callers one object for both notices and warnings, backed by an API object held by value.
 * The notice operations are fixed, while the four warning operations are virtual, so a subclass
 * can take warnings from elsewhere and still serve notices through the same API.
 */
#pragma once

#include "features/messages/work_notice_api.h"

// The notices and factory warnings of the signed-in user, passed through to one WorkNoticeApi. The
// av warnings replace the warning operations (AvWarningNoticeRepository).
class WorkNoticeRepository
{
public:
    explicit WorkNoticeRepository(WorkNoticeApi api = WorkNoticeApi());
    // Virtual so that a subclass is destroyed fully when deleted through a pointer to this class.
    virtual ~WorkNoticeRepository();
    // Copying a subclass through this type would drop its overrides; deleting the copy also rules
    // out moves.
    WorkNoticeRepository(const WorkNoticeRepository &) = delete;
    WorkNoticeRepository &operator=(const WorkNoticeRepository &) = delete;

    QCoro::Task<WorkNoticePageResult> page(int page, WorkNoticeFilter filter = WorkNoticeFilter::all,
                                           WorkNoticeTypeFilter typeFilter = WorkNoticeTypeFilter::all,
                                           QSet<WorkNoticeBusinessTypeFilter> businessTypeFilters = {}) const;
    QCoro::Task<WorkNoticeSummary> summary() const;
    QCoro::Task<WorkNoticeItem> detail(QString noticeId) const;
    QCoro::Task<void> markRead(QString noticeId) const;
    QCoro::Task<void> markAllRead() const;
    QCoro::Task<WorkNoticeItem> submitAction(QString action, QString comment, QString noticeId) const;

    virtual QCoro::Task<WorkNoticePageResult> systemMessagePage(SystemMessagePageQuery query) const;
    virtual QCoro::Task<void> readSystemMessage(QString id) const;
    virtual QCoro::Task<void> readAllSystemMessages() const;
    virtual QCoro::Task<qint64> warningUnreadCount() const;

    // The reference is valid only while the repository lives.
    const WorkNoticeApi &api() const { return m_api; }

private:
    WorkNoticeApi m_api;
};
