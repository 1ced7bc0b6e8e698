#pragma once

#include "features/labor/desktop_labor_accounting_list_record.h"
#include "features/labor/desktop_labor_accounting_records.h"
#include "kit/detail/desktop_detail_items_columns.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QHash>
#include <QtCore/QPair>

// What the labour accounting list page shows of a report and offers in its filters, apart from any
// widget: its columns with their least widths and sort keys, the cells and tag tones, and the choices
// of the project, scene and approval status filters.
namespace DesktopLaborAccountingListColumns {

inline const QString emptyText = QStringLiteral("暂无用工核算记录");
// The table never gets narrower; the spare width is shared by the data columns.
inline constexpr qreal minimumTableWidth = 1500;

// Scene code to label.
using SceneLabels = QHash<QString, QString>;
// The first label of each scene code.
SceneLabels sceneLabels(const QList<DesktopLaborOption> &scenes);

// The eight data columns in table order, each sorted by its wire name and taking an equal share of
// the spare width; "actions" is not one of them. The scene shows by its label. The workbook writes
// the report date as sent and a blank scene as "-".
DesktopListColumnTable<DesktopLaborAccountingListRow> columnTableOf(const SceneLabels &scenes);
DesktopListColumnTable<DesktopLaborAccountingListRow> columnTable(const QList<DesktopLaborOption> &scenes);
// The trimmed code: "-" when empty, else its label, else the code itself.
QString exportedSceneLabel(const SceneLabels &scenes, const QString &code);

// The first ten characters (the day), or the whole text when shorter.
QString reportDay(const QString &reportDate);
// The label of the first option whose value is the code, else the code.
QString optionLabel(const QList<DesktopLaborOption> &options, const QString &code);
// "工厂生产" primary; "现场安装" and "工人端打卡" success; any other info.
DesktopTagTone sceneTone(const QString &label);

// The detail dialog's lines table: its columns with their widths and each line's cells, the codes by
// their labels.
DesktopDetailItemsColumns<ProductionReportItem>
detailItemColumns(const QList<DesktopLaborOption> &workTypes = {},
                  const QList<DesktopLaborOption> &employmentTypes = {},
                  const QList<DesktopLaborOption> &skillLevels = {});
// The first loaded project of the report's project id; none when it is not among them, whose dates
// then show as empty.
std::optional<DesktopLaborProject> reportProject(const QList<DesktopLaborProject> &projects,
                                                 const QString &projectId);

using Choice = QPair<QString, QString>;
// The loaded projects by name, the draft project first under its kept name when none of them is it.
QList<Choice> projectChoices(const QList<DesktopLaborProject> &projects, const QString &draftId,
                             const QString &draftName);
// The draft scene first (its label when an option has its code, else the code), then the options.
QList<Choice> sceneChoices(const QList<DesktopLaborOption> &scenes, const QString &draftScene);
// 未提交, the domain's in-approval code as 审批中, 已通过 and 已驳回.
QList<Choice> approveStatusChoices(const QString &inApprovalCode);

} // namespace DesktopLaborAccountingListColumns
