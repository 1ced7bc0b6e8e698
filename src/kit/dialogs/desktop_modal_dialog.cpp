/*
 * Lays out and drives the modal dialog: a header with the title, a scrolling body, a row of
 * actions and a close control, all on a rounded white surface that casts a shadow. Callers fill
 * the body and set the confirm and cancel actions; the cancel action also serves the close control
 * and Escape. The dialog's height is computed from the header, the actions and the body's content
 * at a given width. An event filter follows changes in that content and keeps the close control in
 * its corner.
 */
#include "kit/dialogs/desktop_modal_dialog.h"

#include "kit/dialogs/desktop_shortcut_scope.h"
#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/layout/desktop_text_wrap.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr int confirmationWidth = 420;
constexpr int dialogSidePadding = 24;

// The shadow's corners follow the surface's.
qreal shadowRadius(DesktopModalPresentation presentation)
{
    // The same 14 and 4 that the constructor gives the surface; change both together, or the
    // shadow no longer fits the corners.
    return presentation == DesktopModalPresentation::Form ? 14 : 4;
}

// Wrapped text answers through heightForWidth, other widgets through their size hint. Null counts
// as 0, so a dialog without content is as tall as its header and actions.
int widgetHeight(const QWidget *widget, int width)
{
    if (!widget) {
        return 0;
    }
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

// A question's text wraps at word boundaries, and a piece longer than the line (a long name or code
// with no break chance) wraps anywhere instead of running past the dialog's edges.
class MessageLabel final : public QLabel
{
public:
    explicit MessageLabel(const QString &text)
        : QLabel(text)
    {
        setWordWrap(true);
    }

    // Has to choose between the label's own wrapping and layOut() by the same test as
    // paintEvent(), or the text would be painted with other line breaks than were measured.
    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        const int inner = width - margins.left() - margins.right();
        if (wrapsAsLabel(inner)) {
            return QLabel::heightForWidth(width);
        }
        QTextLayout layout;
        // Rounded up, so a text 33.2 high gets 34 and its last line is not cut.
        return int(std::ceil(layOut(layout, inner))) + margins.top() + margins.bottom();
    }
    // A least width of 0 lets the label become narrower than its longest word, so a long code does
    // not push the content wider than the dialog.
    QSize minimumSizeHint() const override { return QSize(0, QFontMetrics(font()).height()); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QRect area = contentsRect();
        if (wrapsAsLabel(area.width())) {
            QLabel::paintEvent(event);
            return;
        }
        QTextLayout layout;
        layOut(layout, area.width());
        QPainter painter(this);
        // The text is drawn by hand on this path, so the colour set in the palette has to be
        // applied by hand too.
        painter.setPen(palette().color(QPalette::WindowText));
        layout.draw(&painter, area.topLeft());
    }

private:
    bool wrapsAsLabel(int innerWidth) const
    {
        return desktopTextWrapsWithin(text(), QFontMetrics(font()), innerWidth);
    }
    // Places the lines one under the other and returns their total height: three lines of 17 stand
    // at 0, 17 and 34, and the result is 51. Measuring and painting both go through here, so they
    // agree.
    qreal layOut(QTextLayout &layout, int width) const
    {
        QString shown = text();
        // QTextLayout does not break a line at a newline character, only at the Unicode line
        // separator.
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout.setText(shown);
        layout.setFont(font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A width of zero or less, possible before the label has been laid out, is raised to
            // 1.
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y;
    }
};

} // namespace

DesktopDialogSurface::DesktopDialogSurface(QWidget *child, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
    setObjectName(QStringLiteral("desktop-dialog-surface"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) {
        layout->addWidget(child);
    }
}

// Only the rounded rectangle is filled, so whatever lies behind the surface shows through at its
// corners.
void DesktopDialogSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesktopPalette::white);
    painter.drawRoundedRect(rect(), m_radius, m_radius);
}

