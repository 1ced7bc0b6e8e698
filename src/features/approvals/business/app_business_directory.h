#pragma once

#include "core/session/session_realm.h"
#include "features/approvals/business/app_business_type.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class BusinessDetailProvider;

// The names under which the service may call one business type.
struct AppBusinessAliases
{
    QStringList typeKeys;
    QStringList businessKeys;
    QStringList factoryFlowCodes;
    QStringList avFlowCodes;
    QStringList formPaths;
};

struct AppBusinessDefinition
{
    AppBusinessType type = AppBusinessType::unknown;
    AppBusinessAliases aliases;
    std::shared_ptr<const BusinessDetailProvider> detailProvider;

    AppBusinessDefinition withDetailProvider(std::shared_ptr<const BusinessDetailProvider> provider) const;
};

// What a task row or detail says about its type; earlier members win over later ones.
struct AppBusinessKeys
{
    std::optional<QString> type;
    std::optional<QString> businessKey;
    std::optional<QString> flowCode;
    std::optional<QString> formPath;
};

using AppBusinessDetailProviders = QHash<AppBusinessType, std::shared_ptr<const BusinessDetailProvider>>;

// Every definition indexed by its aliases; immutable once built. Building fails with a StateError
// when the definitions conflict or a type has none (a faulty table, never user input).
class AppBusinessDirectory final
{
public:
    explicit AppBusinessDirectory(QList<AppBusinessDefinition> definitions);

    // The table every task is resolved against; built once.
    static const AppBusinessDirectory &standard();
    static QList<AppBusinessDefinition> standardDefinitions();

    const QList<AppBusinessDefinition> &definitions() const { return m_definitions; }

    // Type key, then business key, then flow code, then form path; unknown when none matches.
    AppBusinessType resolve(const AppBusinessKeys &keys) const;
    // The one key tried as every kind.
    AppBusinessType resolveKey(const std::optional<QString> &key) const;
    std::optional<ManagementBusinessDomain>
    managementDomainForFlowCode(const std::optional<QString> &flowCode) const;
    // The type's definition, else that of unknown.
    const AppBusinessDefinition &definitionFor(AppBusinessType type) const;
    std::shared_ptr<const BusinessDetailProvider> detailProviderFor(AppBusinessType type) const;
    // A new directory whose definitions carry the given providers.
    AppBusinessDirectory withDetailProviders(const AppBusinessDetailProviders &providers) const;

private:
    QList<AppBusinessDefinition> m_definitions;
    QHash<AppBusinessType, qsizetype> m_definitionsByType;
    QHash<QString, AppBusinessType> m_typeAliases;
    QHash<QString, AppBusinessType> m_businessKeyAliases;
    QHash<QString, AppBusinessType> m_flowCodeAliases;
    QHash<QString, AppBusinessType> m_formPathAliases;
    QHash<QString, ManagementBusinessDomain> m_flowCodeDomains;
};

// The standard directory's resolution, for callers that hold no directory.
namespace AppBusinessTypeResolver {
AppBusinessType resolve(const AppBusinessKeys &keys);
AppBusinessType resolveKey(const std::optional<QString> &key);
} // namespace AppBusinessTypeResolver
