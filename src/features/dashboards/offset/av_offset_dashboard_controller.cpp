/*
 * Holds the state of the offset dashboard, fills it through the repository and tells listeners
 * when it changes. Summary, projects and payables load together under one stamp, while the records
 * list and the detail each keep their own state. A successful save reloads the dashboard and the
 * records page last asked for. The run coroutines hold the controller by QPointer, because it can
 * be destroyed while they wait; runLoad() and runSave() test it again before they write results.
 */
#include "features/dashboards/offset/av_offset_dashboard_controller.h"

#include "core/errors.h"

#include <exception>

AvOffsetDashboardController::AvOffsetDashboardController(AvOffsetDashboardRepository repository,
                                                         QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
{}

AvOffsetDashboardController::~AvOffsetDashboardController() = default;

const QList<AvOffsetRecord> &AvOffsetDashboardController::records() const
{
    // Gives the returned reference something lasting to point to while no page is loaded.
    static const QList<AvOffsetRecord> none;
    return m_records.value() ? m_records.value()->rows : none;
}

QCoro::Task<void> AvOffsetDashboardController::load(std::optional<AvOffsetQuery> filter)
{
    if (m_disposed) {
        // With a null self, runLoad() ends at once, so a load after dispose leaves the filter
        // untouched and still returns a task to await.
        return runLoad(nullptr);
    }
    if (filter) {
        m_filter = std::move(*filter);
    }
    return runLoad(this);
}

QCoro::Task<void> AvOffsetDashboardController::runLoad(QPointer<AvOffsetDashboardController> self)
{
    if (!self || self->m_disposed) {
        co_return;
    }
    const quint64 stamp = self->m_loadStamp.next();
    self->m_loading = true;
    self->m_loadError.reset();
    // Old figures are cleared before the reads start, so results of the previous filter are not
    // shown under the new one.
    self->m_summary.reset();
    self->m_projects.clear();
    self->m_payables.clear();
    self->notifyListeners();
    const AvOffsetQuery filter = self->m_filter;
    // All three are under way before the first is awaited.
    QCoro::Task<AvOffsetSummary> summaryRead = self->m_repository.summary(filter);
    QCoro::Task<QList<AvOffsetProject>> projectsRead = self->m_repository.projects(filter);
    QCoro::Task<QList<AvOffsetPayable>> payablesRead = self->m_repository.payables(filter);
    std::exception_ptr failure;
    std::optional<AvOffsetSummary> summary;
    QList<AvOffsetProject> projects;
    QList<AvOffsetPayable> payables;
    try {
        summary = co_await std::move(summaryRead);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        projects = co_await std::move(projectsRead);
    } catch (...) {
        // The reads are all awaited even after a failure, and the first error in the order
        // summary, projects, payables is kept: if the last two fail, the projects error is the one
        // shown, even if payables failed sooner.
        failure = failure ? failure : std::current_exception();
    }
    try {
        payables = co_await std::move(payablesRead);
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    // An outdated load leaves without touching m_loading, because the newer load that replaced it
    // still owns the flag.
    if (!self || self->m_disposed || !self->m_loadStamp.isCurrent(stamp)) {
        co_return;
    }
    if (failure) {
        // One failure discards all three results; the fields stay empty from the reset above.
        self->m_loadError = failureListText(failure);
    } else {
        self->m_summary = std::move(summary);
        self->m_projects = std::move(projects);
        self->m_payables = std::move(payables);
    }
    self->m_loading = false;
    self->notifyListeners();
}

QCoro::Task<void> AvOffsetDashboardController::loadRecords(int page)
{
    return runRecords(this, page);
}

QCoro::Task<void> AvOffsetDashboardController::runRecords(QPointer<AvOffsetDashboardController> self,
                                                          int page)
{
    if (!self || self->m_disposed) {
        co_return;
    }
    const quint64 stamp = self->m_records.start();
    // Set before the read, so the reload after a save asks for this page even if reading it
    // failed.
    self->m_recordsPage = page;
    self->notifyListeners();
    // The lambda captures its own copy of the repository, so the read does not reach through the
    // controller.
    const AvOffsetDashboardRepository repository = self->m_repository;
    QCoro::Task<bool> read =
        self->m_records.await(self.data(), stamp, [repository, page] { return repository.records(page); });
    // self is not tested again here, so true must come back only while the controller still
    // exists.
    if (co_await std::move(read)) {
        self->notifyListeners();
    }
}

QCoro::Task<void> AvOffsetDashboardController::loadDetail(QString offsetId)
{
    return runDetail(this, std::move(offsetId));
}

QCoro::Task<void> AvOffsetDashboardController::runDetail(QPointer<AvOffsetDashboardController> self,
                                                         QString offsetId)
{
    if (!self || self->m_disposed) {
        co_return;
    }
    // This state is separate from m_records, so fetching a detail does not outdate a page that is
    // still being read.
    const quint64 stamp = self->m_detail.start();
    self->notifyListeners();
    const AvOffsetDashboardRepository repository = self->m_repository;
    QCoro::Task<bool> read = self->m_detail.await(
        self.data(), stamp, [repository, offsetId] { return repository.detail(offsetId); });
    if (co_await std::move(read)) {
        self->notifyListeners();
    }
}

QCoro::Task<std::optional<QString>> AvOffsetDashboardController::update(AvOffsetUpdateCommand command)
{
    // Only fills the parameter; runSave() takes the update branch because its optional is set.
    AvOffsetSubmitCommand unused;
    return runSave(this, std::move(command), std::move(unused));
}

QCoro::Task<std::optional<QString>> AvOffsetDashboardController::submit(AvOffsetSubmitCommand command)
{
    return runSave(this, std::nullopt, std::move(command));
}

QCoro::Task<std::optional<QString>>
AvOffsetDashboardController::runSave(QPointer<AvOffsetDashboardController> self,
                                     std::optional<AvOffsetUpdateCommand> update,
                                     AvOffsetSubmitCommand submit)
{
    // One save runs at a time. A call refused here returns no id and leaves m_saveError as it was,
    // so an empty result alone does not mean that a save failed.
    if (!self || self->m_disposed || self->m_saving) {
        co_return std::nullopt;
    }
    self->m_saving = true;
    self->m_saveError.reset();
    self->notifyListeners();
    std::exception_ptr failure;
    QString id;
    try {
        QCoro::Task<QString> save = update ? self->m_repository.update(std::move(*update))
                                           : self->m_repository.submit(std::move(submit));
        id = co_await std::move(save);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_disposed) {
        // A save that went through still reports its id, although the controller's state is no
        // longer updated.
        co_return failure ? std::nullopt : std::optional<QString>(id);
    }
    if (failure) {
        self->m_saveError = failureListText(failure);
        self->m_saving = false;
        self->notifyListeners();
        co_return std::nullopt;
    }
    // Both reloads are under way before either is awaited.
    QCoro::Task<void> dashboard = self->load();
    QCoro::Task<void> records = self->loadRecords(self->m_recordsPage);
    // m_saving stays set until both reloads end, so another save is refused until then. A failed
    // dashboard reload lands in m_loadError and does not take back the saved id.
    co_await std::move(dashboard);
    co_await std::move(records);
    if (!self) {
        co_return id;
    }
    self->m_saving = false;
    if (!self->m_disposed) {
        self->notifyListeners();
    }
    co_return id;
}

void AvOffsetDashboardController::dispose()
{
    // The flag and the outdated stamp make a load that is still waiting drop its results when it
    // resumes.
    m_disposed = true;
    m_loadStamp.invalidate();
    ChangeNotifier::dispose();
}
