#pragma once

#include "core/change_notifier.h"
#include "shell/company/desktop_company_repository.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>

class SessionRegistry;

// The company name of the top bar: one load at a time, whose result is dropped when a newer load,
// a change of the signed-in session or disposal came in between.
class DesktopCompanyController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopCompanyController)

public:
    // Yields the signed-in user's tenant id, or none (the shell loads the user profile for it).
    using TenantIdLookup = std::function<QCoro::Task<std::optional<QString>>()>;

    // The registry is read from its holder now; without one no load ever starts.
    explicit DesktopCompanyController(TenantIdLookup tenantIdLookup,
                                      DesktopCompanyRepository repository = DesktopCompanyRepository(),
                                      QObject *parent = nullptr);
    ~DesktopCompanyController() override;

    const std::optional<QString> &companyName() const { return m_companyName; }
    const std::optional<QString> &error() const { return m_error; }
    bool loading() const { return m_loading; }

    // Ignored while a load runs, after disposal and without a signed-in management session.
    QCoro::Task<void> load();
    void dispose() override;

private:
    // The session as the company belongs to it: the subject (or the token when there is none)
    // and the tenant. Compared in memory only.
    struct SessionIdentity
    {
        QString subject;
        std::optional<QString> tenant;
        friend bool operator==(const SessionIdentity &, const SessionIdentity &) = default;
    };

    std::optional<SessionIdentity> currentIdentity() const;
    bool isCurrentLoad(qint64 number, const SessionIdentity &identity) const;
    void registryChanged();
    static QCoro::Task<void> runLoad(QPointer<DesktopCompanyController> self, qint64 number,
                                     SessionIdentity identity, TenantIdLookup lookup,
                                     DesktopCompanyRepository repository);

    TenantIdLookup m_tenantIdLookup;
    DesktopCompanyRepository m_repository;
    QPointer<SessionRegistry> m_registry;
    std::optional<QString> m_companyName;
    std::optional<QString> m_error;
    bool m_loading = false;
    qint64 m_generation = 0;
    std::optional<SessionIdentity> m_sessionIdentity;
};
