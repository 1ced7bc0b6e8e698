/*
 * Shows short messages that slide and fade in at the top of a window and leave by themselves.
 * DesktopToast::show() finds or makes the window's ToastStack through a static map; the stack adds
 * a ToastMotion, which animates a ToastBox that paints the message. The stack places its toasts
 * again when one comes or goes, when the window is resized and when its own stacking order
 * changes, and it deletes itself after the last one. Bands are registered separately and decide
 * where the first toast rests.
 */
#include "kit/feedback/desktop_toast.h"

#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace {

constexpr int topMargin = 24;
constexpr int toastGap = 16;
// Between the first toast and a dialog under it.
constexpr int clearanceGap = 8;
constexpr int sideMargin = 24;
constexpr int iconSize = 16;
constexpr int iconGap = 8;
constexpr int paddingX = 16;
constexpr int paddingY = 10;
constexpr int fadeMs = 300;
constexpr int slideMs = 400;

class ToastStack;
// Lets calls from different widgets of one window find the same stack. The map is made on first
// use, and a stack enters itself in its constructor.
QHash<QWidget *, ToastStack *> &stacks()
{
    static QHash<QWidget *, ToastStack *> map;
    return map;
}

// The guarded pointers turn null when a band is destroyed, so a band need not be taken out by
// hand.
QList<QPointer<QWidget>> &bands()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

// The shown band of the window, if it names one.
QWidget *bandOf(const QWidget *window)
{
    for (const QPointer<QWidget> &band : std::as_const(bands())) {
        // A band may stay registered while its page is hidden, as only a visible one counts. Of
        // several visible in one window, the one registered first is used.
        if (band && band->window() == window && band->isVisible()) {
            return band;
        }
    }
    return nullptr;
}

// The height of a toast of one line.
int oneLineHeight()
{
    // A font 20 high gives 20 + 2 * 10 = 40; a font lower than the icon gives 16 + 20 = 36.
    return qMax(QFontMetrics(DesktopThemeFonts::font(14)).height(), iconSize) + paddingY * 2;
}

// Where the window's first toast of this height rests: in the middle of the window's band, or the
// margin below the top.
int firstToastTop(const QWidget *window, int height)
{
    if (const QWidget *band = bandOf(window)) {
        // A band 60 high at y 10 places a toast of 40 at 10 + 10 = 20. A toast taller than its
        // band sticks out on both sides, and the limit of 0 keeps its top inside the window.
        // mapTo() needs the window to be the band's ancestor, which bandOf() has checked.
        return qMax(0, band->mapTo(window, QPoint(0, 0)).y() + (band->height() - height) / 2);
    }
    return topMargin;
}

// The frame of the window's top dialog, in the window's coordinates; empty while none is open.
QRect topDialogFrame(const QWidget *window)
{
    const DesktopModalStack *modal = DesktopModalStack::existingFor(window);
    const DesktopModalRoute *route = modal ? modal->topRoute() : nullptr;
    const QWidget *content = route ? route->content() : nullptr;
    if (!content || !content->isVisible()) {
        // A null rectangle intersects nothing, so relayout() needs no test for a missing dialog.
        return {};
    }
    return {content->mapTo(window, QPoint(0, 0)), content->size()};
}

// The box of one message; it paints itself at the opacity of its motion.
class ToastBox final : public QWidget
{
public:
    ToastBox(const QString &message, DesktopToastType type, QWidget *parent)
        : QWidget(parent)
        , m_message(message)
        , m_tone(desktopToastTone(type))
    {
        setObjectName(QStringLiteral("desktop-toast"));
        setFont(DesktopThemeFonts::font(14));
        setProperty("toastType", int(type));
    }

    QSize sizeFor(int availableWidth) const
    {
        const QFontMetrics metrics(font());
        const int chrome = paddingX * 2 + iconSize + iconGap;
        // The text gets its width on one line, plus one pixel, up to the room beside the icon and
        // paddings. These take 56, so 352 available leaves at most 296. The floor of 40 keeps the
        // width positive in a very narrow window.
        const int textWidth =
            qMin(metrics.horizontalAdvance(m_message) + 1, qMax(40, availableWidth - chrome));
        // The tall rectangle leaves the text free to wrap into as many lines as it needs.
        const QRect text = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, m_message);
        return QSize(textWidth + chrome, qMax(text.height(), iconSize) + paddingY * 2);
    }

    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

    const DesktopToastTone &tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_tone.border, 1));
        painter.setBrush(m_tone.background);
        // Moving in by half a pixel puts the one-pixel border on whole pixels and keeps it from
        // being cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QFontMetrics metrics(font());
        // Centres the icon on the height of one line, so beside a longer message it stays with the
        // first line. A font 20 high puts it at 10 + 2 = 12.
        const int lineTop = paddingY + qMax(0, (metrics.height() - iconSize) / 2);
        DesktopIconEngine::paintIcon(&painter, QRectF(paddingX, lineTop, iconSize, iconSize), m_tone.icon,
                                     m_tone.foreground);
        painter.setPen(m_tone.foreground);
        // Uses the same paddings as sizeFor(). The two must agree, or the text would wrap at
        // another width than the one its height was measured for.
        const QRect text(paddingX + iconSize + iconGap, paddingY, width() - paddingX * 2 - iconSize - iconGap,
                         height() - paddingY * 2);
        painter.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_message);
    }

