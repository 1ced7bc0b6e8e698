/*
 * Holds what the roster page and its dialogs show, and lets reads and writes through only while
 * the rights and the registration's state allow them. List and detail reads go to the shared list
 * controller, which comes back through fetchPage and fetchDetail. Saves and actions are checked in
 * save or act, then run by write, which admits one at a time and reads the list again afterwards.
 * Since the controller or the rights may go during an await, code that resumes tests a QPointer
 * first and then the read right, the access generation or the detail stamp before it touches
 * members.
 */
#include "features/workers/av_worker_roster_controller.h"

#include "core/errors.h"
#include "core/list/desktop_list_paging.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <algorithm>

namespace {

// One text for each refusal by state, including a leave without a reason, since write only
// receives a yes or no.
const QString staleRosterText = QStringLiteral("记录状态已变化或原因未填写，请刷新后重试");

bool isBlacklisted(const AvWorkerRoster &roster)
{
    return roster.status() == QLatin1String("blacklisted");
}

} // namespace

AvWorkerRosterController::AvWorkerRosterController(ActionCheck canAct, ReadCheck canReadRoster,
                                                   std::shared_ptr<const AvWorkerRosterRepository> repository,
                                                   QObject *parent)
    : AvWorkerRosterListController(AvWorkerRosterQuery{}, DesktopListSortRule{}, parent)
    , m_canAct(std::move(canAct))
    , m_canRead(std::move(canReadRoster))
    , m_repository(std::move(repository))
{}

AvWorkerRosterController::~AvWorkerRosterController() = default;

// An empty check counts as no right, and so does a disposed controller. It is asked anew after
// awaits because the answer can change in between.
bool AvWorkerRosterController::canRead() const
{
    return !isDisposed() && m_canRead && m_canRead();
}

// The read right is a precondition of each action: without it, even a granted action is refused.
bool AvWorkerRosterController::can(DesktopFeatureAction action) const
{
    return canRead() && m_canAct && m_canAct(action);
}

// For example, a "pending" registration can be edited, restricted, entered or deleted but not
// left, an "approved" one can be left but not deleted, and a "left" one can only be deleted.
// Actions not named in the switch, such as create, depend on the right alone.
bool AvWorkerRosterController::eligible(const AvWorkerRoster &roster, DesktopFeatureAction action) const
{
    if (!can(action)) {
        return false;
    }
    const QString &status = roster.status();
    switch (action) {
    case DesktopFeatureAction::edit:
    case DesktopFeatureAction::restrict:
        return status != QLatin1String("left");
    case DesktopFeatureAction::enter:
        return status == QLatin1String("pending") || status == QLatin1String("rejected");
    case DesktopFeatureAction::leave:
        return status == QLatin1String("approved");
    case DesktopFeatureAction::delete_:
        return status != QLatin1String("approved");
    default:
        return true;
    }
}

bool AvWorkerRosterController::current(const AvWorkerRoster &roster) const
{
    // While a page loads or after a failed load, the rows prove nothing about the present state,
    // so nothing counts as current.
    if (isLoading() || error()) {
        return false;
    }
    // Kept in one local so that both iterators belong to the same list. Only id and status are
    // compared: a dialog opened on a "pending" row is stale once the list shows it "approved", but
    // a changed phone number does not matter.
    const QList<AvWorkerRoster> shown = rows();
    return std::any_of(shown.cbegin(), shown.cend(), [&roster](const AvWorkerRoster &row) {
        return row.memberId() == roster.memberId() && row.status() == roster.status();
    });
}

// `failure` must not be null, as rethrowing an empty exception pointer is undefined. The texts of
// ApiException and StateError reach the user unchanged, while a FormatError's own text, such as
// the one for a mismatched detail, is replaced by a general one.
QString AvWorkerRosterController::message(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &exception) {
        return exception.message();
    } catch (const StateError &error) {
        return error.message();
    } catch (const FormatError &) {
        return QStringLiteral("工人预录响应格式异常，请重试");
    } catch (...) {
        return QStringLiteral("请求失败，请稍后重试");
    }
}

