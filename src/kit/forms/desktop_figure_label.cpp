/*
 * Keeps a label's drawing and tooltip in step with whether its text fits. isElided is computed
 * afresh from font, text and width, and both paintEvent and refreshToolTip rely on it. Text goes
 * in through setFigure, which updates the tooltip along with it.
 */
#include "kit/forms/desktop_figure_label.h"

#include "kit/style/desktop_plain_tool_tip.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>

DesktopFigureLabel::DesktopFigureLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void DesktopFigureLabel::setFigure(const QString &text)
{
    if (QLabel::text() != text) {
        setText(text);
    }
    refreshToolTip();
}

bool DesktopFigureLabel::isElided() const
{
    // The margin counts on both sides: a 100-pixel contents width with margin 4 leaves 92, so a
    // 92-pixel text fits and a 93-pixel one is elided.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

void DesktopFigureLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

void DesktopFigureLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refreshToolTip();
}

void DesktopFigureLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // Another font changes the text's measured width without any resize, so the tooltip is decided
    // again.
    if (event->type() == QEvent::FontChange) {
        refreshToolTip();
    }
}

void DesktopFigureLabel::refreshToolTip()
{
    setDesktopPlainToolTip(this, isElided() ? text() : QString());
}
