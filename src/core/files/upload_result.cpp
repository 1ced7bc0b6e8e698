/*
 * Holds the rules that decide where an attachment stands between being picked and being saved. A
 * picked file becomes an entry, isPending tells whether it still has to go up, and
 * uploadedAttachmentIds and attachmentsNotUploadedReason judge the list at saving time. An id that
 * is absent and one that is blank count the same in these checks.
 */
#include "core/files/upload_result.h"

#include "core/files/desktop_file_choosers.h"

#include <QtCore/QStringList>

#include <algorithm>

QString uploadStatusName(UploadStatus status)
{
    switch (status) {
    case UploadStatus::pending:
        return QStringLiteral("pending");
    case UploadStatus::uploading:
        return QStringLiteral("uploading");
    case UploadStatus::success:
        return QStringLiteral("success");
    case UploadStatus::failed:
        return QStringLiteral("failed");
    case UploadStatus::overLimit:
        break;
    }
    // Placed after the switch so that every path returns a text; overLimit breaks out to here.
    return QStringLiteral("overLimit");
}

std::optional<UploadStatus> uploadStatusFromName(const QString &name)
{
    // Compares against uploadStatusName, so the two directions cannot drift apart, but a status
    // missing from this list is never found by its name.
    for (UploadStatus status : {UploadStatus::pending, UploadStatus::uploading, UploadStatus::success,
                                UploadStatus::failed, UploadStatus::overLimit}) {
        if (uploadStatusName(status) == name) {
            return status;
        }
    }
    return std::nullopt;
}

bool UploadResult::isPending() const
{
    // The status excludes only overLimit: a failed entry can go up again, and one already marked
    // uploading still counts, which AttachmentListModel relies on when it marks rows before
    // sending them.
    return (!ossId || ossId->trimmed().isEmpty()) && status != UploadStatus::overLimit &&
           !localPath.trimmed().isEmpty();
}

bool operator==(const UploadResult &a, const UploadResult &b)
{
    return a.localPath == b.localPath && a.name == b.name && a.size == b.size && a.status == b.status &&
           a.url == b.url && a.ossId == b.ossId && a.errorText == b.errorText && a.progress == b.progress;
}

std::optional<QString> uploadedAttachmentIds(const QList<UploadResult> &entries)
{
    QStringList ids;
    for (const UploadResult &entry : entries) {
        const QString id = entry.ossId.value_or(QString()).trimmed();
        if (!id.isEmpty()) {
            ids.append(id);
        }
    }
    if (ids.isEmpty()) {
        return std::nullopt;
    }
    return ids.join(QLatin1Char(','));
}

UploadResult uploadResultFromPickedFile(const DesktopPickedLocalFile &file)
{
    UploadResult entry;
    entry.localPath = file.path;
    entry.name = file.name;
    entry.size = file.size;
    entry.status =
        file.status == DesktopPickedFileStatus::ready ? UploadStatus::pending : UploadStatus::overLimit;
    entry.errorText = file.message;
    return entry;
}

bool hasPendingUploads(const QList<UploadResult> &entries)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const UploadResult &entry) { return entry.isPending(); });
}

std::optional<QString> attachmentsNotUploadedReason(const QList<UploadResult> &entries)
{
    bool waiting = false;
    for (const UploadResult &entry : entries) {
        // The first failed entry decides the answer even when an earlier one is still waiting,
        // which is why waiting is only noted until the loop ends.
        if (entry.status == UploadStatus::failed) {
            const QString kept = entry.errorText.value_or(QString()).trimmed();
            return kept.isEmpty() ? QStringLiteral("附件上传失败") : kept;
        }
        // Success without an id still counts as waiting, since there would be nothing to store for
        // it.
        if (entry.status != UploadStatus::success || !entry.ossId || entry.ossId->trimmed().isEmpty()) {
            waiting = true;
        }
    }
    if (waiting) {
        return QStringLiteral("请等待附件上传完成");
    }
    return std::nullopt;
}
