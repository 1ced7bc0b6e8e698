#pragma once

class QScrollArea;
class QWidget;

// Puts the content into the scroll area without the fill QScrollArea gives its widget and viewport, so
// that the content stands on whatever surface holds the scroll area (a white dialog, menu or popup).
void setDesktopScrollContent(QScrollArea *scroll, QWidget *content);

// Scrolls every scroll area around the widget so that it is in view, once the layouts pending now have
// run (a message just shown has no place before that). Nothing happens outside a scroll area.
void revealDesktopWidget(QWidget *widget);
