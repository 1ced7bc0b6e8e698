/*
 * A number box that lays two small buttons over a text input and steps its text in decimal
 * arithmetic. The input's text is the value itself: no parsed number is kept, so a step parses the
 * text, computes, writes the result back and emits `changed`. A second, read-only input shares the
 * layout and takes the place of the first while a read-only value is set. The buttons are outside
 * the layout: `placeButtons` positions them on each resize, and `refreshButtons` sets their
 * enabled state and keeps them on top.
 */
#include "kit/forms/desktop_number_stepper.h"

#include "core/decimal.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace {

constexpr int buttonWidth = 30;

// A flat, hand-painted button that draws border lines only on the edges it is given. It takes no
// focus, so a click leaves the cursor in the input.
class StepButton final : public QAbstractButton
{
public:
    StepButton(const QString &icon, const QString &toolTip, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
    {
        setDesktopPlainToolTip(this, toolTip);
        setAccessibleName(toolTip);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the mouse enters or leaves; the hover colour in
        // `paintEvent` depends on it.
        setAttribute(Qt::WA_Hover);
    }

    void setEdges(Qt::Edges edges) { m_edges = edges; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DesktopPalette::disabledFill);
        painter.setPen(DesktopPalette::border);
        if (m_edges & Qt::LeftEdge) {
            painter.drawLine(0, 0, 0, height());
        }
        if (m_edges & Qt::RightEdge) {
            painter.drawLine(width() - 1, 0, width() - 1, height());
        }
        if (m_edges & Qt::TopEdge) {
            painter.drawLine(0, 0, width(), 0);
        }
        QColor color = DesktopPalette::secondaryText;
        // Checked before the hover, so that a disabled button stays grey under the mouse.
        if (!isEnabled()) {
            color = DesktopPalette::disabledText;
        } else if (underMouse()) {
            color = DesktopPalette::accent;
        }
        // The icon leaves at least a pixel above and below: an arrow button 15 pixels high gets an
        // icon of 13, a side button 30 pixels high the full 16.
        const int size = qMin(16, height() - 2);
        DesktopIconEngine::paintIcon(
            &painter, QRectF((width() - size) / 2.0, (height() - size) / 2.0, size, size), m_icon, color);
    }

private:
    QString m_icon;
    Qt::Edges m_edges;
};

// Accepts only the digits 0 to 9, so a sign, a decimal point or a full-width digit fails. Empty
// text passes.
bool digitsOnly(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

} // namespace

