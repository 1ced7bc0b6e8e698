#include "core/export/desktop_xlsx_sheet_writer.h"

#include "core/files/file_system_error.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>

#include <xlsxwriter.h>

#include <limits>

namespace {

QString reasonOf(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

DesktopXlsxSheetWriter::DesktopXlsxSheetWriter(const QString &sheetName)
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
    m_workbook = workbook_new_opt(path.constData(), &options);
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
    lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, name.constData());
    if (!sheet) {
        throw FileSystemError(m_path, QStringLiteral("无法创建工作表"));
    }
    m_sheet = sheet;
    m_row = 0;
}

DesktopXlsxSheetWriter::~DesktopXlsxSheetWriter()
{
    close();
}

void DesktopXlsxSheetWriter::appendRow(const QStringList &cells)
{
    if (!m_workbook) {
        throw FileSystemError(m_path, QStringLiteral("工作簿已关闭"));
    }
    if (m_row > qint64(LXW_ROW_MAX) - 1) {
        throw FileSystemError(m_path, QStringLiteral("行数超出工作表上限"));
    }
    const auto row = lxw_row_t(m_row);
    lxw_col_t column = 0;
    for (const QString &cell : cells) {
        if (!cell.isEmpty()) {
            const QByteArray text = cell.toUtf8();
            const lxw_error error = worksheet_write_string(m_sheet, row, column, text.constData(), nullptr);
            if (error != LXW_NO_ERROR) {
                throw FileSystemError(m_path, reasonOf(error));
            }
        }
        ++column;
    }
    ++m_row;
}

QByteArray DesktopXlsxSheetWriter::finish()
{
    if (!m_workbook) {
        throw FileSystemError(m_path, QStringLiteral("工作簿已关闭"));
    }
    const lxw_error error = workbook_close(m_workbook);
    m_workbook = nullptr;
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_path);
        throw FileSystemError(m_path, reasonOf(error));
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = file.errorString();
        QFile::remove(m_path);
        throw FileSystemError(m_path, reason);
    }
    QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(m_path);
    return bytes;
}

void DesktopXlsxSheetWriter::close()
{
    if (m_workbook) {
        workbook_close(m_workbook);
        m_workbook = nullptr;
        QFile::remove(m_path);
    }
}
