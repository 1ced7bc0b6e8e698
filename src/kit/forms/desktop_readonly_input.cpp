/*
 * Shows a value that cannot be edited in an input-shaped box, with a placeholder while the value
 * is empty. The outer widget paints the box and holds the value, placeholder and style, while an
 * inner label fits the text to its width. The label keeps the whole string apart from the one it
 * displays, so each resize can choose afresh between whole and elided text. It also reports the
 * height its text needs at a given width, from which the layout sizes the box.
 */
#include "kit/forms/desktop_readonly_input.h"

#include "kit/layout/desktop_text_wrap.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace {

// The text of an input: one that wraps shows the whole value over as many lines as it needs, or,
// when a piece of it is longer than the line (a code, a link), one line cut with an ellipsis; a
// one-line input cuts a value longer than its box with an ellipsis. The whole value is in the
// input's tooltip either way, and a long value never widens the input past its column.
class ValueLabel final : public QLabel
{
public:
    ValueLabel(QWidget *parent, bool wraps)
        : QLabel(parent)
        , m_wraps(wraps)
    {
        setWordWrap(wraps);
    }

    void setWholeText(const QString &text)
    {
        m_whole = text;
        setText(text);
        // Until the label has been given a size, width() is only a default and would cut the text
        // at a meaningless place; resizeEvent() fits it later.
        if (testAttribute(Qt::WA_Resized)) {
            showFor(width());
        }
    }

    int heightForWidth(int width) const override
    {
        const QFontMetrics metrics(font());
        if (!m_wraps || !desktopTextWrapsWithin(m_whole, metrics, width)) {
            return metrics.height();
        }
        // The base class measures the displayed text, which may be a line elided for an earlier
        // width. Its answer holds only while the whole value is displayed; otherwise the whole
        // value is measured below.
        if (text() == m_whole) {
            return QLabel::heightForWidth(width);
        }
        // The rectangle is tall enough not to limit the lines, and its width is kept at one pixel
        // or more.
        return metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, m_whole)
            .height();
    }

    // A long piece is cut rather than widening the input.
    QSize minimumSizeHint() const override { return QSize(0, QFontMetrics(font()).height()); }
    QSize sizeHint() const override
    {
        if (m_wraps || text() == m_whole) {
            return QLabel::sizeHint();
        }
        // A cut one-line label still asks for the width of its whole value; a hint taken from the
        // elided text would keep it narrow when room becomes available.
        const QMargins margins = contentsMargins();
        return QSize(QFontMetrics(font()).horizontalAdvance(m_whole) + margins.left() + margins.right(),
                     QLabel::sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        showFor(width());
    }

private:
    void showFor(int width)
    {
        const QFontMetrics metrics(font());
        // On one line, a value 120 pixels wide is shown whole at a width of 120 and cut at 119.
        const bool whole = m_wraps ? desktopTextWrapsWithin(m_whole, metrics, width)
                                   : metrics.horizontalAdvance(m_whole) <= width;
        const QString shown = whole ? m_whole : metrics.elidedText(m_whole, Qt::ElideRight, width);
        // A new text invalidates the label's size hint and this runs during a resize, so the text
        // is touched only when the outcome differs.
        if (text() != shown) {
            setText(shown);
        }
    }

    QString m_whole;
    bool m_wraps;
};

} // namespace

DesktopReadonlyInput::DesktopReadonlyInput(const QString &value, const QString &placeholder, QWidget *parent)
    : DesktopReadonlyInput(value, placeholder,
                           Style{1, Qt::AlignLeft, DesktopPalette::secondaryText, DesktopPalette::border, 32},
                           parent)
{}

DesktopReadonlyInput::DesktopReadonlyInput(const QString &value, const QString &placeholder,
                                           const Style &style, QWidget *parent)
    : QWidget(parent)
    , m_placeholder(placeholder)
    , m_style(style)
    , m_label(new ValueLabel(this, style.maxLines > 1))
{
    setObjectName(QStringLiteral("desktop-readonly-input"));
    if (!m_style.textColor.isValid()) {
        m_style.textColor = DesktopPalette::secondaryText;
    }
    // A fully transparent colour is still valid, so it passes this check and makes paintEvent()
    // leave out the outline.
    if (!m_style.borderColor.isValid()) {
        m_style.borderColor = DesktopPalette::border;
    }
    setMinimumHeight(m_style.minHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_label->setObjectName(QStringLiteral("desktop-readonly-input-text"));
    // Without this the label would detect markup in a value and render it instead of showing it
    // literally.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(DesktopThemeFonts::font(14));
    m_label->setAlignment(m_style.alignment | Qt::AlignVCenter);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, m_style.textColor);
    m_label->setPalette(palette);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(11, 4, 11, 4);
    layout->addWidget(m_label);
    setValue(value);
}

void DesktopReadonlyInput::setValue(const QString &value)
{
    m_value = value;
    showText();
    // Only a real value can be selected, so the placeholder cannot be copied as if it were one.
    m_label->setTextInteractionFlags(value.isEmpty() ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
    setDesktopPlainToolTip(this, value);
}

void DesktopReadonlyInput::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    showText();
}

QString DesktopReadonlyInput::shownText() const
{
    return m_value.isEmpty() ? m_placeholder : m_value;
}

void DesktopReadonlyInput::showText()
{
    // The cast holds because the constructor creates m_label as a ValueLabel, a class the header
    // cannot name.
    static_cast<ValueLabel *>(m_label)->setWholeText(shownText());
}

void DesktopReadonlyInput::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_style.borderColor.alpha() > 0 ? QPen(m_style.borderColor, 1) : QPen(Qt::NoPen));
    painter.setBrush(DesktopPalette::disabledFill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