// The layout and both buttons take m_actionBox in their initialisers, so the class must declare it
// before them. Title, body and action box start without a parent and get one when the layouts
// below take them in.
DesktopModalDialog::DesktopModalDialog(const QString &title, DesktopModalPresentation presentation,
                                       QWidget *parent)
    : QWidget(parent)
    , m_presentation(presentation)
    , m_title(new DesktopElidedLabel(title))
    , m_body(new QScrollArea)
    , m_actionBox(new QWidget)
    , m_actions(new DesktopFlowLayout(m_actionBox, 12, 8))
    , m_cancel(new DesktopButton(QStringLiteral("取消"), DesktopButton::Variant::Outlined, m_actionBox))
    , m_confirm(new DesktopButton(QStringLiteral("确定"), DesktopButton::Variant::Filled, m_actionBox))
{
    const bool form = presentation == DesktopModalPresentation::Form;
    setObjectName(QStringLiteral("desktop-modal-dialog"));
    setAccessibleName(title);
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_surface = new DesktopDialogSurface(column, form ? 14 : 4);
    m_scope = new DesktopShortcutScope(
        m_surface, [this] { escape(); }, this);
    // No layout of its own: a layout around the dialog would ask this layout, not heightForWidth()
    // below, for the dialog's height, and a page that holds the dialog would size it for its chrome.
    m_scope->setGeometry(rect());
    setFocusProxy(m_scope);

    m_title->setObjectName(QStringLiteral("desktop-modal-title"));
    m_title->setFont(DesktopThemeFonts::font(18));
    m_title->setColor(DesktopPalette::primaryText);
    m_title->setMaxLines(2);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_body->setObjectName(QStringLiteral("desktop-modal-body"));
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body takes what the header and the actions leave: a scroll area's own least height (about
    // 70) would otherwise outweigh a one-line message and squeeze the actions against the bottom edge.
    m_body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_body->setAutoFillBackground(false);
    m_body->viewport()->setAutoFillBackground(false);

    m_actionBox->setObjectName(QStringLiteral("desktop-modal-actions"));
    m_actions->setLineAlignment(Qt::AlignRight);
    m_cancel->setObjectName(QStringLiteral("desktop-modal-cancel"));
    m_confirm->setObjectName(QStringLiteral("desktop-modal-confirm"));
    if (!form) {
        m_cancel->setMinimumButtonSize(QSize(60, 32));
        m_confirm->setMinimumButtonSize(QSize(60, 32));
    }

    // The title keeps clear of the close control in the top-right corner.
    const int closeBox = form ? 48 : 40;
    if (form) {
        m_header = new QWidget(column);
        m_header->setObjectName(QStringLiteral("desktop-modal-header"));
        auto *headerLayout = new QVBoxLayout(m_header);
        // The right margin is 48 + 8 = 56: the close control takes 48 and stands 4 from the edge,
        // which leaves 4 between it and the title.
        headerLayout->setContentsMargins(dialogSidePadding, 20, closeBox + 8, 14);
        headerLayout->addWidget(m_title);
        columnLayout->addWidget(m_header);
        auto *rule = new QWidget(column);
        // chromeHeight() adds this one pixel for a form; the two must change together.
        rule->setFixedHeight(1);
        rule->setAutoFillBackground(true);
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, DesktopPalette::modalDivider);
        rule->setPalette(palette);
        columnLayout->addWidget(rule);
        // The stretch gives the body all height left over, so the header and the actions keep
        // theirs when the dialog is taller or shorter than it asked for.
        columnLayout->addWidget(m_body, 1);
        m_actionBox->setContentsMargins(dialogSidePadding, 12, dialogSidePadding, 20);
        columnLayout->addWidget(m_actionBox);
    } else {
        m_header = new QWidget(column);
        auto *headerLayout = new QVBoxLayout(m_header);
        // Here the margin is 40 + 4 = 44, so the title ends just where the close control begins.
        headerLayout->setContentsMargins(dialogSidePadding, 20, closeBox + 4, 12);
        headerLayout->addWidget(m_title);
        columnLayout->addWidget(m_header);
        columnLayout->addWidget(m_body, 1);
        m_actionBox->setContentsMargins(dialogSidePadding, 16, dialogSidePadding, 20);
        columnLayout->addWidget(m_actionBox);
    }
    // A child of the surface outside its layout, so it can lie over the header; placeClose()
    // positions it.
    m_close = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭"), closeBox, 20, m_surface);
    m_close->setObjectName(QStringLiteral("desktop-modal-close"));
    // Reached with the Tab key only: a click on it does not take the focus from a field in the
    // body.
    m_close->setFocusPolicy(Qt::TabFocus);
    m_close->raise();
    // The surface's own resizes place the close control: the dialog's arrive before a hidden
    // surface has its final width, which left the control short of the corner.
    m_surface->installEventFilter(this);
    // The buttons enter the flow layout only here; until then they are merely children of the
    // action box.
    arrangeActions();
    m_shadow = new DesktopShadowCaster(this, desktopPanelShadow(), shadowRadius(m_presentation));
}

