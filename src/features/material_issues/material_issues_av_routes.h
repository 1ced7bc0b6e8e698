#pragma once

#include <QtCore/QString>

// The av area of the material issue forms.
inline const QString materialIssuesAvArea = QStringLiteral("material_issues");

// Registers the reads and saves of the area's forms with the av route registry.
void registerMaterialIssuesAvRoutes();
// The area key, the area registered first when it is not yet.
const QString &registeredMaterialIssuesAvArea();
