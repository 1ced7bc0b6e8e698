#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <sys/resource.h>
#endif

// While it lives, no file this process writes grows beyond `bytes`: a write past that fails as it does
// on a full disk (the signal that would end the process is ignored, so the write returns an error).
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
#if defined(Q_OS_UNIX)
        std::signal(SIGXFSZ, SIG_IGN);
        m_held = getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        if (m_held) {
            rlimit limited = m_before;
            limited.rlim_cur = rlim_t(bytes);
            m_held = setrlimit(RLIMIT_FSIZE, &limited) == 0;
        }
#else
        Q_UNUSED(bytes);
#endif
    }
    ~FileSizeLimit()
    {
#if defined(Q_OS_UNIX)
        if (m_held) {
            setrlimit(RLIMIT_FSIZE, &m_before);
        }
#endif
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Whether the limit is in force (a system without per-process file size limits has none).
    bool held() const
    {
        return m_held;
    }

private:
    bool m_held = false;
#if defined(Q_OS_UNIX)
    rlimit m_before{};
#endif
};

// While it lives, temporary files go to the folder (QDir::tempPath reads TMPDIR at each call).
class TemporaryFolder final
{
public:
    explicit TemporaryFolder(const QString &path)
        : m_before(qgetenv("TMPDIR"))
        , m_had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", path.toLocal8Bit());
    }
    ~TemporaryFolder()
    {
        if (m_had) {
            qputenv("TMPDIR", m_before);
        } else {
            qunsetenv("TMPDIR");
        }
    }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

private:
    QByteArray m_before;
    bool m_had = false;
};
