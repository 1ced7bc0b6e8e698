/*
 * Turns the value kinds and tones of a business detail into qualified text, and approval status
 * tones into detail tones. The three functions are stateless switches without a default label, so
 * a compiler that checks enumeration switches can report a missing value. Each returns a fallback
 * for a number outside its enumeration.
 */
#include "features/approvals/business/business_detail_presentation.h"

QString businessDetailValueKindText(BusinessDetailValueKind kind)
{
    switch (kind) {
    case BusinessDetailValueKind::plain:
        return QStringLiteral("BusinessDetailValueKind.plain");
    case BusinessDetailValueKind::amount:
        return QStringLiteral("BusinessDetailValueKind.amount");
    case BusinessDetailValueKind::status:
        return QStringLiteral("BusinessDetailValueKind.status");
    case BusinessDetailValueKind::link:
        return QStringLiteral("BusinessDetailValueKind.link");
    case BusinessDetailValueKind::attachment:
        return QStringLiteral("BusinessDetailValueKind.attachment");
    }
    // The fallback is the kind that a field has by default.
    return QStringLiteral("BusinessDetailValueKind.plain");
}

QString businessDetailToneText(BusinessDetailTone tone)
{
    switch (tone) {
    case BusinessDetailTone::normal:
        return QStringLiteral("BusinessDetailTone.normal");
    case BusinessDetailTone::primary:
        return QStringLiteral("BusinessDetailTone.primary");
    case BusinessDetailTone::success:
        return QStringLiteral("BusinessDetailTone.success");
    case BusinessDetailTone::warning:
        return QStringLiteral("BusinessDetailTone.warning");
    case BusinessDetailTone::danger:
        return QStringLiteral("BusinessDetailTone.danger");
    case BusinessDetailTone::muted:
        return QStringLiteral("BusinessDetailTone.muted");
    }
    return QStringLiteral("BusinessDetailTone.normal");
}

BusinessDetailTone businessDetailToneOf(ApprovalStatusTone tone)
{
    // Success, danger, warning and muted keep their names. The other two are translated: neutral
    // becomes normal and active becomes primary, so renaming either side needs a look here.
    switch (tone) {
    case ApprovalStatusTone::neutral:
        return BusinessDetailTone::normal;
    case ApprovalStatusTone::active:
        return BusinessDetailTone::primary;
    case ApprovalStatusTone::success:
        return BusinessDetailTone::success;
    case ApprovalStatusTone::danger:
        return BusinessDetailTone::danger;
    case ApprovalStatusTone::warning:
        return BusinessDetailTone::warning;
    case ApprovalStatusTone::muted:
        return BusinessDetailTone::muted;
    }
    return BusinessDetailTone::normal;
}
