#pragma once

#include "core/errors.h"

// A file that could not be written; the user's existing file, if any, is left as it was.
class FileSystemError final : public CoreError
{
public:
    FileSystemError(QString path, QString reason);
    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};
