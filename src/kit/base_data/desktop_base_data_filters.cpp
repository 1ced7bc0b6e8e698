/*
 * Turns a page definition's filter specs into filter widgets, keeps them in one bar and in a list
 * per kind, and wraps them with the search and reset buttons into one toolbar widget. The
 * constructor does the building and stores the pointers that `sync`, `draftInto` and `clear` work
 * on later. Selects and time scopes report a change through `Calls::changed`, text filters are
 * given `Calls::search`, and the buttons run `search` and `reset`. Nothing here listens to a
 * controller, so the owner has to call `sync` again when loading or mutating changes.
 */
#include "kit/base_data/desktop_base_data_filters.h"

#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_select_filter.h"
#include "kit/list/desktop_list_text_filter.h"
#include "kit/list/desktop_list_time_scope_filter.h"
#include "kit/time/desktop_time_scope_filter.h"

DesktopBaseDataFilters::DesktopBaseDataFilters(const DesktopBaseDataPageDefinition &definition, Calls calls)
{
    for (const DesktopBaseDataFilterSpec &spec : std::as_const(definition.filters)) {
        // For a definition named "unit" and the focus key "code" the object name is "unit-code"
        // and the input key "unit-code-input", unless the spec brings its own element key.
        const QString objectName = definition.name + QLatin1Char('-') + spec.focusKey;
        const QString inputKey =
            spec.elementKey.isEmpty() ? objectName + QStringLiteral("-input") : spec.elementKey;
        const DesktopListFilterKeys keys{spec.queryKey, spec.draftKey, spec.appliedKey, spec.focusKey};
        if (spec.kind == DesktopBaseDataFilterSpec::Kind::timeScope) {
            DesktopListRangeFilter::Ends ends{
                keys, {spec.endQueryKey, spec.endDraftKey, spec.endAppliedKey, spec.focusKey}};
            // The callback is copied for the lambda: `calls` is a constructor parameter and is
            // gone by the time a filter reports a change.
            const auto changed = calls.changed;
            // The bar takes over the filter; the list keeps the plain pointer `add` returns, which
            // is good only while the bar holds the filter.
            timeScopes.append(bar.add(std::make_unique<DesktopListTimeScopeFilter>(
                DesktopListTimeScopeFilter::Spec{spec.label, spec.customLabel, objectName, spec.focusKey, 68,
                                                 false, spec.modes, std::move(ends)},
                [changed](const DesktopTimeScope &) { changed(); })));
        } else if (spec.kind == DesktopBaseDataFilterSpec::Kind::text) {
            DesktopTextFilter::Options options;
            options.inputWidth = spec.inputWidth;
            options.hint = spec.placeholder;
            texts.append(bar.add(std::make_unique<DesktopListTextFilter>(
                DesktopListTextFilter::Spec{keys, spec.label, objectName, inputKey, options}, calls.search)));
        } else {
            const auto changed = calls.changed;
            selects.append(bar.add(std::make_unique<DesktopListSelectFilter>(
                DesktopListSelectFilter::Spec{
                    keys, spec.label, objectName, inputKey, spec.options, spec.inputWidth, 68,
                    spec.placeholder.isEmpty() ? QStringLiteral("全部") : spec.placeholder},
                [changed](const QString &) { changed(); })));
        }
    }
    auto *actions = new DesktopFilterActions;
    actions->setObjectName(definition.name + QStringLiteral("-filter-actions"));
    searchButton = actions->searchButton();
    searchButton->setObjectName(definition.name + QStringLiteral("-search"));
    resetButton = actions->resetButton();
    resetButton->setObjectName(definition.name + QStringLiteral("-reset"));
    actions->setOnSearch(calls.search);
    actions->setOnReset(calls.reset);
    // The bar's widgets are asked for after the loop, so that the toolbar gets the filters of
    // every spec.
    toolbar = new DesktopFilterToolbar(QStringLiteral("筛选条件"), bar.widgets(), {actions});
    toolbar->setObjectName(definition.name + QStringLiteral("-filters"));
}

void DesktopBaseDataFilters::sync(bool listLayout, bool loading, bool mutating)
{
    // In this layout `mutating` has no effect, and the enabled state of the filters is left alone;
    // loading holds back the search button but not reset.
    if (listLayout) {
        for (DesktopListSelectFilter *select : std::as_const(selects)) {
            select->showDraft();
        }
        searchButton->setActive(!loading);
        resetButton->setActive(true);
        return;
    }
    const bool enabled = !mutating;
    for (DesktopListSelectFilter *select : std::as_const(selects)) {
        select->showDraft(true);
        select->setEnabled(enabled);
    }
    for (DesktopListTextFilter *text : std::as_const(texts)) {
        text->setEnabled(enabled);
    }
    for (DesktopListTimeScopeFilter *scope : std::as_const(timeScopes)) {
        scope->setEnabled(enabled);
    }
    searchButton->setActive(enabled);
    resetButton->setActive(enabled);
}

QList<QPair<QString, QWidget *>> DesktopBaseDataFilters::focusAreas() const
{
    return {{QStringLiteral("search"), searchButton}, {QStringLiteral("reset"), resetButton}};
}

void DesktopBaseDataFilters::draftInto(DesktopListFilterBar::Values &values) const
{
    bar.draftInto(values);
    // The ends go in after the bar's own values. A scope without a range still writes both query
    // keys, with empty strings, so a search drops a range that was applied before.
    for (const DesktopListTimeScopeFilter *scope : std::as_const(timeScopes)) {
        values.insert(scope->ends().begin.query, scope->begin().value_or(QString()));
        values.insert(scope->ends().end.query, scope->end().value_or(QString()));
    }
}

void DesktopBaseDataFilters::clear()
{
    bar.clear();
    // The scopes are set to the "all" mode one by one, after the bar has cleared its filters.
    for (DesktopListTimeScopeFilter *scope : std::as_const(timeScopes)) {
        scope->setScope(DesktopTimeScope(DesktopTimeScope::modeAll));
    }
}
