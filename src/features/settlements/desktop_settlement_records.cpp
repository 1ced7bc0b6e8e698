/*
 * Converts between the form's root records and the page's desktop records, value by value and
 * without any request. Most conversions fill an aggregate by position, so the order of the values
 * must follow the order of the fields. The compiler does not notice two neighbouring texts or
 * amounts that are swapped.
 */
#include "features/settlements/desktop_settlement_records.h"

QList<DesktopSettlementAttachment> desktopSettlementAttachmentsOf(const QList<UploadResult> &entries)
{
    return attachmentRowsOf(entries);
}

QList<UploadResult> settlementUploadsOf(const QList<DesktopSettlementAttachment> &attachments)
{
    QList<UploadResult> entries = uploadsOf(attachments);
    // Iterates by reference so that the reset reaches the returned entries and not copies of them.
    for (UploadResult &entry : entries) {
        entry.progress = 0.0;
    }
    return entries;
}

DesktopSettlementProject DesktopSettlementProject::fromRoot(const SettlementProjectVo &project)
{
    return {project.projectId,          project.projectNo,           project.projectName,
            project.clientName,         project.clientPrincipal,     project.projectManagerId,
            project.projectManagerName, project.laborCost,           project.materialCost,
            project.paymentAmount,      project.reimbursementAmount, project.costEntryAmount};
}

// An absent cost becomes 0 and can no longer be told from a stored 0. The last three zeros stand
// for the payment, reimbursement and cost entry amounts, which are not taken from the stored
// settlement.
DesktopSettlementProject DesktopSettlementProject::fromStored(const SettlementSubmitBo &bo)
{
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    const auto amount = [](const std::optional<Decimal> &value) { return value.value_or(Decimal()); };
    return {bo.projectId,
            text(bo.projectNo),
            text(bo.projectNameSnapshot),
            text(bo.clientNameSnapshot),
            text(bo.clientPrincipalSnapshot),
            text(bo.projectManagerId),
            text(bo.projectManagerNameSnapshot),
            amount(bo.laborCost),
            amount(bo.materialCost),
            Decimal(),
            Decimal(),
            Decimal()};
}

// The reverse of fromRoot(): all twelve values go back, here in the field order of
// SettlementProjectVo.
SettlementProjectVo DesktopSettlementProject::toRoot() const
{
    return {projectId,          projectNo, projectName,  clientName,    clientPrincipal,     projectManagerId,
            projectManagerName, laborCost, materialCost, paymentAmount, reimbursementAmount, costEntryAmount};
}

DesktopSettlementProjectDetail
DesktopSettlementProjectDetail::fromRoot(const ProjectSettlementDetailVo &detail)
{
    return {detail.clientName, detail.clientPrincipal, detail.projectManagerName};
}

DesktopSettlementUser DesktopSettlementUser::fromRoot(const SystemUserVo &user)
{
    // Only an empty nick name falls back to the user name; one made of spaces is kept.
    return {user.userId, user.nickName.isEmpty() ? user.userName : user.nickName, user.deptId, user.deptName};
}

DesktopSettlementCostDetail DesktopSettlementCostDetail::fromRoot(const CostDetailVo &detail)
{
    return {detail.sourceTypeName, detail.sourceTitle, detail.createByName, detail.amount,
            detail.approveStatus};
}

DesktopSettlementRatio DesktopSettlementRatio::fromRoot(const RatioVo &ratio)
{
    return {ratio.ratioId, ratio.ratioName, ratio.ratioValue};
}

DesktopSettlementSubmitDraft DesktopSettlementSubmitDraft::fromRoot(SettlementSubmitBo bo)
{
    // The payload arrives by value and is moved on, which spares a second copy.
    return {std::move(bo)};
}
