#include "core/files/excel_workbook_probe.h"

#include <QtCore/QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace {

// The workbook part is small; anything far larger is not a workbook this client would read.
constexpr zip_uint64_t kMaxWorkbookPartBytes = 16 * 1024 * 1024;

struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

struct EntryCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

std::optional<QByteArray> readEntry(zip_t *archive, const char *name)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        stat.size > kMaxWorkbookPartBytes) {
        return std::nullopt;
    }
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen(archive, name, 0));
    if (!file) {
        return std::nullopt;
    }
    QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file.get(), content.data(), stat.size);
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
    return !reader.hasError() && sheets > 0;
}

} // namespace

bool excelWorkbookHasSheet(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return false;
    }
    const std::optional<QByteArray> workbook = readEntry(archive.get(), "xl/workbook.xml");
    return workbook && declaresSheet(*workbook);
}
