#pragma once

#include "features/cost_entries/desktop_project_cost_entry_list_record.h"
#include "features/cost_entries/project_cost_entry_business_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QPair>

class QWidget;

// The body of the cost entry detail dialog: the project heading, the lock notice of a supplier-credit
// entry already in the payment chain, the entry's 17 fields (a blank value shows "-") and, when given,
// the approval section under them.
QWidget *buildDesktopProjectCostEntryDetailContent(const DesktopProjectCostEntryListRow &row,
                                                   const ProjectCostEntryBusinessDetailVo &detail,
                                                   QWidget *approvalSection);

// The fields of the dialog as label and value, in their order; the values as shown.
QList<QPair<QString, QString>>
desktopProjectCostEntryDetailFields(const DesktopProjectCostEntryListRow &row,
                                    const ProjectCostEntryBusinessDetailVo &detail);
