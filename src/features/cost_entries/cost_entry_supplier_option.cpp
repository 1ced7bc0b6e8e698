/*
 * Reads one supplier from a service map and builds its list line, keeping an absent detail apart
 * from an empty one.
 */
#include "features/cost_entries/cost_entry_supplier_option.h"

#include "core/api_response.h"
#include "core/json_fields.h"

#include <QtCore/QStringList>

CostEntrySupplierOption CostEntrySupplierOption::fromJson(const Json &map)
{
    const JsonFields fields(map);
    CostEntrySupplierOption option;
    option.id = readStringId(fields.value("partnerId"));
    option.partnerName = fields.text("partnerName");
    option.principalName = fields.optionalText("principalName");
    option.contactPhone = fields.optionalText("contactPhone");
    option.bankName = fields.optionalText("bankName");
    option.bankAccount = fields.optionalText("bankAccount");
    return option;
}

QString CostEntrySupplierOption::menuLabel() const
{
    QStringList details;
    // This order is the order shown, and a blank part leaves no separator behind: partner "P" with
    // bank " X ", no principal and phone "1" gives "P · X · 1". The parts are trimmed, the partner
    // name is not.
    for (const std::optional<QString> &part : {bankName, principalName, contactPhone}) {
        if (const QString trimmed = part.value_or(QString()).trimmed(); !trimmed.isEmpty()) {
            details.append(trimmed);
        }
    }
    return details.isEmpty() ? partnerName
                             : partnerName + QStringLiteral(" · ") + details.join(QStringLiteral(" · "));
}
