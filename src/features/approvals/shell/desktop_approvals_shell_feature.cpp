/*
 * Connects the approval lists and the approval detail to the desktop shell. One inbox controller
 * and one detail controller are shared with the workspace page, together with the current list key
 * and one selected task per list. Opening a navigation entry sets the key, and picking one or
 * gaining access loads that list; controller changes reach the shell through featureChanged. The
 * longer asynchronous steps hold a guarded pointer to the feature and check again after waiting,
 * so an outdated reply changes nothing.
 */
#include "features/approvals/shell/desktop_approvals_shell_feature.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "core/dict/dict_cache.h"
#include "core/net/api_operations.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/pages/desktop_approval_workspace.h"
#include "features/approvals/shell/approval_form_resubmission.h"
#include "features/approvals/todo/controllers/approval_resubmit_coordinator.h"
#include "features/approvals/todo/todo_controller.h"
#include "features/desktop_feature_ranks.h"
#include "kit/feedback/desktop_toast.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_catalog.h"

namespace {

// The task lists that tell whether the user can reach approval tasks at all.
const QString waitingTasksCode = QStringLiteral("todo_wait");
const QString initiatedTasksCode = QStringLiteral("todo_apply");

} // namespace

DesktopApprovalsShellFeature::DesktopApprovalsShellFeature(DesktopShellState &state)
    : m_state(&state)
{
    // The task lists and the detail read under the shell's own scope, so a reply for an earlier
    // sign-in is refused.
    const ManagementDomainScope scope = state.scope();
    const TodoApi api(ApiOperations::management(scope), scope.businessDomain());
    // The user id is handed over as a function, not a value, so a profile that arrives after
    // construction is still found when the id is asked for.
    m_approvalDetail = DesktopApprovalDetailController::build(api, currentUserIdOf(&state), true, this);
    auto repository = std::make_shared<const TodoRepository>(api);
    m_inbox = new DesktopApprovalInboxController(new TodoController(repository), this);
    connect(m_approvalDetail, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    connect(m_inbox, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    // The loader holds a guarded pointer, so a call after the inbox is deleted does nothing. A
    // failed load is not passed to the caller.
    QPointer<DesktopApprovalInboxController> inbox = m_inbox;
    m_approvalListLoader = [inbox](const QString &key) {
        if (inbox) {
            ignoringFailure(inbox->load(key));
        }
    };
}

DesktopApprovalsShellFeature::~DesktopApprovalsShellFeature()
{
    dispose();
}

void DesktopApprovalsShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopApprovalsShellFeature>(
        QStringLiteral("approvals"), DesktopFeatureRanks::approvals.creation,
        DesktopFeatureRanks::approvals.release);

    // The task section's entries share the inbox; the inbox fills the host.
    DesktopDestinationPageFactory inbox;
    // Returns no widget when the request has no shell state or that state does not hold this
    // feature. Otherwise the page is built with a null page pointer and then given inputs that
    // point to itself.
    inbox.create = [](const DesktopDestinationPageRequest &request) -> QWidget * {
        auto *feature = request.state ? request.state->feature<DesktopApprovalsShellFeature>() : nullptr;
        if (!feature) {
            return nullptr;
        }
        // The page is the widget its dialogs and toasts open over, so it is bound once it exists.
        auto *page = new DesktopApprovalWorkspace(feature->workspaceInputs(nullptr));
        page->setInputs(feature->workspaceInputs(page));
        return page;
    };
    // Runs with a widget made earlier and hands it fresh inputs, since the list key and selected
    // task are copied into them and would otherwise stay as they were. A widget of another class
    // is left alone.
    inbox.refresh = [](QWidget *widget, const DesktopDestinationPageRequest &request) {
        auto *feature = request.state ? request.state->feature<DesktopApprovalsShellFeature>() : nullptr;
        if (auto *page = qobject_cast<DesktopApprovalWorkspace *>(widget); page && feature) {
            page->setInputs(feature->workspaceInputs(page));
        }
    };
    inbox.padded = false;
    inbox.selectedByTab = true;
    DesktopDestinationPages::registerPage(DesktopDestination::approvalInbox, std::move(inbox));
}

// Runs its work once: the destructor calls it too, so an earlier explicit call turns that second
// one into a no-op.
void DesktopApprovalsShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    // Signals are cut before the controllers are disposed, so nothing they emit while closing
    // reaches the shell state.
    disconnect(m_approvalDetail, nullptr, nullptr, nullptr);
    disconnect(m_inbox, nullptr, nullptr, nullptr);
    m_approvalDetail->dispose();
    m_inbox->dispose();
}

