/*
 * Keeps the dialogs the platform installs and turns what they return into files judged against a
 * size limit. The installed pair lives in one function-local static; the getters hand out copies,
 * or fallbacks that answer as cancelled. A picker takes its chooser when constructed, so one built
 * with the default before the install keeps the fallback.
 */
#include "core/files/desktop_file_choosers.h"

#include "core/errors.h"
#include "core/text_values.h"

namespace {

QCoro::Task<QList<DesktopPickedLocalFile>> pick(DesktopFileChooser chooser, DesktopFileChooserRequest request,
                                                std::optional<qint64> limit)
{
    // The chooser and the request are this coroutine's own parameters, so they last until the
    // dialog answers even if the picker is gone.
    const std::optional<QList<DesktopSystemFile>> chosen = co_await chooser(std::move(request));
    QList<DesktopPickedLocalFile> picked;
    if (!chosen) {
        co_return picked;
    }
    for (const DesktopSystemFile &file : *chosen) {
        DesktopPickedLocalFile entry{file.path, file.name, file.size, DesktopPickedFileStatus::ready,
                                     std::nullopt};
        // Exactly the limit still passes: with 20971520, a file of 20971520 bytes is ready and one
        // of 20971521 is overLimit. Such a file stays in the list with its message.
        if (limit && file.size > *limit) {
            entry.status = DesktopPickedFileStatus::overLimit;
            entry.message = QStringLiteral("文件大小超过 ") + DesktopFilePicker::sizeLabel(*limit) +
                            QStringLiteral(" 限制");
        }
        picked.append(entry);
    }
    co_return picked;
}

// Turns an error found before any coroutine runs into a failed task, so callers of pickFiles(),
// itself a plain function, meet it on co_await like any other failure.
QCoro::Task<QList<DesktopPickedLocalFile>> refuse(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return {};
}

struct InstalledChoosers
{
    DesktopFileChooser files;
    DesktopSaveLocationChooser saveLocation;
};

// Built on first use, so that a platform installing from its own static initialiser finds it.
InstalledChoosers &installedChoosers()
{
    static InstalledChoosers choosers;
    return choosers;
}

QCoro::Task<std::optional<QList<DesktopSystemFile>>> noFiles(DesktopFileChooserRequest)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> noSaveLocation(DesktopSaveDialogRequest)
{
    co_return std::nullopt;
}

} // namespace

void installSystemFileChoosers(DesktopFileChooser files, DesktopSaveLocationChooser saveLocation)
{
    installedChoosers() = {std::move(files), std::move(saveLocation)};
}

DesktopFileChooser systemFileChooser()
{
    const DesktopFileChooser &installed = installedChoosers().files;
    return installed ? installed : DesktopFileChooser(&noFiles);
}

DesktopSaveLocationChooser systemSaveLocationChooser()
{
    const DesktopSaveLocationChooser &installed = installedChoosers().saveLocation;
    return installed ? installed : DesktopSaveLocationChooser(&noSaveLocation);
}

const char *DesktopFilePickerException::what() const noexcept
{
    // The pointer returned must stay valid after the call, so the UTF-8 copy is static.
    static const QByteArray utf8 = noLocalPathText.toUtf8();
    return utf8.constData();
}

DesktopFilePicker::DesktopFilePicker(DesktopFileChooser chooser)
    : m_chooser(std::move(chooser))
{}

QCoro::Task<QList<DesktopPickedLocalFile>>
DesktopFilePicker::pickFiles(std::optional<QStringList> allowedExtensions,
                             std::optional<qint64> maxSizeInBytes) const
{
    if (maxSizeInBytes && *maxSizeInBytes <= 0) {
        return refuse(std::make_exception_ptr(ArgumentError(QStringLiteral("maxSizeInBytes"),
                                                            QStringLiteral("must be greater than zero"),
                                                            QString::number(*maxSizeInBytes))));
    }
    DesktopFileChooserRequest request;
    if (allowedExtensions) {
        const QStringList normalized = normalizeExtensions(*allowedExtensions);
        // A list of blanks such as {" ", "."} normalizes to nothing and leaves the filter unset,
        // which means any file.
        if (!normalized.isEmpty()) {
            request.allowedExtensions = normalized;
        }
    }
    return pick(m_chooser, std::move(request), maxSizeInBytes);
}

QStringList DesktopFilePicker::normalizeExtensions(const QStringList &extensions)
{
    QStringList normalized;
    for (const QString &extension : extensions) {
        // Only one dot goes: " .XLSX" and "xlsx" merge into "xlsx", while "..zip" becomes ".zip".
        QString text = extension.trimmed();
        if (text.startsWith(QLatin1Char('.'))) {
            text.remove(0, 1);
        }
        text = text.toLower();
        if (!text.isEmpty() && !normalized.contains(text)) {
            normalized.append(text);
        }
    }
    return normalized;
}

QString DesktopFilePicker::sizeLabel(qint64 bytes)
{
    return megabyteLabel(bytes);
}

QCoro::Task<DesktopFilePickOutcome> DesktopFilePicker::pickFilesForForm() const
{
    DesktopFilePickOutcome outcome;
    try {
        // A throw skips the assignment, so `files` stays empty whenever `failure` is set.
        outcome.files = co_await pickFiles();
    } catch (const DesktopFilePickerException &) {
        outcome.failure = DesktopFilePickerException::noLocalPathText;
    } catch (...) {
        outcome.failure = QStringLiteral("打开系统文件选择器失败，请重试");
    }
    co_return outcome;
}
