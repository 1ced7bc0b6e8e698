/*
 * Keeps the attachment rows of a form and drives their uploads. Rows come in through setRows, add
 * or a pick; takeForUpload marks those to send, and uploadKeys sends them one by one through
 * uploadPendingAttachments and writes the results back. Without oneRunAtATime each add or retry
 * starts its own upload; with it, runInTurn is the single run and later rows queue as pending
 * until it takes them. Since rows can change during any await, coroutines refer to them by key and
 * check that the model still exists before touching it.
 */
#include "core/forms/attachment_list_model.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "core/files/upload_pending_attachments.h"
#include "core/files/upload_status_text.h"

#include <QtCore/QPointer>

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
    return m_options.refused && m_options.refused();
}

QString AttachmentListModel::failureText(std::exception_ptr failure) const
{
    return m_options.failureText ? m_options.failureText(failure) : failureFormMessage(failure);
}

// Rethrows the stored exception to tell its type, so the pointer must not be null:
// std::rethrow_exception requires a real exception.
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

// The caller passes the busy state read before it changed a flag, so busyChanged goes out only on
// a real switch, while listeners hear of every change.
void AttachmentListModel::tellBusyChange(bool wasRunning)
{
    if (isRunning() != wasRunning) {
        emit busyChanged(isRunning());
    }
    notifyListeners();
}

void AttachmentListModel::setPicking(bool picking)
{
    const bool was = isRunning();
    m_picking = picking;
    tellBusyChange(was);
}

void AttachmentListModel::setUploadRun(bool running)
{
    const bool was = isRunning();
    m_uploadRun = running;
    tellBusyChange(was);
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
    // The new rows get fresh keys, as m_lastKey is not reset. An upload still under way for an old
    // row then finds no row for its key, and its result is dropped even if a new row has the same
    // id.
    m_rows.clear();
    m_keys.clear();
    for (AttachmentRow &row : rows) {
        appendRow(std::move(row));
    }
    notifyListeners();
}

// m_rows and m_keys run in parallel, index by index: whatever adds or removes a row must do the
// same to its key.
void AttachmentListModel::appendRow(AttachmentRow row)
{
    m_rows.append(std::move(row));
    m_keys.append(++m_lastKey);
}

qsizetype AttachmentListModel::indexOfKey(quint64 key) const
{
    return m_keys.indexOf(key);
}

std::optional<QString> AttachmentListModel::append(const QList<DesktopPickedLocalFile> &files,
                                                   QList<AttachmentRow> &added)
{
    // With a limit of 5 and 4 rows present there is room for 1, so of 3 files the first is kept
    // and the notice names 5 and 1. A list already past its limit is clamped to 0 instead of going
    // negative.
    const qsizetype room =
        m_options.limit ? std::max<qsizetype>(0, *m_options.limit - m_rows.size()) : files.size();
    for (qsizetype i = 0; i < files.size() && i < room; ++i) {
        added.append(AttachmentRow::fromPickedFile(files.at(i)));
        appendRow(added.last());
    }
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
    // append puts new rows at the end, so the last added.size() keys are theirs.
    const QList<quint64> addedKeys = m_keys.mid(m_keys.size() - added.size());
    const bool uploads =
        m_uploader && std::any_of(added.cbegin(), added.cend(), [](const AttachmentRow &row) {
            return row.status == UploadStatus::pending;
        });
    // With oneRunAtATime a run may start even when none of the new rows can go up, because it also
    // takes older rows that are pending or failed.
    if (m_policy != AttachmentUploadPolicy::whenAdded || !(uploads || m_options.oneRunAtATime)) {
        notifyListeners();
    } else if (!m_options.oneRunAtATime) {
        // The upload shows the new rows first, already uploading, so none flashes as waiting.
        ignoringFailure(upload(takeForUpload(addedKeys)));
    } else if (m_uploadRun) {
        // Queued: the run that goes on takes them when their turn comes.
        notifyListeners();
    } else {
        ignoringFailure(runInTurn());
    }
    return notice;
}

