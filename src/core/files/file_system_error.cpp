/*
 * Builds the save-failure error; the base class reads the reason before it is moved.
 */
#include "core/files/file_system_error.h"

FileSystemError::FileSystemError(QString path, QString reason)
    : CoreError(QStringLiteral("文件保存失败：") + reason)
    , m_path(std::move(path))
    , m_reason(std::move(reason))
{}
