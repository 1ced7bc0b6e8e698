/*
 * Builds the pieces a business form is stacked from: a white section with an optional heading
 * above a field grid, a fixed gap, a right-aligned row and a tinted message box. The section's
 * constructor lays everything out once from its options, and later fields go through `addChild`
 * into the grid below the heading. Labels and divider lines get their colours through palettes,
 * while the section and the notice paint their own rounded backgrounds in `paintEvent`.
 */
#include "kit/forms/desktop_form_section.h"

#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// With the default width of -1 only the height is fixed, so a layout may stretch the line.
QWidget *dividerLine(QWidget *parent, int width = -1)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    if (width > 0) {
        line->setFixedWidth(width);
    }
    // A child widget does not paint its palette's window colour unless auto-fill is on; without
    // this the line would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, DesktopPalette::divider);
    line->setPalette(palette);
    return line;
}

} // namespace

// The grid is created first, with the section as its parent, but joins the layout last, so that
// heading, description and gap stand above it. If both title styles are set, `quietTitle` wins
// over `dividerTitle`.
DesktopFormSection::DesktopFormSection(const QString &title, const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_bordered(options.bordered)
    , m_grid(new DesktopFormGrid(options.grid, this))
{
    setObjectName(QStringLiteral("desktop-form-section"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(options.insets);
    layout->setSpacing(0);
    // A section without a title shows its fields alone, without a heading or its divider.
    if (!title.isEmpty() && options.quietTitle) {
        auto *quiet = new QLabel(title, this);
        quiet->setObjectName(QStringLiteral("desktop-form-section-title"));
        // Otherwise QLabel guesses the format, and a title with tags in it would be rendered as
        // rich text.
        quiet->setTextFormat(Qt::PlainText);
        quiet->setFont(DesktopThemeFonts::font(14, QFont::DemiBold));
        QPalette palette = quiet->palette();
        palette.setColor(QPalette::WindowText, QColor(0x6B, 0x72, 0x80));
        quiet->setPalette(palette);
        layout->addWidget(quiet);
    } else if (!title.isEmpty()) {
        auto *heading = new DesktopElidedLabel(title, this);
        heading->setObjectName(QStringLiteral("desktop-form-section-title"));
        heading->setColor(DesktopPalette::primaryText);
        if (options.dividerTitle) {
            heading->setFont(DesktopThemeFonts::font(14, QFont::DemiBold));
            // The heading keeps its hinted width, so the second line, the only item with a
            // stretch, takes the rest of the row. With the default left inset the title starts at
            // 16 + 20 (line) + 20 (spacing) = 56 pixels.
            heading->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            auto *row = new QHBoxLayout;
            row->setSpacing(20);
            row->addWidget(dividerLine(this, 20), 0, Qt::AlignVCenter);
            row->addWidget(heading);
            row->addWidget(dividerLine(this), 1, Qt::AlignVCenter);
            layout->addLayout(row);
        } else {
            heading->setFont(DesktopThemeFonts::font(16, QFont::DemiBold));
            layout->addWidget(heading);
        }
    }
    if (!options.description.isEmpty()) {
        layout->addSpacing(8);
        auto *description = new QLabel(options.description, this);
        description->setObjectName(QStringLiteral("desktop-form-section-description"));
        description->setTextFormat(Qt::PlainText);
        description->setWordWrap(true);
        description->setFont(DesktopThemeFonts::font(13));
        QPalette palette = description->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
        description->setPalette(palette);
        layout->addWidget(description);
    }
    // The gap belongs to the header: with neither title nor description the grid starts right at
    // the top inset.
    if (!title.isEmpty() || !options.description.isEmpty()) {
        layout->addSpacing(options.headerGap);
    }
    layout->addWidget(m_grid);
}

void DesktopFormSection::addChild(QWidget *child)
{
    m_grid->addChild(child);
}

void DesktopFormSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen has to be switched off explicitly, as a painter starts with a black one.
    painter.setPen(m_bordered ? QPen(DesktopPalette::panelBorder, 1) : QPen(Qt::NoPen));
    painter.setBrush(DesktopPalette::white);
    // A one-pixel pen is centred on the outline, so the half-pixel inset puts it on whole pixels:
    // at width 100 the outline runs from 0.5 to 99.5 and fills columns 0 and 99. Without it the
    // border would be blurred and half cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

DesktopFormSectionGap::DesktopFormSectionGap(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-form-section-gap"));
    setFixedHeight(24);
}

DesktopFormActionRow::DesktopFormActionRow(QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-form-action-row"));
    // The row does nothing else to span a grid's columns. The property's name is a plain string,
    // so the compiler will not catch a mismatch.
    setProperty("desktopFormFullWidth", true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Added before the child, the stretch takes the spare width and pushes the child to the right
    // edge.
    layout->addStretch();
    layout->addWidget(child);
}

// `m_isError` is set before the body runs, which matters because the body already calls
// `foreground()`. Message and kind have no setters, so a changed message needs a new notice.
DesktopFormNotice::DesktopFormNotice(const QString &message, bool isError, QWidget *parent)
    : QWidget(parent)
    , m_isError(isError)
{
    setObjectName(QStringLiteral("desktop-form-notice"));
    setAccessibleName(message);
    setAccessibleDescription(QStringLiteral("live"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    auto *icon = new DesktopIconView(isError ? QStringLiteral("error_outline")
                                             : QStringLiteral("check_circle_outline"),
                                     16, foreground(), this);
    icon->setObjectName(QStringLiteral("desktop-form-notice-icon"));
    auto *text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("desktop-form-notice-message"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(DesktopThemeFonts::font(14));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, foreground());
    text->setPalette(palette);
    // Aligned to the top, the icon stays beside the first line when the message wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
}

QColor DesktopFormNotice::foreground() const
{
    return m_isError ? DesktopPalette::noticeErrorText : DesktopPalette::noticeSuccessText;
}

QColor DesktopFormNotice::background() const
{
    return m_isError ? DesktopPalette::noticeErrorFill : DesktopPalette::noticeSuccessFill;
}

void DesktopFormNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background());
    painter.drawRoundedRect(rect(), 8, 8);
}
