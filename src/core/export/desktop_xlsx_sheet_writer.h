#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;

// Rows of text cells encoded once as UTF-8 into one block, each cell ended by a NUL: the form the
// workbook library takes. Made where the rows are read (on the thread pool, beside the decoding of a
// page), so that writing a row only hands the library its cells. A cell ends at its first NUL, as it
// did when its text went to the library as a C string.
class DesktopXlsxRows final
{
public:
    DesktopXlsxRows() = default;
    explicit DesktopXlsxRows(const QList<QStringList> &rows);

    void append(const QStringList &cells);
    qsizetype size() const { return m_widths.size(); }
    bool isEmpty() const { return m_widths.isEmpty(); }
    // The cells of one row as the writer will take them (walks the block: for checks, not for loops).
    QStringList cellsAt(qsizetype row) const;

    // The block and each row's number of cells, for the writer.
    const QByteArray &bytes() const { return m_bytes; }
    const QList<int> &widths() const { return m_widths; }

private:
    QByteArray m_bytes;
    QList<int> m_widths;
};

// A workbook of one worksheet of text cells, written row by row to a temporary file in constant
// memory: a row is on disk once the next one starts, so memory stays flat however many rows come.
class DesktopXlsxSheetWriter final
{
public:
    // Throws FileSystemError when the temporary file cannot be made. Below each sheet's first row (its
    // header) the cells of `numberColumns` are number cells where they hold a plain decimal.
    explicit DesktopXlsxSheetWriter(const QString &sheetName, QList<int> numberColumns = {});
    // Discards the file unless finish() took it.
    ~DesktopXlsxSheetWriter();
    DesktopXlsxSheetWriter(const DesktopXlsxSheetWriter &) = delete;
    DesktopXlsxSheetWriter &operator=(const DesktopXlsxSheetWriter &) = delete;

    // Every cell a text cell (a name starting with "=" stays text), on the current worksheet, but those
    // of the number columns below the header.
    void appendRow(const QStringList &cells);
    void appendRows(const DesktopXlsxRows &rows);
    // Rows of the current worksheet.
    qint64 rowCount() const { return m_row; }
    // Adds a worksheet after the others; the rows appended next go there. The earlier worksheets
    // take no rows afterwards.
    void startSheet(const QString &sheetName);
    // Closes the workbook and returns the file's bytes; the writer takes no rows afterwards. A workbook
    // that was not written whole (a full disk) is refused, here or at appendRows, with a FileSystemError,
    // and its file removed.
    QByteArray finish();

private:
    void close();

    QString m_path;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QList<lxw_worksheet *> m_sheets;
    qint64 m_row = 0;
    QList<int> m_numberColumns;
};
