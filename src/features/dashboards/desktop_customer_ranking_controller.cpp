/*
 * Holds the ranking query and the rows read for it. apply checks and stores a new query, empties
 * the rows and goes on to load, which stamps the read and passes it to run. The revision counter
 * moves with each replacement or clearing of the rows, before listeners are told.
 */
#include "features/dashboards/desktop_customer_ranking_controller.h"

#include "core/async/completed_task.h"
#include "core/time/app_clock.h"

DesktopCustomerRankingController::DesktopCustomerRankingController(
    std::shared_ptr<DesktopCustomerRankingRepository> repository, std::optional<QDateTime> now,
    QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<DesktopCustomerRankingRepository>())
    , m_query(DesktopCustomerRankingQuery::current(now.value_or(AppClock::now())))
{}

DesktopCustomerRankingController::~DesktopCustomerRankingController() = default;

const QList<DesktopCustomerRankingRow> &DesktopCustomerRankingController::allRows() const
{
    // A lasting empty list, so that a reference can be returned while no rows are held.
    static const QList<DesktopCustomerRankingRow> none;
    return m_rows.value() ? *m_rows.value() : none;
}

QList<DesktopCustomerRankingRow> DesktopCustomerRankingController::rows() const
{
    QList<DesktopCustomerRankingRow> ranked;
    for (const DesktopCustomerRankingRow &row : allRows()) {
        // Filters by the current metric and keeps the order in which the rows arrived.
        if (row.included(m_query.metric)) {
            ranked.append(row);
        }
    }
    return ranked;
}

QCoro::Task<void> DesktopCustomerRankingController::load()
{
    if (isDisposed()) {
        return completedTask();
    }
    // Passing true keeps the rows held so far, which also remain if the read fails.
    const quint64 stamp = m_rows.start(true);
    notifyListeners();
    return run(this, stamp, m_repository, m_query);
}

// Static, with everything passed by value, so the read keeps its own repository and query even if
// the controller is destroyed or given another query meanwhile.
QCoro::Task<void>
DesktopCustomerRankingController::run(QPointer<DesktopCustomerRankingController> self, quint64 stamp,
                                      std::shared_ptr<DesktopCustomerRankingRepository> repository,
                                      DesktopCustomerRankingQuery query)
{
    QCoro::Task<bool> read =
        self->m_rows.await(self.data(), stamp, [repository, query] { return repository->list(query); });
    if (!co_await std::move(read)) {
        co_return;
    }
    // A failed read leaves the rows as they were, so the revision stays too.
    if (!self->m_rows.error()) {
        ++self->m_rowsRevision;
    }
    self->notifyListeners();
}

QCoro::Task<void> DesktopCustomerRankingController::apply(DesktopCustomerRankingQuery query)
{
    if (isDisposed()) {
        return completedTask();
    }
    // Called only for its exception on an invalid period; it has to precede the assignments so
    // that a refused query leaves the old one and its rows in place.
    query.toQueryParameters();
    m_query = std::move(query);
    m_rows.clear();
    // Emptying counts as a change of its own: from revision 4, apply gives 5 at once and 6 when
    // the load succeeds.
    ++m_rowsRevision;
    return load();
}

void DesktopCustomerRankingController::suspend()
{
    if (isDisposed()) {
        return;
    }
    // Also makes a running read stale, so a late reply cannot fill the rows again.
    m_rows.clear();
    ++m_rowsRevision;
    notifyListeners();
}
