#include "core/forms/attachment_list_model.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "core/files/upload_status_text.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <algorithm>

namespace {

AttachmentListOptions limitedTo(int limit)
{
    AttachmentListOptions options;
    options.limit = limit;
    return options;
}

} // namespace

AttachmentListModel::AttachmentListModel(AttachmentUploader uploader, int limit, QObject *parent)
    : AttachmentListModel(std::move(uploader), limitedTo(limit), parent)
{}

AttachmentListModel::AttachmentListModel(AttachmentUploader uploader, AttachmentListOptions options,
                                         QObject *parent)
    : ChangeNotifier(parent)
    , m_uploader(std::move(uploader))
    , m_options(std::move(options))
{}

AttachmentListModel::~AttachmentListModel() = default;

QString AttachmentListModel::fullMessage() const
{
    if (m_options.limitText) {
        return *m_options.limitText;
    }
    return QStringLiteral("最多上传 %1 个附件").arg(m_options.limit.value_or(0));
}

bool AttachmentListModel::isRefused() const
{
    return m_running || (m_options.refused && m_options.refused());
}

QString AttachmentListModel::failureText(std::exception_ptr failure) const
{
    return m_options.failureText ? m_options.failureText(failure) : failureFormMessage(failure);
}

QString attachmentFailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DesktopFilePickerException &) {
        return DesktopFilePickerException::noLocalPathText;
    } catch (...) {
        return AppError::messageOf(std::current_exception());
    }
}

void AttachmentListModel::setRunning(bool running)
{
    m_running = running;
    emit busyChanged(running);
    notifyListeners();
}

QString AttachmentListModel::failedText()
{
    return QStringLiteral("上传失败");
}

QString AttachmentListModel::statusText(const AttachmentRow &row, const std::optional<QString> &overLimitText)
{
    return uploadStatusText(row, overLimitText.value_or(QStringLiteral("文件超过 20MB 限制")));
}

void AttachmentListModel::setRows(QList<AttachmentRow> rows)
{
    m_rows = std::move(rows);
    notifyListeners();
}

std::optional<QString> AttachmentListModel::append(const QList<DesktopPickedLocalFile> &files,
                                                   QList<AttachmentRow> &added)
{
    const qsizetype room =
        m_options.limit ? std::max<qsizetype>(0, *m_options.limit - m_rows.size()) : files.size();
    for (qsizetype i = 0; i < files.size() && i < room; ++i) {
        added.append(AttachmentRow::fromPickedFile(files.at(i)));
    }
    m_rows.append(added);
    std::optional<QString> notice;
    if (files.size() > added.size()) {
        notice = m_options.limitText ? *m_options.limitText
                                     : QStringLiteral("最多上传 %1 个附件，已保留前 %2 个文件")
                                           .arg(m_options.limit.value_or(0))
                                           .arg(added.size());
    }
    emit runStarted(notice);
    return notice;
}

std::optional<QString> AttachmentListModel::add(const QList<DesktopPickedLocalFile> &files)
{
    if (m_options.oneRunAtATime && isRefused()) {
        return std::nullopt;
    }
    QList<AttachmentRow> added;
    std::optional<QString> notice = append(files, added);
    const bool uploads =
        m_uploader && std::any_of(added.cbegin(), added.cend(), [](const AttachmentRow &row) {
            return row.status == UploadStatus::pending;
        });
    if (m_policy == AttachmentUploadPolicy::whenAdded && (uploads || m_options.oneRunAtATime)) {
        // The upload shows the new rows first, already uploading, so none flashes as waiting.
        ignoringFailure(m_options.oneRunAtATime ? runInTurn() : upload(added));
    } else {
        notifyListeners();
    }
    return notice;
}

QCoro::Task<void> AttachmentListModel::pick(const DesktopFilePicker &picker)
{
    return runPick(picker);
}

