/*
 * Examines workbook bytes in memory through libzip. One check is quick: it reads only the workbook
 * part and looks for a sheet. The other reads each entry to its end and returns the uncompressed
 * sizes, giving up at the first damaged one. Both open the archive over the caller's buffer, close
 * it through a unique_ptr and report trouble as false or none.
 */
#include "core/files/excel_workbook_probe.h"

#include "core/config/deferred_library.h"

#include <QtCore/QXmlStreamReader>

#include <zip.h>

#include <cctype>
#include <memory>

namespace {

// The workbook part is small; anything far larger is not a workbook this client would read.
constexpr zip_uint64_t kMaxWorkbookPartBytes = 16 * 1024 * 1024;

// Discards rather than closes, since the archive is only read and has no changes to write back.
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { APP_ZIP(zip_discard)(archive); }
};

struct EntryCloser
{
    void operator()(zip_file_t *file) const { APP_ZIP(zip_fclose)(file); }
};

std::optional<QByteArray> readEntry(zip_t *archive, const char *name)
{
    zip_stat_t stat;
    APP_ZIP(zip_stat_init)(&stat);
    // The declared size is checked before it sizes the buffer: up to 16777216 bytes are accepted,
    // one more is not.
    if (APP_ZIP(zip_stat)(archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        stat.size > kMaxWorkbookPartBytes) {
        return std::nullopt;
    }
    std::unique_ptr<zip_file_t, EntryCloser> file(APP_ZIP(zip_fopen)(archive, name, 0));
    if (!file) {
        return std::nullopt;
    }
    QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = APP_ZIP(zip_fread)(file.get(), content.data(), stat.size);
    // The buffer starts uninitialized, so a short read must not pass: its rest would be garbage.
    if (read < 0 || zip_uint64_t(read) != stat.size) {
        return std::nullopt;
    }
    return content;
}

bool declaresSheet(const QByteArray &workbook)
{
    QXmlStreamReader reader(workbook);
    int sheets = 0;
    bool insideSheets = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("sheets")) {
                insideSheets = true;
            } else if (insideSheets && reader.name() == QLatin1String("sheet")) {
                ++sheets;
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("sheets")) {
            insideSheets = false;
        }
    }
    // A truncated document may have shown a sheet before the parser failed, so the count alone is
    // not enough.
    return !reader.hasError() && sheets > 0;
}

using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// The archive over the bytes (which must outlive it); null when they are no zip.
Archive openArchive(const QByteArray &bytes)
{
    zip_error_t error;
    APP_ZIP(zip_error_init)(&error);
    // The 0 leaves the buffer with the caller: libzip neither copies nor frees it.
    zip_source_t *source =
        APP_ZIP(zip_source_buffer_create)(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        APP_ZIP(zip_error_fini)(&error);
        return nullptr;
    }
    Archive archive(APP_ZIP(zip_open_from_source)(source, ZIP_RDONLY, &error));
    APP_ZIP(zip_error_fini)(&error);
    // A successful open takes over the source; after a failed one it is still ours to free.
    if (!archive) {
        APP_ZIP(zip_source_free)(source);
    }
    return archive;
}

bool isXmlPart(const QByteArray &name)
{
    return name.endsWith(".xml") || name.endsWith(".rels");
}

// The name of the first element after the declaration; empty when the text starts otherwise.
QByteArray rootElementName(const QByteArray &head)
{
    // After a declaration, a root tag x:sst with attributes gives "x:sst"; the prefix stays,
    // because the closing tag carries it too.
    qsizetype at = 0;
    if (head.startsWith("<?xml")) {
        at = head.indexOf("?>");
        if (at < 0) {
            return {};
        }
        at += 2;
    }
    while (at < head.size() && std::isspace(static_cast<unsigned char>(head.at(at)))) {
        ++at;
    }
    if (at >= head.size() || head.at(at) != '<') {
        return {};
    }
    const qsizetype start = ++at;
    while (at < head.size() && !std::isspace(static_cast<unsigned char>(head.at(at))) && head.at(at) != '>' &&
           head.at(at) != '/') {
        ++at;
    }
    // A name cut off by the end of `head` counts as none, since its rest is unknown.
    return at < head.size() ? head.mid(start, at - start) : QByteArray();
}

// Reads the part through to its end (libzip checks its checksum there), keeping its start and its end.
std::optional<qint64> completePartSize(zip_t *archive, zip_uint64_t index, const QByteArray &name)
{
    std::unique_ptr<zip_file_t, EntryCloser> file(APP_ZIP(zip_fopen_index)(archive, index, 0));
    if (!file) {
        return std::nullopt;
    }
    constexpr qsizetype kept = 512;
    // Reading in pieces of 262144 bytes keeps memory bounded whatever size the part unpacks to.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    QByteArray head;
    QByteArray tail;
    qint64 size = 0;
    while (true) {
        const zip_int64_t read = APP_ZIP(zip_fread)(file.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (read < 0) {
            return std::nullopt;
        }
        if (read == 0) {
            break;
        }
        const QByteArrayView chunk(buffer.constData(), qsizetype(read));
        if (head.size() < kept) {
            head.append(chunk.first(qMin(kept - head.size(), chunk.size())));
        }
        // Small reads add up: a tail of 512 bytes and a chunk of 100 make 612, of which the last
        // 512 remain.
        tail.append(chunk.last(qMin(kept, chunk.size())));
        tail = tail.right(kept);
        size += read;
    }
    zip_stat_t stat;
    APP_ZIP(zip_stat_init)(&stat);
    if (APP_ZIP(zip_stat_index)(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_uint64_t(size) != stat.size) {
        return std::nullopt;
    }
    // For an XML part the size is not proof enough: the text must also end with the closing tag of
    // its root, trailing whitespace aside.
    if (isXmlPart(name)) {
        const QByteArray root = rootElementName(head);
        if (root.isEmpty() || !tail.trimmed().endsWith("</" + root + ">")) {
            return std::nullopt;
        }
    }
    return size;
}

} // namespace

bool excelWorkbookHasSheet(const QByteArray &bytes)
{
    const Archive archive = openArchive(bytes);
    if (!archive) {
        return false;
    }
    // Only this part is read, so a true answer says nothing about the other entries.
    const std::optional<QByteArray> workbook = readEntry(archive.get(), "xl/workbook.xml");
    return workbook && declaresSheet(*workbook);
}

std::optional<QHash<QString, qint64>> completeExcelWorkbookParts(const QByteArray &bytes)
{
    const Archive archive = openArchive(bytes);
    if (!archive) {
        return std::nullopt;
    }
    const zip_int64_t count = APP_ZIP(zip_get_num_entries)(archive.get(), 0);
    if (count <= 0) {
        return std::nullopt;
    }
    QHash<QString, qint64> parts;
    for (zip_int64_t index = 0; index < count; ++index) {
        const char *name = APP_ZIP(zip_get_name)(archive.get(), zip_uint64_t(index), 0);
        if (!name) {
            return std::nullopt;
        }
        const QByteArray partName(name);
        const std::optional<qint64> size = completePartSize(archive.get(), zip_uint64_t(index), partName);
        // One bad entry voids the whole answer, so the caller gets no partial map.
        if (!size) {
            return std::nullopt;
        }
        parts.insert(QString::fromUtf8(partName), *size);
    }
    return parts;
}
