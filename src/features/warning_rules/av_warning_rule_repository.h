#pragma once

#include "core/session/management_domain_scope.h"
#include "features/warning_rules/desktop_warning_rule_api.h"

#include <functional>
#include <memory>

class ApiClient;
class AvScopedReader;
class SessionRegistry;

// The av domain's warning rules under "/av/warning-rule/", bound to one av management session: before
// and after every request the session must still be the bound one and the read right must hold, a
// save needs the edit right before it is sent, and every payload is read strictly (format failures
// with the av texts, never wrapped). Package ids are digits only.
class AvWarningRuleRepository final : public DesktopWarningRuleRepository
{
public:
    using Check = std::function<bool()>;

    // Throws ArgumentError "预警配置 AV 读写需要 AV 管理会话" unless the scope is of the av domain and the
    // client (the management realm's by default) serves the management realm.
    static std::shared_ptr<AvWarningRuleRepository> scoped(Check canEdit, Check canRead,
                                                           ManagementDomainScope scope,
                                                           SessionRegistry &registry,
                                                           ApiClient *client = nullptr);
    ~AvWarningRuleRepository() override;

    QCoro::Task<QList<DesktopWarningRule>> rules(std::optional<QString> packageId) const override;
    QCoro::Task<void> save(QList<DesktopWarningRuleDraft> drafts,
                           std::optional<QString> packageId) const override;
    QCoro::Task<QList<DesktopWarningPackage>> packages() const override;

private:
    explicit AvWarningRuleRepository(std::shared_ptr<AvScopedReader> reader);

    std::shared_ptr<AvScopedReader> m_reader;
};
