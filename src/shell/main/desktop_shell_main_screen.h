#pragma once

#include "shell/app/desktop_main_screen_factory.h"

// The factory that makes the shell's main screen for a scope.
DesktopMainScreenFactory desktopShellMainScreenFactory();
