#pragma once

#include "core/async/ignoring_failure.h"
#include "core/list/desktop_query_list_of.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// What the definition of a page over a query list reads while the page runs: the inputs the page was
// made with, the page's own state (a dialog it holds open, say), the list over the feature's
// controller and the page once built. The page owns it; a callback that outlives a call keeps it by
// its shared pointer. `QueryList` is the list type, a `DesktopQueryListOf<Row>` unless a feature's
// list keeps its rows in its own way (the row helpers below are then not for it).
template <typename Inputs, typename Row, typename State, typename QueryList = DesktopQueryListOf<Row>>
struct DesktopQueryListBinding
{
    Inputs inputs;
    State state = {};
    QPointer<QueryList> list;
    // The page once it is built (the definition's callbacks run only after); null before and once gone.
    QPointer<DesktopListPage> page;

    // The list's rows of the page, its row of an id, the ticked rows and the row the shown detail
    // stands for; none once the list is gone.
    QList<Row> rows() const { return list ? list->rows() : QList<Row>(); }
    std::optional<Row> rowWithId(const QString &id) const
    {
        return list ? list->rowWithId(id) : std::nullopt;
    }
    QList<Row> selectedRows() const { return list ? list->selectedRows() : QList<Row>(); }
    std::optional<Row> shownRow() const { return list ? list->shownRow() : std::nullopt; }
};

// A feature's list page over a controller that keeps its own query and rows (`DesktopQueryListOf`):
// the page makes the list from its unit, owns it, and hands its definition the binding, so a feature
// writes no channel of its own and no page class beyond a thin named one that passes its unit.
template <typename Inputs, typename Row, typename State = DesktopListNoState,
          typename QueryList = DesktopQueryListOf<Row>>
class DesktopQueryListPageOf : public DesktopListPage
{
public:
    using List = QueryList;
    using Binding = DesktopQueryListBinding<Inputs, Row, State, QueryList>;
    using Bound = std::shared_ptr<Binding>;

    struct Unit
    {
        // The query list over the feature's controller; the page owns it.
        std::function<List *(const Bound &binding)> list;
        std::function<DesktopListPageDefinition(const Bound &binding)> define;
        // The context the page keeps its state in, which outlives the page; without it the page keeps
        // a context of its own, so nothing of it outlives the page.
        std::function<DesktopWorkspaceContextController *(const Bound &binding)> context = {};
        // Runs once the page is built (watch a source, follow a right).
        std::function<void(DesktopQueryListPageOf &page)> built = {};
        // What the page loads of its own (settings, dictionaries) beside the list's first load, after
        // the first frame, while it lives. Failures are the load's to keep.
        std::function<QCoro::Task<void>(Bound binding)> loadsBeside = {};
    };

    DesktopQueryListPageOf(const Unit &unit, Inputs inputs, QWidget *parent = nullptr)
        : DesktopQueryListPageOf(made(unit, std::move(inputs)), unit, parent)
    {}

    const Inputs &inputs() const { return m_binding->inputs; }
    State &state() { return m_binding->state; }
    const State &state() const { return m_binding->state; }
    const Bound &binding() const { return m_binding; }
    List *list() const { return m_binding->list; }
    // The page of a binding, for a callback that changes the page (its actions, say); null before the
    // page is built and once it is gone.
    static DesktopQueryListPageOf *pageOf(const Bound &binding)
    {
        return static_cast<DesktopQueryListPageOf *>(binding->page.data());
    }

    using DesktopListPage::rebuild;
    using DesktopListPage::setActions;
    using DesktopListPage::watch;

private:
    struct Made
    {
        Bound binding;
        DesktopWorkspaceContextController *context = nullptr;
        bool ownsContext = false;
        DesktopListPageDefinition definition;
    };

    static Made made(const Unit &unit, Inputs inputs)
    {
        Made parts;
        parts.binding = std::make_shared<Binding>();
        parts.binding->inputs = std::move(inputs);
        parts.binding->list = unit.list(parts.binding);
        parts.context = unit.context ? unit.context(parts.binding) : nullptr;
        if (!parts.context) {
            parts.context = new DesktopWorkspaceContextController;
            parts.ownsContext = true;
        }
        parts.definition = unit.define(parts.binding);
        return parts;
    }

    DesktopQueryListPageOf(Made parts, const Unit &unit, QWidget *parent)
        : DesktopListPage(std::move(parts.definition), parts.binding->list, parts.context, {}, parent)
        , m_binding(std::move(parts.binding))
    {
        // The list and a context of the page's own live with the page.
        m_binding->list->setParent(this);
        if (parts.ownsContext) {
            parts.context->setParent(this);
        }
        m_binding->page = this;
        if (unit.built) {
            unit.built(*this);
        }
        if (unit.loadsBeside) {
            QTimer::singleShot(0, this, [load = unit.loadsBeside, binding = m_binding] {
                if (binding->page) {
                    ignoringFailure(load(binding));
                }
            });
        }
    }

    Bound m_binding;
};