QCoro::Task<void> AvWorkerRosterController::load()
{
    if (!canRead()) {
        co_return;
    }
    co_await AvWorkerRosterListController::load();
}

QCoro::Task<void> AvWorkerRosterController::load(AvWorkerRosterQuery query)
{
    // Tested before the query is replaced, so a refused call leaves the current filters and page
    // as they were.
    if (!canRead()) {
        co_return;
    }
    replaceQuery(std::move(query));
    co_await AvWorkerRosterListController::load();
}

QCoro::Task<AvWorkerRosterController::Result> AvWorkerRosterController::fetchPage(AvWorkerRosterQuery query)
{
    // The read keeps its repository alive should the controller go first.
    const std::shared_ptr<const AvWorkerRosterRepository> repository = m_repository;
    WorkerManagementPage<AvWorkerRoster> page = co_await repository->api().list(std::move(query));
    co_return Result{std::move(page.rows), page.total};
}

QCoro::Task<AvWorkerRoster> AvWorkerRosterController::fetchDetail(QString id)
{
    // As in fetchPage, the local copy keeps the repository alive while the reply is awaited.
    const std::shared_ptr<const AvWorkerRosterRepository> repository = m_repository;
    AvWorkerRoster roster = co_await repository->api().detail(std::move(id));
    co_return roster;
}

QCoro::Task<void> AvWorkerRosterController::fetchRemoval(QStringList, bool)
{
    // Registrations are deleted by `act`, which checks their state first.
    throw StateError(deleteRefusedText());
    // Not reached, but it makes this function a coroutine: the StateError is stored in the task
    // and comes out when it is awaited, not from the call itself.
    co_return;
}

