#pragma once

#include <QtCore/QStringList>

// Reads a written workbook back with openpyxl, the library most other tools read workbooks with:
// the sheet names joined by "," on the first line, then one line per row of the first sheet with
// its cells joined by "|". Empty when the interpreter or python3-openpyxl is missing.
QStringList workbookReadBack(const QString &path);
