#pragma once

#include "kit/list_page/desktop_query_list_page_of.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <functional>
#include <utility>

// A query list page that the shell hands its rights again on every rebuild, with their signature (an
// administration page): the page stays over the controller it was built with, takes the rest, and
// looks at its rights again after the frame only when their signature changed; it closes in one
// order. `Inputs` carries `controller`, `signature` and `onBusyChanged`; `State` carries `busy` (a
// `DesktopListBusyReport`) and `dialogs` (the page's dialogs, dismissed as it closes).
template <typename Inputs, typename Row, typename State, typename QueryList>
class DesktopRightsListPageOf : public DesktopQueryListPageOf<Inputs, Row, State, QueryList>
{
public:
    using DesktopQueryListPageOf<Inputs, Row, State, QueryList>::DesktopQueryListPageOf;

protected:
    using Keep = std::function<void(Inputs &taken, const Inputs &kept)>;

    // Takes a rebuild's inputs: the controller stays the one the page was built over, and `keep`
    // carries over what else the page keeps; a changed signature runs rightsChanged() once the
    // current event is done, while the page lives.
    void takeInputs(Inputs inputs, const Keep &keep = {})
    {
        Inputs &kept = this->binding()->inputs;
        const bool rightsMoved = inputs.signature != kept.signature;
        inputs.controller = kept.controller;
        if (keep) {
            keep(inputs, kept);
        }
        kept = std::move(inputs);
        if (rightsMoved) {
            QPointer<DesktopRightsListPageOf> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) {
                    self->rightsChanged();
                }
            });
        }
    }

    // The rights' signature changed: the page checks its rights again.
    virtual void rightsChanged() = 0;

    // Tells the shell of the page's busy state (see DesktopListBusyReport).
    void reportBusyState(bool busy) { this->state().busy.report(busy, this->inputs().onBusyChanged); }

    // What the page's destructor runs: from now on nothing is told and what the list page reads while
    // it closes answers nothing; the dialogs go, the list is no longer heard, the controller's open
    // form closes, `releaseOwn` lets go of the page's own parts, and idle is told where busy was.
    void closePage(const std::function<void()> &releaseOwn = {})
    {
        State &own = this->state();
        own.busy.close();
        this->binding()->page = nullptr;
        own.dialogs->dismiss();
        QObject::disconnect(this->list(), nullptr, this, nullptr);
        if (this->inputs().controller) {
            this->inputs().controller->closeForm();
        }
        if (releaseOwn) {
            releaseOwn();
        }
        own.busy.closed(this->inputs().onBusyChanged);
    }
};
