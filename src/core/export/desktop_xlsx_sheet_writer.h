#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;

// A workbook of one worksheet of text cells, written row by row to a temporary file in constant
// memory: a row is on disk once the next one starts, so memory stays flat however many rows come.
class DesktopXlsxSheetWriter final
{
public:
    // Throws FileSystemError when the temporary file cannot be made.
    explicit DesktopXlsxSheetWriter(const QString &sheetName);
    // Discards the file unless finish() took it.
    ~DesktopXlsxSheetWriter();
    DesktopXlsxSheetWriter(const DesktopXlsxSheetWriter &) = delete;
    DesktopXlsxSheetWriter &operator=(const DesktopXlsxSheetWriter &) = delete;

    // Every cell a text cell (a name starting with "=" stays text), on the current worksheet.
    void appendRow(const QStringList &cells);
    // Rows of the current worksheet.
    qint64 rowCount() const { return m_row; }
    // Adds a worksheet after the others; the rows appended next go there. The earlier worksheets
    // take no rows afterwards.
    void startSheet(const QString &sheetName);
    // Closes the workbook and returns the file's bytes; the writer takes no rows afterwards.
    QByteArray finish();

private:
    void close();

    QString m_path;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    qint64 m_row = 0;
};
