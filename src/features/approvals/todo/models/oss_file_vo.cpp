/*
 * Reads one stored file from JSON, preferring its original name and falling back to the stored one
 * when that is absent.
 */
#include "features/approvals/todo/models/oss_file_vo.h"

#include "core/json_fields.h"

OssFileVo OssFileVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    OssFileVo file;
    file.ossId = fields.text("ossId");
    file.fileName = fields.optionalText("originalName").value_or(fields.text("fileName"));
    file.url = fields.text("url");
    file.fileSuffix = fields.text("fileSuffix");
    return file;
}
