#pragma once

#include "features/approvals/business/app_business_type.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One label and value pair of a task card.
struct ApprovalCardField
{
    QString label;
    QString value;
    friend bool operator==(const ApprovalCardField &, const ApprovalCardField &) = default;
};

// Turns a task row's raw card (fields in each form's own wording, plus the flow variables as JSON
// text) into the two or three facts the task cards show, per business type. Pure; never fails.
namespace ApprovalCardSummary {
// At most three fields.
QList<ApprovalCardField> buildSummaryFields(AppBusinessType type, const QList<ApprovalCardField> &cardFields,
                                            const std::optional<QString> &flowCode,
                                            const std::optional<QString> &variables);
// A field's value as a card shows it: money as every money cell does (two decimals, whichever tab and
// whichever of the service's lists the field came from), an operation by its name, never its code.
QString shownValue(const QString &label, const QString &value);
// "inbound", "outbound" or none; only material issues and stock ledger entries have one.
std::optional<QString> resolveApprovalOperationType(AppBusinessType type,
                                                    const QList<ApprovalCardField> &cardFields,
                                                    const std::optional<QString> &flowCode,
                                                    const std::optional<QString> &formPath,
                                                    const std::optional<QString> &variables);
// The type's name as the card shows it.
QString resolveApprovalBusinessTypeName(AppBusinessType type, const std::optional<QString> &fallbackName,
                                        const std::optional<QString> &operationType);
// The normalised card fields followed by the fields of the flow variables.
QList<ApprovalCardField> adapt(const QList<ApprovalCardField> &fields,
                               const std::optional<QString> &variables, bool includeDocumentFields = false);
} // namespace ApprovalCardSummary
