#pragma once

#include "features/labor/desktop_labor_accounting_records.h"
#include "features/labor/production_report_vo.h"

#include <QtCore/QList>

#include <optional>

class QWidget;

// The labels the detail shows codes by, as the labour form's options stand.
struct DesktopLaborAccountingDetailLabels
{
    QList<DesktopLaborOption> scenes;
    QList<DesktopLaborOption> workTypes;
    QList<DesktopLaborOption> employmentTypes;
    QList<DesktopLaborOption> skillLevels;
};

// The body of the labour accounting detail dialog: the project section (the dates from the report's
// project among the loaded ones, "-" where there is none), the lines "用工明细" with their total, and
// the approval section (with its own divider) when one is given.
QWidget *buildDesktopLaborAccountingDetailContent(const ProductionReportVo &report,
                                                  const std::optional<DesktopLaborProject> &project,
                                                  const DesktopLaborAccountingDetailLabels &labels,
                                                  QWidget *approvalSection);
