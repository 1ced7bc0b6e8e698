#pragma once

#include <QtCore/QString>

// The av area of the material issues: the list's mapped reads and delete, the forms' reads and saves.
inline const QString materialIssuesAvArea = QStringLiteral("material_issues");

// The list's rights by name, as AvMaterialIssueRepositories holds them.
namespace MaterialIssueAvRights {
inline const QString enter = QStringLiteral("enterMaterialIssue");
inline const QString exportList = QStringLiteral("exportMaterialIssue");
inline const QString remove = QStringLiteral("deleteMaterialIssue");
} // namespace MaterialIssueAvRights

// Registers the list's paths (each under the enter right), its delete route and the forms' reads and
// saves with the av route registry.
void registerMaterialIssuesAvRoutes();
// The area key, the area registered first when it is not yet.
const QString &registeredMaterialIssuesAvArea();
