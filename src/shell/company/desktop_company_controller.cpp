/*
 * Loads the company name for the signed-in management session and publishes name, error and
 * loading state to listeners. load() takes a new generation number and the current identity, then
 * runLoad finds the tenant id, asks the repository and stores the outcome only if both still hold.
 * A session change or disposal raises the generation, which makes a running load's result stale
 * without cancelling it.
 */
#include "shell/company/desktop_company_controller.h"

#include "core/errors.h"
#include "core/session/session_registry.h"

DesktopCompanyController::DesktopCompanyController(TenantIdLookup tenantIdLookup,
                                                   DesktopCompanyRepository repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_tenantIdLookup(std::move(tenantIdLookup))
    , m_repository(std::move(repository))
    , m_registry(SessionRegistryHolder::tryInstance())
{
    // Taken before connecting, so the first change signal has an identity to be compared with.
    m_sessionIdentity = currentIdentity();
    if (m_registry) {
        connect(m_registry.data(), &ChangeNotifier::changed, this,
                &DesktopCompanyController::registryChanged);
    }
}

DesktopCompanyController::~DesktopCompanyController() = default;

std::optional<DesktopCompanyController::SessionIdentity> DesktopCompanyController::currentIdentity() const
{
    if (!m_registry) {
        return std::nullopt;
    }
    const std::optional<SessionSnapshot> session = m_registry->sessionFor(SessionRealm::management);
    if (!session || session->accessToken.isEmpty()) {
        return std::nullopt;
    }
    SessionIdentity identity;
    identity.subject = session->subjectId.value_or(QString()).trimmed();
    // With a subject, a renewed token keeps the same identity. Without one the token stands in, so
    // a new token counts as a new session.
    if (identity.subject.isEmpty()) {
        identity.subject = session->accessToken;
    }
    if (session->tenantId) {
        identity.tenant = session->tenantId->trimmed();
    }
    return identity;
}

// The identity is read afresh from the registry, so a changed session is noticed even if
// registryChanged has not run yet.
bool DesktopCompanyController::isCurrentLoad(qint64 number, const SessionIdentity &identity) const
{
    return !isDisposed() && m_generation == number && currentIdentity() == identity;
}

void DesktopCompanyController::registryChanged()
{
    if (isDisposed()) {
        return;
    }
    const std::optional<SessionIdentity> identity = currentIdentity();
    if (identity == m_sessionIdentity) {
        return;
    }
    m_sessionIdentity = identity;
    ++m_generation;
    m_companyName.reset();
    m_error.reset();
    // The outdated load will no longer clear this flag itself, and load() refuses to start while
    // it is set.
    m_loading = false;
    notifyListeners();
}

QCoro::Task<void> DesktopCompanyController::load()
{
    if (isDisposed() || m_loading) {
        // A null self makes runLoad return at once, giving the caller a finished task and leaving
        // the state untouched.
        return runLoad(nullptr, 0, {}, {}, m_repository);
    }
    const std::optional<SessionIdentity> identity = currentIdentity();
    if (!identity) {
        return runLoad(nullptr, 0, {}, {}, m_repository);
    }
    // For example, load 1 is running, a session change makes the generation 2 and the next load
    // takes 3; when load 1 answers, 1 differs from 3 and its result is dropped.
    const qint64 number = ++m_generation;
    m_loading = true;
    m_companyName.reset();
    m_error.reset();
    notifyListeners();
    return runLoad(QPointer<DesktopCompanyController>(this), number, *identity, m_tenantIdLookup,
                   m_repository);
}

// Everything needed across the waits is passed by value, and self is checked again after each wait
// because the controller may be gone.
QCoro::Task<void> DesktopCompanyController::runLoad(QPointer<DesktopCompanyController> self, qint64 number,
                                                    SessionIdentity identity, TenantIdLookup lookup,
                                                    DesktopCompanyRepository repository)
{
    if (!self) {
        co_return;
    }
    const auto current = [&] { return self && self->isCurrentLoad(number, identity); };
    try {
        std::optional<QString> lookedUp;
        // The lookup is awaited even if the session names a tenant. Its id is used only when that
        // tenant is missing or blank, but its failure ends the load either way.
        if (lookup) {
            lookedUp = co_await lookup();
        }
        if (current()) {
            QString tenantId = identity.tenant.value_or(QString());
            if (tenantId.isEmpty()) {
                tenantId = lookedUp.value_or(QString()).trimmed();
            }
            if (tenantId.isEmpty()) {
                self->m_error = QStringLiteral("无法获取当前公司，请重试");
            } else {
                const std::optional<QString> name = co_await repository.getCompanyName(tenantId);
                if (current()) {
                    // None is a valid result for a service without tenants, and leaves both name
                    // and error empty.
                    self->m_companyName = name;
                }
            }
        }
    } catch (...) {
        if (current()) {
            self->m_error = AppError::messageOf(std::current_exception());
        }
    }
    if (current()) {
        self->m_loading = false;
        self->notifyListeners();
    }
}

void DesktopCompanyController::dispose()
{
    ChangeNotifier::dispose();
    // Makes a load still waiting stale, so it neither stores its result nor notifies.
    ++m_generation;
    if (m_registry) {
        disconnect(m_registry.data(), nullptr, this, nullptr);
    }
    // Drops every listener of this controller's changed signal, whoever connected it.
    disconnect(this, &ChangeNotifier::changed, nullptr, nullptr);
}
