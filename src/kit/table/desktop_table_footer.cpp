/*
 * Lays out a table's bottom bar and paints its white ground and top line. The layout holds the
 * summary, a stretch and the pagination in that order, and setSummary() and setPagination() both
 * address the stretch by its index 1.
 */
#include "kit/table/desktop_table_footer.h"

#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_table_palette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

DesktopTableFooter::DesktopTableFooter(QWidget *pagination, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_summary(new DesktopElidedLabel)
{
    setObjectName(QStringLiteral("desktop-table-footer"));
    setMinimumHeight(48);
    m_layout->setContentsMargins(16, 8, 16, 8);
    m_layout->setSpacing(16);
    m_summary->setObjectName(QStringLiteral("desktop-table-footer-summary"));
    m_summary->setFont(DesktopThemeFonts::font(12));
    m_summary->setColor(DesktopPalette::secondaryText);
    m_summary->setMaxLines(1);
    // The ignored width lets a long summary be elided instead of forcing the footer wider.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_summary->hide();
    m_layout->addWidget(m_summary, 1);
    m_layout->addStretch(0);
    // Runs after the stretch is added, since it sets the stretch factor of item 1.
    setPagination(pagination);
}

void DesktopTableFooter::setSummary(const QString &summary)
{
    m_summary->setText(summary);
    m_summary->setVisible(!summary.isEmpty());
    // Without a summary the free width stays empty and the pagination keeps to the right.
    m_layout->setStretch(1, summary.isEmpty() ? 1 : 0);
}

QString DesktopTableFooter::summary() const
{
    return m_summary->text();
}

void DesktopTableFooter::setPagination(QWidget *pagination)
{
    if (m_pagination == pagination) {
        return;
    }
    // Deleting the old widget also takes it out of the layout; the equality check above keeps a
    // repeated call from destroying the widget being set.
    delete m_pagination;
    m_pagination = pagination;
    if (pagination) {
        m_layout->addWidget(pagination, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_layout->setStretch(1, m_summary->text().isEmpty() ? 1 : 0);
}

void DesktopTableFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesktopPalette::white);
    painter.fillRect(QRect(0, 0, width(), 1), DesktopTablePalette::grid);
}
