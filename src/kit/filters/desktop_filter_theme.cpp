/*
 * Applies compact sizes to the widgets of a region and keeps doing so as widgets are added, by
 * listening for Qt's ChildPolished events. The constructor adopts the existing child tree and puts
 * an event filter on each widget in it. Later additions directly below the theme arrive in
 * event(), deeper ones in eventFilter(), and both lead through adoptPolished and adopt to style.
 */
#include "kit/filters/desktop_filter_theme.h"

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int controlHeight = 32;
constexpr int buttonMinimumWidth = 64;
constexpr int buttonPadding = 15;
constexpr int iconButtonBox = 32;
constexpr int segmentTextSize = 14;

// Icon buttons that belong to a control (clear marks, tag removers) keep the control's own sizes.
bool partOfControl(const QWidget *widget)
{
    // The walk starts at the parent and ends at the nearest theme, so a control that encloses the
    // whole region does not count.
    for (const QWidget *up = widget->parentWidget(); up && !qobject_cast<const DesktopFilterTheme *>(up);
         up = up->parentWidget()) {
        if (qobject_cast<const DesktopTextInput *>(up) || qobject_cast<const DesktopSelectInput *>(up) ||
            qobject_cast<const DesktopSelectChip *>(up)) {
            return true;
        }
    }
    return false;
}

} // namespace

DesktopFilterTheme::DesktopFilterTheme(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    setObjectName(QStringLiteral("desktop-filter-theme"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) {
        layout->addWidget(child);
        // Adopting comes after addWidget has made the child a descendant of this theme, which is
        // what eventFilter checks before it passes the look on.
        adopt(child);
    }
}

bool DesktopFilterTheme::covers(const QWidget *widget)
{
    // The walk starts at the widget itself, so a theme covers itself; a null widget gives false.
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (qobject_cast<const DesktopFilterTheme *>(up)) {
            return true;
        }
    }
    return false;
}

bool DesktopFilterTheme::event(QEvent *event)
{
    if (event->type() == QEvent::ChildPolished) {
        adoptPolished(event);
    }
    return QWidget::event(event);
}

bool DesktopFilterTheme::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildPolished) {
        // A widget moved out of the region no longer passes the look on.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && !isAncestorOf(widget)) {
            // The filter is dropped lazily, at the first ChildPolished after the move.
            // isAncestorOf is also false across windows, so a popup or dialog parented inside the
            // region stops being followed in the same way.
            widget->removeEventFilter(this);
        } else {
            adoptPolished(event);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopFilterTheme::adoptPolished(QEvent *event)
{
    // A widget is polished once it is complete, so its own kind is known by then.
    if (auto *widget = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
        adopt(widget);
    }
}

void DesktopFilterTheme::adopt(QWidget *root)
{
    // The root is styled together with its descendants at every depth, because a subtree may have
    // been assembled before it joined the region.
    QList<QWidget *> widgets{root};
    widgets += root->findChildren<QWidget *>();
    for (QWidget *widget : std::as_const(widgets)) {
        // Installing again moves the filter to the front; it never runs twice per event.
        widget->installEventFilter(this);
        style(widget);
    }
}

void DesktopFilterTheme::style(QWidget *widget)
{
    if (auto *button = qobject_cast<DesktopButton *>(widget)) {
        // expandedTo takes the larger value per dimension, so sizes only grow: a minimum of 80 by
        // 28 becomes 80 by 32 and keeps its extra width.
        const QSize minimum =
            button->minimumButtonSize().expandedTo(QSize(buttonMinimumWidth, controlHeight));
        // A widget can pass through here many times, once for each adoption of it or of a widget
        // above it. Comparing before setting, here and in the branches below, makes the repeats
        // change nothing.
        if (minimum != button->minimumButtonSize()) {
            button->setMinimumButtonSize(minimum);
        }
        if (button->horizontalPadding() != buttonPadding) {
            button->setHorizontalPadding(buttonPadding);
        }
    } else if (auto *iconButton = qobject_cast<DesktopIconButton *>(widget)) {
        if (!partOfControl(iconButton) && iconButton->boxSize() != iconButtonBox) {
            iconButton->setBoxSize(iconButtonBox);
        }
    } else if (auto *segment = qobject_cast<DesktopSegmentButton *>(widget)) {
        if (segment->font().pixelSize() != segmentTextSize) {
            segment->setFont(DesktopThemeFonts::font(segmentTextSize));
        }
    } else if (auto *input = qobject_cast<DesktopTextInput *>(widget)) {
        // Inputs with more than one line keep their own height.
        if (input->maxLines() == 1 && input->minimumBoxHeight() != controlHeight) {
            input->setMinimumBoxHeight(controlHeight);
        }
    }
}
