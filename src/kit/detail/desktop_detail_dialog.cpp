/*
 * Builds a record dialog as a column of header, one-pixel rule, body and footer, and keeps the
 * visible parts in step with the dialog's state. Setters that affect the body or the footer
 * buttons store their value and run body(), which swaps the scroll area with the state view,
 * refills the footer through arrangeFooter() and asks for a new geometry. The height is summed
 * from those same parts unless a fixed one is set. Both close buttons and Escape end in close(),
 * which hands over to the stored callback.
 */
#include "kit/detail/desktop_detail_dialog.h"

#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/dialogs/desktop_shortcut_scope.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int sidePadding = 24;
constexpr int closeBox = 48;
constexpr int stateBodyHeight = 240;

// A null or hidden part counts as 0, which is how a footer with no buttons drops out of the
// dialog's height. A part whose height does not depend on its width gives its size hint instead.
int heightOf(const QWidget *widget, int width)
{
    if (!widget || widget->isHidden()) {
        return 0;
    }
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

} // namespace

DesktopDetailDialog::DesktopDetailDialog(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_header(new QWidget)
    , m_title(new DesktopElidedLabel(title))
    , m_scroll(new QScrollArea)
    , m_holder(new QWidget)
    , m_holderLayout(new QVBoxLayout(m_holder))
    , m_stateView(new DesktopStateView)
    , m_footer(new QWidget)
    , m_footerFlow(new DesktopFlowLayout(m_footer, 12, 8))
    , m_closeAction(new DesktopButton(QStringLiteral("关闭"), DesktopButton::Variant::Outlined, m_footer))
{
    setObjectName(QStringLiteral("desktop-detail-dialog"));
    setAccessibleName(title);
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_surface = new DesktopDialogSurface(column, 14);
    // Escape goes through escape() rather than straight to close(), so that a dialog covered by
    // another one ignores it.
    m_scope = new DesktopShortcutScope(
        m_surface, [this] { escape(); }, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scope);
    setFocusProxy(m_scope);

    m_header->setObjectName(QStringLiteral("desktop-detail-header"));
    auto *headerLayout = new QVBoxLayout(m_header);
    // The right margin is 48 + 8 = 56, which keeps the title out from under the close button; that
    // button floats over the corner and takes no room in this layout.
    headerLayout->setContentsMargins(sidePadding, 20, closeBox + 8, 14);
    m_title->setObjectName(QStringLiteral("desktop-detail-title"));
    m_title->setFont(DesktopThemeFonts::font(18));
    m_title->setColor(DesktopPalette::primaryText);
    m_title->setMaxLines(2);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    headerLayout->addWidget(m_title);
    columnLayout->addWidget(m_header);
    auto *rule = new QWidget;
    rule->setObjectName(QStringLiteral("desktop-detail-divider"));
    // heightForWidth() counts this line as a literal 1, so the two must change together.
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, DesktopPalette::modalDivider);
    rule->setPalette(rulePalette);
    columnLayout->addWidget(rule);

    m_scroll->setObjectName(QStringLiteral("desktop-detail-body"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's width and there is no horizontal bar, so a record has to
    // be able to shrink to the dialog's width or its right side is cut off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_holderLayout->setContentsMargins(m_insets);
    m_holderLayout->setSpacing(0);
    // The record stands on the dialog's white.
    setDesktopScrollContent(m_scroll, m_holder);
    // This and the state view have the same stretch, but body() shows one of them at a time, so
    // the visible one gets all the height the other parts leave.
    columnLayout->addWidget(m_scroll, 1);
    m_stateView->setObjectName(QStringLiteral("desktop-detail-state"));
    columnLayout->addWidget(m_stateView, 1);

    m_footer->setObjectName(QStringLiteral("desktop-detail-actions"));
    m_footer->setContentsMargins(sidePadding, 12, sidePadding, 20);
    m_footerFlow->setLineAlignment(Qt::AlignRight);
    m_closeAction->setObjectName(QStringLiteral("desktop-detail-close-action"));
    m_closeAction->setOnPressed([this] { close(); });
    columnLayout->addWidget(m_footer);

    // A child of the surface outside any layout: eventFilter() places it each time the surface is
    // resized.
    m_closeButton =
        new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭详情"), closeBox, 20, m_surface);
    m_closeButton->setObjectName(QStringLiteral("desktop-detail-close"));
    m_closeButton->setColor(DesktopPalette::secondaryText);
    // Tab reaches the button, but a mouse click does not move the focus to it.
    m_closeButton->setFocusPolicy(Qt::TabFocus);
    m_closeButton->setOnPressed([this] { close(); });
    m_closeButton->raise();
    // Installed after m_closeButton is made, because eventFilter() uses the button as soon as the
    // surface is resized.
    m_surface->installEventFilter(this);
    m_holder->installEventFilter(this);
    new DesktopShadowCaster(this, desktopPanelShadow(), 14);
    // Comes last because it touches the scroll area, state view and footer, which must all exist
    // by now.
    body();
}

void DesktopDetailDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

QString DesktopDetailDialog::title() const
{
    return m_title->text();
}

void DesktopDetailDialog::setOnClose(std::function<void()> onClose)
{
    m_onClose = std::move(onClose);
}

void DesktopDetailDialog::setContent(QWidget *content)
{
    // Without this return, setting the same widget again would delete it and then put the dead
    // pointer back in the layout.
    if (m_content == content) {
        return;
    }
    // The previous record is destroyed here, so callers must not keep using it. Passing null just
    // leaves the body empty.
    delete m_content;
    m_content = content;
    if (content) {
        m_holderLayout->addWidget(content);
    }
    body();
}

void DesktopDetailDialog::setState(DesktopDetailDialogState state)
{
    m_state = state;
    body();
}

void DesktopDetailDialog::setMessage(const std::optional<QString> &message)
{
    m_message = message;
    body();
}

void DesktopDetailDialog::setOnRetry(std::function<void()> onRetry)
{
    m_onRetry = std::move(onRetry);
    body();
}

void DesktopDetailDialog::setActions(const QList<QWidget *> &actions)
{
    // Buttons that appear in both lists survive; the dropped ones are deleted, so a caller may
    // pass a changed copy of the old list.
    for (QWidget *action : std::as_const(m_actions)) {
        if (!actions.contains(action)) {
            delete action;
        }
    }
    m_actions = actions;
    for (QWidget *action : actions) {
        // Reparenting hides a widget; arrangeFooter(), run by body() below, shows it again in the
        // content state.
        action->setParent(m_footer);
    }
    body();
}

void DesktopDetailDialog::setDialogWidth(int width)
{
    m_width = width;
    updateGeometry();
}

void DesktopDetailDialog::setDialogHeight(std::optional<int> height)
{
    // While a height is set, heightForWidth() returns it for every width, and the body scrolls or
    // stretches to fit.
    m_height = height;
    updateGeometry();
}

void DesktopDetailDialog::setShowCloseAction(bool show)
{
    m_showCloseAction = show;
    body();
}

void DesktopDetailDialog::setCloseLabel(const QString &label)
{
    m_closeAction->setText(label);
    m_closeAction->setAccessibleName(label);
    m_closeAction->updateGeometry();
    m_footerFlow->invalidate();
}

void DesktopDetailDialog::setContentInsets(const QMargins &insets)
{
    m_insets = insets;
    m_holderLayout->setContentsMargins(insets);
    updateGeometry();
}

void DesktopDetailDialog::setActionSpacing(int spacing)
{
    m_actionSpacing = spacing;
    m_footerFlow->setSpacings(spacing, 8);
}

QString DesktopDetailDialog::stateMessage() const
{
    // A set message replaces the default text of all four other states, even when it is an empty
    // string.
    if (m_message) {
        return m_state == DesktopDetailDialogState::Content ? QString() : *m_message;
    }
    switch (m_state) {
    case DesktopDetailDialogState::Content:
        return {};
    case DesktopDetailDialogState::Loading:
        return QStringLiteral("正在加载详情");
    case DesktopDetailDialogState::Empty:
        return QStringLiteral("暂无详情");
    case DesktopDetailDialogState::Error:
        return QStringLiteral("详情加载失败");
    case DesktopDetailDialogState::Forbidden:
        return QStringLiteral("暂无权限查看此详情");
    }
    return {};
}

void DesktopDetailDialog::body()
{
    const bool content = m_state == DesktopDetailDialogState::Content;
    m_scroll->setVisible(content);
    m_stateView->setVisible(!content);
    if (!content) {
        m_stateView->setLoading(false);
        // Outside the error state an empty function is passed, so a retry callback from an earlier
        // error does not linger in the view.
        m_stateView->setOnRetry(m_state == DesktopDetailDialogState::Error ? m_onRetry
                                                                           : std::function<void()>());
        m_stateView->setTone(m_state == DesktopDetailDialogState::Error ? DesktopStateTone::Error
                                                                        : DesktopStateTone::Neutral);
        m_stateView->setIconName(m_state == DesktopDetailDialogState::Empty ? QStringLiteral("inbox")
                                 : m_state == DesktopDetailDialogState::Forbidden
                                     ? QStringLiteral("lock_outline")
                                     : QString());
        m_stateView->setMessage(stateMessage());
        m_stateView->setLoading(m_state == DesktopDetailDialogState::Loading);
    }
    arrangeFooter();
    updateGeometry();
}

void DesktopDetailDialog::arrangeFooter()
{
    const bool content = m_state == DesktopDetailDialogState::Content;
    // takeAt() hands over the layout item, which must be deleted here; the button behind it
    // belongs to m_footer and lives on.
    while (m_footerFlow->count() > 0) {
        delete m_footerFlow->takeAt(0);
    }
    for (QWidget *action : std::as_const(m_actions)) {
        action->setVisible(content);
        if (content) {
            m_footerFlow->addWidget(action);
        }
    }
    // Added after the actions, so the close action is the last button in the flow.
    m_closeAction->setVisible(m_showCloseAction);
    if (m_showCloseAction) {
        m_footerFlow->addWidget(m_closeAction);
    }
    // In the loading state with the close action off, the footer is hidden even if there are
    // actions, since those are hidden too.
    m_footer->setVisible(m_showCloseAction || (content && !m_actions.isEmpty()));
}

void DesktopDetailDialog::escape()
{
    DesktopModalStack *stack = DesktopModalStack::existingFor(this);
    DesktopModalRoute *route = stack ? stack->routeOf(this) : nullptr;
    // With no modal stack, no route or another route on top, Escape does nothing.
    if (!route || route != stack->topRoute()) {
        return;
    }
    close();
}

// Hides QWidget::close() inside this class. It neither hides nor deletes the dialog, and does
// nothing when no callback is set.
void DesktopDetailDialog::close()
{
    if (m_onClose) {
        // The copy keeps the function alive while it runs, even if it deletes the dialog or sets
        // another callback.
        const std::function<void()> onClose = m_onClose;
        onClose();
    }
}

int DesktopDetailDialog::bodyHeight(int width) const
{
    if (m_state != DesktopDetailDialogState::Content) {
        return stateBodyHeight;
    }
    return heightOf(m_holder, width);
}

QSize DesktopDetailDialog::sizeHint() const
{
    return QSize(m_width, heightForWidth(m_width));
}

bool DesktopDetailDialog::hasHeightForWidth() const
{
    return true;
}

int DesktopDetailDialog::heightForWidth(int width) const
{
    if (m_height) {
        return *m_height;
    }
    // With a 60 pixel header, a state body and a 68 pixel footer this gives 60 + 1 + 240 + 68 =
    // 369.
    return heightOf(m_header, width) + 1 + bodyHeight(width) + heightOf(m_footer, width);
}

bool DesktopDetailDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_surface && event->type() == QEvent::Resize) {
        // Keeps the button in the top right corner, above the surface's other children.
        m_closeButton->move(m_surface->width() - m_closeButton->width(), 0);
        m_closeButton->raise();
    }
    // The scroll area keeps its record's changes to itself: a record shown after the dialog was
    // placed (its widget appears a turn after it is set) would scroll in a dialog sized without it.
    if (watched == m_holder && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    // Both events are only observed and still reach their widgets.
    return QWidget::eventFilter(watched, event);
}
