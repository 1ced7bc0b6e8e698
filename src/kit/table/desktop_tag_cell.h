#pragma once

#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_column.h"

#include <QtCore/QString>

#include <functional>

// A cell builder showing the cell's label as one tag of the label's tone, its tooltip the label; a
// blank label, and `plain` (a list's dash for no value, say), stays a plain cell.
DesktopTableColumn::CellBuilder desktopTagCell(std::function<DesktopTagTone(const QString &label)> tone,
                                               QString plain = {});
