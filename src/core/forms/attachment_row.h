#pragma once

#include "core/files/upload_pending_attachments.h"
#include "core/files/upload_result.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

struct DesktopPickedLocalFile;

// One attachment of a form: the upload result and the identity the form finds it again by.
struct AttachmentRow : UploadResult
{
    // The local path, or the object-storage id of a row loaded from the service, else empty.
    QString id;

    // Uploaded, with a non-blank object-storage id.
    bool isReady() const;

    // The id is the entry's local path, else its object-storage id.
    static AttachmentRow fromUpload(const UploadResult &entry);
    // Pending when the picker found the file ready, over the limit with the picker's message otherwise.
    static AttachmentRow fromPickedFile(const DesktopPickedLocalFile &file);
    UploadResult upload() const { return *this; }

    friend bool operator==(const AttachmentRow &, const AttachmentRow &) = default;
};

using AttachmentRowsChanged = std::function<void(const QList<AttachmentRow> &rows)>;

QList<AttachmentRow> attachmentRowsOf(const QList<UploadResult> &entries);
QList<UploadResult> uploadsOf(const QList<AttachmentRow> &rows);
bool allAttachmentsReady(const QList<AttachmentRow> &rows);

// uploadPendingAttachments over rows: every row keeps its id in the lists reported and returned.
QCoro::Task<QList<AttachmentRow>> uploadPendingRows(QList<AttachmentRow> rows, AttachmentUploader uploader,
                                                    AttachmentRowsChanged onChanged);
