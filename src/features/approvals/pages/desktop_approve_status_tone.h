#pragma once

#include "kit/style/desktop_palette.h"

#include <QtCore/QString>

// The tag tone of an approval status label: passed, running and rejected stand out, any other label
// is informational.
DesktopTagTone desktopApproveStatusLabelTone(const QString &label);
