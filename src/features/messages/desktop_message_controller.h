#pragma once

#include "core/change_notifier.h"
#include "features/messages/desktop_message_item.h"
#include "features/messages/system_notification_controller.h"
#include "features/messages/work_notice_detail_target.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

// The one object through which the shell and the notice page use the work notices: the paged list,
// the detection of new notices for the shell's poll, the notice open in the detail pane with its
// target, and the approve and reject actions.
class DesktopMessageController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMessageController)

public:
    // Without arguments the list and the checks read through the management realm's client.
    explicit DesktopMessageController(std::shared_ptr<const WorkNoticeRepository> repository = nullptr,
                                      ApprovalTaskDetailReader taskDetail = {}, QObject *parent = nullptr);
    ~DesktopMessageController() override;

    SystemNotificationController *list() const { return m_list; }

    QList<DesktopMessageItem> items() const;
    bool isLoading() const;
    bool isRefreshing() const;
    bool hasMore() const;
    std::optional<QString> listError() const;
    // The list's error message, else the detail error.
    std::optional<QString> error() const;
    // The message of the last approve or reject when it failed; an attempt refused before any
    // request leaves none.
    const std::optional<QString> &actionError() const { return m_actionError; }
    WorkNoticeFilter filter() const;
    WorkNoticeTypeFilter typeFilter() const;
    QSet<WorkNoticeBusinessTypeFilter> businessTypeFilters() const;
    bool hasFilters() const;
    WorkNoticeSummary summary() const;
    bool isSubmitting(const QString &noticeId) const;
    bool isHydrating(const QString &noticeId) const;

    const std::optional<QString> &openNoticeId() const { return m_openNoticeId; }
    const std::optional<WorkNoticeItem> &openNotice() const { return m_openNotice; }
    bool isDetailLoading() const { return m_detailLoading; }
    const std::optional<QString> &detailError() const { return m_detailError; }
    const std::optional<WorkNoticeDetailTarget> &detailTarget() const { return m_detailTarget; }
    // The service has notices the page does not show yet.
    bool updatesAvailable() const { return m_updatesAvailable; }
    bool isChecking() const { return m_checking; }

    // The first load; what it lists is never announced.
    QCoro::Task<void> load();
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> selectFilter(WorkNoticeFilter filter);
    QCoro::Task<void> selectNotificationFilters(WorkNoticeFilterSelection selection);

    // The notices new since the last baseline, unread and never listed or announced before; empty
    // while another check or a list load runs. A check before any baseline only takes one.
    // Failures of the reads reach the caller.
    QCoro::Task<QList<DesktopMessageItem>> checkForNewMessages();

    // Opens the notice in the detail pane at once, reads its detail (marking it read) and resolves
    // what it leads to; none when a newer open or a close took the pane over.
    QCoro::Task<std::optional<WorkNoticeDetailTarget>> openNotice(QString noticeId);
    void closeNotice();
    std::optional<WorkNoticeItem> itemById(const QString &noticeId) const;

    // Approves or rejects from the notice page; false for another action or one the notice lacks.
    QCoro::Task<bool> submitAction(WorkNoticeItem notice, QString action, QString comment);
    QCoro::Task<void> markAllRead();
    // Re-reads the unread summary only; failures are ignored.
    QCoro::Task<void> refreshUnreadSummary();

    void dispose() override;

private:
    void listChanged();
    quint64 takeChange() { return ++m_changeSerial; }
    void takeBaseline();
    bool isNewestOpen(quint64 serial) const;
    QCoro::Task<QList<DesktopMessageItem>> runCheck();

    QPointer<SystemNotificationController> m_list;
    std::shared_ptr<const WorkNoticeRepository> m_repository;
    bool m_checking = false;
    bool m_baselineKnown = false;
    std::optional<WorkNoticeSummary> m_baselineSummary;
    QSet<QString> m_seenIds;
    std::optional<QString> m_openNoticeId;
    std::optional<WorkNoticeItem> m_openNotice;
    bool m_detailLoading = false;
    std::optional<QString> m_detailError;
    std::optional<QString> m_actionError;
    std::optional<WorkNoticeDetailTarget> m_detailTarget;
    bool m_updatesAvailable = false;
    quint64 m_detailSerial = 0;
    quint64 m_changeSerial = 0;
};