DesktopNumberStepper::DesktopNumberStepper(const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_input(new DesktopTextInput(1, this))
    , m_readonly(new DesktopReadonlyInput(QString(), QStringLiteral("-"),
                                          DesktopReadonlyInput::Style{1, Qt::AlignHCenter,
                                                                      DesktopPalette::secondaryText,
                                                                      DesktopPalette::border, 32},
                                          this))
{
    setObjectName(QStringLiteral("desktop-number-stepper"));
    const QString increaseTip = QStringLiteral("增加") + options.subject;
    const QString decreaseTip = QStringLiteral("减少") + options.subject;
    auto *increase = new StepButton(
        options.sideButtons ? QStringLiteral("add") : QStringLiteral("keyboard_arrow_up"), increaseTip, this);
    auto *decrease =
        new StepButton(options.sideButtons ? QStringLiteral("remove") : QStringLiteral("keyboard_arrow_down"),
                       decreaseTip, this);
    increase->setObjectName(QStringLiteral("desktop-stepper-increase"));
    decrease->setObjectName(QStringLiteral("desktop-stepper-decrease"));
    // The lines face the input: side buttons need one each, while stacked arrows share the left
    // line and the lower one adds the line between them.
    if (options.sideButtons) {
        decrease->setEdges(Qt::RightEdge);
        increase->setEdges(Qt::LeftEdge);
    } else {
        increase->setEdges(Qt::LeftEdge);
        decrease->setEdges(Qt::LeftEdge | Qt::TopEdge);
    }
    m_increase = increase;
    m_decrease = decrease;
    connect(m_increase, &QAbstractButton::clicked, this, [this] { step(+1); });
    connect(m_decrease, &QAbstractButton::clicked, this, [this] { step(-1); });

    m_input->setMarksChanged(true);
    m_input->setTextAlignment(Qt::AlignHCenter);
    // Keeps the text 20 pixels clear of a button. Side buttons need this at both ends, which also
    // keeps the centred text in the middle.
    m_input->lineEdit()->setTextMargins(options.sideButtons ? buttonWidth - 10 : 0, 0, buttonWidth - 10, 0);
    // With decimals no filter is set here, so the text may be unparsable; `step` copes with that.
    if (options.decimals == 0) {
        m_input->setInputFilter([](const QString &text) { return text.isEmpty() || digitsOnly(text); });
    }
    connect(m_input, &DesktopTextInput::textEdited, this, &DesktopNumberStepper::changed);
    m_readonly->hide();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_input);
    layout->addWidget(m_readonly);
    if (options.width) {
        setFixedWidth(*options.width);
    }
    setSizePolicy(options.width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(32);
    refreshButtons();
}

QString DesktopNumberStepper::text() const
{
    return m_input->text();
}

void DesktopNumberStepper::setText(const QString &text)
{
    m_input->setText(text);
}

void DesktopNumberStepper::setStepperEnabled(bool enabled)
{
    m_enabled = enabled;
    m_input->setEnabled(enabled);
    refreshButtons();
}

// A set but empty value still switches to the read-only input; only an unset one brings the
// editable input back. The text in the editable input is left as it was.
void DesktopNumberStepper::setReadonlyValue(const std::optional<QString> &value)
{
    m_readonlyValue = value;
    m_input->setVisible(!value);
    m_readonly->setVisible(bool(value));
    m_readonly->setValue(value.value_or(QString()));
    refreshButtons();
}

void DesktopNumberStepper::setInputKey(const QString &key)
{
    m_input->setFieldKey(key);
}

void DesktopNumberStepper::refreshButtons()
{
    // Side buttons rest while a read-only value is shown; the arrow strip follows the enabled flag only.
    const bool active = m_enabled && (!m_options.sideButtons || !m_readonlyValue);
    m_increase->setEnabled(active);
    m_decrease->setEnabled(active);
    // The buttons overlap the inputs, which are their siblings, and would be covered if one of
    // those were higher in the stacking order.
    m_increase->raise();
    m_decrease->raise();
}

void DesktopNumberStepper::step(int direction)
{
    // The same condition as in `refreshButtons`; the two have to change together.
    if (!m_enabled || (m_options.sideButtons && m_readonlyValue)) {
        return;
    }
    // Empty or unparsable text counts as zero and an unparsable step as 1, so an increase on an
    // empty box with a step of 1 gives 1.
    const Decimal current = Decimal::parse(m_input->text().trimmed()).value_or(Decimal());
    const Decimal stepSize = Decimal::parse(m_options.step.trimmed()).value_or(Decimal(1));
    Decimal next = current + stepSize * Decimal(direction);
    // Zero is the fixed lower bound: 0.5 less a step of 1 becomes 0, not -0.5. The upper bound
    // applies only if given: 9.5 plus 1 with a maximum of 10 becomes 10.
    if (next.isNegative()) {
        next = Decimal();
    }
    if (m_options.max && next > Decimal(*m_options.max)) {
        next = Decimal(*m_options.max);
    }
    const QString text = next.toFixed(m_options.decimals);
    m_input->setText(text);
    // Emitted after the text is written, so a slot that reads `text()` finds the new value. It is
    // also emitted when a bound leaves the value unchanged.
    emit changed(text);
}

void DesktopNumberStepper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void DesktopNumberStepper::placeButtons()
{
    // The one-pixel inset leaves the input's border visible: at width 120 the right button starts
    // at 120 - 30 - 1 = 89 and ends before the last column.
    if (m_options.sideButtons) {
        m_decrease->setGeometry(1, 1, buttonWidth, height() - 2);
        m_increase->setGeometry(width() - buttonWidth - 1, 1, buttonWidth, height() - 2);
    } else {
        // At height 32 both arrows are 15 pixels high, starting at 1 and 16. At an odd height the
        // lower one takes the extra pixel, so no gap opens between them.
        const int half = (height() - 2) / 2;
        m_increase->setGeometry(width() - buttonWidth - 1, 1, buttonWidth, half);
        m_decrease->setGeometry(width() - buttonWidth - 1, 1 + half, buttonWidth, height() - 2 - half);
    }
    refreshButtons();
}
