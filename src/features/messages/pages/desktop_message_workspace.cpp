#include "features/messages/pages/desktop_message_workspace.h"

#include "core/change_notifier.h"
#include "features/messages/desktop_message_controller.h"
#include "features/messages/desktop_message_unread_controller.h"
#include "features/messages/desktop_warning_controller.h"
#include "features/messages/pages/desktop_warning_page.h"
#include "features/messages/pages/desktop_work_notice_page.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/main/desktop_unread_badge.h"
#include "shell/navigation/desktop_navigation_catalog.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString workChannelId = QStringLiteral("desktop_messages");

} // namespace

DesktopMessageChannelItem::DesktopMessageChannelItem(const QString &iconName, const QString &title,
                                                     QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_badge(new DesktopUnreadBadge(0, false, this))
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
}

void DesktopMessageChannelItem::setCount(int count)
{
    m_badge->setCount(count);
    resizeEvent(nullptr);
}

int DesktopMessageChannelItem::count() const
{
    return m_badge->count();
}

void DesktopMessageChannelItem::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

QSize DesktopMessageChannelItem::sizeHint() const
{
    return {DesktopMessageWorkspace::channelColumnWidth - 16, 44};
}

void DesktopMessageChannelItem::resizeEvent(QResizeEvent *)
{
    const QSize size = m_badge->sizeHint();
    m_badge->resize(size);
    m_badge->move(width() - 12 - size.width(), (height() - size.height()) / 2);
}

void DesktopMessageChannelItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? DesktopPalette::accentContainer : DesktopPalette::disabledFill);
        painter.drawRoundedRect(box, 8, 8);
    }
    const QColor color = m_selected ? DesktopPalette::accent : DesktopPalette::regularText;
    DesktopIconEngine::paintIcon(&painter, QRectF(12, (height() - 18) / 2.0, 18, 18), m_iconName, color);
    painter.setPen(color);
    painter.setFont(DesktopThemeFonts::font(14, m_selected ? QFont::DemiBold : QFont::Normal));
    const int right = m_badge->count() > 0 ? m_badge->x() - 8 : width() - 12;
    const QRect textBox(40, 0, right - 40, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

DesktopMessageWorkspace::DesktopMessageWorkspace(DesktopMessageWorkspaceInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_channelColumn(new QWidget)
    , m_channelLayout(new QVBoxLayout(m_channelColumn))
    , m_stack(new QStackedWidget)
{
    setObjectName(QStringLiteral("desktop-message-workspace"));
    m_channelColumn->setObjectName(QStringLiteral("desktop-message-channels"));
    m_channelColumn->setFixedWidth(channelColumnWidth);
    m_channelColumn->setAutoFillBackground(true);
    QPalette palette = m_channelColumn->palette();
    palette.setColor(QPalette::Window, DesktopPalette::white);
    m_channelColumn->setPalette(palette);
    m_channelLayout->setContentsMargins(8, 12, 8, 12);
    m_channelLayout->setSpacing(4);

    m_noticePage = new DesktopWorkNoticePage(m_inputs.messages, m_inputs.onOpenNotice, m_inputs.onCloseDetail,
                                             m_inputs.detailBuilder, m_inputs.onNoticeActionCompleted);
    m_stack->addWidget(m_noticePage);

    auto *divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, DesktopPalette::divider);
    divider->setPalette(line);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_channelColumn);
    row->addWidget(divider);
    row->addWidget(m_stack, 1);

    if (m_inputs.warningRequest > 0 && warningsEnterable()) {
        m_channel = DesktopDestination::warningNotifications;
        ensureWarningPage();
    }
    if (m_inputs.catalog) {
        connect(m_inputs.catalog, &ChangeNotifier::changed, this, &DesktopMessageWorkspace::accessChanged);
    }
    if (m_inputs.messages) {
        connect(m_inputs.messages, &ChangeNotifier::changed, this, &DesktopMessageWorkspace::messageChanged);
    }
    if (m_inputs.unread) {
        connect(m_inputs.unread, &ChangeNotifier::changed, this, &DesktopMessageWorkspace::rebuildChannels);
    }
    showChannel(m_channel);
}

DesktopMessageWorkspace::~DesktopMessageWorkspace() = default;

void DesktopMessageWorkspace::setInputs(DesktopMessageWorkspaceInputs inputs)
{
    const int previousRequest = m_inputs.warningRequest;
    m_inputs = std::move(inputs);
    if (m_inputs.warningRequest != previousRequest && warningsEnterable()) {
        ensureWarningPage();
        showChannel(DesktopDestination::warningNotifications);
        return;
    }
    rebuildChannels();
}

bool DesktopMessageWorkspace::warningsEnterable() const
{
    return m_inputs.catalog && m_inputs.catalog->canEnterFeature(m_inputs.warningFeatureCode);
}

QList<DesktopNavigationEntry> DesktopMessageWorkspace::channels() const
{
    QList<DesktopNavigationEntry> entries;
    if (!m_inputs.catalog) {
        return {
            DesktopNavigationEntry(workChannelId, QStringLiteral("工作通知"), DesktopDestination::messages)};
    }
    for (const DesktopNavigationEntry &entry : m_inputs.catalog->messageEntries()) {
        if (entry.id() == QLatin1String("av_warning_notifications") && !m_inputs.avWarnings) {
            continue;
        }
        entries.append(entry);
    }
    return entries;
}

