/*
 * Shows work notices as a filter toolbar above a list of cards, with a detail pane that opens
 * beside the list. The message controller holds the filters, the open notice and the busy flags;
 * the page sends user choices to it and reads them back in messagesChanged, which runs on its
 * changed signal and once at the end of construction. Opening and closing a notice goes out
 * through handlers given by the owner, and the pane follows when the controller's open id changes.
 * Approve and reject run as a coroutine around a dialog, so the page may be gone when it resumes.
 * Column widths and toolbar height are worked out in code after resizes.
 */
#include "features/messages/pages/desktop_work_notice_page.h"

#include "core/async/ignoring_failure.h"
#include "core/time/app_time_formatter.h"
#include "features/messages/pages/desktop_message_list.h"
#include "features/messages/pages/desktop_work_notice_card.h"
#include "features/messages/pages/notice_action_dialog.h"
#include "kit/filters/desktop_filter_field.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/layout/desktop_panel.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// Upper bound of the toolbar's height as a share of the page's height; see fitToolbar.
constexpr qreal toolbarShare = 0.4;
// The list column's share of the content width left after the one-pixel divider; see fitColumns.
constexpr qreal listShare = 0.4;

// Makes a one-pixel line with no parent; the layout it is added to gives it one. The name is for
// the direction of the line itself, so a vertical divider fixes its width and stretches in height.
QWidget *divider(Qt::Orientation orientation, const QString &objectName)
{
    auto *line = new QWidget;
    line->setObjectName(objectName);
    if (orientation == Qt::Vertical) {
        line->setFixedWidth(1);
    } else {
        line->setFixedHeight(1);
    }
    // A plain child widget does not paint its palette's window colour unless this is set, and the
    // line would be invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, DesktopPalette::divider);
    line->setPalette(palette);
    return line;
}

// Clicks inside the detail pane stay there: they never close it.
class NoticeDetailPane final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Qt passes an ignored mouse event on to the parent widget. Accepting it here stops a press on
    // an empty part of the pane from reaching the page's mousePressEvent, which would close the
    // notice being read.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// Inverse of statusFilterValue. A string that matches none of the three names gives all, so a
// cleared choice widens the filter. It also knows "read", which the toolbar's own options do not
// offer.
WorkNoticeFilter statusFilterOf(const QString &value)
{
    if (value == QLatin1String("pending")) {
        return WorkNoticeFilter::pending;
    }
    if (value == QLatin1String("unread")) {
        return WorkNoticeFilter::unread;
    }
    if (value == QLatin1String("read")) {
        return WorkNoticeFilter::read;
    }
    return WorkNoticeFilter::all;
}

// Inverse of typeFilterValue, with the same fallback to all. "erpWarning" is understood here
// although the toolbar offers just approval and workerManagement.
WorkNoticeTypeFilter typeFilterOf(const QString &value)
{
    if (value == QLatin1String("approval")) {
        return WorkNoticeTypeFilter::approval;
    }
    if (value == QLatin1String("workerManagement")) {
        return WorkNoticeTypeFilter::workerManagement;
    }
    if (value == QLatin1String("erpWarning")) {
        return WorkNoticeTypeFilter::erpWarning;
    }
    return WorkNoticeTypeFilter::all;
}

// Heading under which the list groups a notice. A notice without a creation time is dated by its
// start time instead, so it still falls under a date where it has one.
QString groupLabelOf(const DesktopMessageItem &item)
{
    const WorkNoticeItem &notice = item.notice;
    return AppTimeFormatter::messageDateGroup(notice.createTime.isEmpty() ? notice.startTime
                                                                          : notice.createTime);
}

} // namespace

