#pragma once

#include "core/change_notifier.h"
#include "core/forms/attachment_row.h"

#include <QCoro/QCoroTask>
#include <QtCore/QStringList>

#include <exception>
#include <functional>
#include <optional>

class DesktopFilePicker;
struct DesktopPickedLocalFile;

// When a form's attachments go to the object storage.
enum class AttachmentUploadPolicy
{
    // Each row as soon as it is added.
    whenAdded,
    // Every pending row when the form saves (uploadPending).
    atSave,
};

// How a form's attachment list differs from the small forms' list; every member keeps that list's
// behaviour when left as it is.
struct AttachmentListOptions
{
    // The most rows the list holds; none for a list without a limit.
    std::optional<int> limit = 5;
    // What adding beyond the limit answers, in place of "最多上传 5 个附件，已保留前 N 个文件"; also
    // what adding to a full list answers (fullMessage).
    std::optional<QString> limitText;
    // One run at a time: the rows go up one after another, those added or retried while a run goes on
    // queued behind it (waiting until their turn), and a row removed meanwhile stays removed (its late
    // result dropped). A run uploads every row still to upload and stops at the first failure, which
    // marks that row and every row after it still to upload failed.
    bool oneRunAtATime = false;
    // Another run may not start now (a save runs).
    std::function<bool()> refused;
    // The text a failed pick or upload shows; failureFormMessage when none is given.
    std::function<QString(std::exception_ptr)> failureText;
};

// What a form shows for a failed pick or upload of its attachments: the picker's own text for a file
// without a local path, else AppError's user message.
QString attachmentFailureText(std::exception_ptr failure);

// The attachment list of a form: at most `limit` rows, uploaded as they are added or when the form
// saves, with retry and remove, and the texts the form shows for them. Rows are found by their id.
class AttachmentListModel final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttachmentListModel)

public:
    static constexpr int defaultLimit = 5;

    explicit AttachmentListModel(AttachmentUploader uploader, int limit = defaultLimit,
                                 QObject *parent = nullptr);
    AttachmentListModel(AttachmentUploader uploader, AttachmentListOptions options,
                        QObject *parent = nullptr);
    ~AttachmentListModel() override;

    AttachmentUploadPolicy uploadPolicy() const { return m_policy; }
    void setUploadPolicy(AttachmentUploadPolicy policy) { m_policy = policy; }

    const QList<AttachmentRow> &rows() const { return m_rows; }
    // The most rows; none for a list without a limit.
    std::optional<int> limit() const { return m_options.limit; }
    bool isFull() const { return m_options.limit && m_rows.size() >= *m_options.limit; }
    bool allReady() const { return allAttachmentsReady(m_rows); }
    // Some upload runs.
    bool isUploading() const { return m_uploads > 0; }
    // A list with one run at a time picks or uploads (the form's busy mark).
    bool isRunning() const { return m_picking || m_uploadRun; }
    // Nothing may be added, retried or removed now: the list's refusal holds (a save runs).
    bool isRefused() const;
    // The object-storage ids of the ready rows, in order.
    QStringList ossIds() const;
    // "最多上传 5 个附件", or the list's limit text: what adding to a full list answers.
    QString fullMessage() const;

    // Replaces every row (rows loaded with a record, lists reported by a save).
    void setRows(QList<AttachmentRow> rows);
    // Appends as many files as there is room for (and uploads the new rows, when they go up as they are
    // added); when files were left out, "最多上传 5 个附件，已保留前 N 个文件".
    std::optional<QString> add(const QList<DesktopPickedLocalFile> &files);
    // Uploads the first row with the id again, when it is pending or failed (behind a run that goes on).
    void retry(const QString &id);
    // Removes the first row with the id, also one that is going up: its upload's result is dropped.
    void remove(const QString &id);
    // Lets the user pick files and adds them: files picked (filesPicked), then a full list fails with
    // fullMessage, else the files that fit are added (runStarted with the limit text when some were
    // left out) and uploaded, behind a run that goes on. A failed pick fails with its text. Nothing
    // while refused or while another pick is open.
    QCoro::Task<void> pick(const DesktopFilePicker &picker);
    // Uploads every pending or failed row and completes when they are done; a failed upload marks its
    // rows failed and is thrown. What a form's save awaits before it sends the record.
    QCoro::Task<void> uploadPending();

    // "待上传", "上传中", "上传成功", "上传失败", or for a row over the limit its message, else
    // `overLimitText`, or "文件超过 20MB 限制" when none is given.
    static QString statusText(const AttachmentRow &row,
                              const std::optional<QString> &overLimitText = std::nullopt);
    static QString failedText();

signals:
    // A pick chose files (the form has changed), before the limit applies.
    void filesPicked();
    // A run of added or retried rows starts; `notice` is the limit text when picked files were left out.
    void runStarted(const std::optional<QString> &notice);
    // A pick, an addition to a full list or an upload run (not uploadPending) failed: the text to show.
    void failed(const QString &text);
    // A run of a list with one run at a time started or ended (the form's busy mark).
    void busyChanged(bool busy);

private:
    QCoro::Task<void> runPick(DesktopFilePicker picker);
    // Appends as many files as there is room for, into `added` too; the left-out notice, if any.
    std::optional<QString> append(const QList<DesktopPickedLocalFile> &files, QList<AttachmentRow> &added);
    void appendRow(AttachmentRow row);
    qsizetype indexOfKey(quint64 key) const;
    // A list with one run at a time: uploads every row still to upload, those queued meanwhile too,
    // stopping at the first failure.
    QCoro::Task<void> runInTurn();
    void setPicking(bool picking);
    void setUploadRun(bool running);
    void tellBusyChange(bool wasRunning);
    QString failureText(std::exception_ptr failure) const;

    // The rows of the keys that are pending or failed, marked uploading in the list without telling
    // anyone yet (none without an uploader); their keys.
    QList<quint64> takeForUpload(const QList<quint64> &keys);
    // Uploads the rows of the keys one after another, passing over those removed meanwhile and dropping
    // the result of one removed while it went up; the first failure marks every row of the keys still
    // without an id failed with its text, which is returned (or thrown, when `rethrow`).
    QCoro::Task<std::optional<QString>> uploadKeys(QList<quint64> keys, bool rethrow);
    // uploadKeys, a failure told through failed().
    QCoro::Task<void> upload(QList<quint64> keys);

    AttachmentUploader m_uploader;
    AttachmentListOptions m_options;
    bool m_picking = false;
    bool m_uploadRun = false;
    AttachmentUploadPolicy m_policy = AttachmentUploadPolicy::whenAdded;
    int m_uploads = 0;
    QList<AttachmentRow> m_rows;
    // Each row's own key, in step with m_rows: an upload finds its row by it, so neither a row removed
    // while it goes up nor a later row of the same file takes that upload's result.
    QList<quint64> m_keys;
    quint64 m_lastKey = 0;
};