QCoro::Task<void> AttachmentListModel::runPick(DesktopFilePicker picker)
{
    if (isRefused()) {
        co_return;
    }
    QPointer<AttachmentListModel> self(this);
    const bool inTurn = m_options.oneRunAtATime;
    if (inTurn) {
        setRunning(true);
    }
    std::exception_ptr failure;
    QList<DesktopPickedLocalFile> files;
    try {
        files = co_await picker.pickFiles();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (!failure && !files.isEmpty()) {
        emit filesPicked();
    }
    std::optional<QString> refusal;
    if (failure) {
        refusal = failureText(failure);
    } else if (!files.isEmpty() && isFull()) {
        refusal = fullMessage();
    }
    if (failure || files.isEmpty() || refusal) {
        if (inTurn) {
            setRunning(false);
        }
        if (refusal) {
            emit failed(*refusal);
        }
        co_return;
    }
    if (!inTurn) {
        add(files);
        co_return;
    }
    // The pick and the upload of what it added are one run: the list stays busy in between.
    QList<AttachmentRow> added;
    append(files, added);
    if (m_policy != AttachmentUploadPolicy::whenAdded) {
        setRunning(false);
        co_return;
    }
    const std::optional<QString> uploadFailure = co_await uploadTaken(takeForUpload(m_rows), false);
    if (!self) {
        co_return;
    }
    endRun(uploadFailure);
}

QCoro::Task<void> AttachmentListModel::runInTurn()
{
    QPointer<AttachmentListModel> self(this);
    QList<AttachmentRow> taken = takeForUpload(m_rows);
    setRunning(true);
    const std::optional<QString> failure = co_await uploadTaken(std::move(taken), false);
    if (self) {
        endRun(failure);
    }
}

void AttachmentListModel::endRun(const std::optional<QString> &failure)
{
    setRunning(false);
    if (failure) {
        emit failed(*failure);
    }
}

void AttachmentListModel::retry(const QString &id)
{
    if (m_options.oneRunAtATime) {
        if (isRefused()) {
            return;
        }
        // A run takes every row still to upload, so the retried row goes up with the others.
        for (const AttachmentRow &row : m_rows) {
            if (row.id == id && (row.status == UploadStatus::pending || row.status == UploadStatus::failed)) {
                emit runStarted(std::nullopt);
                ignoringFailure(runInTurn());
                return;
            }
        }
        return;
    }
    for (const AttachmentRow &row : m_rows) {
        if (row.id == id) {
            ignoringFailure(upload({row}));
            return;
        }
    }
}

void AttachmentListModel::remove(const QString &id)
{
    if (m_options.oneRunAtATime && isRefused()) {
        return;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id) {
            m_rows.removeAt(i);
            notifyListeners();
            return;
        }
    }
}

QStringList AttachmentListModel::ossIds() const
{
    QStringList ids;
    for (const AttachmentRow &row : m_rows) {
        if (row.isReady()) {
            ids.append(row.ossId->trimmed());
        }
    }
    return ids;
}

QCoro::Task<void> AttachmentListModel::uploadPending()
{
    co_await uploadRows(m_rows, true);
}

QCoro::Task<void> AttachmentListModel::upload(QList<AttachmentRow> rows)
{
    QPointer<AttachmentListModel> self(this);
    const std::optional<QString> failure = co_await uploadRows(std::move(rows), false);
    if (self && failure) {
        emit failed(*failure);
    }
}

QList<AttachmentRow> AttachmentListModel::takeForUpload(const QList<AttachmentRow> &rows)
{
    QList<AttachmentRow> taken;
    for (const AttachmentRow &row : rows) {
        if (row.status == UploadStatus::pending || row.status == UploadStatus::failed) {
            taken.append(row);
        }
    }
    if (!m_uploader) {
        return {};
    }
    // Every row of the run shows as uploading until its own upload ends, also in the lists the upload
    // reports while an earlier row goes up.
    for (AttachmentRow &row : taken) {
        row.status = UploadStatus::uploading;
        row.progress = 0;
        row.url.reset();
        row.ossId.reset();
        row.errorText.reset();
    }
    for (AttachmentRow &row : m_rows) {
        for (const AttachmentRow &marked : std::as_const(taken)) {
            if (row.id == marked.id) {
                row = marked;
            }
        }
    }
    return taken;
}

QCoro::Task<std::optional<QString>> AttachmentListModel::uploadRows(QList<AttachmentRow> rows, bool rethrow)
{
    return uploadTaken(takeForUpload(rows), rethrow);
}

QCoro::Task<std::optional<QString>> AttachmentListModel::uploadTaken(QList<AttachmentRow> taken, bool rethrow)
{
    if (taken.isEmpty()) {
        co_return std::nullopt;
    }
    QSet<QString> ids;
    for (const AttachmentRow &row : std::as_const(taken)) {
        ids.insert(row.id);
    }
    ++m_uploads;
    notifyListeners();
    QPointer<AttachmentListModel> self(this);
    const AttachmentRowsChanged apply = [self](const QList<AttachmentRow> &reported) {
        if (!self) {
            return;
        }
        for (const AttachmentRow &update : reported) {
            for (AttachmentRow &row : self->m_rows) {
                if (row.id == update.id) {
                    row = update;
                }
            }
        }
        self->notifyListeners();
    };
    std::exception_ptr failure;
    try {
        co_await uploadPendingRows(std::move(taken), m_uploader, apply);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return std::nullopt;
    }
    --m_uploads;
    if (!failure) {
        notifyListeners();
        co_return std::nullopt;
    }
    const QString message = failureText(failure);
    for (AttachmentRow &row : m_rows) {
        if (ids.contains(row.id) && (!row.ossId || row.ossId->trimmed().isEmpty())) {
            row.status = UploadStatus::failed;
            row.errorText = message;
            row.progress = 0;
        }
    }
    notifyListeners();
    if (rethrow) {
        std::rethrow_exception(failure);
    }
    co_return message;
}
