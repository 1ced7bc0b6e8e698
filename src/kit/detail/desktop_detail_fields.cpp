/*
 * Lays out label and value pairs by hand, without Qt layouts: a field places its two labels, and
 * the grid places the fields. Each class has one set of width rules that serves both the height it
 * reports and the geometry it sets on resize, and the two have to agree or text would be cut or
 * leave gaps. The grid asks each field for its height at the column width, so a change in a
 * field's measuring moves every line below it.
 */
#include "kit/detail/desktop_detail_fields.h"

#include "kit/layout/desktop_text_wrap.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace {

QLabel *selectableLabel(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text shows a value that looks like markup literally instead of rendering it.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(DesktopThemeFonts::font(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

int labelHeight(const QLabel *label, int width)
{
    // The floor of 1 keeps a zero or negative width from reaching the label.
    return label->heightForWidth(std::max(1, width));
}

} // namespace

DesktopDetailField::DesktopDetailField(const QString &label, const QString &value, bool fullWidth,
                                       QWidget *parent)
    : QWidget(parent)
    , m_label(selectableLabel(label, DesktopPalette::secondaryText, this))
    , m_value(selectableLabel(value, DesktopPalette::regularText, this))
    , m_fullValue(value)
    , m_fullWidth(fullWidth)
{
    setObjectName(QStringLiteral("desktop-detail-field"));
    m_label->setObjectName(QStringLiteral("desktop-detail-field-label"));
    m_value->setObjectName(QStringLiteral("desktop-detail-field-value"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString DesktopDetailField::label() const
{
    return m_label->text();
}

QString DesktopDetailField::value() const
{
    return m_fullValue;
}

// Both the measuring and the showing of a value decide through this, so they pick the same form at
// the same width.
bool DesktopDetailField::valueWraps(int width) const
{
    return desktopTextWrapsWithin(m_fullValue, QFontMetrics(m_value->font()), width);
}

int DesktopDetailField::valueHeight(int width) const
{
    if (!valueWraps(width)) {
        return QFontMetrics(m_value->font()).height();
    }
    // The label may hold a text cut for another width, so its own measure counts only while it
    // shows the whole value. Otherwise the full text is measured in a rectangle so high (1 << 20)
    // that it sets no practical limit.
    if (m_value->text() == m_fullValue) {
        return labelHeight(m_value, width);
    }
    return QFontMetrics(m_value->font())
        .boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, m_fullValue)
        .height();
}

void DesktopDetailField::showValue(int width)
{
    // A piece longer than the line (a code, a link) would run past the field: one line with an ellipsis,
    // the whole value as the tooltip.
    const bool wraps = valueWraps(width);
    const QString shown =
        wraps ? m_fullValue : QFontMetrics(m_value->font()).elidedText(m_fullValue, Qt::ElideRight, width);
    // Setting a QLabel's text drops the user's selection and asks for a new layout, so an
    // unchanged text is left alone.
    if (m_value->text() != shown) {
        m_value->setText(shown);
    }
    setDesktopPlainToolTip(m_value, wraps ? QString() : m_fullValue);
}

int DesktopDetailField::labelColumnWidth()
{
    // At a text scale of 1.25 this is 104 * 1.25 = 130.
    return int(std::lround(labelWidth * DesktopThemeFonts::textScaleFactor()));
}

bool DesktopDetailField::isSideBySide(int width) const
{
    // Guarantees the value at least as much room as the label: at scale 1 the limit is 2 * 104 +
    // 12 = 220, which leaves 220 - 104 - 12 = 104 for the value.
    return width >= 2 * labelColumnWidth() + gap;
}

QSize DesktopDetailField::sizeHint() const
{
    // Wide enough for the side-by-side form at any scale; at scale 1 it is 420.
    const int width = 2 * labelColumnWidth() + gap + 200;
    return QSize(width, heightForWidth(width));
}

QSize DesktopDetailField::minimumSizeHint() const
{
    return QSize(0, 0);
}

bool DesktopDetailField::hasHeightForWidth() const
{
    return true;
}

int DesktopDetailField::heightForWidth(int width) const
{
    const int column = labelColumnWidth();
    if (isSideBySide(width)) {
        return std::max(labelHeight(m_label, column), valueHeight(width - column - gap));
    }
    return labelHeight(m_label, width) + gap + valueHeight(width);
}

void DesktopDetailField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = this->width();
    const int column = labelColumnWidth();
    if (isSideBySide(width)) {
        m_label->setGeometry(0, 0, column, labelHeight(m_label, column));
        const int valueWidth = width - column - gap;
        // The value is set before it is measured on the next line, because labelHeight() measures
        // the text the label holds at that moment.
        showValue(valueWidth);
        m_value->setGeometry(column + gap, 0, valueWidth, labelHeight(m_value, valueWidth));
    } else {
        const int top = labelHeight(m_label, width);
        m_label->setGeometry(0, 0, width, top);
        showValue(width);
        m_value->setGeometry(0, top + gap, width, labelHeight(m_value, width));
    }
}

DesktopDetailFields::DesktopDetailFields(const QList<DesktopDetailField *> &fields, QWidget *parent)
    : QWidget(parent)
    , m_fields(fields)
{
    setObjectName(QStringLiteral("desktop-detail-fields"));
    // The grid becomes the fields' parent and so deletes them. Reparenting hides a widget, hence
    // the show(). The list must not hold null.
    for (DesktopDetailField *field : fields) {
        field->setParent(this);
        field->show();
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Fills lines from the left. onLine is 0 on an empty line, 1 after one half-width field and 2 when
// the line is full. At width 624 a half is 300: two half fields 20 and 40 high, then a full-width
// one 20 high, get (0, 0, 300, 20), (324, 0, 300, 40) and (0, 52, 624, 20).
QList<QRect> DesktopDetailFields::fieldRects(int width) const
{
    QList<QRect> rects;
    const bool twoColumns = width >= twoColumnWidth;
    // An odd width loses a pixel at the right edge: 601 gives halves of 288, ending at 600.
    const int half = (width - columnGap) / 2;
    int y = 0;
    int lineHeight = 0;
    int onLine = 0;
    for (DesktopDetailField *field : m_fields) {
        const bool whole = field->isFullWidth() || !twoColumns;
        // A full-width field after a single half field also starts a new line and leaves the right
        // half empty.
        if (onLine > 0 && (whole || onLine == 2)) {
            y += lineHeight + lineGap;
            lineHeight = 0;
            onLine = 0;
        }
        const int fieldWidth = whole ? width : half;
        const int x = onLine == 0 ? 0 : half + columnGap;
        const int height = field->heightForWidth(fieldWidth);
        rects.append(QRect(x, y, fieldWidth, height));
        lineHeight = std::max(lineHeight, height);
        // A whole field counts as 2, so the next field is forced onto a new line.
        onLine = whole ? 2 : onLine + 1;
    }
    return rects;
}

QSize DesktopDetailFields::sizeHint() const
{
    return QSize(twoColumnWidth, heightForWidth(twoColumnWidth));
}

QSize DesktopDetailFields::minimumSizeHint() const
{
    return QSize(0, 0);
}

bool DesktopDetailFields::hasHeightForWidth() const
{
    return true;
}

int DesktopDetailFields::heightForWidth(int width) const
{
    int bottom = 0;
    for (const QRect &rect : fieldRects(width)) {
        // QRect::bottom() is the last row inside the rectangle, so 1 is added. The maximum is
        // taken because the left field of the last line may be the taller one. With no fields the
        // height is 0.
        bottom = std::max(bottom, rect.bottom() + 1);
    }
    return bottom;
}

void DesktopDetailFields::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QList<QRect> rects = fieldRects(width());
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // fieldRects() returns one rectangle per field in the same order, so the indexes match.
        m_fields.at(i)->setGeometry(rects.at(i));
    }
}
