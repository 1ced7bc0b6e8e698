#pragma once

#include "core/net/api_operations.h"
#include "core/session/management_domain_scope.h"
#include "features/messages/work_notice_filter.h"
#include "features/messages/work_notice_item.h"
#include "features/messages/work_notice_page_result.h"
#include "features/messages/work_notice_summary.h"

#include <QCoro/QCoroTask>

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

class ApiClient;

// One page of the system message inbox, where warnings live.
struct SystemMessagePageQuery
{
    // Sent as "params[beginTime]" / "params[endTime]" when given and not empty.
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    int pageNum = 1;
    int pageSize = 10;
    // Empty, "0" or "1".
    QString readFlag;
    // Empty for every source; av repositories always ask for "av_warning".
    QString sourceType;
    // Sent trimmed when not blank.
    QString title;
};

// The client of the service's work notices ("/mobile/message/work-notice/…") and of its system
// messages ("/system/message/…", the factory warnings). Keeps no state besides its operations; throws
// ApiException with the texts of each route (TypeError for a non-numeric page total) and never
// returns failure values. Ids travel as one encoded path segment.
class WorkNoticeApi final
{
public:
    // The system message routes use only the operations' raw get and put.
    explicit WorkNoticeApi(ApiOperations operations = ApiOperations::management());
    static WorkNoticeApi of(ApiClient &client, std::optional<ManagementDomainScope> scope = std::nullopt);

    // Page numbers count from 1; 20 notices a page.
    QCoro::Task<WorkNoticePageResult> page(int page, WorkNoticeFilter filter = WorkNoticeFilter::all,
                                           WorkNoticeTypeFilter typeFilter = WorkNoticeTypeFilter::all,
                                           QSet<WorkNoticeBusinessTypeFilter> businessTypeFilters = {}) const;
    QCoro::Task<WorkNoticeSummary> summary() const;
    QCoro::Task<WorkNoticeItem> detail(QString noticeId) const;
    QCoro::Task<void> markRead(QString noticeId) const;
    QCoro::Task<void> markAllRead() const;
    // "comment" is sent trimmed, and only when not blank. A success without a notice gives
    // WorkNoticeItem::blank of the id.
    QCoro::Task<WorkNoticeItem> submitAction(QString action, QString comment, QString noticeId) const;

    QCoro::Task<WorkNoticePageResult> systemMessagePage(SystemMessagePageQuery query) const;
    QCoro::Task<void> readSystemMessage(QString id) const;
    QCoro::Task<void> readAllSystemMessages() const;
    // The number of unread "erp_warning" messages.
    QCoro::Task<qint64> warningUnreadCount() const;

    // The query of a notice page, in the order the service is sent it.
    static QueryParameters pageQuery(int page, WorkNoticeFilter filter, WorkNoticeTypeFilter typeFilter,
                                     const QSet<WorkNoticeBusinessTypeFilter> &businessTypeFilters);

private:
    ApiOperations m_operations;
};