QList<DesktopMessageChannelItem *> DesktopMessageWorkspace::channelItems() const
{
    return m_channelColumn->findChildren<DesktopMessageChannelItem *>(Qt::FindDirectChildrenOnly);
}

DesktopMessageChannelItem *DesktopMessageWorkspace::channelItem(const QString &entryId) const
{
    return m_channelColumn->findChild<DesktopMessageChannelItem *>(
        QStringLiteral("message-channel-") + entryId, Qt::FindDirectChildrenOnly);
}

void DesktopMessageWorkspace::rebuildChannels()
{
    const QList<DesktopNavigationEntry> entries = channels();
    // Rebuilt only when the channels themselves change; counts and the selection follow in place.
    QStringList wanted;
    for (const DesktopNavigationEntry &entry : entries) {
        wanted.append(entry.id());
    }
    QStringList present;
    for (DesktopMessageChannelItem *item : channelItems()) {
        present.append(item->objectName().mid(QStringLiteral("message-channel-").size()));
    }
    if (wanted != present) {
        for (DesktopMessageChannelItem *item : channelItems()) {
            item->hide();
            item->deleteLater();
            item->setParent(nullptr);
        }
        while (QLayoutItem *spacer = m_channelLayout->takeAt(0)) {
            delete spacer;
        }
        for (const DesktopNavigationEntry &entry : entries) {
            const bool work = entry.destination() == DesktopDestination::messages;
            auto *item = new DesktopMessageChannelItem(work ? QStringLiteral("notifications")
                                                            : QStringLiteral("warning"),
                                                       entry.title(), m_channelColumn);
            item->setObjectName(QStringLiteral("message-channel-") + entry.id());
            QPointer<DesktopMessageWorkspace> self(this);
            const DesktopNavigationEntry tapped = entry;
            connect(item, &QAbstractButton::clicked, this, [self, tapped] {
                if (self) {
                    self->selectChannel(tapped);
                }
            });
            m_channelLayout->addWidget(item);
        }
        m_channelLayout->addStretch(1);
    }
    for (const DesktopNavigationEntry &entry : entries) {
        if (DesktopMessageChannelItem *item = channelItem(entry.id())) {
            const bool work = entry.destination() == DesktopDestination::messages;
            const qint64 count = !m_inputs.unread ? 0
                                 : work           ? m_inputs.unread->workUnread()
                                                  : m_inputs.unread->warningUnread();
            item->setCount(int(count));
            item->setSelected(entry.destination() == m_channel);
        }
    }
}

void DesktopMessageWorkspace::showChannel(DesktopDestination channel)
{
    m_channel = channel;
    QWidget *shown =
        channel == DesktopDestination::messages ? static_cast<QWidget *>(m_noticePage) : m_warningPage;
    if (shown) {
        m_stack->setCurrentWidget(shown);
    }
    // The hidden page takes no keyboard focus.
    for (int index = 0; index < m_stack->count(); ++index) {
        QWidget *page = m_stack->widget(index);
        page->setEnabled(page == shown);
    }
    rebuildChannels();
}

void DesktopMessageWorkspace::ensureWarningPage()
{
    m_warningsOpened = true;
    if (m_warningPage) {
        return;
    }
    DesktopWarningPageInputs inputs;
    inputs.warningController = m_inputs.avWarnings;
    inputs.onWarningsRead = m_inputs.onWarningsRead;
    inputs.repository = m_inputs.warningRepository;
    if (!m_inputs.isAv) {
        inputs.onOpenFeature = m_inputs.onOpenWarningFeature;
    }
    QPointer<DesktopNavigationCatalog> catalog = m_inputs.catalog;
    inputs.canEnterFeature = [catalog](const QString &code) {
        return catalog && catalog->canEnterFeature(code);
    };
    m_warningPage = new DesktopWarningPage(std::move(inputs));
    m_stack->addWidget(m_warningPage);
}

void DesktopMessageWorkspace::dropWarningPage()
{
    m_warningsOpened = false;
    if (m_warningPage) {
        m_stack->removeWidget(m_warningPage);
        m_warningPage->deleteLater();
        m_warningPage = nullptr;
    }
}

void DesktopMessageWorkspace::selectChannel(const DesktopNavigationEntry &entry)
{
    if (m_inputs.isDetailBusy && m_inputs.isDetailBusy()) {
        return;
    }
    if (entry.destination() == DesktopDestination::messages) {
        showChannel(DesktopDestination::messages);
        return;
    }
    if (!m_inputs.catalog || !m_inputs.catalog->canEnterFeature(entry.id())) {
        return;
    }
    ensureWarningPage();
    showChannel(DesktopDestination::warningNotifications);
}

void DesktopMessageWorkspace::messageChanged()
{
    DesktopMessageController *messages = m_inputs.messages;
    if (!messages) {
        return;
    }
    const std::optional<QString> &open = messages->openNoticeId();
    const bool loading = messages->isDetailLoading();
    // Opening a notice from anywhere shows it.
    if (open && (open != m_lastOpenNoticeId || (loading && !m_lastDetailLoading)) &&
        m_channel != DesktopDestination::messages) {
        showChannel(DesktopDestination::messages);
    }
    m_lastOpenNoticeId = open;
    m_lastDetailLoading = loading;
}

void DesktopMessageWorkspace::accessChanged()
{
    if (!warningsEnterable()) {
        if (m_channel != DesktopDestination::messages) {
            showChannel(DesktopDestination::messages);
        }
        dropWarningPage();
    }
    rebuildChannels();
}
