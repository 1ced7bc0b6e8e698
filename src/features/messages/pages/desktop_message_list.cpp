#include "features/messages/pages/desktop_message_list.h"

#include "core/async/ignoring_failure.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

QLabel *groupHeading(const QString &text)
{
    auto *heading = new QLabel(text);
    heading->setObjectName(QStringLiteral("desktop-message-group"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(DesktopThemeFonts::font(12, QFont::DemiBold));
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
    heading->setPalette(palette);
    heading->setContentsMargins(2, 4, 0, 0);
    return heading;
}

} // namespace

DesktopMessageList::DesktopMessageList(DesktopMessageController *controller, ItemBuilder builder, ItemKey key,
                                       const QMargins &spacing, GroupLabel groupLabel, QWidget *parent)
    : QWidget(parent)
    , m_builder(std::move(builder))
    , m_key(std::move(key))
    , m_groupLabel(std::move(groupLabel))
{
    setObjectName(QStringLiteral("desktop-message-list"));

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("desktop-message-list-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_box = new QWidget;
    m_box->setObjectName(QStringLiteral("desktop-message-list-box"));
    m_rowsLayout = new QVBoxLayout(m_box);
    m_rowsLayout->setContentsMargins(spacing);
    m_rowsLayout->setSpacing(rowGap);
    m_rowsLayout->addStretch(1);
    setDesktopScrollContent(m_scroll, m_box);
    m_mask = new DesktopLoadingMask(m_scroll, QStringLiteral("正在刷新消息"));
    m_mask->setObjectName(QStringLiteral("desktop-message-list-mask"));

    m_states = new DesktopStateStack(m_mask, QMargins(spacing.left(), spacing.top(), spacing.right(), 0));
    m_states->notice()->setObjectName(QStringLiteral("desktop-message-list-error"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);

    m_loadingView = new QWidget;
    m_loadingView->setObjectName(QStringLiteral("desktop-message-list-loading"));
    auto *loadingLayout = new QVBoxLayout(m_loadingView);
    auto *spinner = new DesktopLoadingSpinner(QStringLiteral("正在加载消息"), true, m_loadingView);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_states->addView(m_loadingView);

    m_loadMoreRow = new QWidget(m_box);
    m_loadMoreRow->setObjectName(QStringLiteral("desktop-message-list-more"));
    auto *moreLayout = new QHBoxLayout(m_loadMoreRow);
    moreLayout->setContentsMargins(0, 4, 0, 4);
    moreLayout->setSpacing(6);
    moreLayout->addStretch(1);
    m_loadMoreRing = new DesktopProgressRing(DesktopPalette::accent, 14, 2, m_loadMoreRow);
    moreLayout->addWidget(m_loadMoreRing);
    m_loadMore = new DesktopButton(QStringLiteral("加载更多"), DesktopButton::Variant::Text, m_loadMoreRow);
    m_loadMore->setObjectName(QStringLiteral("desktop-message-list-load-more"));
    m_loadMore->setOnPressed([this] {
        if (m_controller) {
            ignoringFailure(m_controller->loadMore());
        }
    });
    moreLayout->addWidget(m_loadMore);
    moreLayout->addStretch(1);
    m_loadMoreRow->hide();

    setController(controller);
}

void DesktopMessageList::setController(DesktopMessageController *controller)
{
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
    m_controller = controller;
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopMessageList::controllerChanged);
    }
    restart();
    render();
}

void DesktopMessageList::refreshItems()
{
    render();
}

DesktopStateView *DesktopMessageList::failureView() const
{
    return m_states->stateView();
}

DesktopStateView *DesktopMessageList::emptyView() const
{
    return m_states->stateView();
}

DesktopErrorNotice *DesktopMessageList::errorNotice() const
{
    return m_states->notice();
}

QList<QWidget *> DesktopMessageList::itemWidgets() const
{
    QList<QWidget *> widgets;
    for (const QPointer<QWidget> &row : m_rows) {
        if (row) {
            widgets.append(row);
        }
    }
    return widgets;
}

QString DesktopMessageList::filterKey() const
{
    if (!m_controller) {
        return QString();
    }
    QList<int> types;
    for (const WorkNoticeBusinessTypeFilter filter : m_controller->businessTypeFilters()) {
        types.append(int(filter));
    }
    std::sort(types.begin(), types.end());
    QStringList parts{QString::number(int(m_controller->filter())),
                      QString::number(int(m_controller->typeFilter()))};
    for (const int type : std::as_const(types)) {
        parts.append(QString::number(type));
    }
    return parts.join(QLatin1Char(','));
}

void DesktopMessageList::restart()
{
    m_filterKey = filterKey();
    m_visibleItems = m_controller ? m_controller->items() : QList<DesktopMessageItem>();
    m_refreshed = true;
    for (const CachedItem &cached : std::as_const(m_cache)) {
        dropWidget(cached.widget);
    }
    m_cache.clear();
    m_scroll->verticalScrollBar()->setValue(0);
}

void DesktopMessageList::controllerChanged()
{
    if (!m_controller) {
        return;
    }
    // Other filters make another list: it starts afresh, at the top.
    if (filterKey() != m_filterKey) {
        restart();
    }
    const bool loading = m_controller->isLoading();
    const bool refreshing = m_controller->isRefreshing();
    if (refreshing) {
        m_refreshed = true;
    } else if (loading) {
        m_refreshed = m_visibleItems.isEmpty();
    }
    QList<DesktopMessageItem> items = m_controller->items();
    if (!items.isEmpty() || (!loading && !refreshing && !m_controller->listError())) {
        m_visibleItems = std::move(items);
    }
    render();
}

void DesktopMessageList::render()
{
    const bool loading = m_controller && m_controller->isLoading();
    const bool refreshing = m_controller && m_controller->isRefreshing();
    const bool busy = loading || refreshing;
    const std::optional<QString> failure = m_controller ? m_controller->listError() : std::nullopt;

    if (m_visibleItems.isEmpty()) {
        renderRows();
        m_mask->setLoading(false);
        DesktopStateView *state = m_states->stateView();
        if (busy) {
            m_view = View::loading;
            m_states->showView(m_loadingView);
        } else if (failure) {
            m_view = View::failed;
            // The one state view answers to the name of what it shows.
            state->setObjectName(QStringLiteral("desktop-message-list-failure"));
            setDesktopPlainToolTip(state, *failure);
            m_states->showFailure(QStringLiteral("消息加载失败"), [this] {
                if (m_controller) {
                    ignoringFailure(m_controller->refresh());
                }
            });
        } else {
            m_view = View::empty;
            state->setObjectName(QStringLiteral("desktop-message-list-empty"));
            setDesktopPlainToolTip(state, QString());
            m_states->showMessage(QStringLiteral("暂无消息"), QStringLiteral("inbox"));
        }
        return;
    }

    m_view = View::items;
    if (failure && !busy) {
        QPointer<DesktopMessageController> controller = m_controller;
        const bool refreshed = m_refreshed;
        m_states->setNotice(
            refreshed ? QStringLiteral("刷新失败") : QStringLiteral("加载更多失败"),
            [controller, refreshed] {
                if (controller) {
                    ignoringFailure(refreshed ? controller->refresh() : controller->loadMore());
                }
            },
            *failure);
    } else {
        m_states->setNotice(std::nullopt, {});
    }
    renderRows();
    m_states->showBody();
    m_mask->setLoading(refreshing);

    const bool hasMore = m_controller && m_controller->hasMore();
    m_loadMoreRow->setVisible(hasMore);
    m_loadMoreRing->setVisible(loading);
    m_loadMore->setText(loading ? QStringLiteral("加载中…") : QStringLiteral("加载更多"));
    m_loadMore->setIconName(loading ? QString() : QStringLiteral("expand_more"));
    m_loadMore->setActive(!busy && !failure);
}

void DesktopMessageList::renderRows()
{
    // Every row leaves the layout; the unchanged ones come back in the new order.
    while (m_rowsLayout->count() > 0) {
        QLayoutItem *item = m_rowsLayout->takeAt(0);
        delete item;
    }
    for (QLabel *heading : std::as_const(m_headings)) {
        dropWidget(heading);
    }
    m_headings.clear();
    const QList<QPointer<QWidget>> previousRows = m_rows;
    m_rows.clear();

    QHash<QString, CachedItem> kept;
    QString previousGroup;
    int index = 0;
    for (const DesktopMessageItem &item : std::as_const(m_visibleItems)) {
        const QString group = m_groupLabel ? m_groupLabel(item) : QString();
        if (index == 0 || group != previousGroup) {
            QLabel *heading = groupHeading(group);
            heading->setParent(m_box);
            m_rowsLayout->addWidget(heading);
            heading->show();
            m_headings.append(heading);
        }
        previousGroup = group;
        ++index;

        const QString key = m_key ? m_key(item) : QString();
        QWidget *widget = nullptr;
        auto cached = m_cache.find(item.id);
        if (cached != m_cache.end() && cached->widget && cached->notice == item.notice &&
            cached->key == key && !kept.contains(item.id)) {
            widget = cached->widget;
            m_cache.erase(cached);
        } else {
            widget = m_builder ? m_builder(item) : new QWidget;
        }
        widget->setParent(m_box);
        m_rowsLayout->addWidget(widget);
        widget->show();
        m_rows.append(widget);
        if (!kept.contains(item.id)) {
            kept.insert(item.id, CachedItem{item.notice, key, widget});
        }
    }
    for (const QPointer<QWidget> &previous : previousRows) {
        if (previous && !m_rows.contains(previous)) {
            dropWidget(previous);
        }
    }
    m_cache = kept;
    m_rowsLayout->addWidget(m_loadMoreRow);
    m_rowsLayout->addStretch(1);
}

void DesktopMessageList::dropWidget(QWidget *widget)
{
    if (!widget) {
        return;
    }
    // A card may be dropped from inside its own click: it goes once the event loop is back.
    widget->hide();
    widget->deleteLater();
}
