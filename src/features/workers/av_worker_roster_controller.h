#pragma once

#include "core/list/desktop_list_controller.h"
#include "features/workers/av_worker_roster_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

using AvWorkerRosterListController =
    DesktopListController<AvWorkerRoster, AvWorkerRosterQuery, AvWorkerRoster>;

// The av worker roster of one av management session, for its page and its dialogs: the list with its
// query on the shared list controller (stamped loads, one move to the last page of a smaller total,
// the rows gone while a page loads), the detail of the open form, the form's dictionaries, and the
// one save or action at a time, each allowed only by the rights and the registration's state as the
// list shows it. Option and project replies are dropped once the access generation moved (every
// `refreshAccess`), and a lost read right empties everything shown. Its records are removed by `act`,
// never through the list's own delete.
class AvWorkerRosterController final : public AvWorkerRosterListController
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

    const QList<WorkerManagementDictOption> &workTypes() const { return m_workTypes; }
    const QList<WorkerManagementDictOption> &employmentTypes() const { return m_employmentTypes; }
    const QList<WorkerManagementDictOption> &skillLevels() const { return m_skillLevels; }
    // A save or an action runs (never while it runs another).
    bool isWriting() const { return m_writing; }
    const std::optional<QString> &actionError() const { return m_actionError; }
    const std::optional<QString> &optionsError() const { return m_optionsError; }
    int accessGeneration() const { return m_accessGeneration; }

    // The current query's page again; nothing without the read right. Never throws.
    QCoro::Task<void> load() override;
    // That query's page; the detail stays. Never throws.
    QCoro::Task<void> load(AvWorkerRosterQuery query);
    // The work types, employment types and skill levels together. Never throws.
    QCoro::Task<void> loadOptions();
    // The registration for the form, as `detail()`; nothing without the read right.
    QCoro::Task<void> loadDetail(QString memberId) override;
    // The registration that read brought; none when refused, stale or failed (the detail error says
    // why).
    QCoro::Task<std::optional<AvWorkerRoster>> readDetail(QString memberId);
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
    void clearDetail() override;

protected:
    QCoro::Task<Result> fetchPage(AvWorkerRosterQuery query) override;
    QCoro::Task<AvWorkerRoster> fetchDetail(QString id) override;
    QCoro::Task<void> fetchRemoval(QStringList ids, bool single) override;
    QString idOf(const AvWorkerRoster &row) const override { return row.memberId(); }
    QString detailIdOf(const AvWorkerRoster &detail) const override { return detail.memberId(); }
    AvWorkerRosterQuery initialQuery() const override { return {}; }
    bool isRemovable(const AvWorkerRoster &) const override { return false; }
    QString failureText(const std::exception_ptr &failure) const override { return message(failure); }
    bool movesToLastPage() const override { return true; }
    bool showsRowsWhileLoading() const override { return false; }
    bool keepsReplies() const override { return canRead(); }

private:
    // The list shows that registration in the same state.
    bool current(const AvWorkerRoster &roster) const;
    QCoro::Task<bool> write(DesktopFeatureAction action, std::function<QCoro::Task<void>()> operation,
                            bool isEligible);

    ActionCheck m_canAct;
    ReadCheck m_canRead;
    std::shared_ptr<const AvWorkerRosterRepository> m_repository;

    int m_accessGeneration = 0;
    bool m_writing = false;
    std::optional<QString> m_actionError;
    std::optional<QString> m_optionsError;
    QList<WorkerManagementDictOption> m_workTypes;
    QList<WorkerManagementDictOption> m_employmentTypes;
    QList<WorkerManagementDictOption> m_skillLevels;
};
