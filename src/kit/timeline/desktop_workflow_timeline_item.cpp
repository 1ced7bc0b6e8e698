/*
 * Builds one timeline entry from widgets that share the geometry constants below. The avatar
 * widget paints the rounded square and holds the caller's avatar content and the badge as
 * children, and the entry's layout puts it to the left of the content column. The joining line is
 * a child of the entry's parent instead, so no layout or ownership of the entry covers it.
 * followConnector therefore creates, places, shows, restacks and removes it, driven by the events
 * that event() picks out, and the destructor deletes it.
 */
#include "kit/timeline/desktop_workflow_timeline_item.h"

#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace {
constexpr int avatarColumnWidth = 64;
constexpr int avatarColumnHeight = 44;
constexpr int avatarSize = 42;
constexpr qreal avatarRadius = 10;
// The badge spans x 30 to 47 and y 27 to 44: it sticks out 5 pixels to the right of the 42 pixel
// square and ends exactly at the column's height of 44. A child widget is clipped to its parent,
// so larger values here need a larger column too.
constexpr int badgeLeft = 30;
constexpr int badgeTop = 27;
constexpr int badgeSize = 17;
constexpr int badgeIconSize = 11;
constexpr int connectorLeft = 20;
constexpr int connectorWidth = 4;
constexpr int connectorTop = 45;
constexpr int connectorOverhang = 17;
const QColor connectorColor(0xDC, 0xE4, 0xF0);
} // namespace

// The avatar square with the badge over its lower right corner.
class DesktopWorkflowTimelineItem::Avatar final : public QWidget
{
public:
    Avatar(QWidget *content, const Look &look, QWidget *parent)
        : QWidget(parent)
        , m_look(look)
    {
        setObjectName(QStringLiteral("desktop-workflow-avatar"));
        setFixedSize(avatarColumnWidth, avatarColumnHeight);
        if (content) {
            content->setParent(this);
            content->setGeometry(0, 0, avatarSize, avatarSize);
            // setParent hides a widget, so the content has to be shown again explicitly.
            content->show();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (m_look.avatarGradient) {
            // Works on a copy, because the coordinate mode is changed. In object mode the
            // gradient's points are fractions of the painted shape, so (0,0) to (1,1) runs across
            // the whole square whatever its size.
            QLinearGradient gradient = *m_look.avatarGradient;
            gradient.setCoordinateMode(QGradient::ObjectMode);
            painter.setBrush(gradient);
        } else {
            painter.setBrush(m_look.avatarColor);
        }
        painter.drawRoundedRect(QRectF(0, 0, avatarSize, avatarSize), avatarRadius, avatarRadius);
    }

private:
    Look m_look;
};

// The badge paints above the avatar content, so it is a widget of its own on top.
class DesktopWorkflowTimelineBadge final : public QWidget
{
public:
    DesktopWorkflowTimelineBadge(const QString &icon, const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_color(color)
    {
        setObjectName(QStringLiteral("desktop-workflow-badge"));
        setGeometry(badgeLeft, badgeTop, badgeSize, badgeSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DesktopPalette::white, 2));
        painter.setBrush(m_color);
        // The pen is 2 wide and centred on the outline, so insetting the circle by 1 keeps the
        // white ring within the 17 pixel widget.
        painter.drawEllipse(QRectF(1, 1, badgeSize - 2, badgeSize - 2));
        const qreal inset = (badgeSize - badgeIconSize) / 2.0;
        DesktopIconEngine::paintIcon(&painter, QRectF(inset, inset, badgeIconSize, badgeIconSize), m_icon,
                                     DesktopPalette::white);
    }

private:
    QString m_icon;
    QColor m_color;
};

// The joining line: a sibling stacked under the entry, so it can reach into the next entry, whose
// avatar then covers its end.
class DesktopWorkflowTimelineItem::Connector final : public QWidget
{
public:
    explicit Connector(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktop-workflow-connector"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(connectorColor);
        painter.drawRoundedRect(QRectF(rect()), connectorWidth / 2.0, connectorWidth / 2.0);
    }
};

DesktopWorkflowTimelineItem::DesktopWorkflowTimelineItem(QWidget *avatarContent, const Look &look,
                                                         QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_avatar(new Avatar(avatarContent, look, this))
    , m_content(content)
{
    setObjectName(QStringLiteral("desktop-workflow-timeline-item"));
    // Created after the Avatar constructor has adopted the content: the later sibling lies on top,
    // which keeps the badge above the content.
    new DesktopWorkflowTimelineBadge(look.statusIcon, look.badgeColor, m_avatar);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_avatar, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 2, 0, 22);
    if (content) {
        column->addWidget(content);
    }
    layout->addLayout(column, 1);
    setMinimumHeight(minimumEntryHeight);
    // Without a parent this creates nothing yet; the ParentChange event makes the line once the
    // entry is put somewhere.
    followConnector();
}

DesktopWorkflowTimelineItem::~DesktopWorkflowTimelineItem()
{
    // The line belongs to the parent widget and would otherwise outlive the entry. If the parent
    // has already deleted it, the QPointer is null and this does nothing.
    delete m_connector;
}

QWidget *DesktopWorkflowTimelineItem::avatarLetter(const QString &letter)
{
    auto *label = new QLabel(letter);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(DesktopThemeFonts::font(16, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::white);
    label->setPalette(palette);
    // Decoration only: readers get the entry's title from the content.
    label->setAccessibleName(QString());
    label->setAccessibleDescription(QString());
    return label;
}

QWidget *DesktopWorkflowTimelineItem::avatar() const
{
    return m_avatar;
}

QRect DesktopWorkflowTimelineItem::connectorRect() const
{
    if (m_look.last) {
        return {};
    }
    // At the minimum height of 92 the line is 92 - 45 + 17 = 64 long, from y 45 to 109, which is
    // 17 past the entry's bottom. qMax keeps the height from going negative for entries lower than
    // 28.
    return QRect(connectorLeft, connectorTop, connectorWidth,
                 qMax(0, height() - connectorTop + connectorOverhang));
}

QRect DesktopWorkflowTimelineItem::avatarRect() const
{
    // Only the painted square of 42 by 42, not the whole avatar column.
    return QRect(m_avatar->pos(), QSize(avatarSize, avatarSize));
}

QRect DesktopWorkflowTimelineItem::badgeRect() const
{
    return QRect(m_avatar->pos() + QPoint(badgeLeft, badgeTop), QSize(badgeSize, badgeSize));
}

void DesktopWorkflowTimelineItem::followConnector()
{
    if (m_look.last || !parentWidget()) {
        delete m_connector;
        return;
    }
    // After a move to another parent the old line still sits in the former one, so it is replaced
    // rather than moved.
    if (!m_connector || m_connector->parentWidget() != parentWidget()) {
        delete m_connector;
        m_connector = new Connector(parentWidget());
    }
    // connectorRect is in the entry's coordinates, while the line is a sibling and needs those of
    // the parent.
    m_connector->setGeometry(connectorRect().translated(pos()));
    m_connector->setVisible(isVisible());
    m_connector->stackUnder(this);
}

bool DesktopWorkflowTimelineItem::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        // A restack matters only while a line is showing. A hidden one gets its place in the order
        // with the next Show event, which runs followConnector as well.
        if (event->type() != QEvent::ZOrderChange || (m_connector && !m_connector->isHidden())) {
            followConnector();
        }
        break;
    default:
        break;
    }
    return handled;
}
