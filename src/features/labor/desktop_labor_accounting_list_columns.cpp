#include "features/labor/desktop_labor_accounting_list_columns.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/shared/approval_status_vocabulary.h"

#include <algorithm>

namespace DesktopLaborAccountingListColumns {

namespace {

Column laborColumn(const char *key, const char *title, qreal minimumWidth, const char *sortKey)
{
    Column column;
    column.key = QLatin1String(key);
    column.title = QString::fromUtf8(title);
    column.minimumWidth = minimumWidth;
    column.sortKey = QLatin1String(sortKey);
    return column;
}

} // namespace

QList<Column> dataColumns()
{
    Column project = laborColumn("projectName", "项目名称", 220, "projectNameSnapshot");
    project.emphasized = true;
    Column scene = laborColumn("sceneType", "用工场景", 130, "sceneType");
    scene.tag = true;
    Column status = laborColumn("approveStatus", "审批状态", 130, "approveStatus");
    status.tag = true;
    return {project,
            laborColumn("clientName", "客户名称", 160, "clientNameSnapshot"),
            laborColumn("clientPrincipal", "客户负责人", 140, "clientPrincipalSnapshot"),
            laborColumn("projectManagerName", "项目经理", 140, "projectManagerNameSnapshot"),
            laborColumn("reportDate", "用工日期", 130, "reportDate"),
            scene,
            laborColumn("totalSalaryAmount", "合计金额", 130, "totalSalaryAmount"),
            status};
}

QStringList dataKeys()
{
    QStringList keys;
    for (const Column &column : dataColumns()) {
        keys.append(column.key);
    }
    return keys;
}

QString reportDay(const QString &reportDate)
{
    return reportDate.left(10);
}

QString optionLabel(const QList<DesktopLaborOption> &options, const QString &code)
{
    const auto found =
        std::find_if(options.cbegin(), options.cend(),
                     [&code](const DesktopLaborOption &option) { return option.value == code; });
    return found == options.cend() ? code : found->label;
}

QList<DetailColumn> detailItemColumns()
{
    return {{QStringLiteral("人员名称"), 180}, {QStringLiteral("工种"), 120},
            {QStringLiteral("用工类型"), 120}, {QStringLiteral("技能等级"), 120},
            {QStringLiteral("班数"), 120},     {QStringLiteral("加班时长"), 120},
            {QStringLiteral("加班班数"), 120}, {QStringLiteral("单价"), 120},
            {QStringLiteral("小计"), 140},     {QStringLiteral("备注"), 160}};
}

QStringList detailItemCells(const ProductionReportItem &item, const QList<DesktopLaborOption> &workTypes,
                            const QList<DesktopLaborOption> &employmentTypes,
                            const QList<DesktopLaborOption> &skillLevels)
{
    return {item.userName,
            optionLabel(workTypes, item.workType),
            optionLabel(employmentTypes, item.employmentType),
            optionLabel(skillLevels, item.skillLevel),
            item.normalShiftCount,
            item.overtimeHours,
            item.overtimeShiftCount,
            item.normalUnitPrice,
            item.salaryAmount,
            item.remark};
}

std::optional<DesktopLaborProject> reportProject(const QList<DesktopLaborProject> &projects,
                                                 const QString &projectId)
{
    const auto found =
        std::find_if(projects.cbegin(), projects.cend(), [&projectId](const DesktopLaborProject &project) {
            return project.projectId == projectId;
        });
    return found == projects.cend() ? std::nullopt : std::optional<DesktopLaborProject>(*found);
}

QStringList cells(const DesktopLaborAccountingListRow &row, const QList<DesktopLaborOption> &scenes)
{
    return {row.projectNameSnapshot,     row.clientNameSnapshot,
            row.clientPrincipalSnapshot, row.projectManagerNameSnapshot,
            reportDay(row.reportDate),   optionLabel(scenes, row.sceneType),
            row.totalSalaryAmount,       desktopApproveStatusLabel(row.approveStatus)};
}

DesktopTagTone sceneTone(const QString &label)
{
    if (label == QStringLiteral("工厂生产")) {
        return DesktopTagTone::Primary;
    }
    if (label == QStringLiteral("现场安装") || label == QStringLiteral("工人端打卡")) {
        return DesktopTagTone::Success;
    }
    return DesktopTagTone::Info;
}

QList<Choice> projectChoices(const QList<DesktopLaborProject> &projects, const QString &draftId,
                             const QString &draftName)
{
    QList<Choice> choices;
    const bool offered =
        std::any_of(projects.cbegin(), projects.cend(),
                    [&draftId](const DesktopLaborProject &project) { return project.projectId == draftId; });
    // A project no longer offered still shows what was chosen.
    if (!draftId.isEmpty() && !offered) {
        choices.append({draftId, draftName});
    }
    for (const DesktopLaborProject &project : projects) {
        choices.append({project.projectId, project.projectName});
    }
    return choices;
}

QList<Choice> sceneChoices(const QList<DesktopLaborOption> &scenes, const QString &draftScene)
{
    QList<Choice> choices;
    if (!draftScene.isEmpty()) {
        choices.append({draftScene, optionLabel(scenes, draftScene)});
    }
    for (const DesktopLaborOption &scene : scenes) {
        if (scene.value != draftScene) {
            choices.append({scene.value, scene.label});
        }
    }
    return choices;
}

QList<Choice> approveStatusChoices(const QString &inApprovalCode)
{
    return ApprovalStatusVocabulary::filterOptions(inApprovalCode);
}

} // namespace DesktopLaborAccountingListColumns
