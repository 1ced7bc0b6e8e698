/*
 * Turns payable codes and optional texts into what the business detail shows: labels, tones and
 * the approval status field, with a dash rule shared with the other details.
 */
#include "features/payables_receivables/payables_business_detail_rules.h"

#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"

namespace PayablesBusinessDetailRules {

QString orDash(const std::optional<QString> &text)
{
    return BusinessDetailRules::orDash(text.value_or(QString()));
}

QString dictLabel(const QList<DictItem> &items, const QString &code)
{
    // Only the code is trimmed for the match, so " 1 " finds an item valued "1". An item with a
    // blank label is passed over, and without a match the code itself is shown.
    const QString trimmed = code.trimmed();
    for (const DictItem &item : items) {
        if (item.value == trimmed && !item.label.trimmed().isEmpty()) {
            return item.label.trimmed();
        }
    }
    return orDash(code);
}

BusinessDetailTone billStatusTone(const std::optional<QString> &code)
{
    // Case and outer spaces are ignored, so " Settled " is a success; a missing or unknown code is
    // muted.
    const QString normalized = code.value_or(QString()).trimmed().toLower();
    if (normalized == QLatin1String("completed") || normalized == QLatin1String("settled")) {
        return BusinessDetailTone::success;
    }
    if (normalized == QLatin1String("voided") || normalized == QLatin1String("failed")) {
        return BusinessDetailTone::danger;
    }
    if (normalized == QLatin1String("submitted") || normalized == QLatin1String("pending")) {
        return BusinessDetailTone::warning;
    }
    return BusinessDetailTone::muted;
}

BusinessDetailFieldPresentation approvalStatusField(const std::optional<QString> &code,
                                                    const QList<DictItem> &approveStatusItems)
{
    // A missing code is looked up as "-", yet still passed on as missing.
    const ApprovalStatusDescriptor result = ApprovalStatusVocabulary::approvalResult(
        code, dictLabel(approveStatusItems, code.value_or(QStringLiteral("-"))));
    return {QStringLiteral("审批状态"), result.label, BusinessDetailValueKind::status,
            businessDetailToneOf(result.tone), false};
}

} // namespace PayablesBusinessDetailRules