// Moves the shadow to a widget around the dialog. The old caster is deleted first, so there are
// never two shadows.
void DesktopModalDialog::castShadowFrom(QWidget *wrapper)
{
    delete m_shadow;
    m_shadow = new DesktopShadowCaster(wrapper, desktopPanelShadow(), shadowRadius(m_presentation));
}

void DesktopModalDialog::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString DesktopModalDialog::title() const
{
    return m_title->text();
}

// Takes over the content and deletes the previous one first, so the widget already set must not be
// passed again. The content goes into a new holder that carries the side padding; in a
// confirmation the holder also shows a warning icon beside it.
void DesktopModalDialog::setContent(QWidget *content)
{
    delete m_content;
    m_content = content;
    if (m_presentation == DesktopModalPresentation::Form) {
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(dialogSidePadding, 20, dialogSidePadding, 8);
        layout->addWidget(content);
        setDesktopScrollContent(m_body, holder);
        // Each call makes a new holder, so the filter is installed each time; eventFilter() waits
        // for this widget's layout requests.
        holder->installEventFilter(this);
    } else {
        auto *holder = new QWidget;
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(dialogSidePadding, 4, dialogSidePadding, 4);
        layout->setSpacing(12);
        auto *icon = new DesktopIconView(QStringLiteral("warning"), 22, DesktopPalette::warning, holder);
        icon->setObjectName(QStringLiteral("desktop-modal-alert-icon"));
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addWidget(content, 1, Qt::AlignTop);
        setDesktopScrollContent(m_body, holder);
        holder->installEventFilter(this);
    }
    // The new content changes heightForWidth(), so the layouts around the dialog have to ask
    // again.
    updateGeometry();
}

// Goes through setContent(), so a message replaces any content set before, and the other way
// round.
void DesktopModalDialog::setMessage(const QString &message)
{
    auto *label = new MessageLabel(message);
    label->setObjectName(QStringLiteral("desktop-modal-message"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::regularText);
    label->setPalette(palette);
    setContent(label);
}

void DesktopModalDialog::setConfirmLabel(const QString &label)
{
    m_confirm->setText(label);
    m_confirm->setAccessibleName(label);
    // A new text can change the button's width, and with it where the flow layout breaks its
    // lines, so both the hint and the layout are renewed.
    m_confirm->updateGeometry();
    m_actions->invalidate();
}

void DesktopModalDialog::setOnConfirm(std::function<void()> action)
{
    m_confirm->setOnPressed(std::move(action));
}

// One action for the cancel button, the close control and, through m_onCancel, Escape. It is
// copied twice and moved only in the last line, so that line has to stay last.
void DesktopModalDialog::setOnCancel(std::function<void()> action)
{
    m_onCancel = action;
    m_cancel->setOnPressed(action);
    m_close->setOnPressed(std::move(action));
}

void DesktopModalDialog::answerRouteWithBool(DesktopModalRoute *route)
{
    // The handlers live as long as the dialog's buttons, while the route may go earlier; a press
    // after that does nothing.
    QPointer<DesktopModalRoute> guarded(route);
    setOnConfirm([guarded] {
        if (guarded) {
            guarded->closeWith(true);
        }
    });
    setOnCancel([guarded] {
        if (guarded) {
            guarded->closeWith(false);
        }
    });
}

// The flag itself matters besides the buttons: escape() reads it, so the keyboard cannot cancel
// what the inactive buttons no longer can.
void DesktopModalDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_cancel->setActive(!busy);
    m_close->setActive(!busy);
    m_confirm->setBusy(busy);
}

