#pragma once

#include "core/change_notifier.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_task.h"
#include "features/approvals/todo/todo_controller.h"

#include <QCoro/QCoroTask>

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <exception>
#include <optional>

// The filter of a task page, as the pages hold it.
struct DesktopApprovalFilter
{
    QString applicant;
    QString nodeName;
    QString flowName;
    QString keyword;
    QString beginTime;
    QString endTime;
    QStringList createByIds;

    TodoFilter toTodoFilter() const;
    friend bool operator==(const DesktopApprovalFilter &, const DesktopApprovalFilter &) = default;
};

struct DesktopApprovalSummaryField
{
    QString label;
    QString value;
    friend bool operator==(const DesktopApprovalSummaryField &,
                           const DesktopApprovalSummaryField &) = default;
};

// A task as the approval pages show it.
struct DesktopApprovalTask
{
    ApprovalTask source;
    QString id;
    QString title;
    QString businessTypeName;
    QString applicant;
    QString flowName;
    std::optional<QString> currentNode;
    QString statusLabel;
    QString timeText;
    QString currentApprovers;
    QList<DesktopApprovalSummaryField> summaryFields;
    std::optional<ApprovalDetailEntry> detailEntry;
    // Why the task has no detail entry.
    std::optional<QString> detailEntryError;

    static DesktopApprovalTask
    fromApprovalTask(const ApprovalTask &task, const std::optional<QString> &currentNode = std::nullopt,
                     const std::optional<QString> &currentApprovers = std::nullopt);

    QString cardTitle() const;
    bool isMine() const;
    bool isWaiting() const;
    bool isCompleted() const;

    friend bool operator==(const DesktopApprovalTask &, const DesktopApprovalTask &) = default;
};

struct DesktopApprovalUrgeResult
{
    bool succeeded = false;
    std::optional<QString> message;

    static DesktopApprovalUrgeResult success() { return {true, std::nullopt}; }
    // "催办失败，请重试" when no message is given.
    static DesktopApprovalUrgeResult failed(const std::optional<QString> &message = std::nullopt);
};

// Urging an own application's approvers; never throws.
class DesktopApprovalUrgeGateway final
{
public:
    explicit DesktopApprovalUrgeGateway(TodoController *controller);

    bool canUrge(const DesktopApprovalTask &task) const;
    bool isSubmitting(const DesktopApprovalTask &task) const;
    QCoro::Task<DesktopApprovalUrgeResult> urge(DesktopApprovalTask task) const;

private:
    QPointer<TodoController> m_controller;
};

// The desktop's one model of the approval inbox: the four task lists ("wait", "done", "copy",
// "mine") with their rows, totals, errors and paging, the changes of own applications and urging.
// "wait" is the task controller's load-more list until the waiting page takes it over.
class DesktopApprovalInboxController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalInboxController)

public:
    // Takes the task controller over and disposes it with itself.
    explicit DesktopApprovalInboxController(TodoController *controller, QObject *parent = nullptr);
    ~DesktopApprovalInboxController() override;

    QList<DesktopApprovalTask> tasksOf(const QString &tab) const;
    qint64 totalOf(const QString &tab) const;
    // The user's waiting tasks, whatever the waiting list is filtered by (the sidebar's count).
    qint64 waitingCount() const;
    std::optional<QString> errorOf(const QString &tab) const;
    bool isLoadingOf(const QString &tab) const;
    bool isLoaded(const QString &tab) const { return m_loadedTabs.contains(tab); }

    QCoro::Task<void> load(QString tab);
    QCoro::Task<void> refresh(QString tab);
    QCoro::Task<void> setMinePage(int page, int pageSize);
    QCoro::Task<void> setWaitingPage(int page, int pageSize);
    QCoro::Task<void> setHistoryPage(QString tab, int page, int pageSize);
    int historyPage(const QString &tab) const;
    int historyPageSize(const QString &tab) const;
    DesktopApprovalFilter historyFilter(const QString &tab) const;
    QCoro::Task<void> applyFilter(DesktopApprovalFilter filter, QString tab);
    QCoro::Task<void> clearFilter(QString tab);
    QCoro::Task<void> loadWaiting();
    QCoro::Task<void> applyWaitingFilter(DesktopApprovalFilter filter);

    int minePage() const { return m_lists.value(mineKey).page; }
    int minePageSize() const { return m_lists.value(mineKey).pageSize; }
    DesktopApprovalFilter mineFilter() const { return m_lists.value(mineKey).filter; }
    int waitingPage() const { return m_lists.value(waitKey).page; }
    int waitingPageSize() const { return m_lists.value(waitKey).pageSize; }
    DesktopApprovalFilter waitingFilter() const { return m_lists.value(waitKey).filter; }
    bool isWaitingPaged() const { return m_waitingPaged; }
    bool isChangingMine() const { return m_changingMine; }

    QCoro::Task<std::optional<ApprovalDetailEntry>> resolveDetailEntry(DesktopApprovalTask task) const;
    bool canCancelMine(const DesktopApprovalTask &task) const;
    bool canDeleteMine(const DesktopApprovalTask &task) const;
    // Cancels or deletes an own application; StateError "当前操作不可用" or
    // "流程状态已变化，请刷新后重试" before anything is sent, service failures passed on.
    QCoro::Task<void> changeMine(DesktopApprovalTask task, bool remove);
    static QString mineActionError(std::exception_ptr error);

    const DesktopApprovalUrgeGateway &reminders() const { return m_reminders; }

    void dispose() override;

    static inline const QString waitKey = QStringLiteral("wait");
    static inline const QString doneKey = QStringLiteral("done");
    static inline const QString copyKey = QStringLiteral("copy");
    static inline const QString mineKey = QStringLiteral("mine");

private:
    struct PagedList
    {
        QList<DesktopApprovalTask> rows;
        qint64 total = 0;
        int page = 1;
        int pageSize = 10;
        quint64 serial = 0;
        bool loading = false;
        std::optional<QString> error;
        DesktopApprovalFilter filter;
    };

    // The paged list that serves the tab now, or none for the task controller's lists.
    bool isPaged(const QString &tab) const;
    static bool isHistory(const QString &tab);
    static QCoro::Task<void> pagedLoad(QPointer<DesktopApprovalInboxController> self, QString key);
    QCoro::Task<void> setPage(QString key, int page, int pageSize);

    QPointer<TodoController> m_controller;
    DesktopApprovalUrgeGateway m_reminders;
    QSet<QString> m_loadedTabs;
    QHash<QString, PagedList> m_lists;
    bool m_waitingPaged = false;
    bool m_changingMine = false;
    // The total of the unfiltered waiting list as last read by the paged list.
    std::optional<qint64> m_waitingCount;
};
