/*
 * Carries a resubmission through three awaited stages: resolve the returned task, save the form,
 * complete the task. submit() hands a QPointer to the static run(), which looks at it again after
 * each await, so a coordinator destroyed or disposed meanwhile ends the run with false and no
 * further state change. The session scope captured at construction is compared with the current
 * one around the remote steps, and a mismatch surfaces as a refusal. The saved snapshot and task
 * identity survive a failed run, so that a retry can skip a save that already went through.
 */
#include "features/approvals/todo/controllers/approval_resubmit_coordinator.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/api_operations.h"
#include "core/session/session_registry.h"

#include <QtCore/QByteArray>

#include <nlohmann/json.hpp>

#include <exception>

namespace {

// The coordinator's own refusals; unlike other state errors they reach the user with their text.
class ResubmitRefusal final : public std::exception
{
public:
    explicit ResubmitRefusal(const char *message)
        : m_message(QString::fromUtf8(message))
        , m_utf8(message)
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    // Kept beside the QString because what() returns a pointer into it, which has to stay valid as
    // long as the exception does.
    QByteArray m_utf8;
};

const char *const scopeChangedText = "登录状态已变化，请重新打开单据";

// A JSON array keeps the field boundaries: ids "1" and "23" give another text than "12" and "3",
// which plain concatenation would make equal.
std::string taskIdentity(const ApprovalResubmitContext &context)
{
    Json identity = Json::array();
    identity.push_back(JsonText::toStd(context.seed.instanceId));
    identity.push_back(JsonText::toStd(context.seed.businessId));
    identity.push_back(JsonText::toStd(appBusinessTypeName(context.seed.businessType)));
    identity.push_back(JsonText::toStd(context.seed.businessKey));
    identity.push_back(JsonText::toStd(context.taskId));
    return JsonText::canonicalText(identity);
}

// Rethrows to sort the failure by type: a refusal keeps its own text, anything else gets its
// wording from AppError.
QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ResubmitRefusal &refusal) {
        return refusal.message();
    } catch (...) {
        return AppError::messageOf(failure);
    }
}

using ScopeCheck = std::function<void()>;

// A refused answer of a session that has moved on reads as the scope change it is.
template <typename T>
QCoro::Task<T> checkedRead(ScopeCheck check, std::function<QCoro::Task<T>()> read)
{
    check();
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value.emplace(co_await read());
    } catch (...) {
        // Held back instead of thrown on, so that the second check runs first and its scope
        // refusal replaces the read's own error.
        failure = std::current_exception();
    }
    check();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return std::move(*value);
}

// The task reads of the coordinator's resolver, each checked against the session before and after.
class ScopeCheckedTaskDataSource final : public ApprovalResubmitTaskDataSource
{
public:
    ScopeCheckedTaskDataSource(ScopeCheck check, TodoApi api)
        : m_check(std::move(check))
        , m_api(std::move(api))
    {}

    QCoro::Task<FlowHistoryListVo> getFlowHistory(QString businessId) const override
    {
        // The closure owns copies of the api and the id, and checkedRead keeps it in its coroutine
        // frame for the length of the read.
        std::function<QCoro::Task<FlowHistoryListVo>()> read = [api = m_api, businessId] {
            return api.getFlowHistory(businessId);
        };
        return checkedRead(m_check, std::move(read));
    }

    QCoro::Task<TaskDetailVo> getTaskDetail(QString taskId) const override
    {
        std::function<QCoro::Task<TaskDetailVo>()> read = [api = m_api, taskId] {
            return api.getTaskDetail(taskId);
        };
        return checkedRead(m_check, std::move(read));
    }

private:
    ScopeCheck m_check;
    TodoApi m_api;
};

std::optional<ManagementBusinessDomain> domainOf(const std::optional<ManagementDomainScope> &scope)
{
    return scope ? std::optional<ManagementBusinessDomain>(scope->businessDomain()) : std::nullopt;
}

} // namespace

