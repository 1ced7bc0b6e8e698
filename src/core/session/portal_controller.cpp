/*
 * Decides which portal is active from the allowed portals and the stored last choice. The
 * constructor fixes the allowed list, dropping duplicates, and restore() then reads the store,
 * sets the last and active portals and notifies listeners. Until restore() runs, both are empty
 * and isRestored() is false.
 */
#include "core/session/portal_controller.h"

#include "core/errors.h"
#include "core/storage/preference_store.h"

#include <QCoro/QCoroTask>

QString appPortalCode(AppPortal portal)
{
    return portal == AppPortal::management ? QStringLiteral("management") : QStringLiteral("worker");
}

std::optional<AppPortal> appPortalFromCode(const QString &code)
{
    for (AppPortal portal : {AppPortal::management, AppPortal::worker}) {
        if (appPortalCode(portal) == code) {
            return portal;
        }
    }
    return std::nullopt;
}

PortalStorage::PortalStorage(PreferenceStore *store)
    : m_store(store)
{}

std::optional<AppPortal> PortalStorage::readLastPortal() const
{
    const auto text = m_store->getString(PreferenceKeys::lastPortal);
    return text ? appPortalFromCode(*text) : std::nullopt;
}

PortalController::PortalController(PortalStorage storage, QList<AppPortal> allowedPortals, QObject *parent)
    : ChangeNotifier(parent)
    , m_storage(storage)
{
    for (AppPortal portal : allowedPortals) {
        if (!m_allowedPortals.contains(portal)) {
            m_allowedPortals.append(portal);
        }
    }
    if (m_allowedPortals.isEmpty()) {
        throw ArgumentError(QStringLiteral("allowedPortals"),
                            QStringLiteral("At least one portal must be allowed."));
    }
}

QCoro::Task<void> PortalController::restore()
{
    std::optional<AppPortal> last = m_storage.readLastPortal();
    // A stored portal outside the allowed list counts as none.
    if (last && !m_allowedPortals.contains(*last)) {
        last.reset();
    }
    m_lastPortal = last;
    // A single allowed portal wins over the stored one: with management allowed and worker stored,
    // management becomes active. With both allowed and nothing stored, the active portal stays
    // empty.
    m_activePortal = m_allowedPortals.size() == 1 ? std::optional(m_allowedPortals.first()) : m_lastPortal;
    m_isRestored = true;
    notifyListeners();
    co_return;
}
