#pragma once

#include <QtCore/QRect>
#include <QtWidgets/QWidget>

// Where a widget stands in its window: the place a pointer aims at.
inline QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}
