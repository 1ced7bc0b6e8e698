#pragma once

#include "core/forms/field_errors.h"
#include "features/labor/desktop_labor_accounting_records.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What a check of the labour form is about: a field of the report, or one cell of a line (counted
// from 0).
struct DesktopLaborAccountingField
{
    enum class Kind
    {
        project,
        workDate,
        scene,
        userName,
        workType,
        employmentType,
        skillLevel,
        // The shifts, hours and price together, as the strict checks read them.
        quantities,
        unitPrice
    };

    Kind kind = Kind::project;
    int row = -1;

    static DesktopLaborAccountingField of(Kind kind) { return {kind, -1}; }
    static DesktopLaborAccountingField ofRow(Kind kind, int row) { return {kind, row}; }
    bool isRow() const { return row >= 0; }

    friend bool operator==(const DesktopLaborAccountingField &,
                           const DesktopLaborAccountingField &) = default;
};

using DesktopLaborAccountingValidation = FieldErrors<DesktopLaborAccountingField>;

// The form's checks in the order the user is told of them: project, work date and scene, then row by
// row the name, the three choices, with `strict` (the av domain) a name seen in an earlier row, the
// entries as non-negative numbers and at least some work, and the price above zero. The first message
// is the one the form shows; the rows' messages name their line ("第 3 条明细：请选择工种").
DesktopLaborAccountingValidation validateDesktopLaborAccounting(
    const std::optional<DesktopLaborProject> &project, const std::optional<QDate> &workDate,
    const std::optional<DesktopLaborOption> &scene, const QList<DesktopLaborLine> &lines, bool strict);
