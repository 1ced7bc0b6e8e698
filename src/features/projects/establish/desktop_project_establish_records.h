#pragma once

#include "core/files/upload_result.h"
#include "core/forms/attachment_row.h"
#include "core/forms/field_errors.h"
#include "features/projects/establish/erp_project_bo.h"
#include "features/projects/establish/project_establish_draft_validator.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// A client the project form offers.
struct DesktopProjectClientOption
{
    QString clientProfileId;
    QString clientName;
    std::optional<QString> customerShortName;

    // The trimmed short name when it is not blank, else the client name.
    QString displayLabel() const;

    static DesktopProjectClientOption fromRoot(const InvoiceProfileVo &profile);
    InvoiceProfileVo toRoot() const;

    friend bool operator==(const DesktopProjectClientOption &, const DesktopProjectClientOption &) = default;
};

// The form's values as the user left them.
struct DesktopProjectEstablishDraft
{
    QString projectName;
    std::optional<DesktopProjectClientOption> client;
    QString clientPrincipal;
    std::optional<ErpDateTime> establishDate;
    std::optional<ErpDateTime> entryDate;
    std::optional<ErpDateTime> exitDate;
    std::optional<ErpDateTime> contractFinalPaymentTime;
    QString initialProjectAmount;
    QString remark;

    // The ten keys a resubmission compares before and after its save; the manager is not one.
    Json resubmitSnapshot() const;
};

using DesktopProjectAttachmentStatus = UploadStatus;

// One row of the form's attachment list.
using DesktopProjectAttachment = AttachmentRow;

enum class DesktopProjectEstablishField
{
    projectName,
    client,
    clientPrincipal,
    projectManager,
    establishDate,
    entryDate,
    exitDate,
    initialProjectAmount,
    attachment
};

// One message per field in the order found; valid when empty.
using DesktopProjectEstablishValidation = FieldErrors<DesktopProjectEstablishField>;

// The factory validation on the form's fields of the same names, in the same order.
DesktopProjectEstablishValidation
desktopProjectEstablishValidationFromRoot(const ProjectEstablishDraftValidation &validation);

// The outcome of a create or an update.
struct DesktopProjectEstablishSubmitResult
{
    bool success = false;
    std::optional<DesktopProjectEstablishValidation> validation;
    std::optional<QString> message;

    static DesktopProjectEstablishSubmitResult succeeded();
    static DesktopProjectEstablishSubmitResult invalid(DesktopProjectEstablishValidation validation);
    static DesktopProjectEstablishSubmitResult failed(QString message);
};

// A stored project as the form opens it.
struct DesktopProjectEstablishEditData
{
    ErpProjectBo project;
    // Only the av controller supplies a draft built from its own record.
    std::optional<DesktopProjectEstablishDraft> draft;
    QList<DesktopProjectAttachment> attachments;
    // Identity of one load, so that an update can tell its own edit data from another one.
    quint64 loadStamp = 0;

    static DesktopProjectEstablishEditData fromRoot(const ProjectEstablishEditData &data);
};
