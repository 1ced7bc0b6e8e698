/*
 * Reads a project's detail out of its JSON object, one key per field, through a single JsonFields
 * reader. Amounts and dates are taken over as text and not parsed here, so formatting them is left
 * to the code that presents them.
 */
#include "features/projects/project_detail_vo.h"

#include "core/json_fields.h"

ProjectDetailVo ProjectDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProjectDetailVo project;
    project.projectId = fields.text("projectId");
    project.projectName = fields.text("projectName");
    project.clientName = fields.text("clientName");
    // nonEmptyText makes "no value" differ from a zero: a laborCost of "" becomes an absent
    // optional, while "0.00" stays present as "0.00".
    project.clientPrincipal = fields.nonEmptyText("clientPrincipal");
    project.projectManagerName = fields.nonEmptyText("projectManagerName");
    project.laborCost = fields.nonEmptyText("laborCost");
    project.materialCost = fields.nonEmptyText("materialCost");
    project.paymentAmount = fields.nonEmptyText("paymentAmount");
    project.reimbursementAmount = fields.nonEmptyText("reimbursementAmount");
    project.establishDate = fields.nonEmptyText("establishDate");
    project.initialProjectAmount = fields.nonEmptyText("initialProjectAmount");
    project.entryDate = fields.nonEmptyText("entryDate");
    project.exitDate = fields.nonEmptyText("exitDate");
    project.contractFinalPaymentTime = fields.nonEmptyText("contractFinalPaymentTime");
    // These two codes are plain strings, so present hands them on directly, while the optional
    // invoice and receipt codes need a fallback to empty text first.
    project.projectStatus = fields.text("projectStatus");
    project.approveStatus = fields.text("approveStatus");
    project.attachmentUrl = fields.nonEmptyText("attachmentUrl");
    project.finalReceivableAmount = fields.nonEmptyText("finalReceivableAmount");
    project.totalCostAmount = fields.nonEmptyText("totalCostAmount");
    project.profitAmount = fields.nonEmptyText("profitAmount");
    project.invoiceStatus = fields.nonEmptyText("invoiceStatus");
    project.receiptStatus = fields.nonEmptyText("receiptStatus");
    project.remark = fields.nonEmptyText("remark");
    return project;
}
