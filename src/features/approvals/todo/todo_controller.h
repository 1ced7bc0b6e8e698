#pragma once

#include "core/change_notifier.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/todo_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <memory>
#include <optional>

// The four task lists of the signed-in user as load-more lists, the one-page reads of callers that
// keep their own paging, and the urging of own applications.
class TodoController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodoController)

public:
    static inline const int pageSize = 10;

    explicit TodoController(std::shared_ptr<const TodoRepository> repository, QObject *parent = nullptr);
    ~TodoController() override;

    QList<ApprovalTask> itemsOf(const QString &tab) const;
    bool isLoadingOf(const QString &tab) const;
    std::optional<QString> errorOf(const QString &tab) const;
    qint64 totalOf(const QString &tab) const;
    bool hasMoreOf(const QString &tab) const;

    // The next page of a tab; failures become the tab's error.
    QCoro::Task<void> loadMore(QString tab);
    // Empties the tab and loads its first page; a reply of a load started before is dropped.
    QCoro::Task<void> refresh(QString tab);

    // One page for callers that keep their own paging. An applicant text is looked up first: one
    // that matches nobody gives an empty page without a list read.
    QCoro::Task<ApprovalTaskPage> queryWaiting(TodoFilter filter, int page, int pageSize) const;
    // "done" or "copy"; any other tab is an ArgumentError.
    QCoro::Task<ApprovalTaskPage> queryHistory(TodoFilter filter, int page, int pageSize, QString tab) const;
    QCoro::Task<ApprovalTaskPage> queryMine(TodoFilter filter, int page, int pageSize) const;
    QCoro::Task<ApprovalMineProgress> queryMineProgress(ApprovalTask task) const;
    QCoro::Task<std::optional<ApprovalDetailEntry>> resolveDetailEntry(ApprovalTask task) const;
    QCoro::Task<void> cancelMine(QString businessId) const;
    QCoro::Task<void> deleteMine(QString instanceId) const;

    bool canUrge(const ApprovalTask &task) const;
    bool isUrging(const ApprovalTask &task) const;
    // Whether the urge was sent; a failure is kept as urgeError.
    QCoro::Task<bool> urge(ApprovalTask task);
    std::optional<QString> urgeError() const { return m_urgeError; }
    static QString buildUrgeMessage(const ApprovalTask &task);

private:
    struct TabState
    {
        QList<ApprovalTask> items;
        int page = 0;
        qint64 total = 0;
        bool hasMore = true;
        bool loading = false;
        std::optional<QString> error;
        // Advanced by refresh, so a reply of an earlier load is not appended to the reset list.
        quint64 generation = 0;
    };

    static QCoro::Task<ApprovalTaskPage> fetchTab(std::shared_ptr<const TodoRepository> repository,
                                                  QString tab, int page);
    // The ids of the users whose name or nickname holds the text.
    static QCoro::Task<QStringList> applicantIds(std::shared_ptr<const TodoRepository> repository,
                                                 QString applicant);
    static std::optional<QString> urgeKey(const ApprovalTask &task);

    std::shared_ptr<const TodoRepository> m_repository;
    QHash<QString, TabState> m_tabs;
    QSet<QString> m_urging;
    std::optional<QString> m_urgeError;
};
