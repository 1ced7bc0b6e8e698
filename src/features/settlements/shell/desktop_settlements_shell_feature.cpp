#include "features/settlements/shell/desktop_settlements_shell_feature.h"

#include "core/errors.h"
#include "features/desktop_feature_ranks.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/shell/desktop_av_project_form_transport.h"
#include "features/settlements/av_project_settlement_repository.h"
#include "features/settlements/desktop_project_settlement_controller.h"
#include "features/settlements/project_settlement_controller.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

const QString capabilitiesNotLoaded = QStringLiteral("套餐能力尚未加载，请重新进入页面");

// The av tenant's codes of the shell's scope; fails while they are not loaded for it.
ErpCapabilitySet avCodesOf(const QPointer<DesktopShellState> &state)
{
    if (!state) {
        throw StateError(capabilitiesNotLoaded);
    }
    return state->gates().avCapabilitySet();
}

QCoro::Task<ErpCapabilitySet> loadAvCodes(QPointer<DesktopShellState> state)
{
    co_return avCodesOf(state);
}

} // namespace

DesktopSettlementsShellFeature::DesktopSettlementsShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, settlementCode)
{}

DesktopSettlementsShellFeature::~DesktopSettlementsShellFeature()
{
    dispose();
}

void DesktopSettlementsShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopSettlementsShellFeature>(
        QStringLiteral("settlements"), DesktopFeatureRanks::settlements.creation,
        DesktopFeatureRanks::settlements.release);
}

void DesktopSettlementsShellFeature::dispose()
{
    release();
}

DesktopProjectSettlementController *
DesktopSettlementsShellFeature::createAvSettlementController(std::function<bool()> canCreate) const
{
    return createAvController(std::move(canCreate), false);
}

DesktopProjectSettlementController *DesktopSettlementsShellFeature::createAvSettlementEditController() const
{
    const DesktopFormFeatureAccess rights = access();
    const std::function<bool()> current = currentCheck();
    return createAvController(
        [rights, current] { return current() && rights.allows(DesktopFeatureAction::edit); }, true);
}

DesktopProjectSettlementController *
DesktopSettlementsShellFeature::createAvController(std::function<bool()> check, bool editing) const
{
    if (!shell() || isDisposed() || !shell()->isAv()) {
        return nullptr;
    }
    const std::shared_ptr<AvProjectFormTransport> transport =
        desktopAvProjectFormTransport(*shell(), std::move(check), editing);
    const QPointer<DesktopShellState> state(shell());
    auto repository = std::make_shared<AvProjectSettlementRepository>(
        transport, [state] { return SettlementCapability::from(avCodesOf(state), true); });
    auto *delegate = new ProjectSettlementController(true, std::move(repository),
                                                     [state](bool) { return loadAvCodes(state); });
    return new DesktopProjectSettlementController(
        delegate, [transport](UploadResult entry) { return transport->upload(entry.localPath, entry.name); });
}
