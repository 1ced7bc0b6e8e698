/*
 * Maps an entry's status to its display text; only an over-limit entry can show its own message.
 */
#include "core/files/upload_status_text.h"

QString uploadStatusText(const UploadResult &entry, const QString &overLimitFallback)
{
    switch (entry.status) {
    case UploadStatus::pending:
        return QStringLiteral("待上传");
    case UploadStatus::uploading:
        return QStringLiteral("上传中");
    case UploadStatus::success:
        return QStringLiteral("上传成功");
    case UploadStatus::failed:
        return QStringLiteral("上传失败");
    case UploadStatus::overLimit:
        break;
    }
    const QString error = entry.errorText.value_or(QString());
    // Trimming only tests for blankness; a message that has text is returned with its spaces
    // intact.
    return error.trimmed().isEmpty() ? overLimitFallback : error;
}
