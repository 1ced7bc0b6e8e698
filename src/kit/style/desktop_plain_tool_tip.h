#pragma once

#include <QtCore/QString>

class QWidget;

// A tooltip whose text shows exactly as written: Qt guesses rich text from a tooltip's look, so a text
// that looks like markup is escaped and marked as rich text, and any other stays as it is; "A&B" shows
// "A&B" and markup from the service shows literally, never rendered. Empty stays empty (no tooltip).
QString desktopPlainToolTip(const QString &text);
// Sets the widget's tooltip to the plain text (none when empty).
void setDesktopPlainToolTip(QWidget *widget, const QString &text);
