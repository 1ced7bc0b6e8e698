#pragma once

#include <QtCore/QString>

// The av area of the finance details.
inline const QString financeDetailsAvArea = QStringLiteral("finance_details");

// Registers the area's read table with the av route registry; done when the library loads.
void registerFinanceDetailsAvRoutes();
// The area key, registered first when it is not yet.
const QString &registeredFinanceDetailsAvArea();
