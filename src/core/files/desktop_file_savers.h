#pragma once

#include "core/files/desktop_file_choosers.h"

#include <QtCore/QByteArray>

#include <functional>

// Asked before the save dialog opens and again after it closes: a cancelled export writes nothing.
using DesktopCancelQuery = std::function<bool()>;

// Offers the workbook in the save dialog ("保存" and the list name; the list name, "_", the
// milliseconds since the epoch and ".xlsx"; only .xlsx files) and writes it there. True when a file
// was written; false when the user or the work was cancelled. A write failure is a FileSystemError
// and leaves any file already at that place untouched.
QCoro::Task<bool> saveDesktopExcelExport(QByteArray bytes, QString listName,
                                         DesktopCancelQuery isCancelled = {},
                                         DesktopSaveLocationChooser chooser = systemSaveLocationChooser());

// The reimbursement export, saved under the list name "报销申请".
QCoro::Task<bool>
saveDesktopReimbursementExport(QByteArray bytes, DesktopCancelQuery isCancelled = {},
                               DesktopSaveLocationChooser chooser = systemSaveLocationChooser());

// A stored file, offered under its name in the dialog "保存文件" with any type. Every saver here
// proposes its name through desktopSafeFileName.
QCoro::Task<bool> saveDesktopOssFile(QByteArray bytes, QString name, DesktopCancelQuery isCancelled,
                                     DesktopSaveLocationChooser chooser = systemSaveLocationChooser());

// A name that can be proposed in a save dialog on every system: the last path part without the
// bidirectional marks that could disguise its extension, with <>:"|?* and control characters turned
// into "_", trimmed, without trailing dots and spaces; a Windows device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, any case, with or without extension) gets a leading "_"; then at most 200 UTF-16
// code units and 255 UTF-8 bytes (what Linux and macOS allow), the extension kept. "下载文件" when
// nothing usable is left.
QString desktopSafeFileName(const QString &name);

// The proposed name of a list export at the given time, through desktopSafeFileName.
QString desktopExcelExportFileName(const QString &listName, qint64 millisecondsSinceEpoch);

// Writes the bytes through a temporary file that replaces the target only once complete and flushed
// to disk; throws FileSystemError.
void writeDesktopFile(const QString &path, const QByteArray &bytes);
