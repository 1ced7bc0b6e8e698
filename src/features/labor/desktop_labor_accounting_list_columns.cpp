#include "features/labor/desktop_labor_accounting_list_columns.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"
#include "features/approvals/shared/approval_status_vocabulary.h"

#include <algorithm>

namespace DesktopLaborAccountingListColumns {

DesktopListColumnTable<DesktopLaborAccountingListRow> columnTable(const QList<DesktopLaborOption> &scenes)
{
    using Column = DesktopListColumnOf<DesktopLaborAccountingListRow>;
    using Row = DesktopLaborAccountingListRow;
    const auto column = [](const char *key, const char *title, qreal width, const char *sortKey,
                           Column::Cell cell) {
        return Column::text(QLatin1String(key), QString::fromUtf8(title), width, std::move(cell))
            .sortedBy(QLatin1String(sortKey))
            .flexed(1);
    };
    const auto member = [](QString Row::*field) { return [field](const Row &row) { return row.*field; }; };
    return DesktopListColumnTable<Row>({
        column("projectName", "项目名称", 220, "projectNameSnapshot", member(&Row::projectNameSnapshot))
            .emphasized(),
        column("clientName", "客户名称", 160, "clientNameSnapshot", member(&Row::clientNameSnapshot)),
        column("clientPrincipal", "客户负责人", 140, "clientPrincipalSnapshot",
               member(&Row::clientPrincipalSnapshot)),
        column("projectManagerName", "项目经理", 140, "projectManagerNameSnapshot",
               member(&Row::projectManagerNameSnapshot)),
        column("reportDate", "用工日期", 130, "reportDate",
               [](const Row &row) { return reportDay(row.reportDate); }),
        column("sceneType", "用工场景", 130, "sceneType",
               [scenes](const Row &row) { return optionLabel(scenes, row.sceneType); })
            .tagged(&sceneTone),
        column("totalSalaryAmount", "合计金额", 130, "totalSalaryAmount", member(&Row::totalSalaryAmount)),
        column("approveStatus", "审批状态", 130, "approveStatus",
               [](const Row &row) { return desktopApproveStatusLabel(row.approveStatus); })
            .tagged(&desktopApproveStatusLabelTone),
    });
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
