#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

// What the open dialog is asked for: the allowed extensions, or none for any file.
struct DesktopFileChooserRequest
{
    std::optional<QStringList> allowedExtensions;
};

// One file the dialog gave back: only its path, name and size; nothing is read.
struct DesktopSystemFile
{
    QString path;
    QString name;
    qint64 size = 0;
};

// The open dialog: the chosen files, or none when the user cancels. Replaceable, so that tests open
// no dialog.
using DesktopFileChooser =
    std::function<QCoro::Task<std::optional<QList<DesktopSystemFile>>>(DesktopFileChooserRequest request)>;

// What the save dialog is asked for.
struct DesktopSaveDialogRequest
{
    QString title;
    QString proposedName;
    // Restricts the type filter; none allows any type.
    std::optional<QStringList> allowedExtensions;
};

// The save dialog: the chosen path, or none when the user cancels.
using DesktopSaveLocationChooser =
    std::function<QCoro::Task<std::optional<QString>>(DesktopSaveDialogRequest request)>;

// The system's dialogs, as the platform layer installed them: both open without blocking (no nested
// event loop) and resume when the user is done. Without an installed one, a chooser answers as a
// cancelled dialog. Core code names only these, so it needs no widgets.
DesktopFileChooser systemFileChooser();
DesktopSaveLocationChooser systemSaveLocationChooser();
// Called once by the platform layer when it loads.
void installSystemFileChoosers(DesktopFileChooser files, DesktopSaveLocationChooser saveLocation);

// A picked file without a local path.
class DesktopFilePickerException final : public std::exception
{
public:
    // What a form shows when a picked file has no local path.
    static inline const QString noLocalPathText = QStringLiteral("所选文件没有可用于上传的本地路径");

    QString message() const { return noLocalPathText; }
    QString toString() const { return noLocalPathText; }
    const char *what() const noexcept override;
};

enum class DesktopPickedFileStatus
{
    ready,
    overLimit
};

struct DesktopPickedLocalFile
{
    QString path;
    QString name;
    qint64 size = 0;
    DesktopPickedFileStatus status = DesktopPickedFileStatus::ready;
    // Present only for overLimit.
    std::optional<QString> message;
};

// What a form's file picking came to: the files (none when cancelled), or the text to show instead.
struct DesktopFilePickOutcome
{
    QList<DesktopPickedLocalFile> files;
    std::optional<QString> failure;
};

// Lets the user choose local files and judges each against a size limit. What happens to them next
// (attachments, an avatar, an import) is the caller's business.
class DesktopFilePicker final
{
public:
    static constexpr qint64 defaultMaxSizeInBytes = 20971520;

    explicit DesktopFilePicker(DesktopFileChooser chooser = systemFileChooser());

    // The files in the dialog's order; empty when the user cancels. No allowed extensions means any
    // file; no limit (std::nullopt) means any size. A limit of 0 or less fails with an ArgumentError
    // before any dialog opens.
    QCoro::Task<QList<DesktopPickedLocalFile>>
    pickFiles(std::optional<QStringList> allowedExtensions = std::nullopt,
              std::optional<qint64> maxSizeInBytes = defaultMaxSizeInBytes) const;

    // pickFiles with the default limit, its failure told as a text: a file without a local path, else
    // "打开系统文件选择器失败，请重试".
    QCoro::Task<DesktopFilePickOutcome> pickFilesForForm() const;

    // Trimmed, one leading "." removed, lower-cased (in this order), blanks and repeats dropped.
    static QStringList normalizeExtensions(const QStringList &extensions);
    // The limit in MB: whole numbers without decimals, else one decimal ("20MB", "1.5MB").
    static QString sizeLabel(qint64 bytes);

private:
    DesktopFileChooser m_chooser;
};