ApprovalResubmitCoordinator::ApprovalResubmitCoordinator(ScopeSource currentScope, QObject *parent)
    : ApprovalResubmitCoordinator(
          std::move(currentScope),
          [](const std::optional<ManagementDomainScope> &scope) {
              return TodoApi(ApiOperations::management(scope), domainOf(scope));
          },
          parent)
{}

ApprovalResubmitCoordinator::ApprovalResubmitCoordinator(ApiClient &client, ScopeSource currentScope,
                                                         QObject *parent)
    : ApprovalResubmitCoordinator(
          std::move(currentScope),
          [&client](const std::optional<ManagementDomainScope> &scope) { return TodoApi::of(client, scope); },
          parent)
{}

// The initialisers build on each other in the order the header declares the members: the source
// yields the scope, the scope yields the api, and the resolver needs both. Reordering the members
// would use one before it exists. The scope read here stays the reference for ensureCurrent().
ApprovalResubmitCoordinator::ApprovalResubmitCoordinator(ScopeSource currentScope,
                                                         const TodoApiFactory &makeApi, QObject *parent)
    : ChangeNotifier(parent)
    , m_currentScope(currentScope ? std::move(currentScope) : ScopeSource(&registeredScope))
    , m_scope(m_currentScope())
    , m_api(makeApi(m_scope))
    , m_resolver(std::make_shared<ScopeCheckedTaskDataSource>(
                     [self = QPointer<const ApprovalResubmitCoordinator>(this)] {
                         // A read's frame carries its own copy of this check and can resume after
                         // the coordinator is gone, which then counts as a scope change.
                         if (!self) {
                             throw ResubmitRefusal(scopeChangedText);
                         }
                         self->ensureCurrent();
                     },
                     m_api),
                 AppBusinessDirectory::standard(), domainOf(m_scope))
{}

ApprovalResubmitCoordinator::~ApprovalResubmitCoordinator() = default;

std::optional<ManagementDomainScope> ApprovalResubmitCoordinator::registeredScope()
{
    const SessionRegistry *registry = SessionRegistryHolder::tryInstance();
    return registry ? registry->managementDomainScope() : std::nullopt;
}

QCoro::Task<bool> ApprovalResubmitCoordinator::submit(Snapshot snapshot, Authorize authorize,
                                                      SaveBusiness saveBusiness, ApprovalResubmitSeed seed)
{
    // Being static, run() has no implicit this that could dangle; its frame owns the callbacks and
    // the seed across the awaits.
    return run(QPointer<ApprovalResubmitCoordinator>(this), std::move(snapshot), std::move(authorize),
               std::move(saveBusiness), std::move(seed));
}

