#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One entry of a dictionary the worker forms choose from.
struct WorkerManagementDictOption
{
    QString dictValue;
    QString dictLabel;
    qint64 dictSort = 0;

    // Value and label required; a missing sort reads as 0, a negative one fails.
    static WorkerManagementDictOption fromJson(const Json &map);
};

// A project the worker forms and filters may choose.
struct WorkerManagementProjectOption
{
    QString projectId;
    QString projectName;
    std::optional<QString> establishDate;
    std::optional<QString> entryDate;
    std::optional<QString> exitDate;

    // A picker's option known only by its id and name.
    static WorkerManagementProjectOption of(QString projectId, QString projectName);
    // The name is required; "projectNo", "clientName", "clientPrincipal", "projectManagerName" and
    // "projectManagerId" are read for their types and not kept.
    static WorkerManagementProjectOption fromJson(const Json &map);
};

// The option lists of the member forms and filters; the projects are the first page of 50 at most.
struct WorkerManagementMemberOptions
{
    QList<WorkerManagementDictOption> workTypes;
    QList<WorkerManagementDictOption> employmentTypes;
    QList<WorkerManagementDictOption> skillLevels;
    QList<WorkerManagementProjectOption> projects;
};

// The label of a dictionary code among the options: the code trimmed, the empty text for a blank one,
// the first matching option's label, else the trimmed code itself.
QString workerManagementDictLabel(const QList<WorkerManagementDictOption> &options,
                                  const std::optional<QString> &code);
