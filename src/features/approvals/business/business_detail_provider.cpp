/*
 * Trims and checks a record id for the repository and the typed providers before they start a
 * read.
 */
#include "features/approvals/business/business_detail_provider.h"

#include "core/errors.h"

QString requireBusinessId(const QString &businessId)
{
    const QString trimmed = businessId.trimmed();
    if (trimmed.isEmpty()) {
        throw ArgumentError(QStringLiteral("businessId"), QStringLiteral("must not be empty"), businessId);
    }
    return trimmed;
}
