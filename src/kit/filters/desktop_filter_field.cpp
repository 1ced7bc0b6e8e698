/*
 * Splits a cell of fixed size between a label on the left and a control on the right. The
 * constructor settles width and height; after that, each resize asks labelBoxWidth for the label's
 * share and leaves the control what remains after the gap.
 */
#include "kit/filters/desktop_filter_field.h"

#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

DesktopFilterField::DesktopFilterField(const QString &label, QWidget *control, int width,
                                       std::optional<int> labelWidth, int gap, QWidget *parent)
    : QWidget(parent)
    , m_label(new DesktopElidedLabel(label, this))
    , m_control(control)
    , m_labelWidth(labelWidth)
    , m_gap(gap)
{
    setObjectName(QStringLiteral("desktop-filter-field"));
    m_label->setObjectName(QStringLiteral("desktop-filter-label"));
    m_label->setFont(DesktopThemeFonts::font(14));
    m_label->setColor(DesktopPalette::secondaryText);
    m_label->setFullTextToolTip(true);
    m_label->setVisible(!label.isEmpty());
    control->setParent(this);
    setFixedWidth(width);
    setMinimumHeight(32);
    setFixedHeight(qMax(32, control->sizeHint().height()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A given label width replaces the text's natural width, but the 40 % cap still applies: in a cell
// 300 wide, a label width of 150 is cut to 120. An empty label with a non-zero given width still
// reserves its space.
int DesktopFilterField::labelBoxWidth() const
{
    if (m_label->text().isEmpty() && m_labelWidth.value_or(0) == 0) {
        return 0;
    }
    const int natural = m_labelWidth.value_or(m_label->sizeHint().width());
    return qMin(natural, int(width() * 0.4));
}

void DesktopFilterField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int labelWidth = labelBoxWidth();
    m_label->setGeometry(0, 0, labelWidth, height());
    const int left = labelWidth + m_gap;
    // The control is centred at its hinted height, at least 32: a hint of 20 is raised to 32 and
    // starts at y = 0 in a cell 32 high.
    m_control->setGeometry(left, (height() - qMax(32, m_control->sizeHint().height())) / 2, width() - left,
                           qMax(32, m_control->sizeHint().height()));
}