QCoro::Task<void> AttachmentListModel::pick(const DesktopFilePicker &picker)
{
    // runPick takes the picker by value, so the coroutine owns a copy and does not depend on the
    // caller's reference after it suspends.
    return runPick(picker);
}

QCoro::Task<void> AttachmentListModel::runPick(DesktopFilePicker picker)
{
    // A second pick while one is open ends at once; m_picking is set only with oneRunAtATime, so
    // otherwise picks may overlap.
    if (m_picking || isRefused()) {
        co_return;
    }
    QPointer<AttachmentListModel> self(this);
    const bool inTurn = m_options.oneRunAtATime;
    if (inTurn) {
        setPicking(true);
    }
    std::exception_ptr failure;
    QList<DesktopPickedLocalFile> files;
    try {
        files = co_await picker.pickFiles();
    } catch (...) {
        // The failure is only stored here, because its text comes from the model's options and the
        // model may have been destroyed while the picker was open.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (!failure && !files.isEmpty()) {
        emit filesPicked();
    }
    // Closing the picker without a choice leaves both failure and refusal empty, so the pick ends
    // without a message.
    std::optional<QString> refusal;
    if (failure) {
        refusal = failureText(failure);
    } else if (!files.isEmpty() && isFull()) {
        refusal = fullMessage();
    }
    if (!failure && !files.isEmpty() && !refusal) {
        if (!inTurn) {
            // add starts its upload detached, so in this mode the pick completes without waiting
            // for it.
            add(files);
            co_return;
        }
        QList<AttachmentRow> added;
        append(files, added);
        if (m_policy == AttachmentUploadPolicy::whenAdded && !m_uploadRun) {
            // The run starts before the pick ends, so the busy mark runs on into it without a gap; the
            // pick completes with its upload, while further picks may already queue behind it.
            QCoro::Task<void> run = runInTurn();
            setPicking(false);
            co_await std::move(run);
            co_return;
        }
        // Queued behind the run that goes on, or kept for the save.
        notifyListeners();
    }
    if (inTurn) {
        setPicking(false);
    }
    if (refusal) {
        emit failed(*refusal);
    }
}

QCoro::Task<void> AttachmentListModel::runInTurn()
{
    QPointer<AttachmentListModel> self(this);
    // Rows are marked before the run is announced, so the first notification already shows them
    // uploading.
    QList<quint64> keys = takeForUpload(m_keys);
    setUploadRun(true);
    std::optional<QString> failure;
    while (!keys.isEmpty()) {
        // Passing false makes uploadKeys return the failure as text after marking its rows, so
        // this loop only has to stop.
        failure = co_await uploadKeys(std::move(keys), false);
        if (!self) {
            co_return;
        }
        if (failure) {
            break;
        }
        // What was added or retried while the last rows went up.
        keys = takeForUpload(m_keys);
    }
    if (failure) {
        // Rows queued behind the failure were still to upload: they fail with it.
        for (AttachmentRow &row : m_rows) {
            if (row.status == UploadStatus::pending) {
                row.status = UploadStatus::failed;
                row.errorText = *failure;
                row.progress = 0;
            }
        }
    }
    // Cleared before failed goes out, so a listener that calls retry starts a new run instead of
    // queuing behind one that has ended.
    setUploadRun(false);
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
        for (AttachmentRow &row : m_rows) {
            // Rows already uploading, uploaded or over the limit are left alone, and then no run
            // starts.
            if (row.id == id && (row.status == UploadStatus::pending || row.status == UploadStatus::failed)) {
                emit runStarted(std::nullopt);
                if (m_uploadRun) {
                    // Queued behind the run that goes on.
                    row.status = UploadStatus::pending;
                    row.errorText.reset();
                    notifyListeners();
                } else {
                    ignoringFailure(runInTurn());
                }
                return;
            }
        }
        return;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id) {
            // takeForUpload returns no key for a row that is neither pending nor failed, and
            // upload then ends without sending anything.
            ignoringFailure(upload(takeForUpload({m_keys.at(i)})));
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
            // An upload of this row that is under way is not cancelled; uploadKeys no longer finds
            // the key afterwards and drops the outcome.
            m_rows.removeAt(i);
            m_keys.removeAt(i);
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
    // Unlike the other ways in, this one passes the original exception on to the awaiting caller
    // and does not emit failed.
    co_await uploadKeys(takeForUpload(m_keys), true);
}

