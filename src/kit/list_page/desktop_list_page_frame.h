#pragma once

#include "kit/list_page/desktop_list_page_definition.h"

#include <functional>

class DesktopListAccessGate;
class DesktopListPage;
class DesktopListWorkspace;
class QWidget;

// The frame of a list page as its definition asks: the workspace of its regions (the filters unless
// it has none, the header or the overview, the summary above or below the filters, the table body)
// and around it the page scroll, the find shortcut, the side panel and the access gate.
struct DesktopListPageFrame
{
    DesktopListWorkspace *workspace = nullptr;
    // What the page lays out.
    QWidget *outer = nullptr;
    DesktopListAccessGate *gate = nullptr;

    static DesktopListPageFrame build(DesktopListPage &page, const DesktopListPageDefinition &definition,
                                      QWidget *filters, QWidget *header, QWidget *body, bool filtersShown,
                                      std::function<void()> find);
};
