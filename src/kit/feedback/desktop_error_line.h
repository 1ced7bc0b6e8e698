#pragma once

#include <QtCore/QString>

class QLabel;
class QWidget;

// The red plain-text line a dialog shows under its content (a failure, a lost right); hidden while
// empty.
QLabel *createDesktopErrorLine(const QString &objectName, QWidget *parent = nullptr);
void setDesktopErrorLine(QLabel *line, const QString &text);
