#pragma once

#include <QtCore/QString>

class QLabel;
class QWidget;

// The red plain-text line a dialog shows under its content (a failure, a lost right); hidden while
// empty.
QLabel *createDesktopErrorLine(const QString &objectName, QWidget *parent = nullptr);
void setDesktopErrorLine(QLabel *line, const QString &text);
// Keeps the line's place, one line high, while it is empty: a refusal of one line then moves nothing
// under it (a dialog's buttons stay under the pointer); a longer one grows downwards.
void reserveDesktopErrorLine(QLabel *line);
