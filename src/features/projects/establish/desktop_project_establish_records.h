#pragma once

#include "core/files/upload_result.h"
#include "features/projects/establish/erp_project_bo.h"
#include "features/projects/establish/project_establish_draft_validator.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

struct DesktopPickedLocalFile;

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

enum class DesktopProjectAttachmentStatus
{
    pending,
    uploading,
    success,
    failed,
    overLimit
};

// One row of the form's attachment list.
struct DesktopProjectAttachment
{
    // The local path, or the object-storage id of a row loaded from the service.
    QString id;
    QString localPath;
    QString fileName;
    qint64 fileSize = 0;
    DesktopProjectAttachmentStatus status = DesktopProjectAttachmentStatus::pending;
    std::optional<QString> url;
    std::optional<QString> ossId;
    std::optional<QString> message;
    double progress = 0.0;

    // Uploaded with a non-blank object-storage id.
    bool isReady() const;

    static DesktopProjectAttachment fromRoot(const UploadResult &entry);
    UploadResult toRoot() const;
    static DesktopProjectAttachment fromPickedLocalFile(const DesktopPickedLocalFile &file);

    friend bool operator==(const DesktopProjectAttachment &, const DesktopProjectAttachment &) = default;
};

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
class DesktopProjectEstablishValidation final
{
public:
    using Entry = QPair<DesktopProjectEstablishField, QString>;

    DesktopProjectEstablishValidation() = default;
    explicit DesktopProjectEstablishValidation(QList<Entry> errors);

    static DesktopProjectEstablishValidation fromRoot(const ProjectEstablishDraftValidation &validation);

    const QList<Entry> &errors() const { return m_errors; }
    bool isValid() const { return m_errors.isEmpty(); }
    std::optional<QString> messageOf(DesktopProjectEstablishField field) const;
    // Replaces the message of a field in its place, or appends it.
    void put(DesktopProjectEstablishField field, const QString &message);

private:
    QList<Entry> m_errors;
};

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

QList<UploadResult> desktopAttachmentsToRoot(const QList<DesktopProjectAttachment> &rows);
QList<DesktopProjectAttachment> desktopAttachmentsFromRoot(const QList<UploadResult> &entries);
