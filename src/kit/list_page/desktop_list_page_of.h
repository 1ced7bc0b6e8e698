#pragma once

#include "kit/list_page/desktop_list_page.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>
#include <utility>

class DesktopWorkspaceContextController;

// What the shell hands every list page, whatever the feature; a feature's inputs add their own
// fields. The shell pushes a new set on each of its updates.
template <typename Controller, typename Row>
struct DesktopListPageInputs
{
    // Shell-owned, outlive the page.
    Controller *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    bool mayDelete = false;
    bool mayExport = false;
    // Empty when the user may not create.
    std::function<void()> create;
    // Empty when the user may not edit.
    std::function<void(const Row &)> edit;
};

// A feature's list page over its own controller: it holds the shell's inputs, takes a new set on
// each update and makes the page's actions of them. An edit from the tool bar edits the ticked row of
// the page; one from the detail dialog the row the shown detail stands for.
template <typename Inputs, typename Controller>
class DesktopListPageOf : public DesktopListPage
{
public:
    void setInputs(Inputs inputs)
    {
        Inputs before = std::exchange(m_inputs, std::move(inputs));
        m_controller = m_inputs.controller;
        adoptInputs(before);
        setActions(actionsOf());
    }
    const Inputs &inputs() const { return m_inputs; }

protected:
    // The controller and the context outlive the page.
    DesktopListPageOf(DesktopListPageDefinition definition, Inputs inputs, QWidget *parent)
        : DesktopListPage(std::move(definition), inputs.controller, inputs.context, {}, parent)
        , m_inputs(std::move(inputs))
        , m_controller(m_inputs.controller)
    {
        setActions(actionsOf());
    }

    // Runs when a new set of inputs replaced `before`, before the actions are made of it (a feature
    // may keep what the page was built with, or follow a policy that changed).
    virtual void adoptInputs(const Inputs &) {}

    DesktopListPageActions actionsOf() const
    {
        DesktopListPageActions actions;
        actions.mayDelete = m_inputs.mayDelete;
        actions.mayExport = m_inputs.mayExport;
        actions.create = m_inputs.create;
        if (m_inputs.edit) {
            QPointer<Controller> controller = m_controller;
            const auto edit = m_inputs.edit;
            actions.edit = [controller, edit](const QString &id, DesktopListEditSource source) {
                if (!controller) {
                    return;
                }
                const auto row = source == DesktopListEditSource::detail
                                     ? (controller->detailId() == id ? controller->shownRow() : std::nullopt)
                                     : controller->rowWithId(id);
                if (row) {
                    edit(*row);
                }
            };
        }
        return actions;
    }

    Inputs m_inputs;
    QPointer<Controller> m_controller;
};
