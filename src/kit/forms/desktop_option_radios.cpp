/*
 * Paints round radios with labels and lays them out in a row that mirrors a value held by the
 * owner. The row compares the given options with the current value to decide which radios it
 * needs, and rebuild() turns that list into child widgets. A click travels from a radio to the
 * owner's callback and leaves the stored value alone, so the dot moves once the owner calls
 * setValue(). That setter only flips the chosen flags when the set of radios stays the same, and
 * replaces the whole row otherwise.
 */
#include "kit/forms/desktop_option_radios.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>

namespace {

constexpr int circle = 14;
constexpr int labelGap = 8;

} // namespace

DesktopOptionRadio::DesktopOptionRadio(const QString &value, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
{
    setText(label);
    setAccessibleName(label);
    // The button's own checked state stays out of use, so a click cannot flip it; the dot follows
    // m_chosen, which setChosen() writes.
    setCheckable(false);
    setFont(DesktopThemeFonts::font(14));
    setFocusPolicy(Qt::StrongFocus);
}

void DesktopOptionRadio::setChosen(bool chosen)
{
    if (m_chosen != chosen) {
        m_chosen = chosen;
        update();
    }
}

QSize DesktopOptionRadio::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A label 40 pixels wide asks for 14 + 8 + 40 + 2 = 64 pixels; paintEvent() starts the text at
    // 22, which leaves the label its width and two spare pixels.
    return QSize(circle + labelGap + metrics.horizontalAdvance(text()) + 2,
                 std::max(32, metrics.height() + 4));
}

void DesktopOptionRadio::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // The half pixels put the one-pixel pen on pixel centres. At a height of 32 the ring starts at
    // y 9.5 and is 13 high, so with its pen it covers the 14 pixels from 9 to 23.
    const QRectF ring(1.5, (height() - circle) / 2.0 + 0.5, circle - 1, circle - 1);
    QColor ringColor = m_chosen ? DesktopPalette::accent : DesktopPalette::border;
    QColor fill = DesktopPalette::white;
    if (!enabled) {
        ringColor = DesktopPalette::disabledBorder;
        fill = DesktopPalette::disabledFill;
    } else if (hasFocus() || underMouse()) {
        ringColor = DesktopPalette::accent;
    }
    painter.setPen(QPen(ringColor, 1));
    painter.setBrush(m_chosen && enabled ? DesktopPalette::accent : fill);
    painter.drawEllipse(ring);
    if (m_chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(enabled ? DesktopPalette::white : DesktopPalette::disabledText);
        painter.drawEllipse(ring.center(), 2.5, 2.5);
    }
    QColor textColor = DesktopPalette::regularText;
    if (!enabled) {
        textColor = DesktopPalette::disabledText;
    } else if (m_chosen) {
        textColor = DesktopPalette::accent;
    }
    painter.setPen(textColor);
    painter.setFont(font());
    const QRect textRect(circle + labelGap, 0, width() - circle - labelGap, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

DesktopOptionRadios::DesktopOptionRadios(const QList<Option> &options, const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_value(value)
    , m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("desktop-option-radios"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(24);
    // rebuild() names the new radios itself; the connection below covers the owner giving this
    // widget another object name later.
    rebuild();
    connect(this, &QObject::objectNameChanged, this, &DesktopOptionRadios::renameRadios);
}

void DesktopOptionRadios::renameRadios()
{
    for (DesktopOptionRadio *radio : std::as_const(m_radios)) {
        radio->setObjectName(
            objectName() + QLatin1Char('-') +
            (radio->optionValue().isEmpty() ? QStringLiteral("blank") : radio->optionValue()));
    }
}

void DesktopOptionRadios::setValue(const QString &value)
{
    if (m_value == value) {
        return;
    }
    // Worked out before m_value changes: shownOptions() still reflects the old value, so an equal
    // size means that value added no extra radio. With options a and b, going from a to b keeps
    // the radios, while a to x or x to a adds or drops one and needs a rebuild.
    const bool sameRadios = shownOptions().size() == m_options.size() &&
                            std::any_of(m_options.cbegin(), m_options.cend(),
                                        [&value](const Option &option) { return option.first == value; });
    m_value = value;
    if (sameRadios && m_radios.size() == m_options.size()) {
        for (DesktopOptionRadio *radio : std::as_const(m_radios)) {
            radio->setChosen(radio->optionValue() == m_value);
        }
        return;
    }
    rebuild();
}

void DesktopOptionRadios::setBlankLabel(const QString &label)
{
    if (m_blankLabel == label) {
        return;
    }
    m_blankLabel = label;
    // Only an appended radio can carry the blank label, so a row without one is left as it is.
    if (shownOptions().size() != m_options.size()) {
        rebuild();
    }
}

void DesktopOptionRadios::setEmptyChoosesNone(bool none)
{
    if (m_emptyChoosesNone == none) {
        return;
    }
    m_emptyChoosesNone = none;
    rebuild();
}

void DesktopOptionRadios::setOnChanged(ChangeCallback onChanged)
{
    m_onChanged = std::move(onChanged);
    // Existing radios follow the callback at once; rebuild() applies the same two settings to the
    // radios it creates later.
    for (DesktopOptionRadio *radio : std::as_const(m_radios)) {
        radio->setEnabled(bool(m_onChanged));
        radio->setCursor(m_onChanged ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

QList<DesktopOptionRadios::Option> DesktopOptionRadios::shownOptions() const
{
    QList<Option> shown = m_options;
    const bool known = std::any_of(m_options.cbegin(), m_options.cend(),
                                   [this](const Option &option) { return option.first == m_value; });
    if (!known && !(m_emptyChoosesNone && m_value.isEmpty())) {
        shown.append({m_value, m_value.isEmpty() ? m_blankLabel : m_value});
    }
    return shown;
}

void DesktopOptionRadios::rebuild()
{
    for (DesktopOptionRadio *radio : std::as_const(m_radios)) {
        m_layout->removeWidget(radio);
        // Gone from sight at once: until its deferred deletion it would still paint over the new row.
        radio->hide();
        // Deletion waits for the event loop because a rebuild can start inside a radio's own
        // click, when the owner's callback answers with setValue().
        radio->deleteLater();
    }
    m_radios.clear();
    // The radios have already left the layout, so this removes the trailing stretch; kept, it
    // would push the new radios away from the left edge.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item;
    }
    const QList<Option> shown = shownOptions();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto *radio = new DesktopOptionRadio(shown[i].first, shown[i].second, this);
        radio->setChosen(shown[i].first == m_value);
        radio->setEnabled(bool(m_onChanged));
        radio->setCursor(m_onChanged ? Qt::PointingHandCursor : Qt::ArrowCursor);
        const QString value = shown[i].first;
        connect(radio, &QAbstractButton::clicked, this, [this, value] {
            // A radio of no value stands for a blank stored code; choosing it changes nothing.
            if (m_onChanged && !value.isEmpty()) {
                // The copy keeps the callable alive while it runs, even if it replaces m_onChanged
                // through setOnChanged().
                const ChangeCallback report = m_onChanged;
                report(value);
            }
        });
        m_layout->addWidget(radio);
        m_radios.append(radio);
    }
    m_layout->addStretch(1);
    renameRadios();
}
