#pragma once

#include "core/files/oss_upload_api.h"
#include "core/files/upload_result.h"

#include <functional>

// Uploads one entry: the caller's repository, which sends the file at the entry's trimmed local path
// under the entry's name (and, in the av domain, checks the write permission and the scope first).
using AttachmentUploader = std::function<QCoro::Task<OssUploadResult>(UploadResult entry)>;
using AttachmentsChanged = std::function<void(const QList<UploadResult> &entries)>;

// Uploads the pending entries strictly one after another in list order, reporting the whole list
// after each upload, and returns the list afterwards; the caller's list is not changed. The first
// failure ends the run and reaches the caller: entries uploaded before it were already reported, the
// failing one keeps its old value, and a second run skips everything already uploaded.
QCoro::Task<QList<UploadResult>> uploadPendingAttachments(QList<UploadResult> entries,
                                                          AttachmentUploader uploader,
                                                          AttachmentsChanged onChanged);
