/*
 * Stacks or aligns a label, a control and a message line inside one form field, and tells controls
 * whether they are to be drawn invalid. A custom layout holds no items: it reads the field's
 * widgets and options directly and runs one routine both to measure and to place them. Setters
 * change the stored state and then ask for a new arrangement, so the placement follows the current
 * width, text scale and message. Invalid state is pulled by the control when it paints, by walking
 * up its parents to a mark or to the nearest field.
 */
#include "kit/forms/desktop_form_field.h"

#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

namespace {

constexpr int topLabelGap = 12;
constexpr int messageGap = 4;
constexpr int minimumControlWidth = 120;
constexpr int labelTopOffset = 5;

// Prefers height-for-width, so wrapped text gets the lines it needs at this width, and never goes
// below the minimum hint. isHidden() is true only after an explicit hide, so a field can be
// measured before its window is shown.
int itemHeight(QWidget *widget, int width)
{
    if (!widget || widget->isHidden()) {
        return 0;
    }
    const int height =
        widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return qMax(height, widget->minimumSizeHint().height());
}

} // namespace

class DesktopFormField::Layout final : public QLayout
{
public:
    explicit Layout(DesktopFormField *field)
        : QLayout(field)
        , m_field(field)
    {
        setContentsMargins(0, 0, 0, 0);
    }

