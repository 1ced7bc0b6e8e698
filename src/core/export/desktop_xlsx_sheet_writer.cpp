#include "core/export/desktop_xlsx_sheet_writer.h"

#include "core/config/deferred_library.h"
#include "core/decimal.h"

#include "core/files/excel_workbook_probe.h"
#include "core/files/file_system_error.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringEncoder>
#include <QtCore/QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The library's own texts are English; a user sees what went wrong in the sheet, in the UI's language.
QString reasonOf(lxw_error error, qint64 row, int column)
{
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
        return QStringLiteral("第 %1 行第 %2 列的内容超过 32767 个字符，无法写入工作表")
            .arg(row + 1)
            .arg(column + 1);
    }
    return QStringLiteral("第 %1 行第 %2 列写入工作表失败（错误 %3）")
        .arg(row + 1)
        .arg(column + 1)
        .arg(int(error));
}

// The library writes each sheet's rows to a temporary file, and the whole sheet to another one when the
// workbook closes, without looking at what those writes returned: a full disk (or a file size limit)
// would give a workbook cut short and no error. So the writer looks at the row files itself and, once
// the workbook is closed, reads every part back.
QString incompleteWorkbook()
{
    return QStringLiteral("导出文件未能完整写入，请检查磁盘空间后重试");
}

// The bytes of the sheet's rows written so far, or none when a write to its temporary file failed.
std::optional<qint64> rowFileSize(lxw_worksheet *sheet, bool flush)
{
    FILE *rows = sheet->optimize_tmpfile;
    if (!rows) {
        return qint64(0);
    }
    if ((flush && std::fflush(rows) != 0) || std::ferror(rows)) {
        return std::nullopt;
    }
#if defined(_WIN32)
    const qint64 at = _ftelli64(rows);
#else
    const qint64 at = ftello(rows);
#endif
    return at < 0 ? std::nullopt : std::optional<qint64>(at);
}

} // namespace

DesktopXlsxRows::DesktopXlsxRows(const QList<QStringList> &rows)
{
    m_widths.reserve(rows.size());
    for (const QStringList &cells : rows) {
        append(cells);
    }
}

void DesktopXlsxRows::append(const QStringList &cells)
{
    // Stateless: a lone surrogate at a cell's end is replaced there, never joined to the next cell.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    for (const QString &cell : cells) {
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + encoder.requiredSpace(cell.size()) + 1);
        char *const start = m_bytes.data() + at;
        char *end = encoder.appendToBuffer(start, cell);
        if (const void *nul = std::memchr(start, '\0', size_t(end - start))) {
            end = static_cast<char *>(const_cast<void *>(nul));
        }
        *end = '\0';
        m_bytes.resize(end - m_bytes.data() + 1);
    }
    m_widths.append(int(cells.size()));
}

QStringList DesktopXlsxRows::cellsAt(qsizetype row) const
{
    const char *cell = m_bytes.constData();
    for (qsizetype skipped = 0; skipped < row; ++skipped) {
        for (int column = 0; column < m_widths.at(skipped); ++column) {
            cell += std::strlen(cell) + 1;
        }
    }
    QStringList cells;
    for (int column = 0; column < m_widths.at(row); ++column) {
        cells.append(QString::fromUtf8(cell));
        cell += std::strlen(cell) + 1;
    }
    return cells;
}

DesktopXlsxSheetWriter::DesktopXlsxSheetWriter(const QString &sheetName, QList<int> numberColumns)
    : m_numberColumns(std::move(numberColumns))
{
    // The library writes by path; reserve a unique name first so no other file is overwritten.
    QTemporaryFile reserved(QDir::tempPath() + QStringLiteral("/list-export-XXXXXX.xlsx"));
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        throw FileSystemError(reserved.fileTemplate(), reserved.errorString());
    }
    m_path = reserved.fileName();
    reserved.close();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    const QByteArray path = QFile::encodeName(m_path);
    m_workbook = APP_XLSXWRITER(workbook_new_opt)(path.constData(), &options);
    if (!m_workbook) {
        QFile::remove(m_path);
        throw FileSystemError(m_path, QStringLiteral("无法创建工作簿"));
    }
    try {
        startSheet(sheetName);
    } catch (...) {
        close();
        throw;
    }
}

