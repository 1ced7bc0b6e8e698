#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

// Whether the bytes are an Excel workbook (a zip holding a well-formed "xl/workbook.xml") that
// declares at least one sheet.
bool excelWorkbookHasSheet(const QByteArray &bytes);

// The unpacked size of each part of a workbook's zip by name, when every part unpacks whole with its
// checksum right and every XML part ends by closing the element it opens with; none otherwise. For a
// workbook this process wrote: its temporary files are written by a library that does not report a
// failed write, so a full disk shows only as a part cut short.
std::optional<QHash<QString, qint64>> completeExcelWorkbookParts(const QByteArray &bytes);