QString DesktopApprovalsShellFeature::approvalKeyOf(const QString &entryId)
{
    if (entryId == QLatin1String("todo_finish")) {
        return QStringLiteral("done");
    }
    if (entryId == QLatin1String("todo_copy")) {
        return QStringLiteral("copy");
    }
    if (entryId == QLatin1String("todo_apply")) {
        return QStringLiteral("mine");
    }
    return QStringLiteral("wait");
}

void DesktopApprovalsShellFeature::setApprovalListLoader(std::function<void(const QString &key)> loader)
{
    m_approvalListLoader = std::move(loader);
}

void DesktopApprovalsShellFeature::entryOpened(const DesktopNavigationEntry &entry, DesktopEntryOpening how)
{
    if (m_disposed || entry.destination() != DesktopDestination::approvalInbox) {
        return;
    }
    const QString key = approvalKeyOf(entry.id());
    // Opening the entry of the list already shown neither reloads it nor notifies the shell.
    if (m_approvalTab == key) {
        return;
    }
    m_approvalTab = key;
    // A tab restored after a close shows the list it kept; a picked one loads its list.
    if (how == DesktopEntryOpening::picked) {
        // The shell is told of the new key before loading starts, so the page can switch lists
        // without waiting for the reply.
        if (m_state) {
            m_state->featureChanged();
        }
        loadApprovalList();
    }
}

void DesktopApprovalsShellFeature::accessChanged()
{
    if (m_disposed || !m_state) {
        return;
    }
    const bool accessible = m_state->navigation()->canEnterFeature(QStringLiteral("todo_wait"));
    // Only the step from no access to access loads the list. With access going false, true, true,
    // the second call loads and the third does not; losing access and regaining it loads again.
    const bool gained = accessible && !m_waitingTasksAccessible;
    m_waitingTasksAccessible = accessible;
    if (gained) {
        loadApprovalList();
    }
}

// Single gate for loading the current list: it does nothing once disposed, without a loader, or
// when the shell state is no longer current.
void DesktopApprovalsShellFeature::loadApprovalList()
{
    if (!m_disposed && m_approvalListLoader && m_state && m_state->isCurrent()) {
        m_approvalListLoader(m_approvalTab);
    }
}

// Only the waiting list has a count. Other entries get no value at all, which differs from a
// waiting count of zero.
std::optional<int> DesktopApprovalsShellFeature::entryBadgeCount(const QString &entryId) const
{
    if (m_disposed || entryId != QLatin1String("todo_wait") || !m_inbox) {
        return std::nullopt;
    }
    return int(m_inbox->waitingCount());
}

// Refreshes whichever list is current, whatever the argument, because a completed resubmission can
// change the rows shown there.
void DesktopApprovalsShellFeature::resubmissionFinished(const QString &)
{
    if (!m_disposed && m_inbox && m_state && m_state->isCurrent()) {
        ignoringFailure(m_inbox->refresh(m_approvalTab));
    }
}

