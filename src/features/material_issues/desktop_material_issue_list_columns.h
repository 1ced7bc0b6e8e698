#pragma once

#include "features/material_issues/desktop_material_issue_list_record.h"
#include "kit/detail/desktop_detail_items_columns.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QPair>

// What the material issue list page shows of an application and offers in its filters, apart from
// any widget: its columns, cells and tag tones, the filter choices, which rows may be ticked, the
// delete questions and the detail dialog's lines.
namespace DesktopMaterialIssueListColumns {

inline const QString actionsKey = QStringLiteral("actions");
inline const QString actionsTitle = QStringLiteral("操作");
inline constexpr qreal actionsWidth = 90;

// The data columns in table order, the approval column only while approvals are visible, each
// sharing the spare width by its least width; the direction and the approval status as tags.
DesktopListColumnTable<DesktopMaterialIssueListRow> columnTable(bool approvalVisible);
// The keys of those columns, then "actions" ("操作", the "查看" action).
QStringList columnKeys(bool approvalVisible);
// The stored visible keys that are columns now, in table order; none may be left.
QStringList visibleKeys(const QStringList &stored, bool approvalVisible);

// The number with two decimals (half away from zero) when the text reads as one, else the text.
QString amountText(const QString &text);
// The cell text of a data column for a row (with the approval column); empty for "actions" and
// unknown keys.
QString cell(const DesktopMaterialIssueListRow &row, const QString &key);
// "入库" success, any other direction warning.
DesktopTagTone operationTypeTone(const QString &operationType);
// The approval status of applications in approval: "pending" in the av domain, "approving" else.
QString inApprovalCode(bool av);

using Choice = QPair<QString, QString>;
// "出库" and "入库", as code and label ("全部" is the select's own).
QList<Choice> operationTypeChoices();
// "全部" (empty), "未提交", the domain's in-approval code as "审批中", "已通过", "已驳回".
QList<Choice> approveStatusChoices(const QString &inApprovalCode);

// A draft never submitted or returned may be ticked under the edit or the delete right.
bool canSelectRow(const DesktopMaterialIssueListRow &row, bool mayEdit, bool mayDelete);

// The record's noun and measure word, of which the delete question is made.
inline const QString recordNoun = QStringLiteral("出入库申请");
inline const QString recordMeasure = QStringLiteral("条");

// The detail dialog.
inline const QString inboundNote =
    QStringLiteral("入库只允许归还当前项目历史已出库且尚未回库的物料，物料名称不可编辑，可删除不需要回库的明"
                   "细，数量不能超过可回库数量。");
bool isInbound(const QString &operationType);
// "编辑入库申请" for an inbound application, else "编辑出库申请".
QString editLabel(const QString &operationType);
// "合计： " and the total with two decimals.
QString totalLine(const QString &totalAmount);

// The detail's lines: "物料名称", "物料类型", "单位", "可回库数量" (inbound only), "数量", "单价", "小计",
// "备注" with their widths; the numbers with two decimals when they read as numbers, a missing
// returnable quantity empty.
DesktopDetailItemsColumns<MaterialIssueItem> detailItemColumns(bool inbound);

} // namespace DesktopMaterialIssueListColumns
