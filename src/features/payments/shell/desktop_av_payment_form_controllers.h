#pragma once

#include <QtCore/QString>

#include <functional>

class DesktopGeneralPaymentController;
class DesktopProjectPaymentController;
class DesktopShellState;

// Whether the av tenant holds the named capability ("attachment_optional", "remark_optional").
using DesktopAvPaymentCapability = std::function<bool(const QString &name)>;

// The controller of an av payment form over a transport of its own: a new payment under `check` as
// its create right, or (`editing`) an edit under `check` as its edit right; the tenant's
// capabilities decide whether attachments (and, for a project payment, the remark) may be left out.
DesktopProjectPaymentController *createAvProjectPaymentController(DesktopShellState &state,
                                                                  std::function<bool()> check, bool editing,
                                                                  DesktopAvPaymentCapability capability);
DesktopGeneralPaymentController *createAvGeneralPaymentController(DesktopShellState &state,
                                                                  std::function<bool()> check, bool editing,
                                                                  DesktopAvPaymentCapability capability);
