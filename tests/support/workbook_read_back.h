#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

class QTemporaryDir;

// Reads a written workbook back with openpyxl, the library most other tools read workbooks with:
// the sheet names joined by "," on the first line, then one line per row of the first sheet with
// its cells joined by "|". Empty when the interpreter or python3-openpyxl is missing.
QStringList workbookReadBack(const QString &path);
// What a Python script given the workbook's path as its argument prints, line by line (under wine too,
// where the interpreter is a Unix process); empty when it fails.
QStringList openpyxlLines(const QString &script, const QString &path);
// Writes the workbook's bytes to "out.xlsx" in the folder and reads that file back; empty when the
// write fails as well.
QStringList workbookReadBack(const QByteArray &bytes, const QTemporaryDir &dir);
