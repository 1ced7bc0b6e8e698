#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>

class QFile;

// The body of a write that the network layer may send only once: a sequential device that cannot be
// read again, so that where the HTTP channel would send the request anew on a fresh connection it
// ends the request instead (with the upload data attribute set not to buffer it). Bytes, or bytes
// around a file's content read from disk as it is sent (a multipart upload).
class SentOnceBody final : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SentOnceBody)

public:
    explicit SentOnceBody(QByteArray bytes, QObject *parent = nullptr);
    // Takes the open file; its content stands between `before` and `after`.
    SentOnceBody(QByteArray before, QFile *file, QByteArray after, QObject *parent = nullptr);
    ~SentOnceBody() override;

    // The whole length, for the Content-Length header a sequential body needs.
    qint64 length() const { return m_length; }
    // How much of it the network layer has taken: none means none of it can have left.
    qint64 bytesRead() const { return m_read; }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_before;
    QFile *m_file = nullptr;
    QByteArray m_after;
    qint64 m_length = 0;
    qint64 m_read = 0;
};
