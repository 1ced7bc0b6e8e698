#pragma once

#include "core/dict/desktop_dictionary_labels.h"
#include "features/projects/desktop_project_record.h"

class QWidget;

// The body of a project's detail dialog: three read-only sections and, under them, the given approval
// section. Each value is named "desktop-project-detail-" and its field's key.
QWidget *buildDesktopProjectDetailContent(const DesktopProjectListRow &row, bool partyKinds,
                                          const DesktopLabelMap &invoiceStatusLabels,
                                          QWidget *approvalSection);
