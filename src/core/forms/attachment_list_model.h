#pragma once

#include "core/change_notifier.h"
#include "core/forms/attachment_row.h"

#include <QCoro/QCoroTask>
#include <QtCore/QStringList>

#include <optional>

struct DesktopPickedLocalFile;

// When a form's attachments go to the object storage.
enum class AttachmentUploadPolicy
{
    // Each row as soon as it is added.
    whenAdded,
    // Every pending row when the form saves (uploadPending).
    atSave,
};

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
    ~AttachmentListModel() override;

    AttachmentUploadPolicy uploadPolicy() const { return m_policy; }
    void setUploadPolicy(AttachmentUploadPolicy policy) { m_policy = policy; }

    const QList<AttachmentRow> &rows() const { return m_rows; }
    int limit() const { return m_limit; }
    bool isFull() const { return m_rows.size() >= m_limit; }
    bool allReady() const { return allAttachmentsReady(m_rows); }
    // Some upload runs.
    bool isUploading() const { return m_uploads > 0; }
    // The object-storage ids of the ready rows, in order.
    QStringList ossIds() const;
    // "最多上传 5 个附件": what adding to a full list answers.
    QString fullMessage() const;

    // Replaces every row (rows loaded with a record, lists reported by a save).
    void setRows(QList<AttachmentRow> rows);
    // Appends as many files as there is room for (and uploads the new rows, when they go up as they are
    // added); when files were left out, "最多上传 5 个附件，已保留前 N 个文件".
    std::optional<QString> add(const QList<DesktopPickedLocalFile> &files);
    // Uploads the first row with the id again, when it is pending or failed.
    void retry(const QString &id);
    // Removes the first row with the id.
    void remove(const QString &id);
    // Uploads every pending or failed row and completes when they are done; a failed upload marks its
    // rows failed and is thrown. What a form's save awaits before it sends the record.
    QCoro::Task<void> uploadPending();

    // "待上传", "上传中", "上传成功", "上传失败", or for a row over the limit its message, else
    // "文件超过 20MB 限制".
    static QString statusText(const AttachmentRow &row);
    static QString failedText();

private:
    // Uploads the given rows that are pending or failed; each reported list replaces its rows by id, and
    // a failure marks every row of the batch still without an id failed with the failure's text.
    QCoro::Task<void> upload(QList<AttachmentRow> rows, bool rethrow = false);

    AttachmentUploader m_uploader;
    int m_limit;
    AttachmentUploadPolicy m_policy = AttachmentUploadPolicy::whenAdded;
    int m_uploads = 0;
    QList<AttachmentRow> m_rows;
};
