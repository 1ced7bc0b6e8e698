/*
 * Stacks the body of the detail dialog from top to bottom: project fields, the lines with their
 * total, then the approval section if there is one. Codes are turned into labels through the lists
 * passed in, and empty values go through laborDetailField to become a dash. Nothing is loaded or
 * kept here; the widget shows the report as it was when built.
 */
#include "features/labor/pages/desktop_labor_accounting_detail_content.h"

#include "features/labor/desktop_labor_accounting_list_columns.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/detail/desktop_detail_section.h"

#include <QtWidgets/QVBoxLayout>

namespace {

// A read-only box shows "-" for a value the report left empty.
DesktopDetailField *laborDetailField(const QString &label, const QString &value, bool fullWidth = false)
{
    return new DesktopDetailField(label, value.isEmpty() ? QStringLiteral("-") : value, fullWidth);
}

} // namespace

QWidget *buildDesktopLaborAccountingDetailContent(const ProductionReportVo &report,
                                                  const std::optional<DesktopLaborProject> &project,
                                                  const DesktopLaborAccountingDetailLabels &labels,
                                                  QWidget *approvalSection)
{
    namespace Columns = DesktopLaborAccountingListColumns;
    // Created without a parent, so the caller has to take it over.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("labor-accounting-detail-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // Without a project all three dates stay empty and end as "-". Only the establish date is
    // passed through reportDay; the entry and exit dates are shown as they are held.
    const QString establish =
        project ? Columns::reportDay(project->establishDate.value_or(QString())) : QString();
    const QString entry = project ? project->entryDate.value_or(QString()) : QString();
    const QString exit = project ? project->exitDate.value_or(QString()) : QString();
    auto *basics = new DesktopDetailFields({
        laborDetailField(QStringLiteral("项目名称"), report.projectNameSnapshot, true),
        laborDetailField(QStringLiteral("客户名称"), report.clientNameSnapshot),
        laborDetailField(QStringLiteral("客户负责人"), report.clientPrincipalSnapshot),
        laborDetailField(QStringLiteral("项目经理"), report.projectManagerNameSnapshot),
        laborDetailField(QStringLiteral("立项时间"), establish),
        laborDetailField(QStringLiteral("进场时间"), entry),
        laborDetailField(QStringLiteral("撤场时间"), exit),
        laborDetailField(QStringLiteral("用工日期"), Columns::reportDay(report.reportDate), true),
        laborDetailField(QStringLiteral("用工场景"), Columns::optionLabel(labels.scenes, report.sceneType)),
        laborDetailField(QStringLiteral("备注"), report.remark, true),
    });
    auto *basicsSection = new DesktopDetailSection(QStringLiteral("项目基础信息"), basics);
    basicsSection->setObjectName(QStringLiteral("labor-accounting-detail-basics"));
    layout->addWidget(basicsSection);

    // The total is the report's own totalSalaryAmount text, not a sum worked out here from the
    // lines.
    const DesktopDetailItemsWithTotal lines =
        Columns::detailItemColumns(labels.workTypes, labels.employmentTypes, labels.skillLevels)
            .withTotal(QStringLiteral("labor-accounting-detail"), report.items,
                       QStringLiteral("合计：") + report.totalSalaryAmount);
    auto *itemsSection = new DesktopDetailSection(QStringLiteral("用工明细"), lines.widget);
    itemsSection->setObjectName(QStringLiteral("labor-accounting-detail-lines"));
    layout->addWidget(itemsSection);

    // The approval section draws its own divider above its heading.
    if (approvalSection) {
        // Adding it to the layout makes the content widget its parent, so it is deleted together
        // with the content.
        layout->addWidget(approvalSection);
    }
    // The stretch takes up spare height, which keeps the sections at the top instead of spreading
    // them apart.
    layout->addStretch(1);
    return content;
}
