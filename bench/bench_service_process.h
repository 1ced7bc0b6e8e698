#pragma once

// A benchmark's service side in a process of its own: the benchmark started again with "--serve"
// and its arguments, so that the service's records and threads are not the measured client's. It is
// told what to do by lines on its standard input and ends when that input closes.

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

class BenchServiceProcess final
{
public:
    BenchServiceProcess() = default;
    BenchServiceProcess(const BenchServiceProcess &) = delete;
    BenchServiceProcess &operator=(const BenchServiceProcess &) = delete;

    ~BenchServiceProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Starts it and returns its first line (empty when it did not start or said nothing).
    QByteArray start(QStringList arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        arguments.prepend(QStringLiteral("--serve"));
        m_process.start(QCoreApplication::applicationFilePath(), arguments);
        return m_process.waitForStarted() ? line() : QByteArray();
    }

    // The next line it writes, waiting for it (a minute at most); empty when it ends first.
    QByteArray line()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000)) {
                return {};
            }
        }
        return m_process.readLine().trimmed();
    }

    QProcess *process() { return &m_process; }

private:
    QProcess m_process;
};