DesktopWorkNoticePage::DesktopWorkNoticePage(DesktopMessageController *messages, OpenNotice onOpenNotice,
                                             CloseDetail onCloseDetail, DetailBuilder detailBuilder,
                                             ActionCompleted onActionCompleted, QWidget *parent)
    : QWidget(parent)
    , m_messages(messages)
    , m_onOpenNotice(std::move(onOpenNotice))
    , m_onCloseDetail(std::move(onCloseDetail))
    , m_detailBuilder(std::move(detailBuilder))
    , m_onActionCompleted(std::move(onActionCompleted))
{
    setObjectName(QStringLiteral("desktop-work-notice-page"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(12);

    // The toolbar sits in its own scroll area because fitToolbar may give it less height than it
    // needs. The filter goes on the viewport, since the viewport's width, not the scroll area's,
    // decides how the toolbar wraps.
    m_toolbarContent = buildToolbar();
    m_toolbarScroll = new QScrollArea;
    m_toolbarScroll->setObjectName(QStringLiteral("work-notice-toolbar"));
    m_toolbarScroll->setFrameShape(QFrame::NoFrame);
    m_toolbarScroll->setWidgetResizable(true);
    m_toolbarScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDesktopScrollContent(m_toolbarScroll, m_toolbarContent);
    m_toolbarScroll->viewport()->installEventFilter(this);
    root->addWidget(m_toolbarScroll);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("work-notice-content"));
    // The content's width can change without a resize of the page, for instance when
    // fitContentWidth raises its minimum, so the columns are fitted from its own resize events.
    m_content->installEventFilter(this);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_listColumn = new QWidget;
    m_listColumn->setObjectName(QStringLiteral("work-notice-list-column"));
    auto *column = new QVBoxLayout(m_listColumn);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    m_updates = new DesktopButton(QStringLiteral("消息有更新，点击刷新"), DesktopButton::Variant::Text);
    m_updates->setObjectName(QStringLiteral("work-notice-updates"));
    m_updates->setIconName(QStringLiteral("refresh"));
    m_updates->setToneColor(DesktopPalette::accent);
    m_updates->setOnPressed([this] {
        if (m_messages) {
            ignoringFailure(m_messages->refresh());
        }
    });
    // Starts hidden and is shown by messagesChanged when the controller reports updates; without a
    // controller it stays hidden.
    m_updates->hide();
    column->addWidget(m_updates, 0, Qt::AlignHCenter);
    const DesktopMessageList::ItemBuilder builder = [this](const DesktopMessageItem &item) {
        return buildCard(item);
    };
    const DesktopMessageList::ItemKey key = [this](const DesktopMessageItem &item) { return cardKey(item); };
    m_list = new DesktopMessageList(messages, builder, key, QMargins(12, 4, 12, 12), &groupLabelOf);
    column->addWidget(m_list, 1);
    row->addWidget(m_listColumn);

    m_divider = divider(Qt::Vertical, QStringLiteral("work-notice-detail-divider"));
    // The divider and the pane must start hidden: with no notice open, the first syncDetail finds
    // nothing changed and returns before it sets their visibility.
    m_divider->hide();
    row->addWidget(m_divider);
    m_pane = buildDetailPane();
    m_pane->hide();
    row->addWidget(m_pane, 1);
    // While the pane is hidden this spacer takes the room to the right of the fixed-width list.
    // Once the pane is shown, its stretch of 1 wins over the spacer's 0 and it gets that room.
    row->addStretch(0);

    auto *panel = new DesktopPanel(m_content, 4, false, QMargins(0, 0, 0, 0));
    panel->setObjectName(QStringLiteral("work-notice-content-panel"));
    m_contentScroll = new QScrollArea;
    m_contentScroll->setObjectName(QStringLiteral("work-notice-content-scroll"));
    m_contentScroll->setFrameShape(QFrame::NoFrame);
    m_contentScroll->setWidgetResizable(true);
    // The content is fitted to the height of this area, so it scrolls sideways and leaves vertical
    // scrolling to the widgets inside it.
    m_contentScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDesktopScrollContent(m_contentScroll, panel);
    root->addWidget(m_contentScroll, 1);

    if (m_messages) {
        connect(m_messages, &ChangeNotifier::changed, this, &DesktopWorkNoticePage::messagesChanged);
    }
    // Must come last: it reads the filters, the update button, the pane and the divider, which all
    // have to exist by now. It brings them in line with a controller that already has filters set
    // or a notice open.
    messagesChanged();
}

DesktopWorkNoticePage::~DesktopWorkNoticePage() = default;

// Builds the controls and wires the three filters to their select methods. The search, reset and
// mark-all-read handlers are not set here; syncFilters installs and clears them as the
// controller's loading state changes.
QWidget *DesktopWorkNoticePage::buildToolbar()
{
    m_statusFilter = new DesktopSelectFilter(QStringLiteral("通知状态"),
                                             {{QStringLiteral("pending"), QStringLiteral("待处理")},
                                              {QStringLiteral("unread"), QStringLiteral("未读")}});
    m_statusFilter->setObjectName(QStringLiteral("work-notice-status-filter"));
    m_statusFilter->setInputKey(QStringLiteral("work-notice-status-input"));
    m_statusFilter->setPlaceholder(QStringLiteral("全部"));
    m_statusFilter->setOnChanged([this](const QString &value) { selectStatus(value); });

    m_typeFilter = new DesktopSelectFilter(
        QStringLiteral("通知类型"), {{QStringLiteral("approval"), QStringLiteral("审批通知")},
                                     {QStringLiteral("workerManagement"), QStringLiteral("工人管理")}});
    m_typeFilter->setObjectName(QStringLiteral("work-notice-type-filter"));
    m_typeFilter->setInputKey(QStringLiteral("work-notice-type-input"));
    m_typeFilter->setPlaceholder(QStringLiteral("全部"));
    m_typeFilter->setOnChanged([this](const QString &value) { selectType(value); });

    m_businessTypes = new DesktopWorkNoticeBusinessTypeSelect(&workNoticeBusinessTypeFilterLabel);
    m_businessTypes->setObjectName(QStringLiteral("work-notice-business-types"));
    m_businessTypes->setOptions(allWorkNoticeBusinessTypeFilters());
    m_businessTypes->setSearchable(true);
    m_businessTypes->setHint(QStringLiteral("全部"));
    m_businessTypes->setMaxTags(2);
    m_businessTypes->setOnChanged(
        [this](const QList<WorkNoticeBusinessTypeFilter> &chosen) { selectBusinessTypes(chosen); });
    auto *businessField = new DesktopFilterField(QStringLiteral("业务类型"), m_businessTypes, 360, 68);
    businessField->setObjectName(QStringLiteral("work-notice-business-type-field"));

    m_actions = new DesktopFilterActions;
    m_actions->setObjectName(QStringLiteral("work-notice-filter-actions"));

    m_markAllRead = new DesktopPlainButton(QStringLiteral("全部已读"), DesktopPlainButtonTone::Success);
    m_markAllRead->setObjectName(QStringLiteral("work-notice-mark-all-read"));
    m_markAllRead->setIconName(QStringLiteral("check_circle"));
    m_markAllRead->setMinimumHeight(32);

    auto *toolbar = new DesktopFilterToolbar(QString(), {m_statusFilter, m_typeFilter, businessField},
                                             {m_actions}, {m_markAllRead});
    return toolbar;
}

// Builds the frame of the pane: a title, a close button and an empty body. The frame is kept for
// the page's life, while syncDetail swaps the content inside m_paneBody as notices open and close.
QWidget *DesktopWorkNoticePage::buildDetailPane()
{
    auto *pane = new NoticeDetailPane;
    pane->setObjectName(QStringLiteral("work-notice-detail-pane"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("work-notice-detail-header"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 12, 12, 12);
    headerRow->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("通知详情"));
    title->setObjectName(QStringLiteral("work-notice-detail-title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(DesktopThemeFonts::font(15, QFont::DemiBold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::primaryText);
    title->setPalette(palette);
    headerRow->addWidget(title, 1);
    m_closeDetail = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭详情"), 28, 18);
    m_closeDetail->setObjectName(QStringLiteral("work-notice-detail-close"));
    m_closeDetail->setColor(DesktopPalette::secondaryText);
    m_closeDetail->setOnPressed([this] { closeDetail(); });
    headerRow->addWidget(m_closeDetail);
    column->addWidget(header);
    column->addWidget(divider(Qt::Horizontal, QStringLiteral("work-notice-detail-header-divider")));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("work-notice-detail-body"));
    m_paneBody = new QVBoxLayout(body);
    m_paneBody->setContentsMargins(0, 0, 0, 0);
    m_paneBody->setSpacing(0);
    column->addWidget(body, 1);
    return pane;
}

// Gives the option value that stands for a filter in the status control. For all it returns a null
// string, which statusFilterOf turns back into all. The switch has no default, so a compiler can
// warn when a new filter is added and not handled here.
QString DesktopWorkNoticePage::statusFilterValue(WorkNoticeFilter filter)
{
    switch (filter) {
    case WorkNoticeFilter::pending:
        return QStringLiteral("pending");
    case WorkNoticeFilter::unread:
        return QStringLiteral("unread");
    case WorkNoticeFilter::read:
        return QStringLiteral("read");
    case WorkNoticeFilter::all:
        break;
    }
    return QString();
}

QString DesktopWorkNoticePage::typeFilterValue(WorkNoticeTypeFilter filter)
{
    switch (filter) {
    case WorkNoticeTypeFilter::approval:
        return QStringLiteral("approval");
    case WorkNoticeTypeFilter::workerManagement:
        return QStringLiteral("workerManagement");
    case WorkNoticeTypeFilter::erpWarning:
        return QStringLiteral("erpWarning");
    case WorkNoticeTypeFilter::all:
        break;
    }
    return QString();
}

// Collects the cards from the list's item widgets in the list's order; a widget of another class
// is skipped.
QList<DesktopWorkNoticeCard *> DesktopWorkNoticePage::cards() const
{
    QList<DesktopWorkNoticeCard *> cards;
    for (QWidget *widget : m_list->itemWidgets()) {
        if (auto *card = qobject_cast<DesktopWorkNoticeCard *>(widget)) {
            cards.append(card);
        }
    }
    return cards;
}

// Builds a card from the notice and the controller's present flags. Without a controller the flags
// keep their false defaults. The card has no parent here, so the caller has to take it over. A
// flag added here needs a place in cardKey too, which encodes the same three.
QWidget *DesktopWorkNoticePage::buildCard(const DesktopMessageItem &item)
{
    DesktopWorkNoticeCard::Flags flags;
    if (m_messages) {
        flags.selected = m_messages->openNoticeId() == item.id;
        flags.submitting = m_messages->isSubmitting(item.id);
        flags.hydrating = m_messages->isHydrating(item.id);
    }
    // The handlers live in the card and may run after the page is gone, so they hold a guarded
    // pointer to it. The id and the notice are copied because item is a reference whose lifetime
    // ends outside this method's control.
    QPointer<DesktopWorkNoticePage> page(this);
    const QString id = item.id;
    const WorkNoticeItem notice = item.notice;
    std::function<void()> onOpen = [page, id] {
        if (page && page->m_onOpenNotice) {
            // The handler is copied before the call: it may lead to the page being destroyed, and
            // the member with it, while the function is still running.
            const OpenNotice open = page->m_onOpenNotice;
            open(id);
        }
    };
    DesktopWorkNoticeCard::ActionHandler onAction = [page, notice](const QString &action) {
        if (page) {
            page->startAction(notice, action);
        }
    };
    return new DesktopWorkNoticeCard(item.notice, std::move(onOpen), std::move(onAction), flags);
}

// Encodes the card's flags as three digits: selected, submitting, hydrating. An open notice whose
// actions are being read gives "101"; once they are read it gives "100". Without a controller the
// key is empty, matching cards built with default flags.
QString DesktopWorkNoticePage::cardKey(const DesktopMessageItem &item) const
{
    if (!m_messages) {
        return QString();
    }
    const bool selected = m_messages->openNoticeId() == item.id;
    return QStringLiteral("%1%2%3")
        .arg(int(selected))
        .arg(int(m_messages->isSubmitting(item.id)))
        .arg(int(m_messages->isHydrating(item.id)));
}

void DesktopWorkNoticePage::messagesChanged()
{
    syncFilters();
    syncDetail();
    if (m_messages) {
        m_updates->setVisible(m_messages->updatesAvailable());
    }
}

// Copies the controller's filters into the controls and sets the button handlers to suit its
// loading state. A control is written to just when it differs, so a choice the user made there is
// not set a second time.
void DesktopWorkNoticePage::syncFilters()
{
    if (!m_messages) {
        return;
    }
    const QString status = statusFilterValue(m_messages->filter());
    if (m_statusFilter->value() != status) {
        m_statusFilter->setValue(status);
    }
    const QString type = typeFilterValue(m_messages->typeFilter());
    if (m_typeFilter->value() != type) {
        m_typeFilter->setValue(type);
    }
    // The controller keeps the business types as a set, which has no fixed order. Walking the full
    // option list and picking the chosen ones gives the control the same order each time.
    const QSet<WorkNoticeBusinessTypeFilter> chosen = m_messages->businessTypeFilters();
    QList<WorkNoticeBusinessTypeFilter> ordered;
    for (const WorkNoticeBusinessTypeFilter filter : allWorkNoticeBusinessTypeFilters()) {
        if (chosen.contains(filter)) {
            ordered.append(filter);
        }
    }
    if (QSet<WorkNoticeBusinessTypeFilter>(m_businessTypes->selected().begin(),
                                           m_businessTypes->selected().end()) != chosen) {
        m_businessTypes->setSelected(ordered);
    }

    const bool loading = m_messages->isLoading();
    const bool busy = loading || m_messages->isRefreshing();
    // The handlers installed below capture this guarded copy, so a press after the controller is
    // destroyed does nothing.
    QPointer<DesktopMessageController> messages = m_messages;
    // While a load or refresh runs, search and reset get empty handlers, so a press cannot start
    // another request on top of it. They come back on the changed signal that finds the controller
    // idle.
    if (busy) {
        m_actions->setOnSearch({});
        m_actions->setOnReset({});
    } else {
        m_actions->setOnSearch([messages] {
            if (messages) {
                ignoringFailure(messages->refresh());
            }
        });
        m_actions->setOnReset([this] { resetFilters(); });
    }
    // Mark-all-read is held back during a load but stays usable during a refresh, unlike search
    // and reset.
    if (loading) {
        m_markAllRead->setOnPressed({});
    } else {
        m_markAllRead->setOnPressed([messages] {
            if (messages) {
                ignoringFailure(messages->markAllRead());
            }
        });
    }
}

// Brings the pane in line with the controller's open notice. The changed signal also fires for
// other reasons, so the same id returns early and the detail keeps its state, such as a scroll
// position. With rebuild set, the content is replaced even for the same id.
void DesktopWorkNoticePage::syncDetail(bool rebuild)
{
    const std::optional<QString> openId = m_messages ? m_messages->openNoticeId() : std::nullopt;
    if (openId == m_shownDetailId && !rebuild) {
        return;
    }
    m_shownDetailId = openId;
    if (m_detailContent) {
        // The old content leaves the layout and is hidden at once, but deleted later: the change
        // may have been started by a control inside it, which must survive until its event handler
        // returns.
        m_paneBody->removeWidget(m_detailContent);
        m_detailContent->hide();
        m_detailContent->deleteLater();
        m_detailContent = nullptr;
    }
    m_pane->setVisible(openId.has_value());
    m_divider->setVisible(openId.has_value());
    if (openId && m_detailBuilder) {
        // The builder takes no id, so it has to find the open notice by itself. It may return
        // null; the pane is then shown with an empty body.
        m_detailContent = m_detailBuilder();
        if (m_detailContent) {
            m_paneBody->addWidget(m_detailContent, 1);
            m_detailContent->show();
        }
    }
}

// For changes to the open notice that leave its id the same, which syncDetail would otherwise pass
// over.
void DesktopWorkNoticePage::rebuildDetail()
{
    syncDetail(true);
}

// Asks the owner to close the notice and hides nothing itself. The pane goes away when the
// controller's open id is cleared and messagesChanged runs. The handler is copied first, as in
// buildCard, in case the call destroys the page.
void DesktopWorkNoticePage::closeDetail()
{
    if (m_onCloseDetail) {
        const CloseDetail close = m_onCloseDetail;
        close();
    }
}

void DesktopWorkNoticePage::selectStatus(const QString &value)
{
    if (m_messages) {
        ignoringFailure(m_messages->selectFilter(statusFilterOf(value)));
    }
}

void DesktopWorkNoticePage::selectType(const QString &value)
{
    if (!m_messages) {
        return;
    }
    const WorkNoticeTypeFilter type = typeFilterOf(value);
    // Business types narrow approvals only: another type drops them.
    const QSet<WorkNoticeBusinessTypeFilter> kept = type == WorkNoticeTypeFilter::approval
                                                        ? m_messages->businessTypeFilters()
                                                        : QSet<WorkNoticeBusinessTypeFilter>();
    // The type and the business types go in one call, so the controller does not filter by a new
    // type with the old business types. Going from approval with two business types to
    // workerManagement sends the new type with an empty set.
    ignoringFailure(m_messages->selectNotificationFilters({type, kept}));
}

// Replaces the set of business types and passes the current type back unchanged, since the
// controller takes both together.
void DesktopWorkNoticePage::selectBusinessTypes(const QList<WorkNoticeBusinessTypeFilter> &chosen)
{
    if (!m_messages) {
        return;
    }
    ignoringFailure(m_messages->selectNotificationFilters(
        {m_messages->typeFilter(), QSet<WorkNoticeBusinessTypeFilter>(chosen.begin(), chosen.end())}));
}

void DesktopWorkNoticePage::resetFilters()
{
    ignoringFailure(runReset(m_messages));
}

// Clears the type and business filters first, then the status filter, waiting for the first change
// before starting the second. If the first one throws, the second is not reached. The pointer is
// taken by value so that it lives in the coroutine's frame.
QCoro::Task<void> DesktopWorkNoticePage::runReset(QPointer<DesktopMessageController> messages)
{
    if (!messages) {
        co_return;
    }
    co_await messages->selectNotificationFilters({WorkNoticeTypeFilter::all, {}});
    // The controller may have been destroyed while the first call was suspended, so it is checked
    // again before use.
    if (!messages) {
        co_return;
    }
    co_await messages->selectFilter(WorkNoticeFilter::all);
}

void DesktopWorkNoticePage::startAction(const WorkNoticeItem &notice, const QString &action)
{
    ignoringFailure(runAction(this, notice, action));
}

// Shows the dialog for the action and tells the owner when it was taken. The parameters are by
// value on purpose: the coroutine outlives startAction, whose references belong to the card's
// handler, and the card may be rebuilt while the dialog is open.
QCoro::Task<void> DesktopWorkNoticePage::runAction(QPointer<DesktopWorkNoticePage> page,
                                                   WorkNoticeItem notice, QString action)
{
    QCoro::Task<bool> shown =
        NoticeActionDialog::show(page, page->m_messages, std::move(notice), std::move(action));
    const bool taken = co_await std::move(shown);
    // The page may have been closed while the dialog was waiting, so it is tested before its
    // members are read. A dialog that ends without the action taken leaves the owner uncalled.
    if (!page || !taken || !page->m_onActionCompleted) {
        co_return;
    }
    const ActionCompleted completed = page->m_onActionCompleted;
    completed(false);
}

void DesktopWorkNoticePage::mousePressEvent(QMouseEvent *event)
{
    // A click that no control took closes the open notice.
    if (event->button() == Qt::LeftButton && m_messages && m_messages->openNoticeId()) {
        event->accept();
        closeDetail();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Sets the content's minimum width and the toolbar's height limit, both of which depend on sizes
// outside the widgets concerned. The columns follow through the content's own resize event in
// eventFilter.
void DesktopWorkNoticePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitContentWidth();
    fitToolbar();
}

// Compares the top-level window's width, not the page's, with the minimum. A minimum of 0 lifts
// the limit again when the window grows; a window exactly at the least width already counts as
// wide enough.
void DesktopWorkNoticePage::fitContentWidth()
{
    // A window narrower than the least content width scrolls the list and the detail sideways; a wider
    // one fits them to the page, beside however much the shell's own columns take of it.
    const int least = window()->width() < minimumContentWidth ? minimumContentWidth : 0;
    if (m_content->minimumWidth() != least) {
        m_content->setMinimumWidth(least);
    }
}

// Watches resizes without consuming them: the event still goes on to its widget. The delayed
// toolbar fit is tied to the page, so it is dropped if the page is destroyed first.
bool DesktopWorkNoticePage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_toolbarScroll->viewport()) {
            // The toolbar's height follows its width; fit again once the viewport settled.
            QTimer::singleShot(0, this, [this] { fitToolbar(); });
        } else if (watched == m_content) {
            fitColumns();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gives the toolbar the height it needs at its present width, up to the share of the page's
// height. On a page 500 high the limit is 200: a toolbar that needs 120 gets 120, and one that
// needs 300 gets 200 and scrolls.
void DesktopWorkNoticePage::fitToolbar()
{
    const int width = m_toolbarScroll->viewport()->width();
    // Before the first layout the viewport may have no width to wrap to, so the size hint stands
    // in, as it does for content whose height does not depend on width.
    const int wanted = m_toolbarContent->hasHeightForWidth() && width > 0
                           ? m_toolbarContent->heightForWidth(width)
                           : m_toolbarContent->sizeHint().height();
    const int fitted = qMin(wanted, qMax(0, int(height() * toolbarShare)));
    // Both values are tested because the height may happen to match before it has been fixed.
    // Skipping an equal size also keeps the resize this causes from starting another round of
    // fitting.
    if (m_toolbarScroll->height() != fitted || m_toolbarScroll->minimumHeight() != fitted) {
        m_toolbarScroll->setFixedHeight(fitted);
    }
}

// Fixes the list's width and leaves the rest to the pane. For a content width of 1001, one pixel
// goes to the divider, 400 to the list and 600 to the pane. The list keeps this width while the
// pane is closed, so cards do not reflow when a notice opens.
void DesktopWorkNoticePage::fitColumns()
{
    const int listWidth = int((m_content->width() - 1) * listShare);
    if (m_listColumn->width() != listWidth || m_listColumn->minimumWidth() != listWidth) {
        m_listColumn->setFixedWidth(listWidth);
    }
}
