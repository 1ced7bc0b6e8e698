/*
 * Produces xlsx bytes by letting libxlsxwriter write a file in a temporary directory and reading
 * that file back. The directory and its file are removed when the function returns, so the bytes
 * are the only result.
 */
#include "service_workbook.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <xlsxwriter.h>

namespace ServiceWorkbook {

std::string of(const std::vector<std::string> &headers, const std::vector<std::vector<std::string>> &rows,
               const std::string &sheetName)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("export.xlsx")).toUtf8();
    lxw_workbook *workbook = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.c_str());
    for (std::size_t column = 0; column < headers.size(); ++column) {
        worksheet_write_string(sheet, 0, lxw_col_t(column), headers[column].c_str(), nullptr);
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // Rows may differ in length; a short one leaves its last cells unwritten. Data starts at
        // sheet row 1, below the header.
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(column), rows[row][column].c_str(),
                                   nullptr);
        }
    }
    // Closing is what writes the file and frees the workbook, so it must come before the read, and
    // `sheet` can't be used afterwards.
    workbook_close(workbook);
    QFile file(QString::fromUtf8(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

ServiceReply reply(const std::string &bytes)
{
    return ServiceReply::raw(bytes, 200, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

} // namespace ServiceWorkbook