std::optional<DesktopApprovalsShellFeature::ResubmitTarget>
DesktopApprovalsShellFeature::resubmitTargetOf(const QString &route)
{
    // Keys are compared exactly, so "/payment/project" finds the entry id "payment_project", its
    // title and the projectPayment destination, while a longer or shorter path finds nothing. The
    // table is built once, on the first call.
    static const QHash<QString, ResubmitTarget> targets = {
        {QStringLiteral("/project-establish"),
         {QStringLiteral("project_establish"), QStringLiteral("项目立项"),
          DesktopDestination::projectEstablish}},
        {QStringLiteral("/project-cost-entry"),
         {QStringLiteral("project_cost_entry"), QStringLiteral("成本录入"),
          DesktopDestination::projectCostEntry}},
        {QStringLiteral("/project-settlement"),
         {QStringLiteral("project_settlement"), QStringLiteral("项目结算"),
          DesktopDestination::projectSettlement}},
        {QStringLiteral("/payment/project"),
         {QStringLiteral("payment_project"), QStringLiteral("项目付款"), DesktopDestination::projectPayment}},
        {QStringLiteral("/payment/general"),
         {QStringLiteral("payment_general"), QStringLiteral("综合付款"), DesktopDestination::generalPayment}},
        {QStringLiteral("/expense-apply"),
         {QStringLiteral("expense_apply"), QStringLiteral("报销申请"), DesktopDestination::expenseApply}},
        {QStringLiteral("/invoice-apply"),
         {QStringLiteral("invoice_apply"), QStringLiteral("发票申请"), DesktopDestination::invoiceApply}},
        {QStringLiteral("/labor/accounting"),
         {QStringLiteral("labor_accounting"), QStringLiteral("用工核算"),
          DesktopDestination::laborAccounting}},
        {QStringLiteral("/warehouse-in/add"),
         {QStringLiteral("warehouse_inbound"), QStringLiteral("入库申请"),
          DesktopDestination::warehouseInbound}},
        {QStringLiteral("/warehouse-out/add"),
         {QStringLiteral("warehouse_outbound"), QStringLiteral("出库申请"),
          DesktopDestination::warehouseOutbound}},
    };
    const auto found = targets.constFind(route);
    if (found == targets.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

QCoro::Task<void>
DesktopApprovalsShellFeature::prepareResubmit(QPointer<DesktopApprovalDetailController> detail,
                                              QPointer<QWidget> context)
{
    static const QString unsupported = QStringLiteral("当前审批类型暂不支持桌面端重提");
    QPointer<DesktopApprovalsShellFeature> self(this);
    if (m_disposed || !m_state || !m_state->isCurrent()) {
        co_return;
    }
    // A null detail stands for the feature's own one, which is how the workspace calls this.
    if (!detail) {
        detail = m_approvalDetail;
    }
    if (!detail) {
        co_return;
    }
    // The route, the presentation and the active tab are noted before waiting, then compared
    // afterwards to tell whether the user is still looking at the same record.
    const std::optional<QString> route = detail->resubmitRoute();
    const ManagementBusinessDomain domain = m_state->scope().businessDomain();
    if (!DesktopApprovalDetailController::supportsResubmitTarget(route, domain)) {
        DesktopToast::showError(context, unsupported);
        co_return;
    }
    // An error counts as no presentation, here and in the later comparison, so details left over
    // from before an error are not taken for the record on show.
    const std::optional<BusinessDetailPresentation> shown =
        detail->error() ? std::nullopt : detail->businessPresentation();
    const QString activeTab = m_state->workspace()->activeId();

    const std::optional<ApprovalResubmitSeed> seed = co_await detail->prepareResubmit();

    // The user moved on meanwhile: nothing opens and nothing is said.
    if (!self || self->m_disposed || !self->m_state || !self->m_state->isCurrent() || !detail ||
        self->m_state->workspace()->activeId() != activeTab || detail->resubmitRoute() != route ||
        (detail->error() ? std::nullopt : detail->businessPresentation()) != shown) {
        co_return;
    }
    // Tested after the check above, so a failure message appears only while the user is still on
    // the same approval. The detail's own error is preferred to the general text.
    if (!seed) {
        DesktopToast::showError(context,
                                detail->error().value_or(QStringLiteral("无法打开修改页，请刷新后重试")));
        co_return;
    }
    const std::optional<ResubmitTarget> target = resubmitTargetOf(*route);
    if (!target) {
        DesktopToast::showError(context, unsupported);
        co_return;
    }
    // The tab id is formed from the domain's form of the entry id and the record's business id, so
    // it depends on the record and not on the task.
    const QString tabId =
        DesktopTabIds::resubmit(self->m_state->callbacks().domainFeature(target->entryId), seed->businessId);
    // The new coordinator has no parent yet; the resubmission adopts it in its constructor. The
    // resubmission itself has no parent either, so the shared pointer alone owns it.
    auto resubmission = std::make_shared<ApprovalFormResubmission>(*seed, new ApprovalResubmitCoordinator());
    self->m_state->openResubmissionTab(
        DesktopNavigationEntry(tabId, QStringLiteral("修改") + target->title, target->destination),
        std::move(resubmission));
}

// Copies the current key and selection into the inputs, while the callbacks look up the feature
// when called. Once the feature is gone, selecting or completing returns an already finished task.
DesktopApprovalWorkspaceInputs DesktopApprovalsShellFeature::workspaceInputs(QPointer<QWidget> page)
{
    DesktopApprovalWorkspaceInputs inputs;
    inputs.listKey = m_approvalTab;
    inputs.inbox = m_inbox;
    inputs.detail = m_approvalDetail;
    inputs.selectedTaskId = selectedTaskId(m_approvalTab);
    QPointer<DesktopApprovalsShellFeature> self(this);
    inputs.callbacks.selectTask = [self](DesktopApprovalTask task) {
        return self ? self->selectApprovalTask(std::move(task)) : completedTask();
    };
    inputs.callbacks.completeAction = [self]() {
        return self ? self->completeApprovalAction() : completedTask();
    };
    inputs.callbacks.resubmit = [self, page]() { return resubmitFromWorkspace(self, page); };
    inputs.callbacks.clearSelection = [self] {
        // The shell is notified only if an entry was really removed, so clearing an empty
        // selection causes no refresh.
        if (self && self->m_selectedTasks.remove(self->m_approvalTab) && self->m_state) {
            self->m_state->featureChanged();
        }
    };
    return inputs;
}

// Each list keeps its own selected task, so returning to a list finds the earlier choice.
std::optional<QString> DesktopApprovalsShellFeature::selectedTaskId(const QString &listKey) const
{
    const auto found = m_selectedTasks.constFind(listKey);
    return found == m_selectedTasks.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<void> DesktopApprovalsShellFeature::selectApprovalTask(DesktopApprovalTask task)
{
    if (m_disposed || !m_state || !m_state->isCurrent() || !m_inbox || !m_approvalDetail) {
        co_return;
    }
    QPointer<DesktopApprovalsShellFeature> self(this);
    // Numbers each selection so that only the latest continues. If one takes 5 and another takes 6
    // before the first reply arrives, the first finds 6 and stops.
    const quint64 selection = ++m_selectionCounter;
    const QString list = m_approvalTab;
    // Stored and announced before the look-up, so the page can mark the row while the entry is
    // still being fetched.
    m_selectedTasks.insert(list, task.id);
    m_state->featureChanged();
    std::optional<ApprovalDetailEntry> entry;
    try {
        entry = co_await m_inbox->resolveDetailEntry(task);
    } catch (...) {
        // The task's own entry (or its entry error) stands in for a failed look-up.
    }
    // The counter alone is not enough: clearing the selection or completing an action removes the
    // task id without raising the counter, and changing lists does not raise it either.
    if (!self || self->m_disposed || !self->m_state || !self->m_state->isCurrent() ||
        self->m_selectionCounter != selection || self->m_approvalTab != list ||
        self->selectedTaskId(list) != task.id || !self->m_approvalDetail) {
        co_return;
    }
    co_await self->m_approvalDetail->load(std::move(task), std::move(entry));
}

QCoro::Task<void> DesktopApprovalsShellFeature::completeApprovalAction()
{
    if (m_disposed || !m_state || !m_state->isCurrent() || !m_inbox) {
        co_return;
    }
    // The selection goes first, so the handled task is no longer marked while the list refreshes.
    m_selectedTasks.remove(m_approvalTab);
    m_state->featureChanged();
    co_await m_inbox->refresh(m_approvalTab);
}

// The result tells whether the active tab differs after the attempt, which is how an opened form
// tab is noticed. It is read from the tabs, not from prepareResubmit, which returns nothing.
QCoro::Task<bool>
DesktopApprovalsShellFeature::resubmitFromWorkspace(QPointer<DesktopApprovalsShellFeature> self,
                                                    QPointer<QWidget> page)
{
    if (!self || !self->m_state) {
        co_return false;
    }
    // Held apart from the feature, which may be deleted during the wait while the tabs still have
    // to be compared.
    QPointer<DesktopShellState> state = self->m_state;
    const QString activeTab = state->workspace()->activeId();
    co_await self->prepareResubmit(nullptr, page);
    co_return state && state->workspace()->activeId() != activeTab;
}

// Builds a further detail controller owned by the given parent, separate from the shared one, and
// adds a dictionary reader. The shell state must exist when this is called.
DesktopApprovalDetailController *DesktopApprovalsShellFeature::buildApprovalDetail(QObject *parent) const
{
    const ManagementDomainScope scope = m_state->scope();
    const TodoApi api(ApiOperations::of(m_state->client(), scope), scope.businessDomain());
    DictCache *dictionaries = &m_state->dictionaries();
    // Captures a plain pointer to the shell state's cache, so the reader must not be used after
    // that state is gone.
    BusinessDetailDictionaryReader readDictionary = [dictionaries](QString type) {
        return dictionaries->get(std::move(type));
    };
    return DesktopApprovalDetailController::build(api, currentUserIdOf(m_state), true, parent,
                                                  std::move(readDictionary));
}

// Either list is enough: a user who sees only the initiated tasks still counts.
bool DesktopApprovalsShellFeature::tasksVisible(const DesktopShellState &state)
{
    const DesktopNavigationCatalog *navigation = state.navigation();
    return navigation->hasVisibleFeature(waitingTasksCode) ||
           navigation->hasVisibleFeature(initiatedTasksCode);
}

// Asks about entering, not about visibility, with the same either-or rule over the two lists.
bool DesktopApprovalsShellFeature::tasksEnterable(const DesktopShellState &state)
{
    return desktopShellEnters(&state, waitingTasksCode) || desktopShellEnters(&state, initiatedTasksCode);
}

// The returned function reads the profile afresh on each call and gives an empty id while the
// shell state, its profile controller or the profile is absent.
std::function<QString()> DesktopApprovalsShellFeature::currentUserIdOf(QPointer<DesktopShellState> state)
{
    return [state]() -> QString {
        if (!state || !state->userProfile()) {
            return QString();
        }
        const std::optional<DesktopUserProfile> profile = state->userProfile()->profile();
        return profile ? profile->userId : QString();
    };
}
