/*
 * Turns JSON replies into the choices of the worker forms and finds the label to show for a stored
 * code. The fromJson readers pull each field by key and pass it through the shared value readers,
 * which take the key's name along. The label lookup works on lists already read and touches no
 * JSON.
 */
#include "features/workers/worker_management_member_options.h"

#include "features/workers/worker_management_value_reader.h"

WorkerManagementDictOption WorkerManagementDictOption::fromJson(const Json &map)
{
    WorkerManagementDictOption option;
    option.dictValue = readWorkerManagementRequiredText(workerManagementField(map, "dictValue"),
                                                        QStringLiteral("dictValue"));
    option.dictLabel = readWorkerManagementRequiredText(workerManagementField(map, "dictLabel"),
                                                        QStringLiteral("dictLabel"));
    option.dictSort = readWorkerManagementOptionalNonNegativeInt(workerManagementField(map, "dictSort"),
                                                                 QStringLiteral("dictSort"))
                          .value_or(0);
    return option;
}

WorkerManagementProjectOption WorkerManagementProjectOption::of(QString projectId, QString projectName)
{
    WorkerManagementProjectOption option;
    option.projectId = std::move(projectId);
    option.projectName = std::move(projectName);
    return option;
}

WorkerManagementProjectOption WorkerManagementProjectOption::fromJson(const Json &map)
{
    // Returns a reference into the JSON without copying, so it must not be used after map is gone.
    const auto field = [&map](const char *key) -> const Json & { return workerManagementField(map, key); };
    WorkerManagementProjectOption option;
    option.projectId = readWorkerManagementId(field("projectId"));
    option.projectName =
        readWorkerManagementRequiredText(field("projectName"), QStringLiteral("projectName"));
    option.establishDate =
        readWorkerManagementOptionalText(field("establishDate"), QStringLiteral("establishDate"));
    option.entryDate = readWorkerManagementOptionalText(field("entryDate"), QStringLiteral("entryDate"));
    option.exitDate = readWorkerManagementOptionalText(field("exitDate"), QStringLiteral("exitDate"));
    // The results are dropped on purpose: the calls stay for their checks, and removing one would
    // let a reply through that is refused now.
    readWorkerManagementText(field("projectNo"), QStringLiteral("projectNo"));
    readWorkerManagementOptionalText(field("clientName"), QStringLiteral("clientName"));
    readWorkerManagementOptionalText(field("clientPrincipal"), QStringLiteral("clientPrincipal"));
    readWorkerManagementOptionalText(field("projectManagerName"), QStringLiteral("projectManagerName"));
    readWorkerManagementOptionalId(field("projectManagerId"));
    return option;
}

QString workerManagementDictLabel(const QList<WorkerManagementDictOption> &options,
                                  const std::optional<QString> &code)
{
    // A missing code becomes the empty text here and so takes the same path as a blank one.
    const QString trimmed = code.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    for (const WorkerManagementDictOption &option : options) {
        // Only the code is trimmed and the comparison is exact: " 3 " finds the option "3", while
        // an option whose value has outer blanks can't match.
        if (option.dictValue == trimmed) {
            return option.dictLabel;
        }
    }
    return trimmed;
}
