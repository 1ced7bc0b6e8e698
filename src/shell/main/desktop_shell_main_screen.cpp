/*
 * Hides the concrete page type behind the factory; each call makes a new, parentless page.
 */
#include "shell/main/desktop_shell_main_screen.h"

#include "shell/main/desktop_shell_page.h"

DesktopMainScreenFactory desktopShellMainScreenFactory()
{
    return [](const DesktopMainScreenArguments &arguments) -> QWidget * {
        return new DesktopShellPage(arguments);
    };
}
