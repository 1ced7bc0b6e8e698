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

// The native dialogs. Both open without blocking (no nested event loop) and resume when the user is
// done; QFileDialog shows the platform's own dialog where there is one, as on Windows. The save dialog
// opens in the folder last saved into during this process, else in the user's documents.
DesktopFileChooser systemFileChooser();
DesktopSaveLocationChooser systemSaveLocationChooser();

// A picked file without a local path.
class DesktopFilePickerException final : public std::exception
{
public:
    static QString text() { return QStringLiteral("所选文件没有可用于上传的本地路径"); }
    QString message() const { return text(); }
    QString toString() const { return text(); }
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

    // Trimmed, one leading "." removed, lower-cased (in this order), blanks and repeats dropped.
    static QStringList normalizeExtensions(const QStringList &extensions);
    // The limit in MB: whole numbers without decimals, else one decimal ("20MB", "1.5MB").
    static QString sizeLabel(qint64 bytes);

private:
    DesktopFileChooser m_chooser;
};
