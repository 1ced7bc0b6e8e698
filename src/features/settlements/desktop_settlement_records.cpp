#include "features/settlements/desktop_settlement_records.h"

QList<DesktopSettlementAttachment> desktopSettlementAttachmentsOf(const QList<UploadResult> &entries)
{
    return attachmentRowsOf(entries);
}

QList<UploadResult> settlementUploadsOf(const QList<DesktopSettlementAttachment> &attachments)
{
    QList<UploadResult> entries = uploadsOf(attachments);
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
    return {user.userId, user.nickName.isEmpty() ? user.userName : user.nickName, user.deptId, user.deptName};
}

DesktopSettlementCostDetail DesktopSettlementCostDetail::fromRoot(const CostDetailVo &detail)
{
    return {detail.sourceTypeName, detail.sourceTitle, detail.createByName, detail.amount,
            detail.approveStatus};
}

DesktopSettlementBonusItem DesktopSettlementBonusItem::fromRoot(const SettlementBonusItemBo &item)
{
    return {item.bonusItemId, item.deptId, item.deptName, item.userId, item.userName, item.bonusAmount};
}

SettlementBonusItemBo DesktopSettlementBonusItem::toRoot() const
{
    return {bonusItemId, deptId, deptName, userId, userName, amount};
}

DesktopSettlementRatio DesktopSettlementRatio::fromRoot(const RatioVo &ratio)
{
    return {ratio.ratioId, ratio.ratioName, ratio.ratioValue};
}

DesktopSettlementSubmitDraft DesktopSettlementSubmitDraft::fromRoot(SettlementSubmitBo bo)
{
    return {std::move(bo)};
}

DesktopSettlementEditData DesktopSettlementEditData::fromRoot(const SettlementResubmitData &data)
{
    const SettlementSubmitBo &bo = data.bo;
    DesktopSettlementEditData edit;
    edit.project.projectId = bo.projectId;
    edit.project.projectNo = bo.projectNo.value_or(QString());
    edit.project.projectName = bo.projectNameSnapshot.value_or(QString());
    edit.project.clientName = bo.clientNameSnapshot.value_or(QString());
    edit.project.clientPrincipal = bo.clientPrincipalSnapshot.value_or(QString());
    edit.project.projectManagerId = bo.projectManagerId.value_or(QString());
    edit.project.projectManagerName = bo.projectManagerNameSnapshot.value_or(QString());
    edit.project.laborCost = bo.laborCost.value_or(Decimal());
    edit.project.materialCost = bo.materialCost.value_or(Decimal());
    edit.finalReceivableAmount = bo.finalReceivableAmount;
    edit.settlementDate = bo.settlementDate;
    edit.laborCost = bo.laborCost;
    edit.materialCost = bo.materialCost;
    edit.otherCost = bo.otherCost;
    edit.allocatedCost = bo.allocatedCost;
    edit.bonusRate = bo.bonusRate;
    edit.remark = bo.remark;
    for (const SettlementBonusItemBo &item : bo.bonusItems) {
        edit.bonusItems.append(DesktopSettlementBonusItem::fromRoot(item));
    }
    edit.laborAttachments = desktopSettlementAttachmentsOf(data.laborAttachments);
    edit.materialAttachments = desktopSettlementAttachmentsOf(data.materialAttachments);
    edit.otherAttachments = desktopSettlementAttachmentsOf(data.otherAttachments);
    return edit;
}
