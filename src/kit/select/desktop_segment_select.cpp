/*
 * Draws a row of text buttons of which at most one value is chosen, and stacks them in a column
 * when the widget is too narrow. A click goes from the button to the owner's action and changes
 * nothing here; the owner answers with setValue, which marks the matching button. The estimated
 * label width decides between row and column both in isStacked and in heightForWidth, so the
 * height given to the layout fits what place does on each resize.
 */
#include "kit/select/desktop_segment_select.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {
constexpr int segmentHeight = 32;
constexpr int segmentMinWidth = 64;
} // namespace

DesktopSegmentButton::DesktopSegmentButton(const QString &value, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
{
    setObjectName(QStringLiteral("desktop-segment-") + value);
    setText(label);
    setAccessibleName(label);
    setFont(DesktopThemeFonts::font(14));
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse colour
    // in paintEvent relies on.
    setAttribute(Qt::WA_Hover);
}

void DesktopSegmentButton::setSelected(bool selected)
{
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    // paintEvent reads m_selected, so the new state shows only after a repaint.
    update();
}

QSize DesktopSegmentButton::sizeHint() const
{
    // A label 30 pixels wide would give 54 and is raised to 64; one of 60 pixels gives 84.
    return QSize(qMax(segmentMinWidth, QFontMetrics(font()).horizontalAdvance(text()) + 24), segmentHeight);
}

void DesktopSegmentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the outline on whole
    // pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? DesktopPalette::accent : DesktopPalette::disabledText);
    } else {
        painter.setPen(QPen(hasFocus() && isEnabled() ? DesktopPalette::accent : DesktopPalette::border, 1));
        painter.setBrush(isEnabled() ? DesktopPalette::white : DesktopPalette::disabledFill);
    }
    painter.drawRoundedRect(box, 4, 4);
    QColor color = m_selected ? DesktopPalette::white : DesktopPalette::regularText;
    // Disabled is tested before hover, so a disabled segment does not turn accent under the
    // pointer. A selected one keeps its white text in both cases.
    if (!isEnabled() && !m_selected) {
        color = DesktopPalette::disabledText;
    } else if (!m_selected && underMouse()) {
        color = DesktopPalette::accent;
    }
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

DesktopSegmentSelect::DesktopSegmentSelect(const QList<Segment> &segments, QWidget *parent)
    : QWidget(parent)
    , m_segments(segments)
{
    setObjectName(QStringLiteral("desktop-segment-select"));
    for (const Segment &segment : segments) {
        auto *button = new DesktopSegmentButton(segment.first, segment.second, this);
        // Copied for the lambda, which outlives the loop's reference to the segment.
        const QString value = segment.first;
        connect(button, &QAbstractButton::clicked, this, [this, value] {
            if (m_enabled && value != m_value && m_onChanged) {
                m_onChanged(value);
            }
        });
        m_buttons.append(button);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this flag the layout would not ask for heightForWidth, and a stacked column would
    // get the height of one row.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setValue(QString());
}

void DesktopSegmentSelect::setValue(const QString &value)
{
    m_value = value;
    for (DesktopSegmentButton *button : std::as_const(m_buttons)) {
        // An empty value selects nothing, even if a segment has an empty value of its own.
        button->setSelected(!value.isEmpty() && button->value() == value);
    }
}

void DesktopSegmentSelect::setOnChanged(std::function<void(const QString &)> action)
{
    m_onChanged = std::move(action);
}

void DesktopSegmentSelect::setSelectEnabled(bool enabled)
{
    m_enabled = enabled;
    for (DesktopSegmentButton *button : std::as_const(m_buttons)) {
        button->setEnabled(enabled);
    }
}

int DesktopSegmentSelect::estimatedWidth() const
{
    const qreal scale = DesktopThemeFonts::textScaleFactor();
    qreal width = 0;
    for (const Segment &segment : m_segments) {
        // Counted from characters, not measured: labels of 2 and 3 characters at scale 1 give 52 +
        // 66 = 118.
        width += segment.second.size() * 14 * scale + 24;
    }
    return int(std::ceil(width));
}

bool DesktopSegmentSelect::isStacked() const
{
    return width() < estimatedWidth();
}

QSize DesktopSegmentSelect::sizeHint() const
{
    return QSize(estimatedWidth(), segmentHeight);
}

QSize DesktopSegmentSelect::minimumSizeHint() const
{
    return QSize(segmentMinWidth, segmentHeight);
}

bool DesktopSegmentSelect::hasHeightForWidth() const
{
    return true;
}

int DesktopSegmentSelect::heightForWidth(int width) const
{
    if (width >= estimatedWidth() || m_buttons.isEmpty()) {
        return segmentHeight;
    }
    // Gaps lie only between buttons: three of them need 3 * 32 + 2 * 8 = 112.
    return int(m_buttons.size()) * segmentHeight + int(m_buttons.size() - 1) * spacing;
}

void DesktopSegmentSelect::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void DesktopSegmentSelect::place()
{
    const bool stacked = isStacked();
    int x = 0;
    int y = 0;
    for (DesktopSegmentButton *button : std::as_const(m_buttons)) {
        const int buttonWidth = button->sizeHint().width();
        if (stacked) {
            // The minimum is applied last, so in a widget 50 wide the button is still 64 wide.
            button->setGeometry(0, y, qMax(segmentMinWidth, qMin(width(), buttonWidth)), segmentHeight);
            y += segmentHeight + spacing;
        } else {
            button->setGeometry(x, 0, buttonWidth, segmentHeight);
            // Row buttons touch each other; spacing counts only in the stacked column.
            x += buttonWidth;
        }
    }
    updateGeometry();
}
