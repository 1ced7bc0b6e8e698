/*
 * Looks up how a failed business detail load is treated: the two listed types are
 * section-recoverable and carry a label, and every other type falls back to page-fatal without
 * one.
 */
#include "features/approvals/todo/models/approval_business_detail_failure_strategy.h"

#include <QtCore/QHash>

ApprovalBusinessDetailFailureStrategy
ApprovalBusinessDetailFailureStrategyRegistry::resolve(AppBusinessType type)
{
    using Mode = ApprovalBusinessDetailFailureMode;
    static const QHash<AppBusinessType, ApprovalBusinessDetailFailureStrategy> table{
        {AppBusinessType::receivableReceiptMark, {Mode::sectionRecoverable, QStringLiteral("标记回款详情")}},
        {AppBusinessType::avOffsetRecord, {Mode::sectionRecoverable, QStringLiteral("同行冲账详情")}},
    };
    return table.value(type, ApprovalBusinessDetailFailureStrategy{Mode::pageFatal, std::nullopt});
}
