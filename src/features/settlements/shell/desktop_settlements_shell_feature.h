#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QString>

#include <functional>

class DesktopProjectSettlementController;
class DesktopShellState;

// The project settlements' objects in one shell. So far the av form controllers: each over a form
// transport of its own, with the av tenant's settlement rules and uploads through that transport;
// the list and form destinations join with their pages.
class DesktopSettlementsShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSettlementsShellFeature)

public:
    static inline const QString settlementCode = QStringLiteral("project_settlement");

    explicit DesktopSettlementsShellFeature(DesktopShellState &state);
    ~DesktopSettlementsShellFeature() override;

    static void registerModule();

    void dispose() override;

    // A new settlement's av controller under `canCreate` as its create right; none outside an av
    // shell. The caller owns and disposes it.
    DesktopProjectSettlementController *createAvSettlementController(std::function<bool()> canCreate) const;
    // An edit's av controller: no create right, the edit right the shell's current answer for the
    // settlement's edit action.
    DesktopProjectSettlementController *createAvSettlementEditController() const;

private:
    DesktopProjectSettlementController *createAvController(std::function<bool()> check, bool editing) const;
};
