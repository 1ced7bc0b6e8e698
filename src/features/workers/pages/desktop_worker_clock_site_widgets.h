#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

class DesktopFormField;
class DesktopFormLayout;
class QLabel;
class QWidget;

// The small pieces the clock-in site settings and dialog share.
// A plain wrapping text in its colour.
QLabel *desktopWorkerClockSiteLabel(const QString &text, const QString &name, const QColor &color,
                                    int pixelSize = 13);
// A full-width field with its label beside the control's first line (a remark with its counter).
DesktopFormField *desktopWorkerClockSiteTopLabelled(const DesktopFormLayout &layout, const QString &label,
                                                    QWidget *control, const QString &name);
