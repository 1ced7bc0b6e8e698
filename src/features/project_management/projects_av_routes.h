#pragma once

#include <QtCore/QString>

// The av area of the project-management lists and forms.
inline const QString projectsAvArea = QStringLiteral("projects");

// The area's rights by name, as AvProjectManagementRights holds them.
namespace ProjectsAvRights {
inline const QString deleteProjects = QStringLiteral("deleteProjects");
inline const QString deleteSettlements = QStringLiteral("deleteSettlements");
inline const QString deleteInvoices = QStringLiteral("deleteInvoices");
inline const QString deleteReimbursements = QStringLiteral("deleteReimbursements");
inline const QString deleteCostEntries = QStringLiteral("deleteCostEntries");
} // namespace ProjectsAvRights

// Registers the area's list paths, delete rights and form paths with the av route registry; called
// from the projects module registration.
void registerProjectsAvRoutes();
// The area key, the area registered first when it is not yet (adapters built before the module).
const QString &registeredProjectsAvArea();
