#pragma once

#include "core/change_notifier.h"
#include "core/json.h"
#include "core/session/management_domain_scope.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/models/approval_resubmit.h"
#include "features/approvals/todo/repositories/approval_resubmit_task_resolver.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <string>

class ApiClient;

// What a form runs when it resubmits a returned record: validate the returned task, save the record,
// complete the task. Lives as long as its form page; a retry after a failure validates again, saves
// again only when the form changed since the last successful save, and refuses when the returned
// task is no longer the one the record was saved for. Bound to the session scope it was made in.
class ApprovalResubmitCoordinator final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApprovalResubmitCoordinator)

public:
    using ScopeSource = std::function<std::optional<ManagementDomainScope>()>;
    // The form's content as JSON: the request body its save sends (with attachment ids where the
    // form has attachments). Compared with member order ignored.
    using Snapshot = std::function<Json()>;
    // The page's permission check; only an explicit false refuses. Empty means not given.
    using Authorize = std::function<bool()>;
    // Saves the corrected record; fails when it cannot.
    using SaveBusiness = std::function<QCoro::Task<void>()>;

    // Over the management realm's client. Without a scope source, the registered session
    // registry's scope (none without a registry).
    explicit ApprovalResubmitCoordinator(ScopeSource currentScope = {}, QObject *parent = nullptr);
    // Over the given client (tests point one at the local service).
    explicit ApprovalResubmitCoordinator(ApiClient &client, ScopeSource currentScope = {},
                                         QObject *parent = nullptr);
    ~ApprovalResubmitCoordinator() override;

    static std::optional<ManagementDomainScope> registeredScope();

    // True when the record was saved and the task completed. False, changing nothing, while busy,
    // after a success or once disposed; false with a failed state otherwise.
    QCoro::Task<bool> submit(Snapshot snapshot, Authorize authorize, SaveBusiness saveBusiness,
                             ApprovalResubmitSeed seed);

    const ApprovalResubmitState &state() const { return m_state; }
    ApprovalResubmitPhase phase() const;
    bool isBusy() const;
    // The page shows it after a false result ("重新提交失败" when there is none).
    std::optional<QString> failureMessage() const;
    const std::optional<ManagementDomainScope> &scope() const { return m_scope; }

    void dispose() override;

private:
    using TodoApiFactory = std::function<TodoApi(const std::optional<ManagementDomainScope> &scope)>;
    ApprovalResubmitCoordinator(ScopeSource currentScope, const TodoApiFactory &makeApi, QObject *parent);

    static QCoro::Task<bool> run(QPointer<ApprovalResubmitCoordinator> self, Snapshot snapshot,
                                 Authorize authorize, SaveBusiness saveBusiness, ApprovalResubmitSeed seed);
    // Throws the refusal "登录状态已变化，请重新打开单据" once disposed or when the scope moved on.
    void ensureCurrent() const;
    void authorizeWith(const Authorize &authorize) const;
    void setState(ApprovalResubmitState state);

    ScopeSource m_currentScope;
    std::optional<ManagementDomainScope> m_scope;
    TodoApi m_api;
    ApprovalResubmitTaskResolver m_resolver;
    std::optional<std::string> m_savedSnapshot;
    std::optional<std::string> m_savedTaskIdentity;
    bool m_businessSaved = false;
    ApprovalResubmitState m_state = ApprovalResubmitIdle{};
};
