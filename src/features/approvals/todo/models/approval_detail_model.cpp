/*
 * Assembles the model an approval detail displays from a business presentation, or supplies basic
 * field groups when the record type is unknown. Sections become field groups in their given order,
 * joined by the opinions built from the flow history. The header title and status are not stored
 * but derived from the model on each call, so they follow any change to its fields or status
 * label.
 */
#include "features/approvals/todo/models/approval_detail_model.h"

#include "core/time/app_time_formatter.h"
#include "features/approvals/todo/models/approval_detail_header_summary.h"

namespace {

FieldItem fieldItemFromBusinessPresentation(const BusinessDetailFieldPresentation &field)
{
    // Links and attachments carry their value a second time as the third member; the other kinds
    // leave it unset. The switch has no default, which lets a compiler warn about a kind it does
    // not handle.
    switch (field.kind) {
    case BusinessDetailValueKind::link:
    case BusinessDetailValueKind::attachment:
        return {field.label, field.value, field.value};
    case BusinessDetailValueKind::plain:
    case BusinessDetailValueKind::amount:
    case BusinessDetailValueKind::status:
        break;
    }
    return {field.label, field.value, std::nullopt};
}

} // namespace

std::optional<QString> ApprovalDetailModel::headerTitle() const
{
    return buildApprovalDetailHeaderSummary(*this).title;
}

QString ApprovalDetailModel::headerStatus() const
{
    return buildApprovalDetailHeaderSummary(*this).status;
}

ApprovalDetailModel buildApprovalDetailModelFromBusinessPresentation(
    AppBusinessType businessType, const QString &applicantName, const QString &createTime,
    const QString &flowName, const FlowHistoryListVo &history, const BusinessDetailPresentation &presentation,
    const std::optional<TaskDetailVo> &taskDetail, const QString &statusLabel)
{
    ApprovalDetailModel model;
    model.businessType = businessType;
    model.operationType = presentation.operationType;
    model.flowName = flowName;
    model.applicantName = applicantName;
    model.createTime = createTime;
    model.statusLabel = statusLabel;
    for (const BusinessDetailSectionPresentation &section : presentation.sections) {
        // A section without fields still gives a group. Its title matters beyond display, since
        // the reimbursement header looks for a group by title.
        FieldGroup group{section.title, {}};
        for (const BusinessDetailFieldPresentation &field : section.fields) {
            group.items.append(fieldItemFromBusinessPresentation(field));
        }
        model.fieldGroups.append(std::move(group));
    }
    model.opinions = buildApprovalOpinions(history);
    model.taskDetail = taskDetail;
    return model;
}

QList<FieldGroup> buildUnknownApprovalDetailFieldGroups(const QString &applicantName,
                                                        const QString &createTime, const QString &flowName)
{
    FieldGroup group{approvalNeutralGroupTitle, {}};
    if (!flowName.trimmed().isEmpty()) {
        group.items.append({QStringLiteral("流程名称"), flowName, std::nullopt});
    }
    if (!applicantName.trimmed().isEmpty()) {
        group.items.append({QStringLiteral("申请人"), applicantName, std::nullopt});
    }
    if (!createTime.trimmed().isEmpty()) {
        group.items.append(
            {QStringLiteral("申请时间"), AppTimeFormatter::businessDateTime(createTime), std::nullopt});
    }
    // Added without a condition, so the group has at least this item even when all three texts are
    // blank.
    group.items.append(
        {QStringLiteral("说明"), QStringLiteral("当前可查看流程基础信息和审批记录。"), std::nullopt});
    return {group};
}
