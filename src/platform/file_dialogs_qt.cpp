#include "platform/file_dialogs.h"

#include "core/async/shared_result.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QIdentityProxyModel>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeView>

namespace {

// The file dialog's least height: some fifteen files in view.
constexpr int minimumHeight = 540;

QString nameFilterOf(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions) {
        patterns.append(QStringLiteral("*.") + extension);
    }
    return QStringLiteral("(") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

// Qt's own file list sizes its columns for short English words ("mp3Folder") and opens small, so
// Chinese types ("Excel 2007 电子表格") and dates were cut. Each column is made as wide as the longest
// text it commonly shows, and the dialog wide enough for the columns side by side; a platform dialog
// has no such list and is left alone.
void fitFileList(QFileDialog *dialog)
{
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list) {
        return;
    }
    QHeaderView *header = list->header();
    const QFontMetrics metrics(list->font());
    // The item's text margins and the header's sort indicator.
    constexpr int padding = 28;
    const QString longest[] = {
        QString(),
        QLocale().formattedDataSize(qint64(1023) * 1024 * 1024, 2, QLocale::DataSizeTraditionalFormat),
        QStringLiteral("PowerPoint 2007 演示文稿"),
        QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59)), QLocale::ShortFormat),
    };
    for (int column = 1; column < header->count() && column < 4; ++column) {
        const int wanted =
            qMax(metrics.horizontalAdvance(longest[column]),
                 metrics.horizontalAdvance(header->model()->headerData(column, Qt::Horizontal).toString())) +
            padding;
        header->resizeSection(column, qMax(header->sectionSize(column), wanted));
    }
    int columns = 0;
    for (int column = 0; column < header->count() && column < 4; ++column) {
        columns += header->sectionSize(column);
    }
    const int wantedList = columns + 2 * list->frameWidth() +
                           list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const int wider = qMax(0, wantedList - list->width());
    dialog->resize(dialog->width() + wider, qMax(dialog->height(), minimumHeight));
}

// Opens the dialog without blocking and resumes with its result; a dialog destroyed with its window
// counts as cancelled, so the caller never waits for good.
QCoro::Task<int> runDialog(QFileDialog *dialog)
{
    SharedResult<int> result;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [result](int code) mutable { result.setValue(code); });
    QObject::connect(dialog, &QObject::destroyed,
                     [result]() mutable { result.setValue(int(QDialog::Rejected)); });
    dialog->open();
    // Qt builds its own list when the dialog is shown, and lays it out then.
    fitFileList(dialog);
    co_return co_await result;
}

// The file list's sizes and dates in the interface's language. Qt's own file model writes them in the
// system's locale ("17 Dec 2026"), which on an English or C system is not the application's.
class DesktopFileListLocale final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid()) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        if (index.column() == sizeColumn && !files->isDir(source)) {
            // "kB" and "MB", as Chinese desktops write sizes; the IEC "KiB" is seldom seen there.
            return QLocale().formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
        }
        if (index.column() == dateColumn) {
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

    // QFileSystemModel's columns: name, size, type, date modified.
    static constexpr int sizeColumn = 1;
    static constexpr int dateColumn = 3;
};

QFileDialog *newDialog()
{
    auto *dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("desktop-file-dialog"));
    // Only Qt's own dialog uses it; a platform dialog speaks the system's language anyway.
    auto *locale = new DesktopFileListLocale(dialog);
    locale->setObjectName(QStringLiteral("desktop-file-dialog-locale"));
    dialog->setProxyModel(locale);
    return dialog;
}

QCoro::Task<std::optional<QList<DesktopSystemFile>>> chooseFiles(DesktopFileChooserRequest request)
{
    QPointer<QFileDialog> dialog = newDialog();
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    if (request.allowedExtensions) {
        dialog->setNameFilter(nameFilterOf(*request.allowedExtensions));
    }
    const int result = co_await runDialog(dialog);
    const QStringList paths = dialog ? dialog->selectedFiles() : QStringList();
    if (dialog) {
        dialog->deleteLater();
    }
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    QList<DesktopSystemFile> files;
    for (const QString &path : paths) {
        const QString trimmed = path.trimmed();
        if (trimmed.isEmpty()) {
            throw DesktopFilePickerException();
        }
        const QFileInfo info(trimmed);
        files.append({trimmed, info.fileName(), info.size()});
    }
    co_return files;
}

// The folder the user last saved into, for the rest of the process.
QString &lastSaveFolder()
{
    static QString folder;
    return folder;
}

// The last folder saved into while it still exists, else the user's documents, else the home folder;
// never the working folder the process happened to start in.
QString saveStartFolder()
{
    const QString last = lastSaveFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        return last;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

QCoro::Task<std::optional<QString>> chooseSaveLocation(DesktopSaveDialogRequest request)
{
    QPointer<QFileDialog> dialog = newDialog();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowTitle(request.title);
    if (request.allowedExtensions && !request.allowedExtensions->isEmpty()) {
        dialog->setNameFilter(nameFilterOf(*request.allowedExtensions));
        dialog->setDefaultSuffix(request.allowedExtensions->front());
    }
    dialog->setDirectory(saveStartFolder());
    dialog->selectFile(request.proposedName);
    const int result = co_await runDialog(dialog);
    const QString path = dialog ? dialog->selectedFiles().value(0) : QString();
    if (dialog) {
        dialog->deleteLater();
    }
    if (result != QDialog::Accepted || path.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    lastSaveFolder() = QFileInfo(path).absolutePath();
    co_return path;
}

} // namespace

DesktopFileChooser nativeFileChooser()
{
    return [](DesktopFileChooserRequest request) { return chooseFiles(std::move(request)); };
}

DesktopSaveLocationChooser nativeSaveLocationChooser()
{
    return [](DesktopSaveDialogRequest request) { return chooseSaveLocation(std::move(request)); };
}

namespace {

// Core names the system choosers without knowing of widgets; loading this layer puts the native ones there.
const bool nativeChoosersInstalled = [] {
    installSystemFileChoosers(nativeFileChooser(), nativeSaveLocationChooser());
    return true;
}();

} // namespace
