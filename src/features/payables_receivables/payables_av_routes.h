#pragma once

#include <QtCore/QString>

// The av area of the payable ledger: the ledger's reads, each with the right it needs.
inline const QString payablesAvArea = QStringLiteral("payables");

// The rights the area's read entries name: entering the ledger, and entering it with the edit right.
namespace PayablesAvRights {
inline const QString view = QStringLiteral("view");
inline const QString viewAndEdit = QStringLiteral("viewAndEdit");
inline const QString viewAndExport = QStringLiteral("viewAndExport");
} // namespace PayablesAvRights

// Registers the area's read paths with the av route registry: each factory path, compared whole, to
// its "/av/" twin.
void registerPayablesAvRoutes();
// The area key, the area registered first when it is not yet.
const QString &registeredPayablesAvArea();
