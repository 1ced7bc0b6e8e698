/*
 * Walks its own copy of the list, awaiting one upload at a time and replacing the entry once its
 * reply is accepted. An exception from the uploader, or a reply without an id, leaves the loop at
 * once.
 */
#include "core/files/upload_pending_attachments.h"

#include "core/errors.h"

QCoro::Task<QList<UploadResult>> uploadPendingAttachments(QList<UploadResult> entries,
                                                          AttachmentUploader uploader,
                                                          AttachmentsChanged onChanged)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const UploadResult entry = entries.at(i);
        if (!entry.isPending()) {
            continue;
        }
        const OssUploadResult reply = co_await uploader(entry);
        const QString ossId = reply.ossId.trimmed();
        if (ossId.isEmpty()) {
            throw ApiException(QStringLiteral("附件上传返回缺少文件 ID"));
        }
        // Starts from the old entry, so blank reply fields keep its name and url, and its path,
        // size and error text carry over.
        UploadResult uploaded = entry;
        const QString fileName = reply.fileName.trimmed();
        const QString url = reply.url.trimmed();
        if (!fileName.isEmpty()) {
            uploaded.name = fileName;
        }
        if (!url.isEmpty()) {
            uploaded.url = url;
        }
        uploaded.status = UploadStatus::success;
        uploaded.ossId = ossId;
        uploaded.progress = 1.0;
        entries[i] = uploaded;
        // An empty callback is allowed: AttachmentListModel passes none.
        if (onChanged) {
            onChanged(entries);
        }
    }
    co_return entries;
}