QCoro::Task<bool> ApprovalResubmitCoordinator::run(QPointer<ApprovalResubmitCoordinator> self,
                                                   Snapshot snapshot, Authorize authorize,
                                                   SaveBusiness saveBusiness, ApprovalResubmitSeed seed)
{
    // A coordinator resubmits at most once.
    if (!self || self->isDisposed() || self->isBusy() || self->phase() == ApprovalResubmitPhase::succeeded) {
        co_return false;
    }
    // Moved on ahead of each step, so that the failed state names the stage where the run stopped.
    ApprovalResubmitFailureStage stage = ApprovalResubmitFailureStage::validatingTask;
    self->setState(ApprovalResubmitValidatingTask{});
    std::exception_ptr failure;
    try {
        self->ensureCurrent();
        // Taken before the first await as the reference for later snapshots, since the form can be
        // edited while the task is resolved or the record saved.
        const std::string content = JsonText::canonicalText(snapshot());
        const ApprovalResubmitContext context = co_await self->m_resolver.resolve(seed);
        if (!self || self->isDisposed()) {
            co_return false;
        }
        self->ensureCurrent();
        const std::string identity = taskIdentity(context);
        // On a retry, a record saved for one task must not complete another. Before the first
        // successful save there is no identity and the run goes on.
        if (self->m_savedTaskIdentity && *self->m_savedTaskIdentity != identity) {
            throw ResubmitRefusal("原重提任务已变化，请重新加载单据后继续");
        }
        self->authorizeWith(authorize);
        if (JsonText::canonicalText(snapshot()) != content) {
            throw ResubmitRefusal("表单内容已变化，请确认后重试");
        }

        // An empty optional never equals a text, so a first run saves. After a saved content A, a
        // retry with A goes straight to the workflow, while one with B saves again.
        if (self->m_savedSnapshot != content) {
            stage = ApprovalResubmitFailureStage::savingBusiness;
            self->setState(ApprovalResubmitSavingBusiness{});
            // Cleared before the save starts: if the save fails or the form changes during it, the
            // next run finds no snapshot and saves again.
            self->m_savedSnapshot.reset();
            std::exception_ptr saveFailure;
            try {
                co_await saveBusiness();
            } catch (...) {
                saveFailure = std::current_exception();
            }
            if (!self || self->isDisposed()) {
                co_return false;
            }
            if (saveFailure) {
                // Comes before the rethrow so that a save refused because the session moved on is
                // reported as the scope change.
                self->ensureCurrent();
                std::rethrow_exception(saveFailure);
            }
            // Recorded ahead of the checks that may still throw, so that a failure from here on
            // reports the record as saved and the identity binds a retry.
            self->m_businessSaved = true;
            self->m_savedTaskIdentity = identity;
            if (JsonText::canonicalText(snapshot()) != content) {
                throw ResubmitRefusal("保存期间表单内容已变化，请确认后重试");
            }
            self->m_savedSnapshot = content;
            self->ensureCurrent();
        }

        stage = ApprovalResubmitFailureStage::submittingWorkflow;
        // Asked again because the answer may have changed during the save. A refusal here leaves
        // the saved snapshot in place, so a retry with the same content does not save twice.
        self->authorizeWith(authorize);
        self->setState(ApprovalResubmitSubmittingWorkflow{});
        // A copy in the coroutine frame, so that the request keeps a live api if the coordinator
        // is destroyed during the await.
        const TodoApi api = self->m_api;
        std::exception_ptr completeFailure;
        try {
            co_await api.resubmitTask(context.taskId);
        } catch (...) {
            completeFailure = std::current_exception();
        }
        if (!self || self->isDisposed()) {
            co_return false;
        }
        // Takes precedence over both outcomes: after a scope change the run ends as failed with
        // that refusal, whether or not the request threw.
        self->ensureCurrent();
        if (completeFailure) {
            std::rethrow_exception(completeFailure);
        }
        self->setState(ApprovalResubmitSucceeded{});
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->isDisposed()) {
        co_return false;
    }
    // The saved flag carries over from earlier runs: once a save has succeeded, a retry that fails
    // while validating still reports the record as saved.
    self->setState(ApprovalResubmitFailed{stage, self->m_businessSaved, failureText(failure)});
    co_return false;
}

void ApprovalResubmitCoordinator::ensureCurrent() const
{
    if (isDisposed() || !(m_currentScope() == m_scope)) {
        throw ResubmitRefusal(scopeChangedText);
    }
}

void ApprovalResubmitCoordinator::authorizeWith(const Authorize &authorize) const
{
    // The scope goes first, so that a changed session is refused as such and the page's callback
    // is not run.
    ensureCurrent();
    if (authorize && !authorize()) {
        throw ResubmitRefusal("当前无重提权限");
    }
}

void ApprovalResubmitCoordinator::setState(ApprovalResubmitState state)
{
    // Stored before notifying, so that listeners read the new state.
    m_state = std::move(state);
    notifyListeners();
}

ApprovalResubmitPhase ApprovalResubmitCoordinator::phase() const
{
    return approvalResubmitPhase(m_state);
}

bool ApprovalResubmitCoordinator::isBusy() const
{
    return isApprovalResubmitBusy(m_state);
}

std::optional<QString> ApprovalResubmitCoordinator::failureMessage() const
{
    return approvalResubmitFailureMessage(m_state);
}

void ApprovalResubmitCoordinator::dispose()
{
    // Drops what a retry would build on; a run still waiting finds the coordinator disposed and
    // returns without using these.
    m_savedSnapshot.reset();
    m_savedTaskIdentity.reset();
    m_businessSaved = false;
    ChangeNotifier::dispose();
}
