/*
 * Serves one byte stream made of up to three stretches, the leading bytes, a file's content and
 * the trailing bytes, to whoever reads the device. m_read is the single position across all three;
 * readData compares it with where each stretch begins, so one call can cross from one into the
 * next. The total length is fixed at construction.
 */
#include "core/net/sent_once_body.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstring>

SentOnceBody::SentOnceBody(QByteArray bytes, QObject *parent)
    : SentOnceBody(std::move(bytes), nullptr, QByteArray(), parent)
{}

SentOnceBody::SentOnceBody(QByteArray before, QFile *file, QByteArray after, QObject *parent)
    : QIODevice(parent)
    , m_before(std::move(before))
    , m_file(file)
    , m_after(std::move(after))
{
    if (m_file) {
        m_file->setParent(this);
    }
    m_length = m_before.size() + (m_file ? m_file->size() : 0) + m_after.size();
    open(QIODevice::ReadOnly);
}

SentOnceBody::~SentOnceBody() = default;

qint64 SentOnceBody::bytesAvailable() const
{
    // Bytes in QIODevice's own buffer have already passed through readData and so count in m_read;
    // the base class adds them back.
    return (m_length - m_read) + QIODevice::bytesAvailable();
}

bool SentOnceBody::atEnd() const
{
    return m_read >= m_length && QIODevice::bytesAvailable() == 0;
}

qint64 SentOnceBody::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    auto copy = [&](const QByteArray &bytes, qint64 start) {
        const qint64 offset = m_read - start;
        if (offset < 0 || offset >= bytes.size() || done >= maxSize) {
            return;
        }
        const qint64 count = std::min(maxSize - done, qint64(bytes.size()) - offset);
        std::memcpy(data + done, bytes.constData() + offset, std::size_t(count));
        done += count;
        m_read += count;
    };
    copy(m_before, 0);
    const qint64 fileStart = m_before.size();
    const qint64 fileSize = m_file ? m_file->size() : 0;
    if (m_file && done < maxSize && m_read >= fileStart && m_read < fileStart + fileSize) {
        const qint64 got = m_file->read(data + done, std::min(maxSize - done, fileStart + fileSize - m_read));
        if (got < 0) {
            return done > 0 ? done : -1;
        }
        if (got == 0) {
            // The file shrank since its size was announced: the request cannot be completed.
            return done > 0 ? done : -1;
        }
        done += got;
        m_read += got;
    }
    // After a short file read m_read is still below this start, so the offset is negative and no
    // trailing byte goes ahead of the file's rest.
    copy(m_after, fileStart + fileSize);
    return done;
}

qint64 SentOnceBody::writeData(const char *, qint64)
{
    return -1;
}
