/*
 * Opens a directory page or the two-panel dictionary page on controllers that share one set of
 * refused rights, and finds the widgets and rows a test checks. The constructor makes one
 * controller per kind over the base world's repositories; open() or openDictionary() hands them to
 * a page and waits for its first load. Rights are looked up in the shared set at each call, so
 * refusing one takes effect at once in the checks already given out, while regrant() hands the
 * page fresh inputs with a new signature. The lookups start from the window of whichever page is
 * open, so one must be opened first.
 */
#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/system_config/directory/pages/desktop_system_dictionary_page.h"
#include "features/system_config/directory/pages/desktop_system_directory_page.h"
#include "features/system_config/directory/system_directory_kind_table.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/table/desktop_data_table.h"
#include "system_directory_world.h"

#include "support/shown_texts.h"

#include <QtWidgets/QLabel>

#include <memory>

// A directory page (or the dictionary page) over the sample's routes, with the rights of the world and
// the busy reports it gives.
struct SystemDirectoryPageWorld : SystemDirectoryWorld
{
    // Indexed by the kind's own enumerator value, so each kind in the table must have a value
    // below 5.
    std::array<std::unique_ptr<DesktopSystemDirectoryController>, 5> controllers;
    DesktopWorkspaceContextController context;
    QList<bool> busyReports;
    std::unique_ptr<DesktopSystemDirectoryPage> page;
    std::unique_ptr<DesktopSystemDictionaryPage> dictionary;

    explicit SystemDirectoryPageWorld(SystemDirectorySample sample = sampleSystemDirectory())
        : SystemDirectoryWorld(std::move(sample))
    {
        for (const SystemDirectoryKind kind : SystemDirectoryKindTable::kinds) {
            controllers[std::size_t(kind)] =
                std::make_unique<DesktopSystemDirectoryController>(repository(kind));
        }
    }
    ~SystemDirectoryPageWorld()
    {
        // Both pages hold raw pointers to the controllers and a callback into this world, so they
        // are destroyed before those members.
        page.reset();
        dictionary.reset();
    }

    DesktopSystemDirectoryController *controller(Kind kind) const
    {
        return controllers[std::size_t(kind)].get();
    }
    std::function<bool(Action)> canOf(Kind kind) const
    {
        // The closure keeps its own shared pointer to the set, not a copy of its contents: a
        // refusal made later is seen by it, and it does not depend on this world's lifetime.
        const auto refusals = refused;
        return [refusals, kind](Action action) { return !refusals->contains({int(kind), int(action)}); };
    }
    DesktopSystemDirectoryPageInputs inputs(Kind kind)
    {
        DesktopSystemDirectoryPageInputs given;
        given.controller = controller(kind);
        given.can = canOf(kind);
        // The signature is worked out from `can` as it answers now, so `can` must be set first,
        // and a later refusal needs new inputs to change the signature.
        given.signature = systemActionSignature(given.can);
        given.context = &context;
        given.onBusyChanged = [this](bool busy) { busyReports.append(busy); };
        return given;
    }

    // Opens the kind's page at that width and waits for its first load.
    bool open(Kind kind, int width = 1500)
    {
        page = std::make_unique<DesktopSystemDirectoryPage>(inputs(kind));
        page->resize(width, 860);
        page->show();
        return waitUntil([this] { return page->isRestored() && !page->list()->isLoading(); });
    }
    bool openDictionary()
    {
        DesktopSystemDictionaryPageInputs given;
        given.types = controller(Kind::dictionaryTypes);
        given.data = controller(Kind::dictionaryData);
        // Both panels get the rights of the dictionary types; refusals set for the dictionary data
        // kind do not reach this check.
        given.can = canOf(Kind::dictionaryTypes);
        given.signature = systemActionSignature(given.can);
        given.onBusyChanged = [this](bool busy) { busyReports.append(busy); };
        dictionary = std::make_unique<DesktopSystemDictionaryPage>(std::move(given));
        dictionary->resize(1600, 860);
        dictionary->show();
        // The data panel depends on a selected type, so the wait covers the whole chain: the panel
        // exists, a type is selected, its entries are loaded and the panel is restored.
        return waitUntil([this] {
            return dictionary->dataPanel() && !dictionary->selectedType().isEmpty() &&
                   !controller(Kind::dictionaryData)->isLoading() && dictionary->dataPanel()->isRestored();
        });
    }
    // Tells the page its rights changed.
    void regrant(Kind kind)
    {
        // Does nothing when only the dictionary page is open.
        if (page) {
            page->setInputs(inputs(kind));
        }
    }

    // The directory page wins when both are open.
    QWidget *root() const { return page ? page->window() : dictionary->window(); }
    template <typename T>
    T *find(const QString &name) const
    {
        return root()->findChild<T *>(name);
    }
    DesktopPlainButton *tool(const QString &part) const
    {
        return find<DesktopPlainButton>(DesktopSystemDirectoryPage::nameOf(page->kind()) + QLatin1Char('-') +
                                        part);
    }
    DesktopModalDialog *dialog(const QString &name) const
    {
        // Waits for a visible dialog of that name and gives null if none shows in time. The loop
        // does not stop at the first match, so of several visible ones the last in child order is
        // returned.
        DesktopModalDialog *found = nullptr;
        waitUntil([&] {
            for (DesktopModalDialog *dialog : root()->findChildren<DesktopModalDialog *>(name)) {
                if (dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        });
        return found;
    }
    QStringList rows(const DesktopSystemDirectoryPage *shown = nullptr) const
    {
        QStringList ids;
        for (const DesktopTableRowData &row : (shown ? shown : page.get())->table()->rows()) {
            // A nested row carries its depth after a slash and a top one does not: id 103 at depth
            // 2 reads "103/2", at depth 0 just "103". One string list thus checks both order and
            // nesting.
            ids.append(row.id +
                       (row.tree.depth ? QLatin1Char('/') + QString::number(row.tree.depth) : QString()));
        }
        return ids;
    }
    QStringList cellsOf(const QString &id) const
    {
        for (const DesktopTableRowData &row : page->table()->rows()) {
            if (row.id == id) {
                return row.cells;
            }
        }
        // An unknown id gives an empty list, the same as a row without cells.
        return {};
    }
};
