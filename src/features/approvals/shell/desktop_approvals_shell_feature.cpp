#include "features/approvals/shell/desktop_approvals_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/todo/todo_controller.h"
#include "features/desktop_features.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_catalog.h"

DesktopApprovalsShellFeature::DesktopApprovalsShellFeature(DesktopShellState &state)
    : m_state(&state)
{
    // The task lists and the detail read under the shell's own scope, so a reply for an earlier
    // sign-in is refused.
    const ManagementDomainScope scope = state.scope();
    const TodoApi api(ApiOperations::management(scope), scope.businessDomain());
    QPointer<DesktopShellState> shell(&state);
    DesktopCurrentUserId currentUserId = [shell]() -> QString {
        if (!shell || !shell->userProfile()) {
            return QString();
        }
        const std::optional<DesktopUserProfile> profile = shell->userProfile()->profile();
        return profile ? profile->userId : QString();
    };
    m_approvalDetail = DesktopApprovalDetailController::build(api, std::move(currentUserId), true, this);
    auto repository = std::make_shared<const TodoRepository>(api);
    m_inbox = new DesktopApprovalInboxController(new TodoController(repository), this);
    connect(m_approvalDetail, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    connect(m_inbox, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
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
    inbox.padded = false;
    inbox.selectedByTab = true;
    DesktopDestinationPages::registerPage(DesktopDestination::approvalInbox, std::move(inbox));
}

void DesktopApprovalsShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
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
    if (m_approvalTab == key) {
        return;
    }
    m_approvalTab = key;
    // A tab restored after a close shows the list it kept; a picked one loads its list.
    if (how == DesktopEntryOpening::picked) {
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
    const bool gained = accessible && !m_waitingTasksAccessible;
    m_waitingTasksAccessible = accessible;
    if (gained) {
        loadApprovalList();
    }
}

void DesktopApprovalsShellFeature::loadApprovalList()
{
    if (!m_disposed && m_approvalListLoader && m_state && m_state->isCurrent()) {
        m_approvalListLoader(m_approvalTab);
    }
}
