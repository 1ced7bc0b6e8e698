/*
 * Turns labour reports into display text, workbook text and filter choices. The column table is
 * the centre: each column pairs a cell function with a sort name, and some add a tag tone or a
 * separate export text. The list's sort rule and its export draw on the same table, which keeps
 * titles and sort names in one place. Scene codes become labels through a hash prepared by
 * sceneLabels, while the detail lines search their option lists directly; both fall back to the
 * code itself when no label is known.
 */
#include "features/labor/desktop_labor_accounting_list_columns.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/number_rule.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"
#include "features/approvals/shared/approval_status_vocabulary.h"

#include <algorithm>

namespace DesktopLaborAccountingListColumns {

SceneLabels sceneLabels(const QList<DesktopLaborOption> &scenes)
{
    SceneLabels labels;
    for (const DesktopLaborOption &scene : scenes) {
        // QHash::insert would overwrite, so this check is what lets the first label win. Options
        // A=X and then A=Y give X, the same answer optionLabel finds by searching the list from
        // the front.
        if (!labels.contains(scene.value)) {
            labels.insert(scene.value, scene.label);
        }
    }
    return labels;
}

QString exportedSceneLabel(const SceneLabels &scenes, const QString &code)
{
    // Trimmed before both the blank check and the lookup, so " A " finds the label of A, and an
    // unknown code is written without its blanks.
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("-");
    }
    return scenes.value(trimmed, trimmed);
}

DesktopListColumnTable<DesktopLaborAccountingListRow> columnTable(const QList<DesktopLaborOption> &scenes)
{
    return columnTableOf(sceneLabels(scenes));
}

DesktopListColumnTable<DesktopLaborAccountingListRow> columnTableOf(const SceneLabels &scenes)
{
    using Column = DesktopListColumnOf<DesktopLaborAccountingListRow>;
    using Row = DesktopLaborAccountingListRow;
    // The cell is either a member pointer or a function of the row. Titles go through fromUtf8
    // because QLatin1String would garble their multi-byte characters; keys and sort names are
    // plain ASCII. A key and its sort name may differ: projectName sorts by projectNameSnapshot.
    const auto column = [](const char *key, const char *title, qreal width, const char *sortKey, auto cell) {
        return Column::text(QLatin1String(key), QString::fromUtf8(title), width, cell)
            .sortedBy(QLatin1String(sortKey))
            .flexed(1);
    };
    // The scene lambdas capture the label hash by value, since the returned table can outlive the
    // argument. A report date of "2024-03-05 00:00:00" shows as "2024-03-05" but is exported
    // whole. An empty scene code without a label shows as an empty cell, yet is exported as "-".
    return DesktopListColumnTable<Row>({
        column("projectName", "项目名称", 220, "projectNameSnapshot", &Row::projectNameSnapshot).emphasized(),
        column("clientName", "客户名称", 160, "clientNameSnapshot", &Row::clientNameSnapshot),
        column("clientPrincipal", "客户负责人", 140, "clientPrincipalSnapshot",
               &Row::clientPrincipalSnapshot),
        column("projectManagerName", "项目经理", 140, "projectManagerNameSnapshot",
               &Row::projectManagerNameSnapshot),
        column("reportDate", "用工日期", 130, "reportDate",
               [](const Row &row) { return reportDay(row.reportDate); })
            .exportedAs(&Row::reportDate),
        column("sceneType", "用工场景", 130, "sceneType",
               [scenes](const Row &row) { return scenes.value(row.sceneType, row.sceneType); })
            .tagged(&sceneTone)
            .exportedAs([scenes](const Row &row) { return exportedSceneLabel(scenes, row.sceneType); }),
        column("totalSalaryAmount", "合计金额", 130, "totalSalaryAmount", &Row::totalSalaryAmount).figure(),
        column("approveStatus", "审批状态", 130, "approveStatus",
               [](const Row &row) { return desktopApproveStatusLabel(row.approveStatus); })
            .tagged(&desktopApproveStatusLabelTone),
    });
}

QString reportDay(const QString &reportDate)
{
    // A cut of the text, not a date conversion: no time zone can shift the day, and malformed text
    // passes through without an error.
    return reportDate.left(10);
}

QString optionLabel(const QList<DesktopLaborOption> &options, const QString &code)
{
    const auto found =
        std::find_if(options.cbegin(), options.cend(),
                     [&code](const DesktopLaborOption &option) { return option.value == code; });
    return found == options.cend() ? code : found->label;
}

DesktopDetailItemsColumns<ProductionReportItem>
detailItemColumns(const QList<DesktopLaborOption> &workTypes,
                  const QList<DesktopLaborOption> &employmentTypes,
                  const QList<DesktopLaborOption> &skillLevels)
{
    using Item = ProductionReportItem;
    // Each cell function keeps its own copy of the option list, so the returned columns do not
    // depend on the caller's lists staying alive.
    const auto labelled = [](QList<DesktopLaborOption> options, QString Item::*field) {
        return [options, field](const Item &item) { return optionLabel(options, item.*field); };
    };
    const auto as = [](QString Item::*field) { return [field](const Item &item) { return item.*field; }; };
    // Figures with the two places the form shows them in, whatever form the service sent.
    const auto figure = [](QString Item::*field) {
        return [field](const Item &item) { return NumberRule::displayFixed(item.*field, 2); };
    };
    return DesktopDetailItemsColumns<Item>({
        {QStringLiteral("人员名称"), 180, as(&Item::userName)},
        {QStringLiteral("工种"), 120, labelled(workTypes, &Item::workType)},
        {QStringLiteral("用工类型"), 120, labelled(employmentTypes, &Item::employmentType)},
        {QStringLiteral("技能等级"), 120, labelled(skillLevels, &Item::skillLevel)},
        {QStringLiteral("班数"), 120, figure(&Item::normalShiftCount)},
        {QStringLiteral("加班时长"), 120, figure(&Item::overtimeHours)},
        {QStringLiteral("加班班数"), 120, figure(&Item::overtimeShiftCount)},
        {QStringLiteral("单价"), 120, figure(&Item::normalUnitPrice)},
        {QStringLiteral("小计"), 140, figure(&Item::salaryAmount)},
        {QStringLiteral("备注"), 160, as(&Item::remark)},
    });
}

std::optional<DesktopLaborProject> reportProject(const QList<DesktopLaborProject> &projects,
                                                 const QString &projectId)
{
    for (const DesktopLaborProject &project : projects) {
        if (project.projectId == projectId) {
            return project;
        }
    }
    return std::nullopt;
}

DesktopTagTone sceneTone(const QString &label)
{
    // Compares labels, not codes: a scene whose dictionary label is reworded falls through to Info
    // until the text here follows.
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
    for (const DesktopLaborProject &project : projects) {
        choices.append({project.projectId, project.projectName});
    }
    return DesktopListFilterSpec::keepingChosen(std::move(choices), draftId, draftName);
}

// With options A, B, C: draft B gives B, A, C; an unlisted draft X gives X, A, B, C; no draft
// gives A, B, C.
QList<Choice> sceneChoices(const QList<DesktopLaborOption> &scenes, const QString &draftScene)
{
    QList<Choice> choices;
    if (!draftScene.isEmpty()) {
        choices.append({draftScene, optionLabel(scenes, draftScene)});
    }
    for (const DesktopLaborOption &scene : scenes) {
        // Leaves out the draft's code, which is already first. With no draft, the same test drops
        // an option whose value is empty.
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