private:
    QString m_message;
    DesktopToastTone m_tone;
    // Starts transparent, so the box does not show before the fade has delivered a value.
    qreal m_opacity = 0;
};

// One message on its way in, shown and out: it fades and slides; it is the live region that
// announces the toast once, with its kind.
class ToastMotion final : public QWidget
{
public:
    ToastMotion(const QString &message, DesktopToastType type, QWidget *parent)
        : QWidget(parent)
        , m_box(new ToastBox(message, type, this))
        , m_fade(new QVariantAnimation(this))
        , m_slide(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("desktop-toast-semantics"));
        setAccessibleName(m_box->tone().label + QStringLiteral("：") + message);
        setAccessibleDescription(QStringLiteral("live"));
        m_fade->setDuration(fadeMs);
        m_fade->setEasingCurve(QEasingCurve::OutCubic);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_slide->setDuration(slideMs);
        m_slide->setEasingCurve(QEasingCurve::OutCubic);
        // The slide is counted in toast heights: -1 is one full height above the resting place, 0
        // is the resting place.
        m_slide->setStartValue(-1.0);
        m_slide->setEndValue(0.0);
        QObject::connect(m_fade, &QVariantAnimation::valueChanged, m_box,
                         [this](const QVariant &value) { m_box->setOpacity(value.toReal()); });
        QObject::connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_slideValue = value.toReal();
            place();
        });
        // Started only after the connections are made, so no value is lost.
        m_fade->start();
        m_slide->start();
        new DesktopShadowCaster(this, shadow(), 8);
    }

    void startExit()
    {
        m_exiting = true;
        // An animation that is still running turns round from where it stands. One that has ended
        // needs a new start, and with the direction already backward it begins at its end value.
        // Played backward, the curve leaves slowly and then speeds up.
        m_fade->setDirection(QAbstractAnimation::Backward);
        m_slide->setDirection(QAbstractAnimation::Backward);
        if (m_fade->state() != QAbstractAnimation::Running) {
            m_fade->start();
        }
        if (m_slide->state() != QAbstractAnimation::Running) {
            m_slide->start();
        }
    }

    bool isExiting() const { return m_exiting; }

    // Places the toast at its resting rectangle, offset by its slide.
    void setResting(const QRect &resting)
    {
        m_resting = resting;
        place();
    }

    QSize sizeFor(int availableWidth) const { return m_box->sizeFor(availableWidth); }

private:
    static QList<DesktopShadowLayer> shadow()
    {
        QColor color = DesktopPalette::slate;
        color.setAlphaF(0.08f);
        return {{color, QPointF(0, 4), 12, 0}};
    }

    void place()
    {
        // A toast 40 high that rests at y 24 starts at 24 - 40 = -16 and moves down from there.
        setGeometry(m_resting.translated(0, int(m_slideValue * m_resting.height())));
        m_box->setGeometry(rect());
    }

    ToastBox *m_box;
    QVariantAnimation *m_fade;
    QVariantAnimation *m_slide;
    QRect m_resting;
    // A placement before the first animated value then already uses the raised starting position.
    qreal m_slideValue = -1;
    bool m_exiting = false;
};