QCoro::Task<void> AttachmentListModel::upload(QList<quint64> keys)
{
    QPointer<AttachmentListModel> self(this);
    const std::optional<QString> failure = co_await uploadKeys(std::move(keys), false);
    if (self && failure) {
        emit failed(*failure);
    }
}

// Claims the rows for one run and returns their keys. It does not suspend, and a row marked
// uploading is skipped by the next call, so overlapping runs take separate rows. Without an
// uploader nothing is claimed and the statuses stay as they are.
QList<quint64> AttachmentListModel::takeForUpload(const QList<quint64> &keys)
{
    if (!m_uploader) {
        return {};
    }
    QList<quint64> taken;
    for (const quint64 key : keys) {
        const qsizetype at = indexOfKey(key);
        if (at < 0) {
            continue;
        }
        AttachmentRow &row = m_rows[at];
        if (row.status != UploadStatus::pending && row.status != UploadStatus::failed) {
            continue;
        }
        // Every row taken shows as uploading until its own upload ends.
        row.status = UploadStatus::uploading;
        row.progress = 0;
        // A failed row may carry values from an earlier try; an old id would also make the failure
        // pass in uploadKeys take it for uploaded.
        row.url.reset();
        row.ossId.reset();
        row.errorText.reset();
        taken.append(key);
    }
    return taken;
}

QCoro::Task<std::optional<QString>> AttachmentListModel::uploadKeys(QList<quint64> keys, bool rethrow)
{
    if (keys.isEmpty()) {
        co_return std::nullopt;
    }
    // A count and not a flag, because without oneRunAtATime several uploads can be under way
    // together.
    ++m_uploads;
    notifyListeners();
    QPointer<AttachmentListModel> self(this);
    std::exception_ptr failure;
    for (const quint64 key : std::as_const(keys)) {
        // Looked up again for each key, since rows may have been removed during the previous await
        // and positions shifted.
        const qsizetype at = indexOfKey(key);
        if (at < 0 || !m_rows.at(at).isPending()) {
            continue;
        }
        // Sending a list of one lets each row show its result as soon as it is up, before the next
        // starts.
        const QList<UploadResult> sent{m_rows.at(at).upload()};
        QList<UploadResult> uploaded;
        try {
            uploaded = co_await uploadPendingAttachments(sent, m_uploader, {});
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            co_return std::nullopt;
        }
        const qsizetype now = indexOfKey(key);
        if (failure && now < 0) {
            // The failure of a row removed while it went up is dropped with it.
            failure = nullptr;
            continue;
        }
        if (failure) {
            break;
        }
        // A row removed while it went up stays removed.
        if (now >= 0 && !uploaded.isEmpty()) {
            AttachmentRow row = AttachmentRow::fromUpload(uploaded.first());
            // The rebuilt row keeps the old id, by which retry and remove find it.
            row.id = m_rows.at(now).id;
            m_rows[now] = std::move(row);
            notifyListeners();
        }
    }
    --m_uploads;
    if (!failure) {
        notifyListeners();
        co_return std::nullopt;
    }
    const QString message = failureText(failure);
    // One failure ends the whole batch: if the second of three rows fails, the first keeps its id
    // and its success, while the second and the unsent third become failed with the same message,
    // ready for a retry.
    for (const quint64 key : std::as_const(keys)) {
        const qsizetype at = indexOfKey(key);
        if (at < 0) {
            continue;
        }
        AttachmentRow &row = m_rows[at];
        if (!row.ossId || row.ossId->trimmed().isEmpty()) {
            row.status = UploadStatus::failed;
            row.errorText = message;
            row.progress = 0;
        }
    }
    notifyListeners();
    // Thrown only after the rows are marked and listeners told, so the list is already consistent
    // when the caller sees the exception.
    if (rethrow) {
        std::rethrow_exception(failure);
    }
    co_return message;
}
