#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "core/errors.h"
#include "features/approvals/todo/models/approval_detail_target.h"
#include "features/messages/work_notice_detail_target.h"
#include "features/messages/work_notice_item.h"
#include "features/messages/work_notice_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

// The paged work notices of the message centre: the three filters, the loaded pages, the unread
// summary, a notice's detail with its mark-read, mark-all-read, the approve and reject actions, the
// actions of pending notices the page delivered without them, and what a notice opens.
class SystemNotificationController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemNotificationController)

public:
    static inline const int pageSize = 20;
    // Detail reads per load for pending notices that came without actions.
    static inline const int hydrationLimit = 8;

    // Whether the caller still wants the answer of its request.
    using ActivityTest = std::function<bool()>;
    using ErrorReceiver = std::function<void(AppError)>;

    // Without arguments it reads through the management realm's client.
    explicit SystemNotificationController(std::shared_ptr<const WorkNoticeRepository> repository = nullptr,
                                          ApprovalTaskDetailReader taskDetail = {},
                                          QObject *parent = nullptr);
    ~SystemNotificationController() override;

    const QList<WorkNoticeItem> &items() const { return m_items; }
    WorkNoticeFilter filter() const { return m_filter; }
    WorkNoticeTypeFilter typeFilter() const { return m_typeFilter; }
    const QSet<WorkNoticeBusinessTypeFilter> &businessTypeFilters() const { return m_businessTypeFilters; }
    int page() const { return m_page; }
    qint64 total() const { return m_total; }
    bool hasMore() const { return m_hasMore; }
    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    const std::optional<AppError> &error() const { return m_error; }
    // The failure of the last approve or reject, apart from the list's own: it was the action that
    // failed, not a load of the list.
    const std::optional<AppError> &actionError() const { return m_actionError; }
    const WorkNoticeSummary &summary() const
    {
        static const WorkNoticeSummary none;
        return m_summary.value() ? *m_summary.value() : none;
    }
    bool isSubmitting(const QString &noticeId) const { return m_submitting.contains(noticeId); }
    bool isHydrating(const QString &noticeId) const { return m_hydrating.contains(noticeId); }
    // The first listed notice with the id.
    std::optional<WorkNoticeItem> itemById(const QString &noticeId) const;

    // Empties the list, then reads the summary and page 1.
    QCoro::Task<void> loadInitial();
    // Reads the summary and page 1, keeping the list until the summary arrived.
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> selectFilter(WorkNoticeFilter filter);
    // A business type selection narrows the notices to approvals.
    QCoro::Task<void> selectNotificationFilters(QSet<WorkNoticeBusinessTypeFilter> businessTypeFilters,
                                                WorkNoticeTypeFilter typeFilter);

    // Reads the notice's detail, merges it into the list and marks the notice read.
    QCoro::Task<std::optional<WorkNoticeItem>> ensureDetail(WorkNoticeItem notice, ActivityTest isActive,
                                                            ErrorReceiver onError);
    // What the notice opens; reads the task detail only when the notice lacks the business identity.
    QCoro::Task<std::optional<WorkNoticeDetailTarget>>
    resolveLoadedDetailTarget(WorkNoticeItem notice, ActivityTest isActive, ErrorReceiver onError);

    // One request per notice for the life of the controller, another one only after a failure.
    QCoro::Task<void> markRead(QString noticeId);
    QCoro::Task<void> markAllRead();
    // One action per notice at a time; false when refused or failed (the failure is the error).
    QCoro::Task<bool> submitAction(QString action, QString comment, WorkNoticeItem notice);
    void applySummary(WorkNoticeSummary summary);

    void dispose() override;

    static inline const QString missingIdentityMessage =
        QStringLiteral("通知缺少可用的业务身份或任务ID，无法打开详情");

private:
    struct PageLoad
    {
        quint64 serial = 0;
        WorkNoticeFilter filter = WorkNoticeFilter::all;
        WorkNoticeTypeFilter typeFilter = WorkNoticeTypeFilter::all;
        QSet<WorkNoticeBusinessTypeFilter> businessTypeFilters;
    };

    PageLoad startPageLoad();
    bool isCurrent(quint64 serial) const;
    static QCoro::Task<WorkNoticePageResult> readPage(std::shared_ptr<const WorkNoticeRepository> repository,
                                                      PageLoad load, int page);
    static QList<WorkNoticeItem> visibleItems(const QList<WorkNoticeItem> &notices, WorkNoticeFilter filter);
    // Page 1 replaces the list, a later page is appended.
    void takePage(const WorkNoticePageResult &result, const PageLoad &load, int page);
    QCoro::Task<void> hydrate(quint64 serial);
    void resetList();
    void replaceNotice(const WorkNoticeItem &notice);
    // Whether a request was sent and succeeded.
    QCoro::Task<bool> markOne(QString noticeId);
    // Marks one notice and re-reads the summary after a success; tells nobody.
    QCoro::Task<bool> markReadQuietly(QString noticeId);
    void applyLocalRead(const QString &noticeId);
    // Re-reads the summary and applies it unless a newer summary request exists; tells nobody.
    QCoro::Task<void> refreshSummary();
    QCoro::Task<void> reloadNotice(QString noticeId);
    static QCoro::Task<TaskDetailVo> readTaskDetailOfManagement(QString taskId);

    std::shared_ptr<const WorkNoticeRepository> m_repository;
    ApprovalTaskDetailReader m_taskDetail;
    // The unread summary: the read started last counts, unless a write or a summary handed in came
    // after it; a failed read keeps the one there.
    DesktopLatestLoad<WorkNoticeSummary> m_summary;
    WorkNoticeFilter m_filter = WorkNoticeFilter::all;
    WorkNoticeTypeFilter m_typeFilter = WorkNoticeTypeFilter::all;
    QSet<WorkNoticeBusinessTypeFilter> m_businessTypeFilters;
    QList<WorkNoticeItem> m_items;
    int m_page = 0;
    qint64 m_total = 0;
    bool m_hasMore = true;
    bool m_loading = false;
    bool m_refreshing = false;
    std::optional<AppError> m_error;
    std::optional<AppError> m_actionError;
    quint64 m_listSerial = 0;
    QSet<QString> m_hydrating;
    QHash<QString, QString> m_submitting;
    QSet<QString> m_readInFlight;
    QSet<QString> m_readLocally;
};
