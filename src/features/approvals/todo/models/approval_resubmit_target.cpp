/*
 * Maps a business type, and for material issues also the operation type, to the route of the form
 * that edits a returned record. Support is defined as having a route, so the two answers can't
 * drift apart.
 */
#include "features/approvals/todo/models/approval_resubmit_target.h"

std::optional<QString> ApprovalResubmitTargetRegistry::routeFor(AppBusinessType businessType,
                                                                const std::optional<QString> &operationType)
{
    using T = AppBusinessType;
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added type; until it is listed, such a type has no route.
    switch (businessType) {
    case T::project:
        return QStringLiteral("/project-establish");
    case T::projectSettlement:
        return QStringLiteral("/project-settlement");
    case T::projectCostEntry:
        return QStringLiteral("/project-cost-entry");
    case T::invoiceApply:
        return QStringLiteral("/invoice-apply");
    case T::projectPayment:
        return QStringLiteral("/payment/project");
    case T::generalPayment:
        return QStringLiteral("/payment/general");
    case T::reimbursement:
        return QStringLiteral("/expense-apply");
    case T::productionReport:
        return QStringLiteral("/labor/accounting");
    case T::materialIssue: {
        // The direction selects between two different forms. " Inbound " becomes "inbound" and
        // matches, while a missing or unlisted operation gives none instead of guessing a form.
        const QString operation = operationType.value_or(QString()).trimmed().toLower();
        if (operation == QLatin1String("inbound")) {
            return QStringLiteral("/warehouse-in/add");
        }
        if (operation == QLatin1String("outbound")) {
            return QStringLiteral("/warehouse-out/add");
        }
        return std::nullopt;
    }
    // These types have no resubmission form and leave the switch for the empty result below.
    case T::unknown:
    case T::inventoryLedger:
    case T::wagePayment:
    case T::performancePayment:
    case T::batchReimbursementPayment:
    case T::supplierPayablePayment:
    case T::batchPayment:
    case T::receivableReceiptMark:
    case T::avOffsetRecord:
        break;
    }
    return std::nullopt;
}

bool ApprovalResubmitTargetRegistry::supports(AppBusinessType businessType,
                                              const std::optional<QString> &operationType)
{
    return routeFor(businessType, operationType).has_value();
}
