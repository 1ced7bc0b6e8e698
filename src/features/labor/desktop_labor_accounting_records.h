#pragma once

#include "core/forms/form_submit_result.h"
#include "features/labor/dict_item_vo.h"
#include "features/labor/labor_project_option_vo.h"
#include "features/labor/labor_report_submit_bo.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One choice of the labour form: a dictionary value sent as the code and the label shown.
struct DesktopLaborOption
{
    QString value;
    QString label;

    static DesktopLaborOption fromDict(const DictItemVo &item);
    // The option of the code among `options`, else one labelled with the code itself, so a stored
    // code the dictionary no longer knows is shown and sent unchanged; none for an empty code.
    static std::optional<DesktopLaborOption> ofCode(const QList<DesktopLaborOption> &options,
                                                    const QString &code);

    friend bool operator==(const DesktopLaborOption &, const DesktopLaborOption &) = default;
};

// A project the form may report on, with the snapshots a report keeps of it.
struct DesktopLaborProject
{
    QString projectId;
    QString projectNo;
    QString projectName;
    QString clientName;
    QString clientPrincipal;
    QString projectManagerId;
    QString projectManagerName;
    std::optional<QString> establishDate;
    std::optional<QString> entryDate;
    std::optional<QString> exitDate;

    static DesktopLaborProject fromOption(const LaborProjectOptionVo &option);
    // The project as a stored report remembers it (no dates), for a project no longer offered.
    static DesktopLaborProject fromReport(const LaborReportSubmitBo &report);

    friend bool operator==(const DesktopLaborProject &, const DesktopLaborProject &) = default;
};

// One form row as texts: the chosen options' values (empty when none is chosen) and the entries as
// typed.
struct DesktopLaborLine
{
    QString userId;
    QString itemId;
    QString userName;
    QString workType;
    QString employmentType;
    QString skillLevel;
    QString normalShiftCount;
    QString overtimeHours;
    QString unitPrice;
    QString remark;

    friend bool operator==(const DesktopLaborLine &, const DesktopLaborLine &) = default;
};

// What a row's live cells show of its calculation.
struct DesktopLaborCalculation
{
    QString overtimeShiftCountText;
    QString amountText;
    bool hasPositiveUnitPrice = false;

    friend bool operator==(const DesktopLaborCalculation &, const DesktopLaborCalculation &) = default;
};

struct DesktopLaborTotals
{
    // The report's amount with two places.
    QString amountText;
};

using DesktopLaborSubmitResult = FormSubmitResult;

struct DesktopLaborAccountingDraft
{
    LaborReportSubmitBo report;
};

// One row as the form holds it: the person, the three chosen options and the five texts. A new row
// has no options, an empty name and price and zero shifts and hours.
struct DesktopLaborFormRow
{
    QString userId;
    QString itemId;
    QString userName;
    std::optional<DesktopLaborOption> workType;
    std::optional<DesktopLaborOption> employmentType;
    std::optional<DesktopLaborOption> skillLevel;
    QString normalShiftCount = QStringLiteral("0");
    QString overtimeHours = QStringLiteral("0");
    QString unitPrice;
    QString remark;

    DesktopLaborLine line() const;

    friend bool operator==(const DesktopLaborFormRow &, const DesktopLaborFormRow &) = default;
};

// A stored report as the form shows it again.
struct DesktopLaborStoredForm
{
    DesktopLaborProject project;
    std::optional<DesktopLaborOption> scene;
    // None when the stored date cannot be read.
    std::optional<QDate> workDate;
    QString remark;
    // At least one: a report without lines gives one new row.
    QList<DesktopLaborFormRow> rows;
};

// The pattern a number cell of the form (shifts, hours, price) holds: digits, at most one point and two
// decimals, no sign. An edit, typed or pasted, that would leave other text is refused and the previous
// text stays. The number of digits is not capped here: a figure cut while it is typed would be saved as
// another, plausible one; the form's checks refuse one beyond 15 significant digits by name instead.
inline const QString desktopLaborEntryPattern = QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?$");
bool desktopLaborEntryAccepted(const QString &text);

// The day of a stored "reportDate" ("2026-12-02", "2026-12-02 00:00:00", "2026-12-02T08:00:00"); none
// when it reads as no date.
std::optional<QDate> desktopLaborWorkDate(const QString &reportDate);
