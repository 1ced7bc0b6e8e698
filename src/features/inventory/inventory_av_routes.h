#pragma once

#include <QtCore/QString>

// The av area of the inventory lists: the two page reads the stock and ledger lists send.
inline const QString inventoryAvArea = QStringLiteral("inventory");

// Registers the area's page paths with the av route registry: each factory path, compared whole, to
// its "/av/" twin and nothing else.
void registerInventoryAvRoutes();
// The area key, the area registered first when it is not yet.
const QString &registeredInventoryAvArea();
