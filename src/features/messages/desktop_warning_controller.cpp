/*
 * Holds the state behind a warning notice list and runs its requests as coroutines. A load builds
 * its query from the stored filters, awaits the repository and only then writes rows, total and
 * page. Two counters decide whether an answer still counts: a load, an access change and disposal
 * raise the request number, while only an access change raises the access epoch. Mark read, mark
 * all read and delete share one busy flag, which stays up through the refresh that follows. After
 * a wait, the object must be known to exist before a member is touched.
 */
#include "features/messages/desktop_warning_controller.h"

#include "features/messages/av_warning_notice_repository.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <algorithm>

namespace {

const QString dayFormat = QStringLiteral("yyyy-MM-dd");

QString readFlagOf(WorkNoticeFilter filter)
{
    switch (filter) {
    case WorkNoticeFilter::unread:
        return QStringLiteral("0");
    case WorkNoticeFilter::read:
        return QStringLiteral("1");
    case WorkNoticeFilter::all:
    case WorkNoticeFilter::pending:
        break;
    }
    return QString();
}

// The old rows in their places (a repeated id takes the new row), then the new ones.
QList<WorkNoticeItem> merged(const QList<WorkNoticeItem> &old, const QList<WorkNoticeItem> &fresh)
{
    // Maps an id to its row index: old a, b with fresh b, c gives a, the new b, c.
    QHash<QString, qsizetype> positions;
    QList<WorkNoticeItem> rows = old;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        positions.insert(rows.at(i).noticeId, i);
    }
    for (const WorkNoticeItem &item : fresh) {
        const auto found = positions.constFind(item.noticeId);
        if (found != positions.cend()) {
            rows[*found] = item;
        } else {
            // The size before the append is the new row's index, so a second copy of the id in the
            // same answer finds it.
            positions.insert(item.noticeId, rows.size());
            rows.append(item);
        }
    }
    return rows;
}

} // namespace

