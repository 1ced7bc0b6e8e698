#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

struct DesktopPickedLocalFile;

enum class UploadStatus
{
    pending,
    uploading,
    success,
    failed,
    overLimit
};

QString uploadStatusName(UploadStatus status);
std::optional<UploadStatus> uploadStatusFromName(const QString &name);

// One attachment entry of a form, a dialog or a record. A value: replaced whole when anything changes.
struct UploadResult
{
    // The file on this machine; empty for an entry read from the service.
    QString localPath;
    QString name;
    // Bytes; 0 when unknown.
    qint64 size = 0;
    UploadStatus status = UploadStatus::pending;
    std::optional<QString> url;
    // The object-storage id, set once uploaded.
    std::optional<QString> ossId;
    // Kept for a failed or over-limit entry; carried unchanged through an upload.
    std::optional<QString> errorText;
    // 1.0 after a successful upload, 0.0 for entries read from the service.
    double progress = 0.0;

    // Still to upload: no id (blank counts as none), not over the limit, and a local path.
    bool isPending() const;

    friend bool operator==(const UploadResult &a, const UploadResult &b);
};

// A picked file as an entry: pending when the picker found it ready, overLimit with the picker's
// message otherwise.
UploadResult uploadResultFromPickedFile(const DesktopPickedLocalFile &file);

// What a record stores: the entries' object-storage ids, trimmed, empty ones left out, joined by ","
// without spaces; none when there is no id at all.
std::optional<QString> uploadedAttachmentIds(const QList<UploadResult> &entries);

// A copy of the record with the given attachment ids as its `attachmentUrl`.
template <typename Record, typename Ids>
Record withAttachmentUrl(Record record, Ids ids)
{
    record.attachmentUrl = std::move(ids);
    return record;
}

// Whether any entry still waits for its upload: a save with one starts in the uploading phase.
bool hasPendingUploads(const QList<UploadResult> &entries);

// Why a form may not save its entries yet: the text a failed entry kept ("附件上传失败" when it kept
// none), so that a failed upload never reads as one still running; else "请等待附件上传完成" while one is
// not uploaded (to upload, uploading, over the limit); none when every entry is uploaded with an id.
std::optional<QString> attachmentsNotUploadedReason(const QList<UploadResult> &entries);
