#include "features/messages/desktop_message_controller.h"

#include <exception>

namespace {

// The notice as read locally.

} // namespace

DesktopMessageController::DesktopMessageController(std::shared_ptr<const WorkNoticeRepository> repository,
                                                   ApprovalTaskDetailReader taskDetail, QObject *parent)
    : ChangeNotifier(parent)
    , m_list(new SystemNotificationController(repository, std::move(taskDetail), this))
    , m_repository(repository ? std::move(repository) : std::make_shared<const WorkNoticeRepository>())
{
    connect(m_list, &ChangeNotifier::changed, this, &DesktopMessageController::listChanged);
}

DesktopMessageController::~DesktopMessageController() = default;

QList<DesktopMessageItem> DesktopMessageController::items() const
{
    QList<DesktopMessageItem> items;
    if (m_list) {
        for (const WorkNoticeItem &notice : m_list->items()) {
            items.append(DesktopMessageItem::fromRoot(notice));
        }
    }
    return items;
}

bool DesktopMessageController::isLoading() const
{
    return m_list && m_list->isLoading();
}

bool DesktopMessageController::isRefreshing() const
{
    return m_list && m_list->isRefreshing();
}

bool DesktopMessageController::hasMore() const
{
    return m_list && m_list->hasMore();
}

std::optional<QString> DesktopMessageController::listError() const
{
    if (m_list && m_list->error()) {
        return m_list->error()->message;
    }
    return std::nullopt;
}

std::optional<QString> DesktopMessageController::error() const
{
    const std::optional<QString> listMessage = listError();
    return listMessage ? listMessage : m_detailError;
}

WorkNoticeFilter DesktopMessageController::filter() const
{
    return m_list ? m_list->filter() : WorkNoticeFilter::all;
}

WorkNoticeTypeFilter DesktopMessageController::typeFilter() const
{
    return m_list ? m_list->typeFilter() : WorkNoticeTypeFilter::all;
}

QSet<WorkNoticeBusinessTypeFilter> DesktopMessageController::businessTypeFilters() const
{
    return m_list ? m_list->businessTypeFilters() : QSet<WorkNoticeBusinessTypeFilter>();
}

bool DesktopMessageController::hasFilters() const
{
    return filter() != WorkNoticeFilter::all || typeFilter() != WorkNoticeTypeFilter::all ||
           !businessTypeFilters().isEmpty();
}

WorkNoticeSummary DesktopMessageController::summary() const
{
    return m_list ? m_list->summary() : WorkNoticeSummary();
}

bool DesktopMessageController::isSubmitting(const QString &noticeId) const
{
    return m_list && m_list->isSubmitting(noticeId);
}

bool DesktopMessageController::isHydrating(const QString &noticeId) const
{
    return m_list && m_list->isHydrating(noticeId);
}

std::optional<WorkNoticeItem> DesktopMessageController::itemById(const QString &noticeId) const
{
    return m_list ? m_list->itemById(noticeId) : std::nullopt;
}

void DesktopMessageController::listChanged()
{
    if (isDisposed()) {
        return;
    }
    takeChange();
    if (m_openNoticeId && !m_detailLoading) {
        if (std::optional<WorkNoticeItem> listed = m_list->itemById(*m_openNoticeId)) {
            m_openNotice = std::move(listed);
        }
    }
    notifyListeners();
}

void DesktopMessageController::takeBaseline()
{
    m_baselineKnown = true;
    m_baselineSummary = m_list->summary();
    for (const WorkNoticeItem &notice : m_list->items()) {
        m_seenIds.insert(notice.noticeId);
    }
    m_updatesAvailable = false;
}

QCoro::Task<void> DesktopMessageController::load()
{
    if (isDisposed() || !m_list) {
        co_return;
    }
    takeChange();
    QPointer<DesktopMessageController> self(this);
    QPointer<SystemNotificationController> list = m_list;
    co_await list->loadInitial();
    if (!self || isDisposed()) {
        co_return;
    }
    if (!m_list->error()) {
        takeBaseline();
    }
    notifyListeners();
}

QCoro::Task<void> DesktopMessageController::refresh()
{
    if (isDisposed() || !m_list) {
        co_return;
    }
    takeChange();
    QPointer<DesktopMessageController> self(this);
    QPointer<SystemNotificationController> list = m_list;
    co_await list->refresh();
    if (!self || isDisposed()) {
        co_return;
    }
    if (!m_list->error()) {
        takeBaseline();
    }
    notifyListeners();
}

