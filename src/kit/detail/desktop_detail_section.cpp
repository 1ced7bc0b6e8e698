/*
 * Stacks a semibold title label over an optional child widget, without outer margins, so the
 * surrounding layout alone decides the section's place.
 */
#include "kit/detail/desktop_detail_section.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

// The child may be null, which leaves the title alone. Otherwise the layout makes it a child of
// the section, which then deletes it.
DesktopDetailSection::DesktopDetailSection(const QString &title, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_child(child)
{
    setObjectName(QStringLiteral("desktop-detail-section"));
    m_title->setObjectName(QStringLiteral("desktop-detail-section-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(DesktopThemeFonts::font(16, QFont::DemiBold));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::primaryText);
    m_title->setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_title);
    if (child) {
        layout->addWidget(child);
    }
}

QString DesktopDetailSection::title() const
{
    // The label holds the only copy of the title.
    return m_title->text();
}