void DesktopXlsxSheetWriter::startSheet(const QString &sheetName)
{
    if (!m_workbook) {
        throw FileSystemError(m_path, QStringLiteral("工作簿已关闭"));
    }
    const QByteArray name = sheetName.toUtf8();
    lxw_worksheet *sheet = APP_XLSXWRITER(workbook_add_worksheet)(m_workbook, name.constData());
    if (!sheet) {
        throw FileSystemError(m_path, QStringLiteral("无法创建工作表"));
    }
    m_sheet = sheet;
    m_sheets.append(sheet);
    m_row = 0;
}

DesktopXlsxSheetWriter::~DesktopXlsxSheetWriter()
{
    close();
}

void DesktopXlsxSheetWriter::appendRow(const QStringList &cells)
{
    DesktopXlsxRows rows;
    rows.append(cells);
    appendRows(rows);
}

void DesktopXlsxSheetWriter::appendRows(const DesktopXlsxRows &rows)
{
    if (!m_workbook) {
        throw FileSystemError(m_path, QStringLiteral("工作簿已关闭"));
    }
    const char *cell = rows.bytes().constData();
    for (const int width : rows.widths()) {
        if (m_row > qint64(LXW_ROW_MAX) - 1) {
            throw FileSystemError(m_path, QStringLiteral("行数超出工作表上限"));
        }
        const auto row = lxw_row_t(m_row);
        for (int column = 0; column < width; ++column) {
            const size_t length = std::strlen(cell);
            std::optional<Decimal> number;
            if (length > 0 && m_row > 0 && m_numberColumns.contains(column)) {
                number = Decimal::parse(QString::fromUtf8(cell, qsizetype(length)));
            }
            if (number) {
                const lxw_error error = APP_XLSXWRITER(worksheet_write_number)(
                    m_sheet, row, lxw_col_t(column), number->toDouble(), nullptr);
                if (error != LXW_NO_ERROR) {
                    throw FileSystemError(m_path, reasonOf(error, m_row, column));
                }
            } else if (length > 0) {
                const lxw_error error =
                    APP_XLSXWRITER(worksheet_write_string)(m_sheet, row, lxw_col_t(column), cell, nullptr);
                if (error != LXW_NO_ERROR) {
                    throw FileSystemError(m_path, reasonOf(error, m_row, column));
                }
            }
            cell += length + 1;
        }
        ++m_row;
    }
    if (!rowFileSize(m_sheet, false)) {
        throw FileSystemError(m_path, incompleteWorkbook());
    }
}

QByteArray DesktopXlsxSheetWriter::finish()
{
    if (!m_workbook) {
        throw FileSystemError(m_path, QStringLiteral("工作簿已关闭"));
    }
    // Each sheet's rows so far (all but its last row, written at the close) must be in the sheet's part.
    QList<qint64> rowBytes;
    for (lxw_worksheet *sheet : std::as_const(m_sheets)) {
        const std::optional<qint64> size = rowFileSize(sheet, true);
        if (!size) {
            close();
            throw FileSystemError(m_path, incompleteWorkbook());
        }
        rowBytes.append(*size);
    }
    const lxw_error error = APP_XLSXWRITER(workbook_close)(m_workbook);
    m_workbook = nullptr;
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_path);
        throw FileSystemError(m_path, incompleteWorkbook());
    }
    QFile file(m_path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        if (bytes.size() != file.size()) {
            bytes.clear();
        }
        file.close();
    }
    QFile::remove(m_path);
    const std::optional<QHash<QString, qint64>> parts = completeExcelWorkbookParts(bytes);
    if (!parts) {
        throw FileSystemError(m_path, incompleteWorkbook());
    }
    for (qsizetype sheet = 0; sheet < rowBytes.size(); ++sheet) {
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet + 1);
        if (parts->value(part, -1) <= rowBytes.at(sheet)) {
            throw FileSystemError(m_path, incompleteWorkbook());
        }
    }
    return bytes;
}

void DesktopXlsxSheetWriter::close()
{
    if (m_workbook) {
        APP_XLSXWRITER(workbook_close)(m_workbook);
        m_workbook = nullptr;
        QFile::remove(m_path);
    }
}
