#pragma once

#include "core/session/session_realm.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <optional>

class SessionRegistry;

// Names one committed management session and its domain. Whoever starts work records the scope of
// that moment and later compares it with the current one: a refresh keeps it equal, a new sign-in
// (even of the same user) does not, because the generation moves.
class ManagementDomainScope final
{
public:
    const SessionRegistry *registry() const { return m_registry; }
    qint64 generation() const { return m_generation; }
    const std::optional<QString> &subjectId() const { return m_subjectId; }
    const std::optional<QString> &tenantId() const { return m_tenantId; }
    ManagementBusinessDomain businessDomain() const { return m_domain; }

    // The registry compares by identity, not by value.
    friend bool operator==(const ManagementDomainScope &a, const ManagementDomainScope &b)
    {
        return a.m_registry == b.m_registry && a.m_generation == b.m_generation &&
               a.m_subjectId == b.m_subjectId && a.m_tenantId == b.m_tenantId && a.m_domain == b.m_domain;
    }

private:
    friend class SessionRegistry;
    ManagementDomainScope(const SessionRegistry *registry, qint64 generation,
                          std::optional<QString> subjectId, std::optional<QString> tenantId,
                          ManagementBusinessDomain domain)
        : m_registry(registry)
        , m_generation(generation)
        , m_subjectId(std::move(subjectId))
        , m_tenantId(std::move(tenantId))
        , m_domain(domain)
    {}

    const SessionRegistry *m_registry;
    qint64 m_generation;
    std::optional<QString> m_subjectId;
    std::optional<QString> m_tenantId;
    ManagementBusinessDomain m_domain;
};

size_t qHash(const ManagementDomainScope &scope, size_t seed = 0);