void DesktopModalDialog::setConfirmEnabled(bool enabled)
{
    m_confirmEnabled = enabled;
    m_confirm->setActive(enabled);
}

void DesktopModalDialog::setConfirmFirst(bool first)
{
    m_confirmFirst = first;
    arrangeActions();
}

void DesktopModalDialog::setTone(DesktopModalActionTone tone)
{
    m_confirm->setToneColor(desktopModalToneColor(tone));
}

void DesktopModalDialog::setDialogWidth(int width)
{
    m_width = width;
    updateGeometry();
}

// A flow layout shows its items in the order they were added, so both are taken out and added
// again. Only a form follows m_confirmFirst; a confirmation keeps cancel before confirm.
void DesktopModalDialog::arrangeActions()
{
    m_actions->removeWidget(m_cancel);
    m_actions->removeWidget(m_confirm);
    if (m_confirmFirst && m_presentation == DesktopModalPresentation::Form) {
        m_actions->addWidget(m_confirm);
        m_actions->addWidget(m_cancel);
    } else {
        m_actions->addWidget(m_cancel);
        m_actions->addWidget(m_confirm);
    }
}

// Runs the cancel action as if the button had been pressed, except while the dialog is busy.
void DesktopModalDialog::escape()
{
    if (m_busy) {
        return;
    }
    DesktopModalStack *stack = DesktopModalStack::existingFor(this);
    DesktopModalRoute *route = stack ? stack->routeOf(this) : nullptr;
    // With another dialog open on top, that one's route is the top one and this dialog stays as it
    // is. A dialog that is in no stack has no route and ignores the key too.
    if (!route || route != stack->topRoute()) {
        return;
    }
    if (m_onCancel) {
        m_onCancel();
    }
}

QSize DesktopModalDialog::sizeHint() const
{
    const int width = m_presentation == DesktopModalPresentation::Form ? m_width : confirmationWidth;
    return QSize(width, heightForWidth(width));
}

bool DesktopModalDialog::hasHeightForWidth() const
{
    return true;
}

// Everything but the body: a form with a header of 58 and actions of 64 gives 58 + 64 + 1 = 123,
// the last pixel being the rule under the header.
int DesktopModalDialog::chromeHeight(int width) const
{
    int height = widgetHeight(m_header, width) + widgetHeight(m_actionBox, width);
    if (m_presentation == DesktopModalPresentation::Form) {
        height += 1;
    }
    return height;
}

// Asks the holder inside the scroll area, because the scroll area's own hint does not stand for
// the full content. At this height nothing needs to scroll; given less, the body scrolls.
int DesktopModalDialog::heightForWidth(int width) const
{
    const QWidget *holder = m_body->widget();
    return chromeHeight(width) + widgetHeight(holder, width);
}

void DesktopModalDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scope is in no layout, so it has to be fitted to the dialog by hand on every resize.
    m_scope->setGeometry(rect());
}

// Only listens: the base class answers false, so the events still reach the surface and the
// holder.
bool DesktopModalDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_surface && event->type() == QEvent::Resize) {
        placeClose();
    }
    // The scroll area keeps its content's changes to itself; the dialog's own height follows them,
    // or a form that filled in after it was shown would scroll in a dialog sized for its first look.
    if (event->type() == QEvent::LayoutRequest && watched == m_body->widget()) {
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopModalDialog::placeClose()
{
    // On a surface 600 wide, a control of 48 goes to x = 600 - 48 - 4 = 548, leaving 4 to the
    // right edge and 4 above.
    m_close->move(m_surface->width() - m_close->width() - 4, 4);
    // The header covers the same corner, and a control below it would be hidden from clicks.
    m_close->raise();
}
