#include "core/files/desktop_file_savers.h"

#include "core/files/file_system_error.h"

#include <QtCore/QDateTime>
#include <QtCore/QSaveFile>

namespace {

QCoro::Task<bool> saveWithDialog(QByteArray bytes, DesktopSaveDialogRequest request,
                                 DesktopCancelQuery isCancelled, DesktopSaveLocationChooser chooser)
{
    if (isCancelled && isCancelled()) {
        co_return false;
    }
    // Every name a save dialog proposes passes here, whoever composed it.
    request.proposedName = desktopSafeFileName(request.proposedName);
    const std::optional<QString> path = co_await chooser(std::move(request));
    if (!path) {
        co_return false;
    }
    // The export may have been cancelled while the dialog was open.
    if (isCancelled && isCancelled()) {
        co_return false;
    }
    writeDesktopFile(*path, bytes);
    co_return true;
}

// Windows counts a name in UTF-16 code units (255 at most), the file systems of Linux and macOS in
// UTF-8 bytes (255 at most): a proposed name keeps to 200 of the first and 255 of the second.
constexpr qsizetype maxSafeFileNameLength = 200;
constexpr qsizetype maxSafeFileNameBytes = 255;

// Marks that reorder the text around them: "\u202Efdp.exe" shows as "exe.pdf".
bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool isControlCharacter(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Windows keeps neither in a file name: it drops trailing dots and spaces when it creates the file.
void removeTrailingDotsAndSpaces(QString &name)
{
    qsizetype end = name.size();
    while (end > 0 && (name.at(end - 1) == QLatin1Char('.') || name.at(end - 1).isSpace())) {
        --end;
    }
    name.truncate(end);
}

// Windows opens the device, not a file, for these names whatever extension follows the first dot
// ("nul.txt", "COM1.tar.gz") and whatever spaces precede it.
bool isWindowsDeviceName(const QString &name)
{
    QString stem = name.left(name.indexOf(QLatin1Char('.'))).toUpper();
    while (stem.endsWith(QLatin1Char(' '))) {
        stem.chop(1);
    }
    if (stem == QLatin1String("CON") || stem == QLatin1String("PRN") || stem == QLatin1String("AUX") ||
        stem == QLatin1String("NUL")) {
        return true;
    }
    if (stem.size() != 4 ||
        !(stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        return false;
    }
    const char16_t number = stem.at(3).unicode();
    // Windows counts the superscript digits one to three as port numbers too.
    return (number >= u'1' && number <= u'9') || number == 0x00B9 || number == 0x00B2 || number == 0x00B3;
}

qsizetype utf8Length(QStringView text)
{
    return text.toUtf8().size();
}

// The longest start of the text within both bounds, never splitting a surrogate pair.
QString leftWithin(const QString &text, qsizetype maxUnits, qsizetype maxBytes)
{
    qsizetype end = 0;
    qsizetype bytes = 0;
    while (end < text.size()) {
        const char16_t unit = text.at(end).unicode();
        const bool pair =
            QChar::isHighSurrogate(unit) && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype cost = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (end + units > maxUnits || bytes + cost > maxBytes) {
            break;
        }
        end += units;
        bytes += cost;
    }
    return text.left(end);
}

// Within both bounds; the extension (from the last dot, unless that starts the name) survives whole
// when it leaves room for some of the name before it.
QString shortenedFileName(const QString &name)
{
    if (name.size() <= maxSafeFileNameLength && utf8Length(name) <= maxSafeFileNameBytes) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const qsizetype extensionBytes = utf8Length(extension);
    if (extension.isEmpty() || extension.size() >= maxSafeFileNameLength ||
        extensionBytes >= maxSafeFileNameBytes) {
        QString cut = leftWithin(name, maxSafeFileNameLength, maxSafeFileNameBytes);
        removeTrailingDotsAndSpaces(cut);
        return cut;
    }
    return leftWithin(name.left(dot), maxSafeFileNameLength - extension.size(),
                      maxSafeFileNameBytes - extensionBytes) +
           extension;
}

} // namespace

QString desktopExcelExportFileName(const QString &listName, qint64 millisecondsSinceEpoch)
{
    return desktopSafeFileName(listName + QLatin1Char('_') + QString::number(millisecondsSinceEpoch) +
                               QStringLiteral(".xlsx"));
}

QCoro::Task<bool> saveDesktopExcelExport(QByteArray bytes, QString listName, DesktopCancelQuery isCancelled,
                                         DesktopSaveLocationChooser chooser)
{
    DesktopSaveDialogRequest request{
        QStringLiteral("保存") + listName,
        desktopExcelExportFileName(listName, QDateTime::currentMSecsSinceEpoch()),
        QStringList{QStringLiteral("xlsx")}};
    return saveWithDialog(std::move(bytes), std::move(request), std::move(isCancelled), std::move(chooser));
}

QCoro::Task<bool> saveDesktopReimbursementExport(QByteArray bytes, DesktopCancelQuery isCancelled,
                                                 DesktopSaveLocationChooser chooser)
{
    return saveDesktopExcelExport(std::move(bytes), QStringLiteral("报销申请"), std::move(isCancelled),
                                  std::move(chooser));
}

QCoro::Task<bool> saveDesktopOssFile(QByteArray bytes, QString name, DesktopCancelQuery isCancelled,
                                     DesktopSaveLocationChooser chooser)
{
    DesktopSaveDialogRequest request{QStringLiteral("保存文件"), std::move(name), std::nullopt};
    return saveWithDialog(std::move(bytes), std::move(request), std::move(isCancelled), std::move(chooser));
}

QString desktopSafeFileName(const QString &name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString lastPart = cut < 0 ? name : name.mid(cut + 1);
    QString safe;
    safe.reserve(lastPart.size());
    for (const QChar c : lastPart) {
        if (isBidiControl(c.unicode())) {
            continue;
        }
        const bool refused = isControlCharacter(c.unicode()) || QStringLiteral("<>:\"|?*").contains(c);
        safe.append(refused ? QLatin1Char('_') : c);
    }
    safe = safe.trimmed();
    removeTrailingDotsAndSpaces(safe);
    if (safe.isEmpty()) {
        return QStringLiteral("下载文件");
    }
    if (isWindowsDeviceName(safe)) {
        safe.prepend(QLatin1Char('_'));
    }
    safe = shortenedFileName(safe);
    // A cut can leave a device name: "COM1", spaces and the rest of a long name.
    if (isWindowsDeviceName(safe)) {
        safe = shortenedFileName(QLatin1Char('_') + safe);
    }
    return safe;
}

void writeDesktopFile(const QString &path, const QByteArray &bytes)
{
    // The system's own reasons come in English; the user reads what failed in the application's words.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw FileSystemError(path, QStringLiteral("无法在所选位置创建文件，请检查文件夹和写入权限"));
    }
    const QString writeFailed = QStringLiteral("写入所选文件失败，请检查磁盘空间后重试");
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw FileSystemError(path, writeFailed);
    }
    if (!file.commit()) {
        throw FileSystemError(path, writeFailed);
    }
}
