#pragma once

class QScrollArea;
class QWidget;

// Puts the content into the scroll area without the fill QScrollArea gives its widget and viewport, so
// that the content stands on whatever surface holds the scroll area (a white dialog, menu or popup).
void setDesktopScrollContent(QScrollArea *scroll, QWidget *content);
