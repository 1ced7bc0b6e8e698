#pragma once

#include "core/files/upload_result.h"

#include <QtCore/QString>

// How an attachment queue shows an entry's state: "待上传", "上传中", "上传成功", "上传失败", and for an
// entry over the limit its message, else (absent or blank) `overLimitFallback`.
QString uploadStatusText(const UploadResult &entry, const QString &overLimitFallback);
