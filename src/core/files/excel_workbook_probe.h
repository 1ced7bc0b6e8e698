#pragma once

#include <QtCore/QByteArray>

// Whether the bytes are an Excel workbook (a zip holding a well-formed "xl/workbook.xml") that
// declares at least one sheet.
bool excelWorkbookHasSheet(const QByteArray &bytes);
