#pragma once

#include <QtCore/QString>

// The av area of the labour reports: the list's mapped reads and delete, the form's reads and save.
inline const QString laborAvArea = QStringLiteral("labor");

// The area's rights by name, as AvLaborAccountingRepositories holds them.
namespace LaborAvRights {
inline const QString read = QStringLiteral("readLabor");
inline const QString exportList = QStringLiteral("exportLabor");
inline const QString remove = QStringLiteral("deleteLabor");
} // namespace LaborAvRights

// Registers the area's list paths (each under the read right), its delete route and its form paths
// with the av route registry.
void registerLaborAvRoutes();
// The area key, the area registered first when it is not yet.
const QString &registeredLaborAvArea();
