#pragma once

#include "features/cost_entries/types/desktop_cost_entry_type_form.h"
#include "kit/base_data/desktop_base_data_field_form.h"

#include <QtCore/QPointer>

class DesktopCostEntryTypeController;

// The five values of the cost entry type form dialog, one under another with their labels level with
// the controls' first lines: entry type ("entry-type", a select keeping a stored code it does not
// know), name ("name"), sort order ("sort-order"), status ("status", segments with a tip while the
// stored code is neither) and remark ("remark", three lines).
const DesktopBaseDataFieldLayout &costEntryTypeFieldLayout();
DesktopBaseDataValues costEntryTypeValues(const DesktopCostEntryTypeForm &form);
// The form of the values; throws ArgumentError "请输入有效排序值" for a sort order that is not a
// number.
DesktopCostEntryTypeForm costEntryTypeFormOf(const DesktopBaseDataValues &values);
// The dialog's form over the controller's prepared form.
DesktopBaseDataFieldForm *newCostEntryTypeForm(QPointer<DesktopCostEntryTypeController> controller);
