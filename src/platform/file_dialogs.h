#pragma once

#include "core/files/desktop_file_choosers.h"

// The toolkit's native file dialogs; QFileDialog shows the platform's own dialog where there is one,
// as on Windows. The save dialog opens in the folder last saved into during this process, else in the
// user's documents. The platform installs them as the system choosers when the library loads.
DesktopFileChooser nativeFileChooser();
DesktopSaveLocationChooser nativeSaveLocationChooser();