QCoro::Task<void> DesktopMessageController::loadMore()
{
    if (isDisposed() || !m_list) {
        co_return;
    }
    takeChange();
    QPointer<SystemNotificationController> list = m_list;
    co_await list->loadMore();
}

QCoro::Task<void> DesktopMessageController::selectFilter(WorkNoticeFilter filter)
{
    if (isDisposed() || !m_list) {
        co_return;
    }
    takeChange();
    QPointer<SystemNotificationController> list = m_list;
    co_await list->selectFilter(filter);
}

QCoro::Task<void> DesktopMessageController::selectNotificationFilters(WorkNoticeFilterSelection selection)
{
    if (isDisposed() || !m_list) {
        co_return;
    }
    takeChange();
    QPointer<SystemNotificationController> list = m_list;
    co_await list->selectNotificationFilters(selection.businessTypeFilters, selection.typeFilter);
}

QCoro::Task<QList<DesktopMessageItem>> DesktopMessageController::checkForNewMessages()
{
    if (m_checking || isDisposed() || !m_list || m_list->isLoading() || m_list->isRefreshing()) {
        co_return {};
    }
    m_checking = true;
    QPointer<DesktopMessageController> self(this);
    QList<DesktopMessageItem> found;
    std::exception_ptr failure;
    try {
        found = co_await runCheck();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_checking = false;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return found;
}

QCoro::Task<QList<DesktopMessageItem>> DesktopMessageController::runCheck()
{
    const quint64 change = m_changeSerial;
    const bool baselineWasKnown = m_baselineKnown;
    const WorkNoticeSummary previous = m_baselineSummary ? *m_baselineSummary : m_list->summary();
    QPointer<DesktopMessageController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    const WorkNoticeSummary summary = co_await repository->summary();
    if (!self || isDisposed() || m_changeSerial != change) {
        co_return {};
    }
    if (baselineWasKnown && summary.lastNoticeId == previous.lastNoticeId &&
        summary.unreadCount == previous.unreadCount) {
        co_return {};
    }
    QList<DesktopMessageItem> found;
    if (!hasFilters() && !m_list->hasMore() && !m_openNoticeId) {
        // Everything is listed: reload the list itself and announce what it gained.
        QSet<QString> known = m_seenIds;
        for (const WorkNoticeItem &notice : m_list->items()) {
            known.insert(notice.noticeId);
        }
        QPointer<SystemNotificationController> list = m_list;
        co_await list->refresh();
        if (!self || isDisposed() || !m_list || m_list->error()) {
            co_return {};
        }
        m_baselineKnown = true;
        m_baselineSummary = m_list->summary();
        for (const WorkNoticeItem &notice : m_list->items()) {
            m_seenIds.insert(notice.noticeId);
            // Before any baseline everything listed counts as present at start.
            if (baselineWasKnown && notice.readFlag == 0 && !known.contains(notice.noticeId)) {
                found.append(DesktopMessageItem::fromRoot(notice));
            }
        }
        co_return found;
    }
    // The list stays as the user left it; page 1 without filters tells what is new.
    const WorkNoticePageResult page =
        co_await repository->page(1, WorkNoticeFilter::all, WorkNoticeTypeFilter::all, {});
    if (!self || isDisposed() || m_changeSerial != change) {
        co_return {};
    }
    for (const WorkNoticeItem &notice : page.items) {
        if (baselineWasKnown && notice.readFlag == 0 && !m_seenIds.contains(notice.noticeId)) {
            found.append(DesktopMessageItem::fromRoot(notice));
        }
    }
    for (const WorkNoticeItem &notice : page.items) {
        m_seenIds.insert(notice.noticeId);
    }
    m_baselineSummary = summary;
    m_baselineKnown = true;
    if (baselineWasKnown) {
        m_updatesAvailable = true;
    }
    m_list->applySummary(summary);
    co_return found;
}

bool DesktopMessageController::isNewestOpen(quint64 serial) const
{
    return !isDisposed() && m_detailSerial == serial;
}

QCoro::Task<std::optional<WorkNoticeDetailTarget>> DesktopMessageController::openNotice(QString noticeId)
{
    if (isDisposed() || !m_list) {
        co_return std::nullopt;
    }
    takeChange();
    const quint64 serial = ++m_detailSerial;
    const QString id = noticeId.trimmed();
    std::optional<WorkNoticeItem> notice = m_list->itemById(id);
    if (!notice && m_openNoticeId && *m_openNoticeId == id) {
        notice = m_openNotice;
    }
    m_openNoticeId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    // A notice opened from a desktop notification may not be listed: its id stands in until the detail.
    if (!notice && !id.isEmpty()) {
        notice = WorkNoticeItem::blank(id);
    }
    m_openNotice = notice;
    m_detailTarget.reset();
    m_detailError.reset();
    m_detailLoading = !id.isEmpty();
    notifyListeners();
    if (id.isEmpty()) {
        co_return std::nullopt;
    }
    const WorkNoticeItem subject = *notice;
    QPointer<DesktopMessageController> self(this);
    SystemNotificationController::ActivityTest isActive = [self, serial] {
        return self && self->isNewestOpen(serial);
    };
    SystemNotificationController::ErrorReceiver onError = [self](AppError error) {
        if (self) {
            self->m_detailError = error.message;
        }
    };
    QPointer<SystemNotificationController> list = m_list;
    const std::optional<WorkNoticeItem> detailed = co_await list->ensureDetail(subject, isActive, onError);
    if (!isActive()) {
        co_return std::nullopt;
    }
    if (!detailed) {
        m_detailLoading = false;
        notifyListeners();
        co_return std::nullopt;
    }
    m_openNotice = detailed;
    notifyListeners();
    const std::optional<WorkNoticeDetailTarget> target =
        co_await list->resolveLoadedDetailTarget(*detailed, isActive, onError);
    if (!isActive()) {
        co_return std::nullopt;
    }
    m_detailTarget = target;
    m_detailLoading = false;
    notifyListeners();
    co_return target;
}

void DesktopMessageController::closeNotice()
{
    if (isDisposed()) {
        return;
    }
    takeChange();
    ++m_detailSerial;
    m_openNoticeId.reset();
    m_openNotice.reset();
    m_detailTarget.reset();
    m_detailError.reset();
    m_detailLoading = false;
    notifyListeners();
}

QCoro::Task<bool> DesktopMessageController::submitAction(WorkNoticeItem notice, QString action,
                                                         QString comment)
{
    if (isDisposed() || !m_list) {
        co_return false;
    }
    m_actionError.reset();
    if (action != QLatin1String("approve") && action != QLatin1String("reject")) {
        co_return false;
    }
    if (!notice.actionOf(action)) {
        co_return false;
    }
    takeChange();
    QPointer<DesktopMessageController> self(this);
    QPointer<SystemNotificationController> list = m_list;
    const bool succeeded = co_await list->submitAction(action, comment, notice);
    if (self && !succeeded && list && list->actionError()) {
        m_actionError = list->actionError()->message;
    }
    if (self && !isDisposed() && succeeded && m_list && m_list->filter() == WorkNoticeFilter::pending) {
        // The acted-on notice leaves the pending list.
        co_await refresh();
    }
    co_return succeeded;
}

QCoro::Task<void> DesktopMessageController::markAllRead()
{
    if (isDisposed() || !m_list) {
        co_return;
    }
    takeChange();
    QPointer<DesktopMessageController> self(this);
    QPointer<SystemNotificationController> list = m_list;
    co_await list->markAllRead();
    if (!self || isDisposed() || !m_list) {
        co_return;
    }
    if (!m_list->error() && m_list->summary().unreadCount == 0 && m_openNotice) {
        m_openNotice = m_openNotice->asRead();
    }
    notifyListeners();
}

QCoro::Task<void> DesktopMessageController::refreshUnreadSummary()
{
    if (isDisposed()) {
        co_return;
    }
    const quint64 change = takeChange();
    QPointer<DesktopMessageController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    std::optional<WorkNoticeSummary> summary;
    try {
        summary = co_await repository->summary();
    } catch (...) {
        // The badge keeps the count it has; the next poll reads again.
    }
    if (!self || isDisposed() || !summary || !m_list) {
        co_return;
    }
    if (m_changeSerial == change) {
        m_list->applySummary(*summary);
    }
}

void DesktopMessageController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Every open in flight drops its result.
    ++m_detailSerial;
    if (m_list) {
        disconnect(m_list, nullptr, this, nullptr);
        m_list->dispose();
    }
    ChangeNotifier::dispose();
}
