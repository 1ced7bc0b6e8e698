#include "features/projects/desktop_project_list_controller.h"

#include "core/errors.h"

#include <QtCore/QPointer>

DesktopProjectListController::DesktopProjectListController(
    std::shared_ptr<DesktopProjectListRepository> repository, Clock now, QObject *parent)
    : DesktopProjectListControllerBase(
          std::move(repository),
          [now = std::move(now)] { return DesktopProjectListQuery::currentYear(now()); }, parent)
{}

DesktopProjectListController::~DesktopProjectListController() = default;

QCoro::Task<void> DesktopProjectListController::loadAlongside()
{
    QCoro::Task<void> invoice = loadInvoiceStatusLabels(false);
    QCoro::Task<void> receipt = loadReceiptStatusLabels(false);
    co_await invoice;
    co_await receipt;
}

QCoro::Task<void> DesktopProjectListController::loadInvoiceStatusLabels(bool force)
{
    return loadLabels(Dictionary::invoice, force);
}

QCoro::Task<void> DesktopProjectListController::loadReceiptStatusLabels(bool force)
{
    return loadLabels(Dictionary::receipt, force);
}

DesktopProjectListController::DictionaryState &DesktopProjectListController::stateOf(Dictionary dictionary)
{
    return dictionary == Dictionary::invoice ? m_invoice : m_receipt;
}

QCoro::Task<void> DesktopProjectListController::loadLabels(Dictionary dictionary, bool force)
{
    if (isDisposed()) {
        co_return;
    }
    DictionaryState &state = stateOf(dictionary);
    if (state.inFlight) {
        const SharedResult<void> shared = *state.inFlight;
        co_await shared;
        co_return;
    }
    if (state.loaded && !force) {
        co_return;
    }
    SharedResult<void> shared;
    state.inFlight = shared;
    runDictionaryLoad(dictionary, shared);
    co_await shared;
}

QCoro::Task<void> DesktopProjectListController::runDictionaryLoad(Dictionary dictionary,
                                                                  SharedResult<void> result)
{
    QPointer<DesktopProjectListController> self(this);
    {
        DictionaryState &state = stateOf(dictionary);
        state.loading = true;
        state.error.reset();
    }
    notifyListeners();
    const std::shared_ptr<DesktopProjectListRepository> repository = this->repository();
    std::optional<DesktopStatusLabels> labels;
    std::optional<QString> failure;
    try {
        // Not a conditional inside co_await: GCC 12 destroys such a temporary task twice.
        QCoro::Task<DesktopStatusLabels> load = dictionary == Dictionary::invoice
                                                    ? repository->loadInvoiceStatusLabels()
                                                    : repository->loadReceiptStatusLabels();
        labels = co_await std::move(load);
    } catch (...) {
        failure = failureListText(std::current_exception());
    }
    if (self) {
        DictionaryState &state = stateOf(dictionary);
        state.inFlight.reset();
        if (!isDisposed()) {
            if (labels) {
                state.labels = std::move(*labels);
                state.loaded = true;
            } else {
                state.error = failure;
            }
            state.loading = false;
            notifyListeners();
        }
    }
    result.setDone();
}
