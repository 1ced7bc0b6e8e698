/*
 * Supplies a factory whose every call makes a fresh shell page without naming a parent.
 */
#include "shell/app/desktop_main_screen_factory.h"

#include "shell/main/desktop_shell_page.h"

DesktopMainScreenFactory defaultDesktopMainScreenFactory()
{
    return [](const DesktopMainScreenArguments &arguments) -> QWidget * {
        return new DesktopShellPage(arguments);
    };
}
