#pragma once

#include "core/async/ignoring_failure.h"
#include "kit/list_page/desktop_list_page.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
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

// A list page's own state beside its inputs, for a list that keeps none.
struct DesktopListNoState
{
};

// What a list's definition reads while its page runs, handed to the definition when the page is made:
// the inputs as the shell handed them last, the page's own state (options it loaded, say) and the
// controller while it lives. The page owns it; a callback that outlives a call keeps it by its
// shared pointer.
template <typename Inputs, typename Controller, typename State>
struct DesktopListPageBinding
{
    Inputs inputs;
    State state = {};
    QPointer<Controller> controller;
    // The page once it is built (the definition's callbacks run only after); null before.
    QPointer<DesktopListPage> page;

    // The controller's rows of the page, its row of an id and the row its shown detail stands for;
    // none once the controller is gone.
    auto rows() const { return controller ? controller->rows() : decltype(controller->rows())(); }
    auto rowWithId(const QString &id) const
    {
        return controller ? controller->rowWithId(id) : decltype(controller->rowWithId(id))();
    }
    auto shownRow() const { return controller ? controller->shownRow() : decltype(controller->shownRow())(); }
};

// A feature's list page over its own controller: it holds the shell's inputs, takes a new set on
// each update and makes the page's actions of them. An edit from the tool bar edits the ticked row of
// the page; one from the detail dialog the row the shown detail stands for. A list makes its page
// from a `Unit` (its definition over the binding, what runs once the page is built and after a new
// set of inputs), so it writes no page class and no channel of its own.
template <typename Inputs, typename Controller, typename State = DesktopListNoState>
class DesktopListPageOf : public DesktopListPage
{
public:
    using Binding = DesktopListPageBinding<Inputs, Controller, State>;
    using Bound = std::shared_ptr<Binding>;

    struct Unit
    {
        std::function<DesktopListPageDefinition(const Bound &binding)> define;
        // Runs once the page is built (watch a source).
        std::function<void(DesktopListPageOf &page)> built = {};
        // What the page loads of its own (options, say) beside the list's first load, after the first
        // frame; the page shows again once it ended, while it lives. Failures are the load's to keep.
        std::function<QCoro::Task<void>(Bound binding)> loadsBeside = {};
        // Runs when a new set of inputs replaced `before`, before the actions are made of it; without
        // it the page shows the controller again.
        std::function<void(DesktopListPageOf &page, const Inputs &before)> adopt = {};
    };

    // The controller and the context outlive the page.
    DesktopListPageOf(const Unit &unit, Inputs inputs, QWidget *parent = nullptr)
        : DesktopListPageOf(bind(std::move(inputs)), unit, parent)
    {}

    void setInputs(Inputs inputs)
    {
        Inputs before = std::exchange(m_inputs, std::move(inputs));
        m_controller = m_inputs.controller;
        m_binding->controller = m_inputs.controller;
        adoptInputs(before);
        setActions(actionsOf());
    }
    const Inputs &inputs() const { return m_inputs; }
    State &state() { return m_binding->state; }
    const State &state() const { return m_binding->state; }
    const Bound &binding() const { return m_binding; }

    using DesktopListPage::clearCurrentRow;
    using DesktopListPage::followFilterOffer;
    using DesktopListPage::rebuild;
    using DesktopListPage::savePageState;
    using DesktopListPage::watch;

protected:
    // The controller and the context outlive the page.
    DesktopListPageOf(DesktopListPageDefinition definition, Inputs inputs, QWidget *parent)
        : DesktopListPageOf(bind(std::move(inputs)), std::move(definition), parent)
    {}

    // Runs when a new set of inputs replaced `before`, before the actions are made of it (a feature
    // may keep what the page was built with, or follow a policy that changed).
    virtual void adoptInputs(const Inputs &before)
    {
        if (m_adopt) {
            m_adopt(*this, before);
        } else if (m_unitMade) {
            rebuild();
        }
    }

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

private:
    static Bound bind(Inputs inputs)
    {
        auto binding = std::make_shared<Binding>();
        binding->controller = inputs.controller;
        binding->inputs = std::move(inputs);
        return binding;
    }

    DesktopListPageOf(Bound binding, DesktopListPageDefinition definition, QWidget *parent)
        : DesktopListPage(std::move(definition), binding->inputs.controller, binding->inputs.context, {},
                          parent)
        , m_binding(std::move(binding))
        , m_inputs(m_binding->inputs)
        , m_controller(m_inputs.controller)
    {
        m_binding->page = this;
        setActions(actionsOf());
    }

    DesktopListPageOf(Bound binding, const Unit &unit, QWidget *parent)
        : DesktopListPageOf(binding, unit.define(binding), parent)
    {
        m_adopt = unit.adopt;
        m_unitMade = true;
        if (unit.built) {
            unit.built(*this);
        }
        if (unit.loadsBeside) {
            QTimer::singleShot(0, this, [load = unit.loadsBeside, binding = m_binding] {
                ignoringFailure(loadBeside(load, binding));
            });
        }
    }

    static QCoro::Task<void> loadBeside(std::function<QCoro::Task<void>(Bound binding)> load, Bound binding)
    {
        QCoro::Task<void> loading = load(binding);
        co_await std::move(loading);
        if (auto *page = static_cast<DesktopListPageOf *>(binding->page.data())) {
            page->rebuild();
        }
    }

    Bound m_binding;

protected:
    // The binding's inputs.
    Inputs &m_inputs;
    QPointer<Controller> m_controller;

private:
    std::function<void(DesktopListPageOf &page, const Inputs &before)> m_adopt;
    bool m_unitMade = false;
};