// m_canRead gets a default and can be called untested, while m_canDelete and m_deleteWarning may
// stay empty and are tested in deletionAvailable().
DesktopWarningController::DesktopWarningController(Options options, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(options.repository ? std::move(options.repository)
                                      : std::make_shared<const WorkNoticeRepository>())
    , m_fixedSourceType(std::move(options.fixedSourceType))
    , m_canRead(options.canRead ? std::move(options.canRead) : Check([] { return true; }))
    , m_canDelete(std::move(options.canDelete))
    , m_deleteWarning(std::move(options.deleteWarning))
{
    if (m_fixedSourceType) {
        m_sourceType = *m_fixedSourceType;
    }
}

DesktopWarningController::~DesktopWarningController() = default;

// The deleter holds the repository too, so a copy of the deleter alone keeps it alive.
DesktopWarningController::Options
DesktopWarningController::avOptions(std::shared_ptr<AvWarningNoticeRepository> repository, Check canRead,
                                    Check canDelete)
{
    Options options;
    options.repository = repository;
    options.fixedSourceType = avSourceType;
    options.canRead = std::move(canRead);
    options.canDelete = std::move(canDelete);
    options.deleteWarning = [repository](QString messageId) {
        return repository->deleteWarning(std::move(messageId));
    };
    return options;
}

bool DesktopWarningController::alive() const
{
    return !isDisposed();
}

// Tells whether an action begun at this epoch may still write its result. If access was seen lost
// and then regained during the wait, the epoch went from 0 to 2, so the old action stops although
// the list is readable again.
bool DesktopWarningController::isActive(quint64 epoch)
{
    return alive() && refreshAccess() && m_accessEpoch == epoch;
}

bool DesktopWarningController::isListed(const WorkNoticeItem &item) const
{
    return std::any_of(m_shown.rows.cbegin(), m_shown.rows.cend(), [&item](const WorkNoticeItem &row) {
        return row.noticeId == item.noticeId && row.sourceType == item.sourceType;
    });
}

bool DesktopWarningController::contains(const WorkNoticeItem &item) const
{
    return isListed(item);
}

void DesktopWarningController::setFilter(WorkNoticeFilter filter)
{
    if (!alive() || filter == m_filter) {
        return;
    }
    m_filter = filter;
    notifyListeners();
}

// With a fixed source type the argument is ignored; the constructor stored that same value, so the
// call ends at the comparison without notifying.
void DesktopWarningController::setSourceType(const QString &sourceType)
{
    const QString value = m_fixedSourceType ? *m_fixedSourceType : sourceType;
    if (!alive() || value == m_sourceType) {
        return;
    }
    m_sourceType = value;
    notifyListeners();
}

QString DesktopWarningController::requestSourceType() const
{
    return m_fixedSourceType ? *m_fixedSourceType : m_sourceType;
}

// An empty std::function throws when called, so m_canDelete is tested before its call.
bool DesktopWarningController::deletionAvailable() const
{
    return bool(m_deleteWarning) && m_canDelete && m_canDelete() && m_canRead();
}

SystemMessagePageQuery DesktopWarningController::query(int pageNum, int pageSize) const
{
    SystemMessagePageQuery query;
    if (m_dateRange) {
        // The times stretch the range to whole days: the same day as start and end asks for
        // 00:00:00 to 23:59:59 of it.
        query.beginTime = m_dateRange->start.toString(dayFormat) + QStringLiteral(" 00:00:00");
        query.endTime = m_dateRange->end.toString(dayFormat) + QStringLiteral(" 23:59:59");
    }
    query.pageNum = pageNum;
    query.pageSize = pageSize;
    query.readFlag = readFlagOf(m_filter);
    query.sourceType = requestSourceType();
    query.title = m_title;
    return query;
}

// Does nothing more when m_canRead gives the same answer as last time, so it can run around
// requests without notifying. On a change either way the rows and selection go while filters and
// page number stay; regained access clears the error but starts no load.
bool DesktopWarningController::refreshAccess()
{
    if (!alive()) {
        return false;
    }
    const bool readable = m_canRead();
    if (readable == m_readable) {
        return readable;
    }
    m_readable = readable;
    // The epoch stops waiting actions, the request number waiting loads. Both rise before
    // listeners are told, as a listener may start a new load.
    ++m_accessEpoch;
    ++m_request;
    m_shown.rows.clear();
    m_selected.reset();
    m_shown.total = 0;
    // Work in flight returns without clearing its flags after an access change, so they are
    // cleared here.
    m_busy = false;
    m_loading = false;
    m_error = readable ? std::nullopt : std::optional<QString>(accessLostText);
    m_actionError.reset();
    notifyListeners();
    return readable;
}

// Page and size are taken over from the request only on success, so after a failed append m_page
// still names the last page loaded and the next append asks for the same one.
QCoro::Task<void> DesktopWarningController::load(bool more, std::optional<int> pageNum,
                                                 std::optional<int> nextPageSize)
{
    if (!alive() || !refreshAccess()) {
        co_return;
    }
    // 10 rows of 25 go on to page 2; 25 of 25 ask for nothing. A load that does not append passes
    // even while another runs, and supersedes it.
    if (more && (m_loading || m_shown.rows.size() >= m_shown.total)) {
        co_return;
    }
    const quint64 epoch = m_accessEpoch;
    const quint64 request = ++m_request;
    const int page = pageNum ? *pageNum : (more ? m_page + 1 : 1);
    const int size = nextPageSize ? *nextPageSize : m_pageSize;
    m_lastMore = more;
    m_lastPage = page;
    m_lastPageSize = size;
    if (!more) {
        m_selected.reset();
        m_actionError.reset();
    }
    m_loading = true;
    m_error.reset();
    notifyListeners();

    // The controller may be deleted during the wait, so self is tested first afterwards; the local
    // pointer keeps the repository alive until the answer comes.
    QPointer<DesktopWarningController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    std::optional<WorkNoticePageResult> result;
    bool failed = false;
    try {
        result = co_await repository->systemMessagePage(query(page, size));
    } catch (...) {
        // The list shows its own text, never the cause.
        failed = true;
    }
    // A superseded load leaves m_loading alone, since the flag now belongs to the newer request.
    if (!self || !isActive(epoch) || m_request != request) {
        co_return;
    }
    if (failed) {
        m_error = loadFailedText;
    } else {
        m_shown.rows = more ? merged(m_shown.rows, result->items) : result->items;
        m_shown.total = result->total;
        m_page = page;
        m_pageSize = size;
    }
    m_loading = false;
    notifyListeners();
}

// Stores the search before loading because query() reads it from the members. The old rows go at
// once, so a failed search leaves an empty list, not rows of the former filters.
QCoro::Task<void> DesktopWarningController::applySearch(std::optional<DesktopDateRange> dateRange,
                                                        WorkNoticeFilter filter, QString sourceType,
                                                        QString title)
{
    if (!alive()) {
        co_return;
    }
    m_title = title;
    setSourceType(sourceType);
    m_filter = filter;
    m_dateRange = dateRange;
    m_shown.rows.clear();
    m_shown.total = 0;
    m_page = 1;
    co_await load();
}

QCoro::Task<void> DesktopWarningController::changePage(int pageNum, int pageSize)
{
    if (!alive() || pageNum < 1 || pageSize < 1 || m_loading || m_busy) {
        co_return;
    }
    m_pageSize = pageSize;
    co_await load(false, pageNum, pageSize);
}

// Passes the stored page and mode: a failed append of page 3 asks for page 3 again and still
// merges it.
QCoro::Task<void> DesktopWarningController::retry()
{
    co_await load(m_lastMore, m_lastPage, m_lastPageSize);
}

void DesktopWarningController::select(const WorkNoticeItem &item)
{
    if (!alive() || !refreshAccess()) {
        return;
    }
    const auto found =
        std::find_if(m_shown.rows.cbegin(), m_shown.rows.cend(), [&item](const WorkNoticeItem &row) {
            return row.noticeId == item.noticeId && row.sourceType == item.sourceType;
        });
    if (found == m_shown.rows.cend()) {
        return;
    }
    m_selected = *found;
    m_actionError.reset();
    notifyListeners();
}

// Gives true when the notice is already read or the mark succeeds, even if the list cannot be
// refreshed afterwards. A refusal, a failed mark or an access change gives false.
QCoro::Task<bool> DesktopWarningController::markRead(WorkNoticeItem item)
{
    if (!alive() || !refreshAccess() || !isListed(item) || m_busy) {
        co_return false;
    }
    if (!item.isUnread()) {
        co_return true;
    }
    const quint64 epoch = m_accessEpoch;
    // Taken before the mark, so a load started while it runs makes the single-row refresh below
    // give way.
    const quint64 request = m_request;
    m_busy = true;
    m_actionError.reset();
    notifyListeners();

    QPointer<DesktopWarningController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    bool failed = false;
    try {
        co_await repository->readSystemMessage(item.noticeId);
    } catch (...) {
        failed = true;
    }
    if (!self || !isActive(epoch)) {
        // An access change already cleared the busy flag with everything else.
        co_return false;
    }
    if (failed) {
        // The text belongs to the selected notice; if another was chosen meanwhile, the failure is
        // not shown on it.
        if (m_selected && m_selected->noticeId == item.noticeId) {
            m_actionError = markReadFailedText;
        }
        m_busy = false;
        notifyListeners();
        co_return false;
    }
    ++m_readVersion;
    notifyListeners();
    if (m_filter == WorkNoticeFilter::unread) {
        // The read row leaves the unread list: start again at page 1.
        co_await load();
    } else {
        co_await refreshReadRow(item.noticeId, request);
    }
    if (!self || !isActive(epoch)) {
        co_return false;
    }
    m_busy = false;
    notifyListeners();
    co_return true;
}

// Asks for the current page again but takes over only the marked row. It does not raise m_request
// and so displaces no load; an access change does raise it, so comparing the request covers that
// case too.
QCoro::Task<void> DesktopWarningController::refreshReadRow(QString noticeId, quint64 request)
{
    QPointer<DesktopWarningController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    std::optional<WorkNoticePageResult> result;
    bool failed = false;
    try {
        result = co_await repository->systemMessagePage(query(m_page, m_pageSize));
    } catch (...) {
        failed = true;
    }
    if (!self || !refreshAccess() || m_request != request) {
        co_return;
    }
    if (failed) {
        // The mark itself succeeded: show the row read without the service's copy.
        const auto found =
            std::find_if(m_shown.rows.cbegin(), m_shown.rows.cend(),
                         [&noticeId](const WorkNoticeItem &row) { return row.noticeId == noticeId; });
        if (found != m_shown.rows.cend()) {
            replaceRow(noticeId, found->asRead());
            notifyListeners();
        }
        co_return;
    }
    for (const WorkNoticeItem &row : std::as_const(result->items)) {
        if (row.noticeId == noticeId) {
            replaceRow(noticeId, row);
            notifyListeners();
            co_return;
        }
    }
}

// m_selected is a copy of its row, so both are replaced; otherwise the detail would keep the old
// read state.
void DesktopWarningController::replaceRow(const QString &noticeId, const WorkNoticeItem &row)
{
    for (WorkNoticeItem &item : m_shown.rows) {
        if (item.noticeId == noticeId) {
            item = row;
        }
    }
    if (m_selected && m_selected->noticeId == noticeId) {
        m_selected = row;
    }
}

QCoro::Task<bool> DesktopWarningController::markSelectedRead()
{
    if (!m_selected || !m_selected->isUnread() || m_busy) {
        co_return false;
    }
    const WorkNoticeItem item = *m_selected;
    co_return co_await markRead(item);
}

// The reload goes back to page 1 whatever page was shown; if it fails, m_error says so and the
// result is still true.
QCoro::Task<bool> DesktopWarningController::markAllRead()
{
    if (!alive() || !refreshAccess() || m_busy || m_loading) {
        co_return false;
    }
    const quint64 epoch = m_accessEpoch;
    m_busy = true;
    m_actionError.reset();
    notifyListeners();

    QPointer<DesktopWarningController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    bool failed = false;
    try {
        co_await repository->readAllSystemMessages();
    } catch (...) {
        failed = true;
    }
    if (!self || !isActive(epoch)) {
        co_return false;
    }
    if (failed) {
        m_actionError = markAllReadFailedText;
        m_busy = false;
        notifyListeners();
        co_return false;
    }
    ++m_readVersion;
    notifyListeners();
    co_await load();
    if (!self || !isActive(epoch)) {
        co_return false;
    }
    m_busy = false;
    notifyListeners();
    co_return true;
}

QCoro::Task<bool> DesktopWarningController::deleteItem(WorkNoticeItem item)
{
    if (!alive() || !refreshAccess() || !deletionAvailable() || !isListed(item) || m_loading || m_busy) {
        co_return false;
    }
    const quint64 epoch = m_accessEpoch;
    m_busy = true;
    m_actionError.reset();
    notifyListeners();

    QPointer<DesktopWarningController> self(this);
    // A copy: it keeps the repository it deletes through alive while the request runs.
    const Deleter deleter = m_deleteWarning;
    const QString noticeId = item.noticeId;
    bool failed = false;
    try {
        // Called inside the try, so an exception thrown before a task is returned counts as a
        // failed delete too.
        QCoro::Task<void> removal = deleter(noticeId);
        co_await std::move(removal);
    } catch (...) {
        failed = true;
    }
    if (!self || !isActive(epoch)) {
        co_return false;
    }
    if (failed) {
        m_actionError = deleteFailedText;
        m_busy = false;
        notifyListeners();
        co_return false;
    }
    // Row and total are corrected here, so the notice is gone from the list even if the reload
    // fails.
    m_shown.rows.removeIf([&noticeId](const WorkNoticeItem &row) { return row.noticeId == noticeId; });
    m_shown.total = std::max<qint64>(0, m_shown.total - 1);
    m_selected.reset();
    ++m_readVersion;
    notifyListeners();
    // The last row of a later page gone: show the page before.
    const int page = m_page > 1 && m_shown.rows.isEmpty() ? m_page - 1 : m_page;
    // With pages of 10 and 21 notices, deleting the only row of page 3 loads page 2; emptying page
    // 1 loads page 1 again.
    co_await load(false, page);
    if (!self || !isActive(epoch)) {
        co_return false;
    }
    m_busy = false;
    notifyListeners();
    co_return true;
}

// The raised request number makes a waiting load drop its answer; a second call returns early.
void DesktopWarningController::dispose()
{
    if (isDisposed()) {
        return;
    }
    ++m_request;
    ChangeNotifier::dispose();
}

std::optional<WorkNoticeItem> DesktopWarningController::itemWithId(const QString &noticeId) const
{
    for (const WorkNoticeItem &item : m_shown.rows) {
        if (item.noticeId == noticeId) {
            return item;
        }
    }
    return std::nullopt;
}
