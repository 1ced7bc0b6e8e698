#include "features/dashboards/desktop_customer_ranking_controller.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/time/app_clock.h"

#include <exception>

DesktopCustomerRankingController::DesktopCustomerRankingController(
    std::shared_ptr<DesktopCustomerRankingRepository> repository, std::optional<QDateTime> now,
    QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<DesktopCustomerRankingRepository>())
    , m_query(DesktopCustomerRankingQuery::current(now.value_or(AppClock::now())))
{}

DesktopCustomerRankingController::~DesktopCustomerRankingController() = default;

QList<DesktopCustomerRankingRow> DesktopCustomerRankingController::rows() const
{
    QList<DesktopCustomerRankingRow> ranked;
    for (const DesktopCustomerRankingRow &row : m_rows) {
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
    const quint64 request = ++m_requests;
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    return run(this, request, m_repository, m_query);
}

QCoro::Task<void>
DesktopCustomerRankingController::run(QPointer<DesktopCustomerRankingController> self, quint64 request,
                                      std::shared_ptr<DesktopCustomerRankingRepository> repository,
                                      DesktopCustomerRankingQuery query)
{
    std::optional<QList<DesktopCustomerRankingRow>> reply;
    std::exception_ptr failure;
    try {
        reply = co_await repository->list(std::move(query));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->isDisposed() || request != self->m_requests) {
        co_return;
    }
    if (reply) {
        self->m_rows = std::move(*reply);
        ++self->m_rowsRevision;
    } else {
        self->m_error = failureListText(failure);
    }
    self->m_isLoading = false;
    self->notifyListeners();
}

QCoro::Task<void> DesktopCustomerRankingController::apply(DesktopCustomerRankingQuery query)
{
    if (isDisposed()) {
        return completedTask();
    }
    query.toQueryParameters();
    m_query = std::move(query);
    m_rows.clear();
    ++m_rowsRevision;
    return load();
}

void DesktopCustomerRankingController::suspend()
{
    if (isDisposed()) {
        return;
    }
    ++m_requests;
    m_rows.clear();
    ++m_rowsRevision;
    m_isLoading = false;
    m_error.reset();
    notifyListeners();
}

void DesktopCustomerRankingController::dispose()
{
    if (isDisposed()) {
        return;
    }
    ++m_requests;
    ChangeNotifier::dispose();
}