    // QLayout hands over ownership of the item, and nothing is stored here, so it is deleted at
    // once. The widgets are reached through m_field, which is why count() stays 0.
    void addItem(QLayoutItem *item) override { delete item; }
    int count() const override { return 0; }
    QLayoutItem *itemAt(int) const override { return nullptr; }
    QLayoutItem *takeAt(int) override { return nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        const DesktopFormField::Options &options = m_field->m_options;
        // With the default 104 and 12 and a control hint of 200 the width is 316. The height is
        // then measured at that very width, so it follows whichever placement labelOnTop picks
        // there.
        const int width = options.labelWidth + options.labelGap +
                          qMax(minimumControlWidth, m_field->m_control->sizeHint().width());
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSize() const override { return QSize(minimumControlWidth, m_field->m_options.minHeight); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Walks y down through the parts and returns the total height; geometry is set only when apply
    // is true. Measuring and placing share this path so that the height promised to the parent
    // matches what is drawn. Side placement with insets of 6, a 32 high control and no message
    // gives 44, raised to the minimum of 56; an 18 high message makes it 6 + 32 + 4 + 18 + 6 = 66.
    int arrange(const QRect &rect, bool apply) const
    {
        const DesktopFormField::Options &options = m_field->m_options;
        const QMargins insets =
            options.insets.value_or(m_field->isBlock() ? QMargins(0, 12, 0, 12) : QMargins(0, 6, 0, 6));
        const int width = rect.width();
        int y = rect.top() + insets.top();
        const bool hasMessage = !m_field->m_message->isHidden();
        DesktopElidedLabel *label = m_field->m_labelView;
        QWidget *control = m_field->m_control;
        QLabel *message = m_field->m_message;
        if (m_field->labelOnTop(width)) {
            const int labelHeight = itemHeight(label, width);
            if (apply) {
                // The alignment is set on each placement, as a resize can switch the same label
                // between top and side.
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                label->setGeometry(rect.left(), y, width, labelHeight);
            }
            y += labelHeight + topLabelGap;
            const int controlHeight = itemHeight(control, width);
            if (apply) {
                control->setGeometry(rect.left(), y, width, controlHeight);
            }
            y += controlHeight;
            if (hasMessage) {
                y += messageGap;
                const int messageHeight = itemHeight(message, width);
                if (apply) {
                    message->setGeometry(rect.left(), y, width, messageHeight);
                }
                y += messageHeight;
            }
        } else {
            const int controlLeft = options.labelWidth + options.labelGap;
            // Clamped so that a field narrower than its label column yields an empty control
            // rather than a negative width. By default a width of 400 leaves 400 - 116 = 284.
            const int controlWidth = qMax(0, width - controlLeft);
            const int controlHeight = itemHeight(control, controlWidth);
            const int labelHeight = itemHeight(label, options.labelWidth);
            const int rowHeight = qMax(controlHeight, labelHeight);
            if (apply) {
                label->setAlignment(options.labelAlign | Qt::AlignVCenter);
                // A 20 high label beside a 32 high control is centred 6 pixels down. With
                // alignLabelTop the control stays at the row's top and the label sits a fixed 5
                // pixels below it, whatever the control's height.
                const int labelY =
                    options.alignLabelTop ? y + labelTopOffset : y + (rowHeight - labelHeight) / 2;
                label->setGeometry(rect.left(), labelY, options.labelWidth, labelHeight);
                const int controlY = options.alignLabelTop ? y : y + (rowHeight - controlHeight) / 2;
                control->setGeometry(rect.left() + controlLeft, controlY, controlWidth, controlHeight);
            }
            y += rowHeight;
            if (hasMessage) {
                y += messageGap;
                const int messageHeight = itemHeight(message, controlWidth);
                if (apply) {
                    message->setGeometry(rect.left() + controlLeft, y, controlWidth, messageHeight);
                }
                y += messageHeight;
            }
        }
        y += insets.bottom();
        // Subtracting rect.top() makes the height independent of position, so measuring at 0 and
        // placing elsewhere agree.
        return qMax(options.minHeight, y - rect.top());
    }

    DesktopFormField *m_field;
};

// The control must not be null: it is reparented here, and so is deleted with the field, and later
// calls use it unchecked.
DesktopFormField::DesktopFormField(const QString &label, QWidget *control, const Options &options,
                                   QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_control(control)
    , m_options(options)
    , m_labelView(new DesktopElidedLabel(label, this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("desktop-form-field"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_labelView->setObjectName(QStringLiteral("desktop-form-field-label"));
    m_labelView->setFont(DesktopThemeFonts::font(14));
    m_labelView->setColor(DesktopPalette::regularText);
    m_labelView->setMaxLines(2);
    m_message->setObjectName(QStringLiteral("desktop-form-field-message"));
    // Plain text keeps angle brackets in a message from being read as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(DesktopThemeFonts::font(12));
    control->setParent(this);
    // Constructing a QLayout with a widget installs it there, so no setLayout call is needed.
    new Layout(this);
    setRequired(options.required);
    refreshMessage();
}

DesktopFormField::DesktopFormField(const QString &label, QWidget *control, QWidget *parent)
    : DesktopFormField(label, control, Options{}, parent)
{}

void DesktopFormField::setLabel(const QString &label)
{
    m_label = label;
    m_labelView->setText(label);
}

void DesktopFormField::setRequired(bool required)
{
    m_options.required = required;
    m_labelView->setPrefix(required ? QStringLiteral("* ") : QString(), DesktopPalette::error);
}

void DesktopFormField::setLabelWidth(int width)
{
    if (m_options.labelWidth == width) {
        return;
    }
    m_options.labelWidth = width;
    if (QLayout *arranged = layout()) {
        arranged->invalidate();
    }
    updateGeometry();
}

// The old flag is read before m_error changes. Replacing one error by another updates only the
// message; the control repaints when the field turns valid or invalid.
void DesktopFormField::setError(const QString &error)
{
    const bool wasInvalid = isInvalid();
    m_error = error;
    refreshMessage();
    if (wasInvalid != isInvalid()) {
        // Controls read the flag when they paint.
        m_control->update();
        for (QWidget *child : m_control->findChildren<QWidget *>()) {
            child->update();
        }
    }
}

void DesktopFormField::setTip(const QString &tip)
{
    m_tip = tip;
    refreshMessage();
}

// The dynamic property lets a control declare itself a block without the field's options; an unset
// property reads as false.
bool DesktopFormField::isBlock() const
{
    return m_options.block || m_control->property("desktopFormBlock").toBool();
}

bool DesktopFormField::spansFullWidth() const
{
    return m_options.fullWidth || isBlock();
}

bool DesktopFormField::labelOnTop(int width) const
{
    if (m_options.labelPosition == DesktopFormLabelPosition::Top) {
        return true;
    }
    if (m_options.labelPosition == DesktopFormLabelPosition::Automatic && isBlock()) {
        return true;
    }
    // The side threshold grows with the text scale: (104 + 12 + 120) is 236 at scale 1 and 295 at
    // 1.25, so a width of 235 goes on top and 236 stays beside. Even the Side position gives way
    // below it.
    const qreal sideWidth = (m_options.labelWidth + m_options.labelGap + minimumControlWidth) *
                            DesktopThemeFonts::textScaleFactor();
    return width < sideWidth;
}

QString DesktopFormField::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

QColor DesktopFormField::messageColor() const
{
    return m_message->palette().color(QPalette::WindowText);
}

// An error hides the tip without discarding it, so clearing the error brings the tip back.
// Visibility is set before the layout is asked again, because arrange reserves the message's space
// by isHidden().
void DesktopFormField::refreshMessage()
{
    // A tip is grey under every control; only an error is red.
    QColor color = DesktopPalette::secondaryText;
    QString text = m_tip;
    if (!m_error.isEmpty()) {
        text = m_error;
        color = DesktopPalette::error;
    }
    m_message->setText(text);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, color);
    m_message->setPalette(palette);
    m_message->setVisible(!text.isEmpty());
    updateGeometry();
    if (layout()) {
        layout()->invalidate();
    }
}

namespace {
const char *const invalidMark = "desktopMarkedInvalid";
} // namespace

// At each level the mark is tested before the field, and the first field met ends the walk. A
// valid inner field therefore answers false even when a field or mark further out is invalid.
bool DesktopFieldFeedback::invalidOf(const QWidget *place)
{
    for (const QWidget *widget = place; widget; widget = widget->parentWidget()) {
        if (isMarkedInvalid(widget)) {
            return true;
        }
        if (const auto *field = qobject_cast<const DesktopFormField *>(widget)) {
            return field->isInvalid();
        }
    }
    return false;
}

void DesktopFieldFeedback::setInvalid(QWidget *control, bool invalid)
{
    // An unset mark counts as false, so clearing a control that was never marked does nothing and
    // causes no repaint.
    if (!control || isMarkedInvalid(control) == invalid) {
        return;
    }
    control->setProperty(invalidMark, invalid);
    control->update();
    for (QWidget *child : control->findChildren<QWidget *>()) {
        child->update();
    }
}

bool DesktopFieldFeedback::isMarkedInvalid(const QWidget *control)
{
    return control && control->property(invalidMark).toBool();
}
