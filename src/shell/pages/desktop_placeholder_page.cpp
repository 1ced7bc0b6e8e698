/*
 * Builds a still page whose column of icon, title and note sits in the middle of the tab. The
 * constructor does all the work: the outer layout centres the column, and one helper makes the
 * three labels inside it. Nothing is connected or updated afterwards, so the title stays the one
 * given at construction.
 */
#include "shell/pages/desktop_placeholder_page.h"

#include "kit/icons/desktop_icon_names.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int columnWidth = 420;
// The construction glyph of the icon font, used when the kit's name table does not list it.
constexpr char32_t constructionCodepoint = 0xea3c;

// The parent owns the returned label. The colour goes into a copy of the label's palette, which
// leaves its other roles as they were.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, const QString &name,
                   QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Without this QLabel guesses the format and would render a title that looks like markup as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

DesktopPlaceholderPage::DesktopPlaceholderPage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-placeholder-page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // Equal stretches above and below the column share the spare height and keep it centred.
    outer->addStretch(1);

    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("desktop-placeholder-column"));
    // A maximum, not a fixed width, so the column can shrink; a page of 468 (420 plus two margins
    // of 24) has room for all of it.
    column->setMaximumWidth(columnWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    const char32_t glyph =
        desktopIconCodepoint(QStringLiteral("construction")).value_or(constructionCodepoint);
    QLabel *icon =
        plainLabel(QString::fromUcs4(&glyph, 1), DesktopThemeFonts::iconFont(48),
                   DesktopPalette::secondaryText, QStringLiteral("desktop-placeholder-icon"), column);
    m_title = plainLabel(title, DesktopThemeFonts::font(20, QFont::DemiBold), DesktopPalette::primaryText,
                         QStringLiteral("desktop-placeholder-title"), column);
    m_notice = plainLabel(noticeText(), DesktopThemeFonts::font(14), DesktopPalette::regularText,
                          QStringLiteral("desktop-placeholder-text"), column);
    layout->addWidget(icon);
    layout->addWidget(m_title);
    layout->addWidget(m_notice);

    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

QString DesktopPlaceholderPage::noticeText()
{
    return QStringLiteral("该功能已纳入桌面端目录，正在接入中");
}