QCoro::Task<void> AvWorkerRosterController::loadOptions()
{
    if (!canRead()) {
        co_return;
    }
    QPointer<AvWorkerRosterController> self(this);
    // Compared again after the awaits: if refreshAccess ran meanwhile, the number has moved, say
    // from 3 to 4, and the replies are dropped.
    const int generation = m_accessGeneration;
    m_optionsError.reset();
    const std::shared_ptr<const AvWorkerRosterRepository> repository = m_repository;
    QCoro::Task<QList<WorkerManagementDictOption>> workTypes =
        repository->api().dictionary(QStringLiteral("erp_price_work_type"));
    QCoro::Task<QList<WorkerManagementDictOption>> employmentTypes =
        repository->api().dictionary(QStringLiteral("erp_employment_type"));
    QCoro::Task<QList<WorkerManagementDictOption>> skillLevels =
        repository->api().dictionary(QStringLiteral("erp_skill_level"));
    // The lambda below writes to this by reference and is itself a coroutine that uses its
    // captures after resuming, so both must stay in this frame until the last of the three awaits
    // is over.
    std::exception_ptr failure;
    // Awaited in turn; all three were started above. The first failure is the one reported.
    const auto awaitList = [&failure](QCoro::Task<QList<WorkerManagementDictOption>> &task)
        -> QCoro::Task<QList<WorkerManagementDictOption>> {
        try {
            QList<WorkerManagementDictOption> list = co_await std::move(task);
            co_return list;
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
        co_return QList<WorkerManagementDictOption>();
    };
    QList<WorkerManagementDictOption> readWorkTypes = co_await awaitList(workTypes);
    QList<WorkerManagementDictOption> readEmploymentTypes = co_await awaitList(employmentTypes);
    QList<WorkerManagementDictOption> readSkillLevels = co_await awaitList(skillLevels);
    // `self` has to be tested first; the other two conditions read members of an object that may
    // be gone.
    if (!self || !canRead() || generation != m_accessGeneration) {
        co_return;
    }
    // All or nothing: if only the skill levels fail, the two lists that did arrive are dropped too
    // and the former three stay in place. With several failures, the first in await order is
    // reported, not the first in time.
    if (failure) {
        m_optionsError = message(failure);
    } else {
        m_workTypes = std::move(readWorkTypes);
        m_employmentTypes = std::move(readEmploymentTypes);
        m_skillLevels = std::move(readSkillLevels);
    }
    notifyListeners();
}

QCoro::Task<void> AvWorkerRosterController::loadDetail(QString memberId)
{
    if (!canRead()) {
        co_return;
    }
    co_await AvWorkerRosterListController::loadDetail(std::move(memberId));
}

QCoro::Task<std::optional<AvWorkerRoster>> AvWorkerRosterController::readDetail(QString memberId)
{
    if (!canRead() || memberId.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    QPointer<AvWorkerRosterController> self(this);
    // The read takes its stamp as it starts; a later read, a clear or the disposal moves it on.
    QCoro::Task<void> read = loadDetail(std::move(memberId));
    // The stamp must be taken between starting the read and awaiting it. Taken earlier, it would
    // belong to the previous read; taken after the await, it could belong to a newer one, and that
    // read's registration would be returned for this id.
    const quint64 stamp = detailStamp().latest();
    co_await std::move(read);
    if (!self || !detailStamp().isCurrent(stamp)) {
        co_return std::nullopt;
    }
    // Empty when the read failed, because a failure does not move the stamp.
    co_return detail();
}

QCoro::Task<QList<WorkerManagementProjectOption>> AvWorkerRosterController::projects(int pageNum,
                                                                                     QString keyword)
{
    // Unlike the load methods, this one throws its refusals, since the options go straight to the
    // caller and are not kept in the controller.
    if (!canRead()) {
        throw StateError(QStringLiteral("当前无权查看项目"));
    }
    QPointer<AvWorkerRosterController> self(this);
    const int generation = m_accessGeneration;
    const std::shared_ptr<const AvWorkerRosterRepository> repository = m_repository;
    QList<WorkerManagementProjectOption> options =
        co_await repository->api().projects(pageNum, std::move(keyword));
    if (!self || !canRead() || generation != m_accessGeneration) {
        throw StateError(QStringLiteral("工人预录权限已变化"));
    }
    co_return options;
}

QCoro::Task<bool> AvWorkerRosterController::save(AvWorkerRosterCommand command)
{
    const DesktopFeatureAction action =
        command.roster ? DesktopFeatureAction::edit : DesktopFeatureAction::create;
    // Runs before any check of rights or state, and only the first failed rule becomes the action
    // error.
    if (const std::optional<QString> first = command.validate().firstMessage()) {
        m_actionError = first;
        notifyListeners();
        co_return false;
    }
    bool isEligible = true;
    if (command.roster) {
        const std::optional<AvWorkerRoster> &shown = detail();
        // An edit needs three things: the open detail is the same member, its state allows
        // editing, and the list still shows the status the form was loaded with. A form loaded as
        // "pending" is therefore refused once the row reads "approved". A new registration has no
        // state to compare and needs only the create right.
        isEligible = shown && shown->memberId() == command.roster->memberId() &&
                     eligible(*shown, DesktopFeatureAction::edit) && current(*command.roster);
    }
    const std::shared_ptr<const AvWorkerRosterRepository> repository = m_repository;
    // Named, not a temporary: GCC 12 destroys a temporary that lives across a co_await twice.
    std::function<QCoro::Task<void>()> operation = [repository, command] {
        return repository->save(command);
    };
    const bool saved = co_await write(action, std::move(operation), isEligible);
    co_return saved;
}

QCoro::Task<bool> AvWorkerRosterController::act(DesktopFeatureAction action, QList<AvWorkerRoster> rosters,
                                                QString reason, bool restricted)
{
    QStringList ids;
    for (const AvWorkerRoster &roster : rosters) {
        ids.append(roster.memberId());
    }
    // A repeated id shrinks the set: two rows of one member give a set of 1 against 2 ids, and the
    // action is refused.
    const bool distinct = QSet<QString>(ids.cbegin(), ids.cend()).size() == ids.size();
    const bool known = action == DesktopFeatureAction::enter || action == DesktopFeatureAction::leave ||
                       action == DesktopFeatureAction::restrict || action == DesktopFeatureAction::delete_;
    // Only deletion takes several registrations; the other actions need exactly one, and an empty
    // selection is refused for all of them.
    bool isEligible = !rosters.isEmpty() &&
                      (action == DesktopFeatureAction::delete_ || rosters.size() == 1) && known && distinct;
    for (const AvWorkerRoster &roster : rosters) {
        // One registration that is stale or in the wrong state refuses the whole batch, so a
        // deletion is never sent for part of the selection.
        isEligible = isEligible && current(roster) && eligible(roster, action);
        if (action == DesktopFeatureAction::restrict) {
            // Restricting needs a registration that is not blacklisted, and lifting needs one that
            // is. Restricting a blacklisted one compares true with false and is refused.
            isEligible = isEligible && restricted == !isBlacklisted(roster);
        }
    }
    if (action == DesktopFeatureAction::leave) {
        isEligible = isEligible && !reason.trimmed().isEmpty();
    }
    const std::shared_ptr<const AvWorkerRosterRepository> repository = m_repository;
    // `value` gives an empty string for an empty list, where indexing would be out of range. The
    // request is not made in that case because isEligible is already false.
    const QString memberId = ids.value(0);
    std::function<QCoro::Task<void>()> operation;
    switch (action) {
    case DesktopFeatureAction::enter:
        operation = [repository, memberId] { return repository->api().enter(memberId); };
        break;
    case DesktopFeatureAction::leave:
        operation = [repository, memberId, reason] { return repository->api().leave(memberId, reason); };
        break;
    case DesktopFeatureAction::restrict:
        operation = [repository, memberId, restricted, reason] {
            return repository->api().restriction(memberId, restricted, reason);
        };
        break;
    default:
        // Unknown actions also land here, but `known` has made them ineligible, so write never
        // calls this deletion for them.
        operation = [repository, ids] { return repository->api().remove(ids); };
        break;
    }
    const bool done = co_await write(action, std::move(operation), isEligible);
    co_return done;
}

QCoro::Task<bool> AvWorkerRosterController::write(DesktopFeatureAction action,
                                                  std::function<QCoro::Task<void>()> operation,
                                                  bool isEligible)
{
    // A second write is turned away silently, leaving the action error as it is.
    if (m_writing) {
        co_return false;
    }
    // The right is tested before the state, so a user without it reads about the right and not
    // about a stale record.
    if (!can(action)) {
        m_actionError = QStringLiteral("当前无权执行此操作");
    } else if (!isEligible) {
        m_actionError = staleRosterText;
    } else {
        m_actionError.reset();
    }
    if (m_actionError) {
        notifyListeners();
        co_return false;
    }
    QPointer<AvWorkerRosterController> self(this);
    // Set before the first suspension, so a call made while the request is under way already finds
    // it.
    m_writing = true;
    notifyListeners();
    std::exception_ptr failure;
    try {
        // The request is first made here, after the checks. An exception from the call and one
        // from the awaited task are both caught.
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    // The outcome can no longer be shown, so false here does not tell whether the server carried
    // out the write.
    if (!self) {
        co_return false;
    }
    if (failure || !canRead()) {
        // The failure text is stored only while the read right is held; otherwise it would bring
        // back an error that refreshAccess has just cleared.
        if (failure && canRead()) {
            m_actionError = message(failure);
        }
        m_writing = false;
        notifyListeners();
        co_return false;
    }
    // The writing flag stays up during the reload, so the next action is judged against fresh
    // rows. The write has succeeded by now, so the result is true even if the controller goes away
    // meanwhile.
    co_await load();
    if (!self) {
        co_return true;
    }
    m_writing = false;
    notifyListeners();
    co_return true;
}

void AvWorkerRosterController::refreshAccess()
{
    // Moved on even if the rights turn out the same, so option and project replies still in flight
    // are dropped and have to be asked for again.
    ++m_accessGeneration;
    // Everything is emptied before the listeners are told, so they never draw data the user may no
    // longer read. The writing flag is left alone, because the running write lowers it itself.
    if (!canRead()) {
        emptyPage();
        forgetDetail();
        m_workTypes.clear();
        m_employmentTypes.clear();
        m_skillLevels.clear();
        m_actionError.reset();
    }
    notifyListeners();
}

void AvWorkerRosterController::clearDetail()
{
    forgetDetail();
}
