#pragma once

#include <functional>
#include <memory>

class AvProjectFormTransport;
class DesktopShellState;

// An av form transport over the shell's client, bound to the shell's scope. A new record's transport
// holds `check` as its create right; an edit's (`editing`) has no create right and `check` as its
// edit right.
std::shared_ptr<AvProjectFormTransport>
desktopAvProjectFormTransport(const DesktopShellState &state, std::function<bool()> check, bool editing);
