#pragma once

#include "features/messages/work_notice_item.h"

#include <QtCore/QString>

#include <optional>

class QWidget;

// The body of a warning's detail dialog: its rows two to a line, and below them the failure of the
// notice's last action in red, when there is one.
QWidget *buildDesktopWarningDetailContent(const WorkNoticeItem &item,
                                          const std::optional<QString> &actionError);

// What that body shows, as one text: it is built again when this changes.
QString desktopWarningDetailContentKey(const WorkNoticeItem &item, const std::optional<QString> &actionError);
