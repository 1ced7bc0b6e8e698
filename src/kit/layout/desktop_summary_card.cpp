/*
 * Shows a title, a caption and an amount in a painted box inside a shadowed panel. The title and
 * caption form the leading region of a breakpoint layout and the amount the trailing one, so that
 * layout alone decides whether the amount stands beside or under the text. The setters change the
 * labels in place and leave this structure as the constructor built it.
 */
#include "kit/layout/desktop_summary_card.h"

#include "kit/layout/desktop_breakpoint_layout.h"
#include "kit/layout/desktop_panel.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_tabular_figures.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

// The inner surface: plain white and at least 76 pixels high when compact, otherwise a faint blue
// gradient and at least 100.
class DesktopSummaryCard::Box final : public QWidget
{
public:
    Box(bool compact, QWidget *parent)
        : QWidget(parent)
        , m_compact(compact)
    {
        setObjectName(QStringLiteral("desktop-summary-card-box"));
        setMinimumHeight(compact ? 76 : 100);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_compact) {
            painter.setBrush(DesktopPalette::white);
        } else {
            // Runs corner to corner in a single colour, with the opacity falling from 8 to 2
            // percent.
            QLinearGradient gradient(box.topLeft(), box.bottomRight());
            QColor from = DesktopPalette::summaryBlue;
            from.setAlphaF(0.08f);
            QColor to = DesktopPalette::summaryBlue;
            to.setAlphaF(0.02f);
            gradient.setColorAt(0, from);
            gradient.setColorAt(1, to);
            painter.setBrush(gradient);
        }
        painter.setPen(QPen(DesktopPalette::cardBorder, 1));
        painter.drawRoundedRect(box, 12, 12);
    }

private:
    bool m_compact;
};

namespace {

// The label type is a parameter so that the amount can use DesktopTabularLabel with the same
// set-up as the other texts.
template <typename Label = QLabel>
Label *plainLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color,
                  QWidget *parent)
{
    auto *label = new Label(text, parent);
    // QLabel would otherwise detect rich text by itself; this shows markup characters in a title
    // or amount as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

DesktopSummaryCard::DesktopSummaryCard(const QString &title, const QString &amount, const QString &caption,
                                       bool compact, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_panel(new DesktopPanel(nullptr, 4, true, QMargins(20, 15, 20, 20), this))
    , m_box(new Box(compact, nullptr))
    , m_layout(new DesktopBreakpointLayout)
{
    setObjectName(QStringLiteral("desktop-summary-card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);
    m_panel->setContent(m_box);

    auto *text = new QWidget(m_box);
    text->setObjectName(QStringLiteral("desktop-summary-card-text"));
    auto *textLayout = new QVBoxLayout(text);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(4);
    m_title = plainLabel(title, 14, QFont::DemiBold, DesktopPalette::slateText, text);
    m_title->setObjectName(QStringLiteral("desktop-summary-card-title"));
    m_caption = plainLabel(caption, 12, QFont::Normal, DesktopPalette::lightText, text);
    m_caption->setObjectName(QStringLiteral("desktop-summary-card-caption"));
    m_caption->setWordWrap(true);
    // A hidden label takes no room in the layout, so an empty caption leaves neither a blank line
    // nor the 4-pixel spacing. setCaption keeps the same rule.
    m_caption->setVisible(!caption.isEmpty());
    textLayout->addWidget(m_title);
    textLayout->addWidget(m_caption);

    m_amount =
        plainLabel<DesktopTabularLabel>(amount, 24, QFont::DemiBold, DesktopPalette::darkSlateText, m_box);
    m_amount->setObjectName(QStringLiteral("desktop-summary-card-amount"));
    m_amount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_amount->setCursor(Qt::IBeamCursor);

    m_box->setLayout(m_layout);
    m_layout->setContentsMargins(18, 16, 18, 16);
    m_layout->setLeading(text);
    m_layout->setTrailing(m_amount);
    m_layout->setRowGap(24);
    m_layout->setColumnGap(8);
    m_layout->setTrailingMaxFraction(0.45);
    m_layout->setColumnTrailingAlignment(Qt::AlignLeft);
    // Non-compact cards always stack; compact ones switch when the card is offered 600 times the text
    // scale, which leaves the inner box that less the panel's and its own horizontal padding.
    constexpr int horizontalInsets = 20 + 20 + 18 + 18;
    // At text scale 1 the breakpoint is 600 - 76 = 524, at 1.25 it is 750 - 76 = 674. The 76
    // repeats the panel padding and the layout margins set above, so they must change together.
    // The scale is read once, at construction. No widget reaches a width of 1e9.
    m_layout->setBreakpoint(compact ? 600 * DesktopThemeFonts::textScaleFactor() - horizontalInsets : 1e9);
}

void DesktopSummaryCard::setTitle(const QString &title)
{
    m_title->setText(title);
}

void DesktopSummaryCard::setAmount(const QString &amount)
{
    m_amount->setText(amount);
}

void DesktopSummaryCard::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

// Both widgets are children of the box, so their left edges compare directly. Stacked, the amount
// is aligned left and starts where the text does, which gives false. The answer follows the last
// layout pass.
bool DesktopSummaryCard::amountBesideText() const
{
    return m_amount->geometry().left() > m_layout->leading()->geometry().left();
}
