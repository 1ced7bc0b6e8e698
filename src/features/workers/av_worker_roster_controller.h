#pragma once

#include "core/change_notifier.h"
#include "core/list/desktop_list_paging.h"
#include "features/workers/av_worker_roster_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The av worker roster of one av management session, for its page and its dialogs: the list with its
// query, the detail of the open form, the form's dictionaries, and the one save or action at a time,
// each allowed only by the rights and the registration's state as the list shows it. The list and
// detail reads are stamped; option and project replies are dropped once the access generation moved
// (every `refreshAccess`), and a lost read right empties everything shown.
class AvWorkerRosterController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvWorkerRosterController)

public:
    using ActionCheck = AvWorkerRosterRepository::ActionCheck;
    using ReadCheck = AvWorkerRosterRepository::ReadCheck;

    AvWorkerRosterController(ActionCheck canAct, ReadCheck canReadRoster,
                             std::shared_ptr<const AvWorkerRosterRepository> repository,
                             QObject *parent = nullptr);
    ~AvWorkerRosterController() override;

    bool canRead() const;
    bool can(DesktopFeatureAction action) const;
    // Whether the action fits the registration's state (and the right is held).
    bool eligible(const AvWorkerRoster &roster, DesktopFeatureAction action) const;

    const AvWorkerRosterQuery &query() const { return m_query; }
    // The page of registrations and their total as the last list load that counted left them.
    const DesktopListPaging::Page<AvWorkerRoster> &page() const { return m_page; }
    const QList<AvWorkerRoster> &rows() const { return m_page.rows; }
    qint64 total() const { return m_page.total; }
    const std::optional<AvWorkerRoster> &detail() const { return m_detail; }
    const QList<WorkerManagementDictOption> &workTypes() const { return m_workTypes; }
    const QList<WorkerManagementDictOption> &employmentTypes() const { return m_employmentTypes; }
    const QList<WorkerManagementDictOption> &skillLevels() const { return m_skillLevels; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &listError() const { return m_listError; }
    const std::optional<QString> &detailError() const { return m_detailError; }
    const std::optional<QString> &actionError() const { return m_actionError; }
    const std::optional<QString> &optionsError() const { return m_optionsError; }
    int accessGeneration() const { return m_accessGeneration; }

    // One page; without a query the current one again. A page beyond the last of the total is read
    // once more at the last page. Never throws.
    QCoro::Task<void> load(std::optional<AvWorkerRosterQuery> query = std::nullopt);
    // The work types, employment types and skill levels together. Never throws.
    QCoro::Task<void> loadOptions();
    // The registration for the form; none when refused, stale or failed (the detail error says why).
    QCoro::Task<std::optional<AvWorkerRoster>> loadDetail(QString memberId);
    // One page of selectable projects: StateError "当前无权查看项目" without the read right,
    // "工人预录权限已变化" when access changed while it was read.
    QCoro::Task<QList<WorkerManagementProjectOption>> projects(int pageNum, QString keyword);
    // Validates, checks and saves a registration; true when saved and the list read again.
    QCoro::Task<bool> save(AvWorkerRosterCommand command);
    // Enter, leave, restrict (`restricted` true) or lift (false), delete (of several at once).
    QCoro::Task<bool> act(DesktopFeatureAction action, QList<AvWorkerRoster> rosters, QString reason = {},
                          bool restricted = false);

    // The user text of a failure.
    static QString message(const std::exception_ptr &failure);

    // Forgets a refusal shown before a new form or dialog opens, without notifying.
    void clearActionError() { m_actionError.reset(); }

    void refreshAccess();
    // Forgets the detail and drops a detail read in flight, without notifying (the form went away).
    void clearDetail();
    void dispose() override;

private:
    // The list shows that registration in the same state.
    bool current(const AvWorkerRoster &roster) const;
    QCoro::Task<bool> write(DesktopFeatureAction action, std::function<QCoro::Task<void>()> operation,
                            bool isEligible);
    QCoro::Task<void> loadAt(AvWorkerRosterQuery query, bool movesToLastPage);
    void notify();

    ActionCheck m_canAct;
    ReadCheck m_canRead;
    std::shared_ptr<const AvWorkerRosterRepository> m_repository;

    int m_listRequest = 0;
    int m_detailRequest = 0;
    int m_accessGeneration = 0;
    bool m_loading = false;
    bool m_busy = false;
    std::optional<QString> m_listError;
    std::optional<QString> m_detailError;
    std::optional<QString> m_actionError;
    std::optional<QString> m_optionsError;
    AvWorkerRosterQuery m_query;
    DesktopListPaging::Page<AvWorkerRoster> m_page;
    std::optional<AvWorkerRoster> m_detail;
    QList<WorkerManagementDictOption> m_workTypes;
    QList<WorkerManagementDictOption> m_employmentTypes;
    QList<WorkerManagementDictOption> m_skillLevels;
};
