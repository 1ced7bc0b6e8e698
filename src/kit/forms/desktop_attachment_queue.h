#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AttachmentListModel;
class QVBoxLayout;

// One attachment as the queue shows it; the page finds its own entry again by the id.
struct DesktopAttachmentItem
{
    QVariant id;
    QString name;
    QString statusText;

    friend bool operator==(const DesktopAttachmentItem &, const DesktopAttachmentItem &) = default;
};

// The attachment field of forms and dialogs: a pick control and the rows of the chosen files, each
// with retry (for "上传失败" only) and remove buttons where the page gives those actions. It holds no
// list of its own: it shows the items it is given, or the rows of an attachment list model, whose
// retry and remove it then calls; removing marks the workspace changed before the remove runs.
class DesktopAttachmentQueue final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopAttachmentQueue)

public:
    explicit DesktopAttachmentQueue(bool compact = false, QWidget *parent = nullptr);

    void setItems(const QList<DesktopAttachmentItem> &items);
    // Shows the model's rows from now on and retries and removes through it; the model is not owned.
    // A row over the size limit without a message of its own reads `overLimitText`, else "文件超过 20MB
    // 限制".
    void setModel(AttachmentListModel *model, std::optional<QString> overLimitText = std::nullopt);
    void setOnPick(std::function<void()> action);
    void setOnRemove(std::function<void(const DesktopAttachmentItem &)> action);
    void setOnRetry(std::function<void(const DesktopAttachmentItem &)> action);
    void setQueueEnabled(bool enabled);
    bool isQueueEnabled() const { return m_enabled; }

    static QString failedStatus();

private:
    void rebuild();
    void showModelRows();

    bool m_compact;
    bool m_enabled = true;
    QList<DesktopAttachmentItem> m_items;
    std::function<void()> m_onPick;
    std::function<void(const DesktopAttachmentItem &)> m_onRemove;
    std::function<void(const DesktopAttachmentItem &)> m_onRetry;
    QVBoxLayout *m_layout;
    QPointer<AttachmentListModel> m_model;
    std::optional<QString> m_overLimitText;
};
