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

} // namespace

QString desktopExcelExportFileName(const QString &listName, qint64 millisecondsSinceEpoch)
{
    return listName + QLatin1Char('_') + QString::number(millisecondsSinceEpoch) + QStringLiteral(".xlsx");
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
    DesktopSaveDialogRequest request{QStringLiteral("保存文件"), desktopSafeFileName(name), std::nullopt};
    return saveWithDialog(std::move(bytes), std::move(request), std::move(isCancelled), std::move(chooser));
}

QString desktopSafeFileName(const QString &name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString safe = cut < 0 ? name : name.mid(cut + 1);
    for (QChar &c : safe) {
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    safe = safe.trimmed();
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String("..")) {
        return QStringLiteral("下载文件");
    }
    return safe;
}

void writeDesktopFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw FileSystemError(path, file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileSystemError(path, reason);
    }
    if (!file.commit()) {
        throw FileSystemError(path, file.errorString());
    }
}
