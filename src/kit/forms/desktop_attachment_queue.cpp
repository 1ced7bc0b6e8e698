/*
 * Shows a pick control and one row per attachment, and builds them all anew whenever items,
 * actions or the enabled state are set. With a model attached, its change signal leads through
 * showModelRows and setItems to rebuild, so model rows and directly given items are drawn by the
 * same code. The row buttons call back through the actions stored in the queue, which setModel
 * points at the model. Such a call may itself cause a rebuild, so old widgets are hidden at once
 * and deleted later.
 */
#include "kit/forms/desktop_attachment_queue.h"

#include "core/forms/attachment_list_model.h"

#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// The clickable drop area of the full queue.
class PickTile final : public QWidget
{
public:
    // The enabled state and cursor are settled here once; the queue makes a new tile when the
    // action or its own state changes. Without an action the tile is disabled, so the isEnabled()
    // checks in the event handlers also keep an empty function from being called.
    PickTile(std::function<void()> action, bool enabled, QWidget *parent)
        : QWidget(parent)
        , m_action(std::move(action))
    {
        setObjectName(QStringLiteral("desktop-attachment-drop-area"));
        setMinimumHeight(112);
        setEnabled(enabled && bool(m_action));
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("选择文件上传"));
        setFont(DesktopThemeFonts::font(14));
        // Makes Qt repaint the tile when the pointer enters or leaves, which the accent border in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(isEnabled() && underMouse() ? DesktopPalette::accent : DesktopPalette::border, 1,
                 Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(isEnabled() ? DesktopPalette::white : DesktopPalette::disabledFill);
        // The half-pixel inset centres the 1-wide pen inside the widget, so the border is neither
        // cut off nor smeared over two pixels.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const QColor color = isEnabled() ? DesktopPalette::secondaryText : DesktopPalette::disabledText;
        // Icon and caption are placed around the middle: at the minimum height of 112 the icon
        // spans 26 to 58 and the caption starts at 64.
        DesktopIconEngine::paintIcon(&painter, QRectF(width() / 2.0 - 16, height() / 2.0 - 30, 32, 32),
                                     QStringLiteral("cloud_upload"), color);
        painter.setPen(color);
        painter.drawText(QRect(0, height() / 2 + 8, width(), 24), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("选择文件上传"));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The action runs on release, and only inside the tile, so dragging off before letting go
        // cancels the pick.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            isEnabled()) {
            m_action();
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && isEnabled()) {
            m_action();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_action;
};

