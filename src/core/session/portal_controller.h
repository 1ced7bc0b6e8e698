#pragma once

#include "core/change_notifier.h"
#include "core/holders.h"

#include <QtCore/QList>

#include <optional>

class PreferenceStore;

enum class AppPortal
{
    management,
    worker
};

QString appPortalCode(AppPortal portal);
std::optional<AppPortal> appPortalFromCode(const QString &code);

class PortalStorage final
{
public:
    explicit PortalStorage(PreferenceStore *store);
    std::optional<AppPortal> readLastPortal() const;

private:
    PreferenceStore *m_store;
};

// This desktop client allows only the management portal; the restore step still reads the stored
// portal, and the per-scope loaders wait for it.
class PortalController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalController)

public:
    // Fails with an ArgumentError for an empty set.
    PortalController(PortalStorage storage, QList<AppPortal> allowedPortals, QObject *parent = nullptr);

    QCoro::Task<void> restore();

    std::optional<AppPortal> activePortal() const { return m_activePortal; }
    std::optional<AppPortal> lastPortal() const { return m_lastPortal; }
    bool isRestored() const { return m_isRestored; }
    const QList<AppPortal> &allowedPortals() const { return m_allowedPortals; }

private:
    PortalStorage m_storage;
    QList<AppPortal> m_allowedPortals;
    std::optional<AppPortal> m_activePortal;
    std::optional<AppPortal> m_lastPortal;
    bool m_isRestored = false;
};

struct PortalControllerHolder : Holder<PortalControllerHolder, PortalController>
{
    static QString typeName() { return QStringLiteral("PortalController"); }
};