// The toasts of one window: covers it, lets every pointer event through and owns the message timers.
class ToastStack final : public QWidget
{
public:
    explicit ToastStack(QWidget *window)
        : QWidget(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("desktop-toast-stack"));
        setDesktopAboveDialogs(this);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // A child widget does not follow its parent's size by itself; the filter sees the window's
        // resize events and adjusts the stack.
        window->installEventFilter(this);
        setGeometry(window->rect());
        stacks().insert(window, this);
    }

    // The window may itself be in destruction here, so its pointer serves only as a key.
    ~ToastStack() override { stacks().remove(m_window); }

    void add(const QString &message, DesktopToastType type)
    {
        auto *motion = new ToastMotion(message, type, this);
        m_messages.append(motion);
        show();
        raise();
        // Placed before it is shown, so the toast does not first appear at a default position.
        relayout();
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        motion->show();
        QPointer<ToastMotion> guard(motion);
        // With the stack as context, neither timer calls back once the stack is gone. The guard
        // covers a toast that is destroyed before its stack.
        QTimer::singleShot(DesktopToast::shownMs, Qt::PreciseTimer, this, [this, guard] {
            if (!guard) {
                return;
            }
            guard->startExit();
            // Started when the exit begins, so the toast is deleted shownMs plus leavingMs after
            // it was added, whether or not its animations have ended.
            QTimer::singleShot(DesktopToast::leavingMs, Qt::PreciseTimer, this,
                               [this, guard] { removeMessage(guard); });
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize) {
            setGeometry(m_window->rect());
            relayout();
        }
        return QWidget::eventFilter(watched, event);
    }

    bool event(QEvent *event) override
    {
        // A dialog pushed raises the stack over itself again: the toasts make way for its frame.
        if (event->type() == QEvent::ZOrderChange) {
            // relayout() moves toasts inside the stack and raises nothing, so it does not bring
            // this event about again.
            relayout();
        }
        return QWidget::event(event);
    }

private:
    void removeMessage(ToastMotion *motion)
    {
        m_messages.removeAll(motion);
        delete motion;
        if (m_messages.isEmpty()) {
            // The last message has left: the stack goes, a later toast makes a new one.
            stacks().remove(m_window);
            // Deferred, because this runs inside a timer callback that has the stack as its
            // context.
            deleteLater();
            return;
        }
        relayout();
    }

    void relayout()
    {
        const int available = qMax(0, width() - sideMargin * 2);
        const QRect dialog = topDialogFrame(m_window);
        int y = 0;
        bool first = true;
        for (ToastMotion *motion : std::as_const(m_messages)) {
            const QSize size = motion->sizeFor(available);
            if (first) {
                // Only the first toast is placed by the band or the top margin, using its own
                // height; the others follow from the one before.
                y = firstToastTop(m_window, size.height());
            }
            first = false;
            QRect resting((width() - size.width()) / 2, y, size.width(), size.height());
            // Dialogs start below the first toast; one that would still reach the dialog's title or
            // controls (a stack of several, a message of many lines) stands under the dialog.
            if (resting.intersects(dialog)) {
                // bottom() is the last row inside the rectangle, hence the + 1. A dialog at y 80
                // and 200 high has its bottom at 279, so the toast moves to 296.
                resting.moveTop(dialog.bottom() + 1 + toastGap);
            }
            motion->setResting(resting);
            // Continues from where this toast really stands, so after one has moved under the
            // dialog the later ones follow below it. A toast of 40 at y 24 puts the next at 80.
            y = resting.bottom() + 1 + toastGap;
        }
    }

    QWidget *m_window;
    // In order of arrival, with the oldest placed first.
    QList<ToastMotion *> m_messages;
};

} // namespace

void DesktopToast::show(QWidget *context, const QString &message, DesktopToastType type)
{
    const QString trimmed = message.trimmed();
    // The text is trimmed first, so a message of blanks alone shows nothing.
    if (trimmed.isEmpty() || !context) {
        return;
    }
    // Toasts belong to the top-level window, so callers from anywhere in it share one stack.
    QWidget *window = context->window();
    if (!window) {
        return;
    }
    ToastStack *stack = stacks().value(window);
    if (!stack) {
        stack = new ToastStack(window);
    }
    stack->add(trimmed, type);
}

void DesktopToast::showSuccess(QWidget *context, const QString &message)
{
    show(context, message, DesktopToastType::Success);
}

void DesktopToast::showError(QWidget *context, const QString &message)
{
    show(context, message, DesktopToastType::Error);
}

void DesktopToast::showWarning(QWidget *context, const QString &message)
{
    show(context, message, DesktopToastType::Warning);
}

void DesktopToast::showInfo(QWidget *context, const QString &message)
{
    show(context, message, DesktopToastType::Info);
}

void DesktopToast::setBand(QWidget *band)
{
    QList<QPointer<QWidget>> &known = bands();
    // Clears out bands that have been destroyed. A call with null does only this and leaves the
    // living ones registered.
    known.removeAll(nullptr);
    if (band && !known.contains(band)) {
        known.append(band);
    }
}

int DesktopToast::clearance(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    if (!window) {
        return 0;
    }
    // Assumes one toast of one line, whether or not any is up. Without a band and with a line
    // height of 40, the result is 24 + 40 + 8 = 72 from the window's top.
    const int height = oneLineHeight();
    return firstToastTop(window, height) + height + clearanceGap;
}

int DesktopToast::stackCount()
{
    // The map has one entry per window, so several toasts in the same window count once.
    return int(stacks().size());
}
