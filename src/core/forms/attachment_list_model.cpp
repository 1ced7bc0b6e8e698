#include "core/forms/attachment_list_model.h"

#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "core/files/upload_status_text.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

AttachmentListModel::AttachmentListModel(AttachmentUploader uploader, int limit, QObject *parent)
    : ChangeNotifier(parent)
    , m_uploader(std::move(uploader))
    , m_limit(limit)
{}

AttachmentListModel::~AttachmentListModel() = default;

QString AttachmentListModel::fullMessage() const
{
    return QStringLiteral("最多上传 %1 个附件").arg(m_limit);
}

QString AttachmentListModel::failedText()
{
    return QStringLiteral("上传失败");
}

QString AttachmentListModel::statusText(const AttachmentRow &row)
{
    return uploadStatusText(row, QStringLiteral("文件超过 20MB 限制"));
}

void AttachmentListModel::setRows(QList<AttachmentRow> rows)
{
    m_rows = std::move(rows);
    notifyListeners();
}

std::optional<QString> AttachmentListModel::add(const QList<DesktopPickedLocalFile> &files)
{
    const int room = std::max(0, m_limit - int(m_rows.size()));
    QList<AttachmentRow> added;
    for (int i = 0; i < files.size() && i < room; ++i) {
        added.append(AttachmentRow::fromPickedFile(files.at(i)));
    }
    m_rows.append(added);
    notifyListeners();
    if (m_policy == AttachmentUploadPolicy::whenAdded) {
        QCoro::Task<void> started = upload(added);
        Q_UNUSED(started);
    }
    if (files.size() > added.size()) {
        return QStringLiteral("最多上传 %1 个附件，已保留前 %2 个文件").arg(m_limit).arg(added.size());
    }
    return std::nullopt;
}

void AttachmentListModel::retry(const QString &id)
{
    for (const AttachmentRow &row : m_rows) {
        if (row.id == id) {
            QCoro::Task<void> started = upload({row});
            Q_UNUSED(started);
            return;
        }
    }
}

void AttachmentListModel::remove(const QString &id)
{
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
    return upload(m_rows, true);
}

QCoro::Task<void> AttachmentListModel::upload(QList<AttachmentRow> rows, bool rethrow)
{
    QList<AttachmentRow> taken;
    for (const AttachmentRow &row : rows) {
        if (row.status == UploadStatus::pending || row.status == UploadStatus::failed) {
            taken.append(row);
        }
    }
    if (taken.isEmpty() || !m_uploader) {
        co_return;
    }
    QSet<QString> ids;
    for (const AttachmentRow &row : taken) {
        ids.insert(row.id);
    }
    for (AttachmentRow &row : m_rows) {
        if (ids.contains(row.id)) {
            row.status = UploadStatus::uploading;
            row.progress = 0;
            row.url.reset();
            row.ossId.reset();
            row.errorText.reset();
        }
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
        co_return;
    }
    --m_uploads;
    if (!failure) {
        notifyListeners();
        co_return;
    }
    const QString message = failureFormMessage(failure);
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
}
