#include "features/projects/establish/desktop_project_establish_records.h"

#include "core/files/desktop_file_choosers.h"

namespace {

UploadStatus toUploadStatus(DesktopProjectAttachmentStatus status)
{
    switch (status) {
    case DesktopProjectAttachmentStatus::pending:
        return UploadStatus::pending;
    case DesktopProjectAttachmentStatus::uploading:
        return UploadStatus::uploading;
    case DesktopProjectAttachmentStatus::success:
        return UploadStatus::success;
    case DesktopProjectAttachmentStatus::failed:
        return UploadStatus::failed;
    case DesktopProjectAttachmentStatus::overLimit:
        return UploadStatus::overLimit;
    }
    return UploadStatus::pending;
}

DesktopProjectAttachmentStatus fromUploadStatus(UploadStatus status)
{
    switch (status) {
    case UploadStatus::pending:
        return DesktopProjectAttachmentStatus::pending;
    case UploadStatus::uploading:
        return DesktopProjectAttachmentStatus::uploading;
    case UploadStatus::success:
        return DesktopProjectAttachmentStatus::success;
    case UploadStatus::failed:
        return DesktopProjectAttachmentStatus::failed;
    case UploadStatus::overLimit:
        return DesktopProjectAttachmentStatus::overLimit;
    }
    return DesktopProjectAttachmentStatus::pending;
}

Json isoOrNull(const std::optional<ErpDateTime> &value)
{
    return value ? Json(JsonText::toStd(value->toIsoText())) : Json();
}

} // namespace

QString DesktopProjectClientOption::displayLabel() const
{
    const QString shortName = customerShortName.value_or(QString()).trimmed();
    return shortName.isEmpty() ? clientName : shortName;
}

DesktopProjectClientOption DesktopProjectClientOption::fromRoot(const InvoiceProfileVo &profile)
{
    return {profile.profileId, profile.invoiceTitle, profile.customerShortName};
}

InvoiceProfileVo DesktopProjectClientOption::toRoot() const
{
    InvoiceProfileVo profile;
    profile.profileId = clientProfileId;
    profile.invoiceTitle = clientName;
    profile.customerShortName = customerShortName;
    return profile;
}

Json DesktopProjectEstablishDraft::resubmitSnapshot() const
{
    Json snapshot = Json::object();
    snapshot["projectName"] = JsonText::toStd(projectName);
    snapshot["clientProfileId"] = client ? Json(JsonText::toStd(client->clientProfileId)) : Json();
    snapshot["clientName"] = client ? Json(JsonText::toStd(client->clientName)) : Json();
    snapshot["clientPrincipal"] = JsonText::toStd(clientPrincipal);
    snapshot["establishDate"] = isoOrNull(establishDate);
    snapshot["entryDate"] = isoOrNull(entryDate);
    snapshot["exitDate"] = isoOrNull(exitDate);
    snapshot["contractFinalPaymentTime"] = isoOrNull(contractFinalPaymentTime);
    snapshot["initialProjectAmount"] = JsonText::toStd(initialProjectAmount);
    snapshot["remark"] = JsonText::toStd(remark);
    return snapshot;
}

bool DesktopProjectAttachment::isReady() const
{
    return status == DesktopProjectAttachmentStatus::success && ossId && !ossId->trimmed().isEmpty();
}

DesktopProjectAttachment DesktopProjectAttachment::fromRoot(const UploadResult &entry)
{
    DesktopProjectAttachment row;
    row.id = !entry.localPath.isEmpty() ? entry.localPath : entry.ossId.value_or(QString());
    row.localPath = entry.localPath;
    row.fileName = entry.name;
    row.fileSize = entry.size;
    row.status = fromUploadStatus(entry.status);
    row.url = entry.url;
    row.ossId = entry.ossId;
    row.message = entry.errorText;
    row.progress = entry.progress;
    return row;
}

UploadResult DesktopProjectAttachment::toRoot() const
{
    UploadResult entry;
    entry.localPath = localPath;
    entry.name = fileName;
    entry.size = fileSize;
    entry.status = toUploadStatus(status);
    entry.url = url;
    entry.ossId = ossId;
    entry.errorText = message;
    entry.progress = progress;
    return entry;
}

DesktopProjectAttachment DesktopProjectAttachment::fromPickedLocalFile(const DesktopPickedLocalFile &file)
{
    DesktopProjectAttachment row;
    row.id = file.path;
    row.localPath = file.path;
    row.fileName = file.name;
    row.fileSize = file.size;
    row.status = file.status == DesktopPickedFileStatus::ready ? DesktopProjectAttachmentStatus::pending
                                                               : DesktopProjectAttachmentStatus::overLimit;
    row.message = file.message;
    return row;
}

DesktopProjectEstablishValidation::DesktopProjectEstablishValidation(QList<Entry> errors)
    : m_errors(std::move(errors))
{}

DesktopProjectEstablishValidation
DesktopProjectEstablishValidation::fromRoot(const ProjectEstablishDraftValidation &validation)
{
    QList<Entry> errors;
    for (const auto &entry : validation.errors()) {
        // The two enumerations list the same names in the same order.
        errors.append({DesktopProjectEstablishField(int(entry.first)), entry.second});
    }
    return DesktopProjectEstablishValidation(std::move(errors));
}

std::optional<QString> DesktopProjectEstablishValidation::messageOf(DesktopProjectEstablishField field) const
{
    for (const Entry &entry : m_errors) {
        if (entry.first == field) {
            return entry.second;
        }
    }
    return std::nullopt;
}

void DesktopProjectEstablishValidation::put(DesktopProjectEstablishField field, const QString &message)
{
    for (Entry &entry : m_errors) {
        if (entry.first == field) {
            entry.second = message;
            return;
        }
    }
    m_errors.append({field, message});
}

DesktopProjectEstablishSubmitResult DesktopProjectEstablishSubmitResult::succeeded()
{
    return {true, std::nullopt, std::nullopt};
}

DesktopProjectEstablishSubmitResult
DesktopProjectEstablishSubmitResult::invalid(DesktopProjectEstablishValidation validation)
{
    return {false, std::move(validation), std::nullopt};
}

DesktopProjectEstablishSubmitResult DesktopProjectEstablishSubmitResult::failed(QString message)
{
    return {false, std::nullopt, std::move(message)};
}

DesktopProjectEstablishEditData
DesktopProjectEstablishEditData::fromRoot(const ProjectEstablishEditData &data)
{
    DesktopProjectEstablishEditData editData;
    editData.project = data.project;
    editData.attachments = desktopAttachmentsFromRoot(data.attachments);
    return editData;
}

QList<UploadResult> desktopAttachmentsToRoot(const QList<DesktopProjectAttachment> &rows)
{
    QList<UploadResult> entries;
    for (const DesktopProjectAttachment &row : rows) {
        entries.append(row.toRoot());
    }
    return entries;
}

QList<DesktopProjectAttachment> desktopAttachmentsFromRoot(const QList<UploadResult> &entries)
{
    QList<DesktopProjectAttachment> rows;
    for (const UploadResult &entry : entries) {
        rows.append(DesktopProjectAttachment::fromRoot(entry));
    }
    return rows;
}
