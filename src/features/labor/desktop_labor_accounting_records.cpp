/*
 * Converts the service's labour data into the values the form works with, and back into lines.
 * Dictionary items and project options become small value types, and line() reduces a form row's
 * chosen options to plain codes. Work dates and typed entries are read and checked here as text.
 */
#include "features/labor/desktop_labor_accounting_records.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

DesktopLaborOption DesktopLaborOption::fromDict(const DictItemVo &item)
{
    return {item.dictValue, item.dictLabel};
}

std::optional<DesktopLaborOption> DesktopLaborOption::ofCode(const QList<DesktopLaborOption> &options,
                                                             const QString &code)
{
    // An empty code means nothing is chosen, which line() writes back as an empty text.
    if (code.isEmpty()) {
        return std::nullopt;
    }
    for (const DesktopLaborOption &option : options) {
        if (option.value == code) {
            return option;
        }
    }
    // An unlisted code X9 becomes an option with X9 as both value and label, so the choice is kept
    // and line() writes X9 back.
    return DesktopLaborOption{code, code};
}

DesktopLaborProject DesktopLaborProject::fromOption(const LaborProjectOptionVo &option)
{
    // Positional: the order must follow the members of DesktopLaborProject, as swapped neighbours
    // of the same type would still compile.
    return {option.projectId,       option.projectNo,        option.projectName,        option.clientName,
            option.clientPrincipal, option.projectManagerId, option.projectManagerName, option.establishDate,
            option.entryDate,       option.exitDate};
}

DesktopLaborProject DesktopLaborProject::fromReport(const LaborReportSubmitBo &report)
{
    // The establish, entry and exit dates are not filled from a report and keep their defaults.
    DesktopLaborProject project;
    project.projectId = report.projectId;
    project.projectNo = report.projectNo;
    project.projectName = report.projectNameSnapshot;
    project.clientName = report.clientNameSnapshot;
    project.clientPrincipal = report.clientPrincipalSnapshot;
    project.projectManagerId = report.projectManagerId;
    project.projectManagerName = report.projectManagerNameSnapshot;
    return project;
}

DesktopLaborLine DesktopLaborFormRow::line() const
{
    const auto valueOf = [](const std::optional<DesktopLaborOption> &option) {
        return option ? option->value : QString();
    };
    return {userId,
            itemId,
            userName,
            valueOf(workType),
            valueOf(employmentType),
            valueOf(skillLevel),
            normalShiftCount,
            overtimeHours,
            unitPrice,
            remark};
}

std::optional<QDate> desktopLaborWorkDate(const QString &reportDate)
{
    QString text = reportDate.trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        text[blank] = QLatin1Char('T');
    }
    // By now "2024-03-05 08:30:00" reads "2024-03-05T08:30:00". The date is taken in the text's
    // own offset, with no conversion to local time.
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (moment.isValid()) {
        return moment.date();
    }
    // Second attempt, for text that is not a valid date-time; if it fails too, the result is
    // nullopt.
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

bool desktopLaborEntryAccepted(const QString &text)
{
    // Compiled once. A match on part of the text also counts for hasMatch, so covering the whole
    // entry is up to the pattern's anchors.
    static const QRegularExpression pattern(desktopLaborEntryPattern);
    return pattern.match(text).hasMatch();
}
