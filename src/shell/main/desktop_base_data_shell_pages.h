#pragma once

#include "kit/base_data/desktop_base_data_page_definition.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <utility>

// The rights of a base-data page over the feature code in this shell: the flags as they are now (what
// the page shows) and live checks asking the shell again at the moment of use. All are no once
// `alive` says so (the feature was disposed) or the shell is gone; without `exports` the page offers
// no export.
DesktopBaseDataAccess desktopBaseDataAccess(QPointer<DesktopShellState> state, const QString &code,
                                            bool exports, std::function<bool()> alive);

// Marks the tab of the feature code busy or idle while the shell is the current one.
std::function<void(bool busy)> desktopBaseDataBusy(QPointer<DesktopShellState> state, const QString &code);

// Registers the base-data page of a destination, filling its tab edge to edge unless `padded`: built
// from the feature's inputs (`inputsOf`, a member function of the shell feature) and given the rights
// of the latest update when the shell rebuilds its tabs, so a lost right closes the page's open dialog.
// With a `busyCode` the page's busy report (its inputs' `busy`) marks the tab of that feature code.
template <typename Feature, typename Page, auto inputsOf>
void registerDesktopBaseDataPage(DesktopDestination destination, bool padded = false, QString busyCode = {})
{
    DesktopDestinationPageFactory factory;
    factory.create = [busyCode](const DesktopDestinationPageRequest &request) -> QWidget * {
        Feature *feature = request.state ? request.state->template feature<Feature>() : nullptr;
        if (!feature) {
            return nullptr;
        }
        auto inputs = (feature->*inputsOf)();
        if constexpr (requires { inputs.busy; }) {
            if (!busyCode.isEmpty()) {
                inputs.busy = desktopBaseDataBusy(request.state, busyCode);
            }
        }
        return new Page(std::move(inputs));
    };
    factory.refresh = [](QWidget *widget, const DesktopDestinationPageRequest &request) {
        Feature *feature = request.state ? request.state->template feature<Feature>() : nullptr;
        if (auto *page = qobject_cast<Page *>(widget); page && feature) {
            page->setAccess((feature->*inputsOf)().access);
        }
    };
    factory.padded = padded;
    DesktopDestinationPages::registerPage(destination, std::move(factory));
}