// Plain text format keeps a status that contains markup from being rendered as rich text.
QLabel *plainLabel(const QString &text, int size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

// Building at once gives an empty queue its pick control, which stays disabled until setOnPick
// supplies an action.
DesktopAttachmentQueue::DesktopAttachmentQueue(bool compact, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("desktop-attachment-queue"));
    setProperty("desktopFormBlock", true);
    setProperty("desktopAttachmentQueue", true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    rebuild();
}

QString DesktopAttachmentQueue::failedStatus()
{
    return AttachmentListModel::failedText();
}

// A null model only detaches the old one: the rows on show and the stored actions stay as they
// are.
void DesktopAttachmentQueue::setModel(AttachmentListModel *model, std::optional<QString> overLimitText)
{
    m_overLimitText = std::move(overLimitText);
    if (m_model) {
        // Without this the old model's changes would still refresh the queue, and setting the same
        // model again would connect it twice.
        disconnect(m_model, nullptr, this, nullptr);
    }
    m_model = model;
    if (!model) {
        return;
    }
    connect(model, &ChangeNotifier::changed, this, &DesktopAttachmentQueue::showModelRows);
    // The actions hold a guarded pointer to this very model, so they do nothing once it is
    // destroyed.
    QPointer<AttachmentListModel> guarded(model);
    // Both actions are assigned directly instead of through their setters, which would each
    // rebuild; showModelRows below rebuilds once with both in place. A later setOnRetry or
    // setOnRemove replaces them.
    m_onRetry = [guarded](const DesktopAttachmentItem &item) {
        if (guarded) {
            guarded->retry(item.id.toString());
        }
    };
    m_onRemove = [guarded](const DesktopAttachmentItem &item) {
        if (guarded) {
            guarded->remove(item.id.toString());
        }
    };
    showModelRows();
}

// Takes a fresh snapshot of the model's rows, turning each state into its status text. If the
// model is gone, the last rows stay.
void DesktopAttachmentQueue::showModelRows()
{
    if (!m_model) {
        return;
    }
    QList<DesktopAttachmentItem> items;
    for (const AttachmentRow &row : m_model->rows()) {
        items.append({row.id, row.name, AttachmentListModel::statusText(row, m_overLimitText)});
    }
    setItems(items);
}

// While a model is attached, its next change overwrites items set here.
void DesktopAttachmentQueue::setItems(const QList<DesktopAttachmentItem> &items)
{
    m_items = items;
    rebuild();
}

void DesktopAttachmentQueue::setOnPick(std::function<void()> action)
{
    m_onPick = std::move(action);
    rebuild();
}

void DesktopAttachmentQueue::setOnRemove(std::function<void(const DesktopAttachmentItem &)> action)
{
    m_onRemove = std::move(action);
    rebuild();
}

void DesktopAttachmentQueue::setOnRetry(std::function<void(const DesktopAttachmentItem &)> action)
{
    m_onRetry = std::move(action);
    rebuild();
}

void DesktopAttachmentQueue::setQueueEnabled(bool enabled)
{
    m_enabled = enabled;
    rebuild();
}

// Nothing is updated in place, so a caller must not keep pointers to the queue's inner widgets
// across a change.
void DesktopAttachmentQueue::rebuild()
{
    // A taken layout item belongs to the caller but does not own its widget, so the two are
    // disposed of separately. The widget must outlive this call because a rebuild can start inside
    // its own click handler, as when a removal changes the model; hiding it keeps old and new rows
    // from showing together.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (m_compact) {
        auto *pick = new DesktopButton(QStringLiteral("选择文件"), DesktopButton::Variant::Filled, this);
        pick->setObjectName(QStringLiteral("desktop-attachment-pick"));
        pick->setOnPressed(m_onPick);
        pick->setActive(m_enabled);
        m_layout->addWidget(pick, 0, Qt::AlignLeft);
        if (m_items.isEmpty()) {
            auto *empty = plainLabel(QStringLiteral("暂无附件"), 13, DesktopPalette::secondaryText, this);
            empty->setObjectName(QStringLiteral("desktop-attachment-empty"));
            m_layout->addWidget(empty);
        }
    } else {
        m_layout->addWidget(new PickTile(m_onPick, m_enabled, this));
    }
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        const DesktopAttachmentItem item = m_items.at(index);
        auto *row = new QWidget(this);
        // The number is the current position, not an identity: after the first of three rows is
        // removed, the other two become 0 and 1.
        row->setObjectName(QStringLiteral("desktop-attachment-row-%1").arg(index));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 4, 4, 4);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(
            new DesktopIconView(QStringLiteral("attach_file"), 16, DesktopPalette::secondaryText, row), 0,
            Qt::AlignVCenter);
        auto *texts = new QWidget(row);
        auto *textLayout = new QVBoxLayout(texts);
        textLayout->setContentsMargins(0, 0, 0, 0);
        textLayout->setSpacing(0);
        auto *name = new DesktopElidedLabel(item.name, texts);
        name->setObjectName(QStringLiteral("desktop-attachment-name"));
        name->setFont(DesktopThemeFonts::font(14));
        name->setColor(DesktopPalette::regularText);
        name->setFullTextToolTip(true);
        // Failure is recognised by the text alone, here and for the retry button, so items passed
        // to setItems must use exactly failedStatus() to count as failed.
        auto *status = plainLabel(
            item.statusText, 12,
            item.statusText == failedStatus() ? DesktopPalette::error : DesktopPalette::secondaryText, texts);
        status->setObjectName(QStringLiteral("desktop-attachment-status"));
        textLayout->addWidget(name);
        textLayout->addWidget(status);
        // The texts take all spare width, which keeps the buttons at the right edge.
        rowLayout->addWidget(texts, 1);
        QPointer<DesktopAttachmentQueue> guard(this);
        if (m_onRetry && item.statusText == failedStatus()) {
            auto *retry =
                new DesktopIconButton(QStringLiteral("refresh"), QStringLiteral("重试上传"), 28, 16, row);
            retry->setObjectName(QStringLiteral("desktop-attachment-retry"));
            // The item is captured by value because the action may replace m_items while it runs;
            // the action itself is read from the queue at the moment of the press.
            retry->setOnPressed([guard, item] {
                if (guard && guard->m_onRetry) {
                    guard->m_onRetry(item);
                }
            });
            retry->setActive(m_enabled);
            rowLayout->addWidget(retry);
        }
        if (m_onRemove) {
            auto *remove =
                new DesktopIconButton(QStringLiteral("close"), QStringLiteral("移除附件"), 28, 16, row);
            remove->setObjectName(QStringLiteral("desktop-attachment-remove"));
            remove->setOnPressed([guard, item] {
                if (!guard) {
                    return;
                }
                DesktopWorkspaceEditScope::markChanged(guard);
                if (guard->m_onRemove) {
                    guard->m_onRemove(item);
                }
            });
            // A disabled queue keeps its buttons visible but inactive.
            remove->setActive(m_enabled);
            rowLayout->addWidget(remove);
        }
        m_layout->addWidget(row);
    }
    // Widgets added to a shown layout appear only on a later turn of the event loop; until then the
    // queue would show an empty gap where the drop area and the rows belong.
    for (int index = 0; index < m_layout->count(); ++index) {
        if (QWidget *widget = m_layout->itemAt(index)->widget()) {
            widget->show();
        }
    }
}
