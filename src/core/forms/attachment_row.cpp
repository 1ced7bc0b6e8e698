#include "core/forms/attachment_row.h"

namespace {

QList<AttachmentRow> withIdsOf(const QList<AttachmentRow> &rows, const QList<UploadResult> &entries)
{
    QList<AttachmentRow> result;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        AttachmentRow row = AttachmentRow::fromUpload(entries.at(i));
        if (i < rows.size()) {
            row.id = rows.at(i).id;
        }
        result.append(row);
    }
    return result;
}

} // namespace

bool AttachmentRow::isReady() const
{
    return status == UploadStatus::success && ossId && !ossId->trimmed().isEmpty();
}

AttachmentRow AttachmentRow::fromUpload(const UploadResult &entry)
{
    AttachmentRow row;
    static_cast<UploadResult &>(row) = entry;
    row.id = !entry.localPath.isEmpty() ? entry.localPath : entry.ossId.value_or(QString());
    return row;
}

AttachmentRow AttachmentRow::fromPickedFile(const DesktopPickedLocalFile &file)
{
    return fromUpload(uploadResultFromPickedFile(file));
}

QList<AttachmentRow> attachmentRowsOf(const QList<UploadResult> &entries)
{
    QList<AttachmentRow> rows;
    for (const UploadResult &entry : entries) {
        rows.append(AttachmentRow::fromUpload(entry));
    }
    return rows;
}

QList<UploadResult> uploadsOf(const QList<AttachmentRow> &rows)
{
    QList<UploadResult> entries;
    for (const AttachmentRow &row : rows) {
        entries.append(row.upload());
    }
    return entries;
}

bool allAttachmentsReady(const QList<AttachmentRow> &rows)
{
    return std::all_of(rows.cbegin(), rows.cend(), [](const AttachmentRow &row) { return row.isReady(); });
}

QCoro::Task<QList<AttachmentRow>> uploadPendingRows(QList<AttachmentRow> rows, AttachmentUploader uploader,
                                                    AttachmentRowsChanged onChanged)
{
    AttachmentsChanged changed = [rows, onChanged](const QList<UploadResult> &entries) {
        if (onChanged) {
            onChanged(withIdsOf(rows, entries));
        }
    };
    const QList<UploadResult> uploaded =
        co_await uploadPendingAttachments(uploadsOf(rows), std::move(uploader), std::move(changed));
    co_return withIdsOf(rows, uploaded);
}
