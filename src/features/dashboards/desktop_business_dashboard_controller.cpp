/*
 * Adapts a BusinessDashboardController to the reader interface the dashboard page uses. Each
 * change of the inner controller runs summaryChanged, which rebuilds the held summary and then
 * passes the notification on. Loading, error, capabilities and fee labels are not cached but read
 * from the inner controller's load states at each call.
 */
#include "features/dashboards/desktop_business_dashboard_controller.h"

#include "features/dashboards/desktop_business_dashboard_summary.h"

// The inner controller gets this object as its QObject parent and is deleted with it, so the raw
// pointer needs no delete.
DesktopBusinessDashboardController::DesktopBusinessDashboardController(
    BusinessDashboardRepository repository, BusinessDashboardController::CapabilityLoader loadCapabilities,
    BusinessDashboardController::Clock clock, QObject *parent)
    : DesktopBusinessDashboardReader(parent)
    , m_controller(new BusinessDashboardController(std::move(repository), std::move(loadCapabilities),
                                                   std::move(clock), this))
{
    connect(m_controller, &ChangeNotifier::changed, this,
            &DesktopBusinessDashboardController::summaryChanged);
}

DesktopBusinessDashboardController::~DesktopBusinessDashboardController() = default;

void DesktopBusinessDashboardController::summaryChanged()
{
    const std::optional<BusinessDashboardSummary> &data = m_controller->summaryState().data;
    // A new immutable summary is made on every change and none is edited, so a page still holding
    // the previous pointer keeps consistent figures.
    m_summary = data ? std::make_shared<const DesktopBusinessDashboardSummary>(
                           DesktopBusinessDashboardSummary::fromRoot(*data))
                     : nullptr;
    // Comes after m_summary is replaced, because listeners read summary() in response.
    notifyListeners();
}

bool DesktopBusinessDashboardController::isLoading() const
{
    // The fee type dictionary is left out: while only that load runs, the page does not count as
    // loading.
    return m_controller->capabilityState().isLoading() || m_controller->summaryState().isLoading();
}

std::shared_ptr<const DashboardSummaryView> DesktopBusinessDashboardController::summary() const
{
    return m_summary;
}

std::optional<QString> DesktopBusinessDashboardController::error() const
{
    // The capability error comes first, so when both steps have failed the page shows that one.
    if (const std::optional<AppError> &error = m_controller->capabilityState().error) {
        return error->message;
    }
    if (const std::optional<AppError> &error = m_controller->summaryState().error) {
        return error->message;
    }
    return std::nullopt;
}

QSet<QString> DesktopBusinessDashboardController::capabilities() const
{
    QSet<QString> codes;
    if (const std::optional<ErpCapabilitySet> &data = m_controller->capabilityState().data) {
        for (const QString &code : data->codes().values()) {
            codes.insert(code);
        }
    }
    return codes;
}

DesktopLabelMap DesktopBusinessDashboardController::adminFeeTypeLabels() const
{
    DesktopLabelMap labels;
    if (const std::optional<QList<DictItem>> &items = m_controller->adminFeeTypeState().data) {
        for (const DictItem &item : *items) {
            // Trimming serves the test only; the stored text keeps its spaces, so a value " A " is
            // found under " A " and not under "A".
            if (!item.value.trimmed().isEmpty() && !item.label.trimmed().isEmpty()) {
                labels.insert(item.value, item.label);
            }
        }
    }
    return labels;
}

void DesktopBusinessDashboardController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Cut before the inner dispose, so that nothing it emits while shutting down can reach
    // summaryChanged.
    disconnect(m_controller, nullptr, this, nullptr);
    m_controller->dispose();
    DesktopBusinessDashboardReader::dispose();
}
