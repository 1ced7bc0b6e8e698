/*
 * Shows text buttons in a horizontally scrollable strip and reports a click by the value of its
 * tab. A change of tabs or selection discards the buttons and builds new ones from the stored
 * list, so the stored list and selected value are the only state to keep right. A click just calls
 * the stored action; the highlight moves when the owner calls setSelected().
 */
#include "kit/layout/desktop_content_tabs.h"

#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>

namespace {

constexpr int tabSpacing = 40;

// A tab's selected flag is fixed at construction, which is why a new selection needs new buttons
// rather than a repaint.
class ContentTab final : public QAbstractButton
{
public:
    ContentTab(const QString &label, bool selected, QWidget *parent)
        : QAbstractButton(parent)
        , m_selected(selected)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(false);
        setFont(DesktopThemeFonts::font(14, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setProperty("selected", selected);
    }

    QSize sizeHint() const override { return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 2, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_selected ? DesktopPalette::accent : DesktopPalette::primaryText);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (m_selected) {
            painter.fillRect(QRect(0, height() - 2, width(), 2), DesktopPalette::accent);
        }
    }

private:
    bool m_selected;
};

} // namespace

DesktopContentTabs::DesktopContentTabs(QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_strip(new QWidget)
    , m_stripLayout(new QHBoxLayout(m_strip))
{
    setObjectName(QStringLiteral("desktop-content-tabs"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(tabSpacing);
    setDesktopScrollContent(m_scroll, m_strip);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->addWidget(m_scroll);
    // The bottom margin of 2 leaves 40 pixels for the scroll area, the height a tab asks for, and
    // keeps the last two rows free for the rule drawn in paintEvent().
    setFixedHeight(42);
}

void DesktopContentTabs::setTabs(const QList<Tab> &tabs)
{
    m_tabs = tabs;
    rebuild();
}

void DesktopContentTabs::setSelected(const QString &value)
{
    m_selected = value;
    rebuild();
}

void DesktopContentTabs::setOnSelected(std::function<void(const QString &)> action)
{
    m_onSelected = std::move(action);
}

void DesktopContentTabs::rebuild()
{
    // takeAt() hands over the item, so both it and its button are deleted here. The trailing
    // stretch has no widget, and deleting that null pointer does nothing.
    while (QLayoutItem *item = m_stripLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Tab &tab : m_tabs) {
        // If no tab carries the selected value, none is highlighted.
        auto *button = new ContentTab(tab.second, tab.first == m_selected, m_strip);
        button->setObjectName(QStringLiteral("desktop-content-tab-") + tab.first);
        // The handler needs its own copy of the value, because the list the loop refers to can be
        // replaced by setTabs(). The action is looked up at click time, so it may be set before or
        // after the tabs.
        const QString value = tab.first;
        connect(button, &QAbstractButton::clicked, this, [this, value] {
            if (m_onSelected) {
                m_onSelected(value);
            }
        });
        m_stripLayout->addWidget(button);
    }
    // The stretch takes the spare width, which keeps the tabs packed at the left.
    m_stripLayout->addStretch();
}

void DesktopContentTabs::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 2, width(), 2), DesktopPalette::divider);
}
