#pragma once

#include "core/json.h"
#include "features/invoices/desktop_invoice_apply_list_record.h"
#include "kit/list_page/desktop_list_page_definition.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <optional>

class DesktopApprovalDetailController;
class DesktopInvoiceApplyListController;
class QWidget;

// What the invoice application detail dialog shows, as texts: the detail's values, the row's where the
// detail lacks a key or holds null there, a blank value as "-".
struct DesktopInvoiceApplyDetailView
{
    // "批次基础信息": label and value.
    QList<QPair<QString, QString>> baseFields;
    // "开票类目": item, amount, type, stage, tax rate and remark of each line.
    QList<QStringList> lines;
    // Whether "关联项目" is shown.
    bool showsProjects = false;
    // Name, client, client principal, project manager, invoiced stage and receivable amount.
    QList<QStringList> projects;
    // Under an empty project table: the names of the projects, "暂无数据" where empty.
    QString projectNames;
    QString invoiceAmount;
    // The exact sum of the projects' receivable amounts (empty when one is not a number or there is
    // no project); none where the field is not shown.
    std::optional<QString> receivableTotal;
    QString remark;
};

// The column titles of the two tables.
QStringList desktopInvoiceApplyDetailLineColumns();
QStringList desktopInvoiceApplyDetailProjectColumns();

// The sum of the receivable amounts in its shortest exact form (100.00 and 200.50 give 300.5); empty
// without projects or when one amount is not a number.
QString desktopInvoiceApplyReceivableTotal(const QList<DesktopInvoiceApplyDetailProject> &projects);

// The dialog's texts for the row it was opened from and the loaded detail with its lines and projects
// (lines from the row's summaries where the detail has none).
DesktopInvoiceApplyDetailView
desktopInvoiceApplyDetailView(const DesktopInvoiceApplyListRow &row, const Json &detail,
                              const QList<DesktopInvoiceApplyDetailItem> &items,
                              const QList<DesktopInvoiceApplyDetailProject> &projects);

// The body of the dialog: the four sections, then, when given, the approval section.
QWidget *buildDesktopInvoiceApplyDetailContent(const DesktopInvoiceApplyDetailView &view,
                                               QWidget *approvalSection);

// The detail dialog of the invoice application list page: "发票申请详情", its content over the
// controller's loaded detail and the row the page highlights, the approval section "审批流程" loaded
// once the detail arrived, and "删除申请" before "编辑申请" in the footer.
DesktopListPageDefinition::Detail
desktopInvoiceApplyDetailDefinition(QPointer<DesktopInvoiceApplyListController> controller,
                                    QPointer<DesktopApprovalDetailController> approval);
