#pragma once

#include "core/change_notifier.h"
#include "core/forms/attachment_row.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

// What a form page needs of the resubmission of a returned record: the shell adapts the approval
// module's coordinator and the task's seed to it, so form pages do not depend on that module.
class DesktopFormResubmission : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormResubmission)

public:
    using Snapshot = std::function<Json()>;
    using RightCheck = std::function<bool()>;
    using SaveStep = std::function<QCoro::Task<void>()>;

    explicit DesktopFormResubmission(QObject *parent = nullptr);
    ~DesktopFormResubmission() override;

    // The id of the returned record the form loads.
    virtual QString businessId() const = 0;
    virtual bool isBusy() const = 0;
    // The failure of the last run, none unless it failed.
    virtual std::optional<QString> failureMessage() const = 0;
    // Saves through the step and completes the workflow task; true when both succeeded.
    virtual QCoro::Task<bool> submit(Snapshot snapshot, RightCheck canSubmit, SaveStep save) = 0;
};

// How a resubmission snapshot lists a row that has no object-storage id yet.
enum class DesktopResubmitRowWithoutId
{
    // Only the uploaded rows' ids, trimmed.
    leftOut,
    // Every row, its id as kept or null.
    null,
};

// What a resubmission records of a form: `{"body": body, "attachments": [ids in order]}`.
DesktopFormResubmission::Snapshot desktopFormResubmitSnapshot(Json body, const QList<AttachmentRow> &rows,
                                                              DesktopResubmitRowWithoutId withoutId);

// One named group of a form's attachments as a resubmission records it: the ids sent, in order.
struct DesktopFormAttachmentGroup
{
    QString key;
    QStringList ids;
};

// What a resubmission records of a form with several attachment lists: `{"body": body, key: [ids],
// ...}`, the groups in their order.
DesktopFormResubmission::Snapshot
desktopFormResubmitSnapshot(Json body, const QList<DesktopFormAttachmentGroup> &groups);
