/*
 * Picks the title and status at the head of an approval detail. buildApprovalDetailHeaderSummary
 * looks up the strategy for the model's business type in a table built once, and the strategy
 * derives the title from that model. The label-based strategies compare field labels and group
 * titles exactly, so a field whose label changes is no longer found and the title falls back to
 * the applicant.
 */
#include "features/approvals/todo/models/approval_detail_header_summary.h"

#include <QtCore/QHash>

#include <memory>

namespace {

// A blank match does not end the search: a later field with the same label can still supply the
// value, which is returned untrimmed.
std::optional<QString> fieldValue(const ApprovalDetailModel &model, const QString &label)
{
    for (const FieldGroup &group : model.fieldGroups) {
        for (const FieldItem &item : group.items) {
            if (item.label == label && !item.value.trimmed().isEmpty()) {
                return item.value;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> firstFieldValue(const ApprovalDetailModel &model, const QStringList &labels)
{
    // Label order ranks above position in the record: a late field with the first label beats an
    // early field with the second.
    for (const QString &label : labels) {
        if (std::optional<QString> value = fieldValue(model, label)) {
            return value;
        }
    }
    return std::nullopt;
}

bool hasGroup(const ApprovalDetailModel &model, const QString &title)
{
    for (const FieldGroup &group : model.fieldGroups) {
        if (group.title == title) {
            return true;
        }
    }
    return false;
}

// The title is always set: without one the applicant name is used, even if that is blank.
ApprovalDetailHeaderSummary summary(const ApprovalDetailModel &model, std::optional<QString> title)
{
    return {title ? std::move(title) : std::optional<QString>(model.applicantName),
            model.statusLabel.trimmed()};
}

using StrategyPointer = std::shared_ptr<const ApprovalDetailHeaderSummaryStrategy>;

StrategyPointer byLabels(QStringList labels)
{
    return std::make_shared<DefaultApprovalDetailHeaderSummaryStrategy>(std::move(labels));
}

QHash<AppBusinessType, StrategyPointer> strategyTable()
{
    using T = AppBusinessType;
    const QString projectName = QStringLiteral("项目名称");
    // 人员摘要 comes first; 业务名称 counts only when no field labelled 人员摘要 has a non-blank value.
    const QStringList batchLabels{QStringLiteral("人员摘要"), QStringLiteral("业务名称")};
    return {
        {T::unknown, std::make_shared<UnknownApprovalDetailHeaderSummaryStrategy>()},
        {T::productionReport, byLabels({projectName})},
        {T::inventoryLedger, byLabels({QStringLiteral("物料名称")})},
        {T::materialIssue, byLabels({projectName})},
        {T::projectPayment, byLabels({projectName})},
        {T::generalPayment, byLabels({QStringLiteral("收款人")})},
        {T::reimbursement, std::make_shared<ReimbursementApprovalDetailHeaderSummaryStrategy>()},
        {T::invoiceApply, byLabels({QStringLiteral("抬头公司"), QStringLiteral("开票抬头")})},
        {T::project, byLabels({projectName})},
        {T::projectSettlement, byLabels({projectName})},
        {T::projectCostEntry, byLabels({projectName})},
        {T::wagePayment, byLabels(batchLabels)},
        {T::performancePayment, byLabels(batchLabels)},
        {T::batchReimbursementPayment, byLabels(batchLabels)},
        {T::supplierPayablePayment, byLabels(batchLabels)},
        {T::batchPayment, byLabels(batchLabels)},
    };
}

const QHash<AppBusinessType, StrategyPointer> &strategies()
{
    // Built on first use and kept until the program ends, so the references that resolve hands out
    // stay valid and callers need not own a strategy.
    static const QHash<AppBusinessType, StrategyPointer> table = strategyTable();
    return table;
}

} // namespace

DefaultApprovalDetailHeaderSummaryStrategy::DefaultApprovalDetailHeaderSummaryStrategy(QStringList labels)
    : m_labels(std::move(labels))
{}

ApprovalDetailHeaderSummary
DefaultApprovalDetailHeaderSummaryStrategy::build(const ApprovalDetailModel &model) const
{
    return summary(model, firstFieldValue(model, m_labels));
}

ApprovalDetailHeaderSummary
ReimbursementApprovalDetailHeaderSummaryStrategy::build(const ApprovalDetailModel &model) const
{
    // Only one label is tried: a record with the project group but a blank 项目名称 falls to the
    // applicant, not to 报销人.
    const QString label = hasGroup(model, QStringLiteral("项目基础信息")) ? QStringLiteral("项目名称")
                                                                          : QStringLiteral("报销人");
    return summary(model, fieldValue(model, label));
}

ApprovalDetailHeaderSummary
UnknownApprovalDetailHeaderSummaryStrategy::build(const ApprovalDetailModel &model) const
{
    return summary(model, model.flowName.trimmed().isEmpty() ? std::nullopt
                                                             : std::optional<QString>(model.flowName));
}

const ApprovalDetailHeaderSummaryStrategy &
ApprovalDetailHeaderSummaryStrategyRegistry::resolve(AppBusinessType type)
{
    static const UnknownApprovalDetailHeaderSummaryStrategy fallback;
    const auto found = strategies().constFind(type);
    // The iterator yields a shared pointer, hence the second dereference to reach the strategy.
    return found == strategies().constEnd() ? fallback : **found;
}

ApprovalDetailHeaderSummary buildApprovalDetailHeaderSummary(const ApprovalDetailModel &model)
{
    return ApprovalDetailHeaderSummaryStrategyRegistry::resolve(model.businessType).build(model);
}
