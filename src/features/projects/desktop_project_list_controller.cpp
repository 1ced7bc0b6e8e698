/*
 * Opens the project list on the current year's establish dates and loads the two status
 * dictionaries together. Each dictionary has its own DesktopSharedLoad, which gets a fetch from
 * the repository and reports back through notifyListeners().
 */
#include "features/projects/desktop_project_list_controller.h"

DesktopProjectListController::DesktopProjectListController(
    std::shared_ptr<DesktopProjectListRepository> repository, Clock now, QObject *parent)
    : DesktopProjectListControllerBase(
          std::move(repository),
          [now = std::move(now)] { return DesktopProjectListQuery::currentYear(now()); }, parent)
{}

DesktopProjectListController::~DesktopProjectListController() = default;

QCoro::Task<void> DesktopProjectListController::loadAlongside()
{
    // A QCoro task starts running when it is created, so both requests are under way before the
    // first await; awaiting each call in place would run them one after the other.
    QCoro::Task<void> invoice = loadInvoiceStatusLabels(false);
    QCoro::Task<void> receipt = loadReceiptStatusLabels(false);
    co_await invoice;
    co_await receipt;
}

QCoro::Task<void> DesktopProjectListController::loadInvoiceStatusLabels(bool force)
{
    const std::shared_ptr<DesktopProjectListRepository> labels = repository();
    return m_invoice.load(
        this, force, [labels] { return labels->loadInvoiceStatusLabels(); }, [this] { notifyListeners(); });
}

QCoro::Task<void> DesktopProjectListController::loadReceiptStatusLabels(bool force)
{
    const std::shared_ptr<DesktopProjectListRepository> labels = repository();
    return m_receipt.load(
        this, force, [labels] { return labels->loadReceiptStatusLabels(); }, [this] { notifyListeners(); });
}
