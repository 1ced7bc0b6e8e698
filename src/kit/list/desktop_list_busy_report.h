#pragma once

#include <functional>

// What a list page tells the shell of its busy state (a write, an export or a dialog's submit
// running): each change once, nothing once the page closes, and idle once more at its end when it
// was last told busy, so the shell never keeps a closed page's busy state.
class DesktopListBusyReport final
{
public:
    using Tell = std::function<void(bool busy)>;

    bool isClosing() const { return m_closing; }
    // Tells `tell` (when given) of `busy` where it differs from what was told last; nothing once
    // closing.
    void report(bool busy, const Tell &tell);
    // From now on nothing is told.
    void close() { m_closing = true; }
    // After the page let go of its parts: idle, where it was last told busy.
    void closed(const Tell &tell);

private:
    bool m_told = false;
    bool m_closing = false;
};
