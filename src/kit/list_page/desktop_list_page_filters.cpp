/*
 * Builds a list page's filter bar from its definition and carries the drafts from the fields to
 * the controller. The constructor makes the filters kind by kind, adds them to `bar` and lays out
 * the toolbar, the refusal line and the notes in `panel`. After that sync() sets what is enabled
 * and shown, while search() and reset() send the values on. The filter lists run parallel to the
 * definition's lists, entry i of one belonging to entry i of the other, so the definition must
 * keep their order and length as long as the part is in use.
 */
#include "kit/list_page/desktop_list_page_filters.h"

#include "core/async/ignoring_failure.h"
#include "core/list/desktop_list_controller_base.h"

#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/filters/desktop_filter_status_tools.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_date_range_filter.h"
#include "kit/list/desktop_list_multi_select_filter.h"
#include "kit/list/desktop_list_number_range_filter.h"
#include "kit/list/desktop_list_paged_select_filter.h"
#include "kit/list/desktop_list_picker_filter.h"
#include "kit/list/desktop_list_select_filter.h"
#include "kit/list/desktop_list_side_choice.h"
#include "kit/list/desktop_list_text_filter.h"
#include "kit/list/desktop_list_time_scope_filter.h"
#include "kit/style/desktop_palette.h"
#include "kit/time/desktop_date_range_filter.h"
#include "kit/time/desktop_time_scope_filter.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// The retry tool tip of a failed load of a filter's options; none while it loads or did not fail.
std::optional<QString> retryTooltipOf(const std::function<std::optional<QString>()> &failure,
                                      const std::function<QString(const QString &)> &tooltip)
{
    // Without a `failure` function there is nothing to report, and without a `tooltip` function
    // the failure's own text is shown unchanged.
    std::optional<QString> failed = failure ? failure() : std::nullopt;
    if (failed && tooltip) {
        failed = tooltip(*failed);
    }
    return failed;
}

// Where the context keeps a filter: its applied value under the list's name of the query's field, its
// draft under the list's prefix and that name.
DesktopListFilterKeys keysOf(const DesktopListPageDefinition &definition, const QString &query,
                             const QString &focus)
{
    // With the prefix `p-` and a query field `q` that the list calls `n`, the applied value is
    // kept under `n` and the draft under `p-n`.
    const QString name = definition.kept.nameOf(query);
    return DesktopListFilterKeys{query, definition.filters.draftPrefix + name, name, focus};
}

DesktopListRangeFilter::Ends rangeEnds(const DesktopListPageDefinition &definition)
{
    // The time scope and the date range box both take their ends from here, so they share the same
    // two query keys. Neither end has a focus key.
    DesktopListRangeFilter::Ends ends{keysOf(definition, DesktopListRangeFilter::beginKey, {}),
                                      keysOf(definition, DesktopListRangeFilter::endKey, {})};
    ends.draftsAsDays = definition.kept.rangeDraftsAsDays;
    return ends;
}

} // namespace

DesktopListPageFilters::DesktopListPageFilters(DesktopListPage &page,
                                               const DesktopListPageDefinition &definition,
                                               const QList<QAbstractButton *> &besideSearch, Calls calls)
    : m_page(page)
    , m_definition(definition)
    , m_calls(std::move(calls))
{
    const DesktopListFilterSpec &filters = m_definition.filters;
    QStringList order;
    if (const std::optional<DesktopListFilterSpec::TimeScope> &spec = filters.timeScope) {
        timeScope = bar.add(std::make_unique<DesktopListTimeScopeFilter>(
            DesktopListTimeScopeFilter::Spec{spec->label, spec->customLabel, spec->objectName, spec->focusKey,
                                             spec->labelWidth, spec->keepsMode, spec->modes,
                                             rangeEnds(m_definition)},
            [this](const DesktopTimeScope &) { m_calls.applyRange(); }));
        // `range` is the one handle for whichever range filter the page has, so drafts(), search()
        // and reset() need not tell the two apart. If a definition had both, the date range box
        // further down would take it over.
        range = timeScope;
        // The time scope stands first unless the order places it.
        if (!filters.order.contains(timeScope->orderKey())) {
            order.append(timeScope->orderKey());
        }
    }
    for (const DesktopListFilterSpec::Text &spec : filters.texts) {
        DesktopTextFilter::Options options;
        options.inputWidth = spec.inputWidth;
        options.labelWidth = spec.labelWidth;
        options.hint = spec.hint;
        texts.append(bar.add(std::make_unique<DesktopListTextFilter>(
            DesktopListTextFilter::Spec{keysOf(m_definition, spec.key, spec.focusKey), spec.label,
                                        spec.objectName, spec.objectName + QStringLiteral("-input"), options,
                                        spec.appliesTrimmed},
            [this] { m_calls.search(); })));
        // Connected only if the page gave a callback, since calling an empty std::function throws.
        // The filter is also the connection's context, so the connection ends with it.
        if (m_calls.typed) {
            QObject::connect(texts.back()->filter(), &DesktopTextFilter::textEdited, texts.back()->filter(),
                             [this] { m_calls.typed(); });
        }
    }
    for (const DesktopListFilterSpec::Select &spec : filters.selects) {
        // Copied, because the callback is called long after this turn of the loop has ended.
        const auto changed = spec.changed;
        DesktopListSelectFilter *select = bar.add(std::make_unique<DesktopListSelectFilter>(
            DesktopListSelectFilter::Spec{keysOf(m_definition, spec.key, spec.focusKey), spec.label,
                                          spec.objectName, spec.objectName + QStringLiteral("-input"),
                                          spec.options, spec.inputWidth, spec.labelWidth, spec.placeholder,
                                          spec.keptLabelKey, spec.defaultValue, spec.searchable,
                                          spec.clearable, bool(spec.loading) || bool(spec.failure)},
            [this, changed](const QString &value) { m_calls.selectChanged(changed, value); }));
        // The last value of the Spec above is true if the definition can report loading or a
        // failure. statusTools() may be null, so the retry is set only where there are tools to
        // carry it.
        if (DesktopFilterStatusTools *tools = select->statusTools(); tools && spec.retry) {
            tools->setOnRetry(spec.retry);
        }
        selects.append(select);
    }
    for (const DesktopListFilterSpec::Picker &spec : filters.pickers) {
        // The callback passes an empty hook where a select passes its own `changed`, so
        // selectChanged() has to accept an empty one.
        DesktopListPickerFilter *picker = bar.add(std::make_unique<DesktopListPickerFilter>(
            DesktopListPickerFilter::Spec{keysOf(m_definition, spec.key, spec.focusKey), spec.label,
                                          spec.objectName, spec.options, spec.inputWidth, spec.labelWidth,
                                          spec.placeholder, spec.pendingLabel, spec.clearTooltip,
                                          spec.changeable, spec.pickerTitle, spec.pickerWidth,
                                          spec.pickerHeight, spec.searchHint, spec.closeLabel, spec.loading},
            [this](const QString &value) { m_calls.selectChanged({}, value); }));
        if (spec.retry) {
            picker->statusTools()->setOnRetry(spec.retry);
        }
        pickers.append(picker);
    }
    for (const DesktopListFilterSpec::PagedSelect &spec : filters.pagedSelects) {
        DesktopListPagedSelectFilter *filter =
            bar.add(std::make_unique<DesktopListPagedSelectFilter>(DesktopListPagedSelectFilter::Spec{
                keysOf(m_definition, spec.key, spec.focusKey), spec.label, spec.objectName, spec.inputWidth,
                spec.labelWidth, spec.make}));
        pagedSelects.append(filter);
    }
    for (const DesktopListFilterSpec::MultiSelect &spec : filters.multiSelects) {
        // No callback is given, so a changed choice starts nothing here. It goes out with the
        // drafts that the next search() collects.
        multiSelects.append(bar.add(std::make_unique<DesktopListMultiSelectFilter>(
            DesktopListMultiSelectFilter::Spec{keysOf(m_definition, spec.key, spec.focusKey), spec.label,
                                               spec.objectName, spec.objectName + QStringLiteral("-input"),
                                               spec.options, spec.width, spec.labelWidth},
            nullptr)));
    }
    if (const std::optional<DesktopListFilterSpec::NumberRange> &spec = filters.numberRange) {
        numberRange = bar.add(std::make_unique<DesktopListNumberRangeFilter>(
            DesktopListNumberRangeFilter::Spec{spec->label, spec->objectName,
                                               keysOf(m_definition, spec->minimumKey, spec->minimumFocusKey),
                                               keysOf(m_definition, spec->maximumKey, spec->maximumFocusKey)},
            [this] { m_calls.search(); }));
        // Typing in either bound takes a refusal away.
        for (DesktopTextFilter *bound :
             {numberRange->filter()->minimum(), numberRange->filter()->maximum()}) {
            // The refusal label is made further down, and only for a range with a `check`. It is
            // therefore looked up when the user types and tested for null, not captured here.
            QObject::connect(bound, &DesktopTextFilter::textEdited, bound, [this] {
                if (m_rangeRefusal) {
                    m_rangeRefusal->clear();
                    m_rangeRefusal->hide();
                }
            });
        }
    }
    // The range box stands after the other fields, just before the actions.
    if (const std::optional<DesktopListFilterSpec::DateRange> &spec = filters.dateRange) {
        // A copy, because the definition is const and the ends still have to be filled in with the
        // list's own keys.
        DesktopListDateRangeFilter::Spec dated = *spec;
        dated.ends = rangeEnds(m_definition);
        dateRange =
            bar.add(std::make_unique<DesktopListDateRangeFilter>(dated, [this] { m_calls.applyRange(); }));
        range = dateRange;
    }
    // The side panel's choice is added to `bar` like a field, because drafts(), search() and
    // reset() all work through `bar`.
    if (m_definition.sidePanel) {
        sideChoice = bar.add(
            std::make_unique<DesktopListSideChoice>(m_definition.sidePanel->key, filters.draftPrefix));
    }
    // If the definition places the time scope itself, `order` is still empty here and its own
    // order holds alone. If it names just `a` and `b`, the result is the time scope, `a`, `b`.
    order.append(filters.order);
    const QList<QWidget *> fields = bar.widgets(order);

    m_filterActions = new DesktopFilterActions;
    m_filterActions->setObjectName(m_definition.name + QLatin1String("-filter-actions"));
    m_filterActions->searchButton()->setObjectName(m_definition.name + QLatin1String("-search"));
    m_filterActions->resetButton()->setObjectName(m_definition.name + QLatin1String("-reset"));
    m_filterActions->searchButton()->setText(filters.searchLabel);
    m_filterActions->resetButton()->setText(filters.resetLabel);
    m_filterActions->setOnSearch([this] { m_calls.search(); });
    m_filterActions->setOnReset([this] { m_calls.reset(); });

    QList<QWidget *> actions{m_filterActions};
    // The page's own buttons join the actions for this kind of toolbar only. For another kind they
    // are not touched here, and placing them is left to the caller.
    if (m_definition.toolbar == DesktopListPageDefinition::Toolbar::besideSearch) {
        actions.append(QList<QWidget *>(besideSearch.cbegin(), besideSearch.cend()));
    }
    auto *toolbar = new DesktopFilterToolbar(filters.title, fields, actions);

    panel = new QWidget;
    panel->setObjectName(m_definition.name + QLatin1String("-filters"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(toolbar);
    // Only a range with a `check` can be refused. Without one the label is never made, which is
    // why the other methods test it for null before use.
    if (filters.numberRange && filters.numberRange->check) {
        const DesktopListFilterSpec::NumberRange &spec = *filters.numberRange;
        m_rangeRefusal = new QLabel;
        m_rangeRefusal->setObjectName(m_definition.name + QLatin1String("-range-refusal"));
        m_rangeRefusal->setTextFormat(Qt::PlainText);
        QPalette palette = m_rangeRefusal->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::error);
        m_rangeRefusal->setPalette(palette);
        // Its line is held while it is hidden: a refusal that pushed the bar down (or a capped upper
        // area that scrolls to show it) would move 搜索 from under the pointer between two clicks.
        // One line of Chinese as the label lays it out: the fallback font's line may be taller.
        m_rangeRefusal->ensurePolished();
        // The sample mixes Chinese characters with a tall letter and one that reaches below the
        // line, so the fixed height has room for both scripts.
        m_rangeRefusal->setFixedHeight(
            m_rangeRefusal->fontMetrics()
                .boundingRect(QRect(), Qt::TextSingleLine, QStringLiteral("金额Ag"))
                .height());
        QSizePolicy held = m_rangeRefusal->sizePolicy();
        // Qt gives the room of a hidden widget away unless this is set. With refusals shown as
        // toasts the line never has a text, so no room is held for it.
        held.setRetainSizeWhenHidden(spec.refusal != DesktopListFilterSpec::NumberRange::Refusal::toast);
        m_rangeRefusal->setSizePolicy(held);
        column->addWidget(m_rangeRefusal, 0, Qt::AlignLeft);
        m_rangeRefusal->hide();
    }
    for (const DesktopListFilterSpec::Note &note : std::as_const(filters.notes)) {
        QWidget *widget = nullptr;
        // `errorText` is tested before `action`, because an error notice uses the action too, as
        // its retry. In the other order a note with both would become a plain link.
        if (note.errorText) {
            auto *notice = new DesktopErrorNotice(note.errorText());
            notice->setOnRetry(note.action);
            if (!note.retryLabel.isEmpty()) {
                notice->setRetryLabel(note.retryLabel);
            }
            widget = notice;
        } else if (note.action) {
            auto *link = new DesktopButton(note.text, DesktopButton::Variant::Text);
            link->setOnPressed(note.action);
            widget = link;
        } else {
            auto *label = new QLabel(note.text);
            label->setTextFormat(Qt::PlainText);
            widget = label;
        }
        widget->setObjectName(note.objectName);
        // An empty alignment lets an error notice fill the width of the column, while links and
        // labels keep their own width at the left.
        column->addWidget(widget, 0, note.errorText ? Qt::Alignment() : Qt::Alignment(Qt::AlignLeft));
        widget->hide();
        // Each note adds exactly one widget, in the definition's order. sync() finds the widgets
        // by index and relies on this.
        m_noteWidgets.append(widget);
    }
}

// The three flags do not weigh alike. `busy` alone locks the time scope and `loading` alone the
// date range box, while the selects, the pickers and the two buttons wait for both `loading` and
// `held`. The text fields and the number range are left as they are.
void DesktopListPageFilters::sync(bool loading, bool held, bool busy,
                                  const std::function<QString(const QString &query)> &currentValue)
{
    const DesktopListFilterSpec &spec = m_definition.filters;
    if (timeScope) {
        timeScope->setEnabled(!busy);
    }
    if (dateRange) {
        dateRange->setEnabled(!loading);
    }
    for (qsizetype i = 0; i < spec.selects.size(); ++i) {
        const DesktopListFilterSpec::Select &select = spec.selects[i];
        DesktopSelectFilter *filter = selects[i]->filter();
        // Without a `shown` function the select's visibility is not touched at all.
        if (select.shown) {
            filter->setVisible(select.shown());
        }
        // `draftOptions` goes before `dynamicOptions` when a select has both. The options are
        // renewed ahead of the draft below, so that a value set there meets the current list.
        if (select.draftOptions) {
            filter->setOptions(select.draftOptions(m_page));
        } else if (select.dynamicOptions) {
            filter->setOptions(select.dynamicOptions());
        }
        // Such a select has no waiting draft to protect, so it goes back to the applied value:
        // with a draft of `2` and an applied `1` it shows `1` again. The comparison spares a
        // select that already agrees.
        if (select.appliesAtOnce && selects[i]->draft() != currentValue(select.key)) {
            selects[i]->setDraft(currentValue(select.key));
        }
        const bool optionsLoading = select.loading && select.loading();
        // Options still being loaded lock the select too, as there is nothing final to choose
        // from. A missing `available` function counts as available.
        selects[i]->setEnabled(!loading && !held && !optionsLoading &&
                               (!select.available || select.available()));
        if (DesktopFilterStatusTools *tools = selects[i]->statusTools()) {
            tools->showState(optionsLoading, retryTooltipOf(select.failure, select.retryTooltip), false,
                             false);
        }
    }
    for (qsizetype i = 0; i < spec.pickers.size(); ++i) {
        const DesktopListFilterSpec::Picker &picker = spec.pickers[i];
        // The picker gets its enabled state, its loading state and the retry tool tip in one call.
        // A missing `loading` function counts as not loading.
        pickers[i]->sync(!loading && !held, picker.loading && picker.loading(),
                         retryTooltipOf(picker.failure, picker.retryTooltip));
    }
    for (DesktopListPagedSelectFilter *filter : std::as_const(pagedSelects)) {
        filter->setEnabled(!loading && !held);
    }
    for (DesktopListMultiSelectFilter *filter : std::as_const(multiSelects)) {
        filter->select()->setEnabled(!loading && !held);
    }
    m_filterActions->searchButton()->setActive(!loading && !held);
    m_filterActions->resetButton()->setActive(!loading && !held);
    for (qsizetype i = 0; i < spec.notes.size(); ++i) {
        const bool shown = spec.notes[i].shown();
        // The text is fetched anew each time the note is shown, as the error may have changed
        // since the notice was made. The cast holds because the constructor makes a
        // DesktopErrorNotice for exactly those notes that have an `errorText`.
        if (shown && spec.notes[i].errorText) {
            static_cast<DesktopErrorNotice *>(m_noteWidgets[i])->setMessage(spec.notes[i].errorText());
        }
        m_noteWidgets[i]->setVisible(shown);
    }
}

DesktopListSelectFilter *DesktopListPageFilters::selectOf(const QString &key) const
{
    // Gives null for a key that no select has, which the callers must test. The index found in the
    // definition is used directly on `selects`.
    const QList<DesktopListFilterSpec::Select> &specs = m_definition.filters.selects;
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (specs[i].key == key) {
            return selects[i];
        }
    }
    return nullptr;
}

DesktopListPickerFilter *DesktopListPageFilters::pickerOf(const QString &key) const
{
    // Works as selectOf() does, over the pickers: null for an unknown key.
    const QList<DesktopListFilterSpec::Picker> &specs = m_definition.filters.pickers;
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (specs[i].key == key) {
            return pickers[i];
        }
    }
    return nullptr;
}

// Looks through the texts first, then the selects, then the pickers, and stops at the first kind
// that has the key. The result is null if none has it, so the caller must test it before setting
// the focus.
QWidget *DesktopListPageFilters::textInput(const QString &key) const
{
    const DesktopListFilterSpec &spec = m_definition.filters;
    QWidget *input = nullptr;
    for (qsizetype i = 0; i < spec.texts.size(); ++i) {
        if (spec.texts[i].key == key) {
            input = texts[i]->filter()->input();
        }
    }
    // A page whose first filter is a choice (a project) focuses its trigger.
    for (qsizetype i = 0; !input && i < spec.selects.size(); ++i) {
        if (spec.selects[i].key == key) {
            input = selects[i]->filter()->input();
        }
    }
    if (!input) {
        if (DesktopListPickerFilter *picker = pickerOf(key)) {
            input = picker->input();
        }
    }
    return input;
}

void DesktopListPageFilters::clearFocus() const
{
    QWidget *focused = QApplication::focusWidget();
    // Only a focus inside the filter panel is given up. If it is elsewhere in the application, or
    // nowhere, nothing happens.
    if (focused && panel->isAncestorOf(focused)) {
        focused->clearFocus();
    }
}

const DesktopTimeScope &DesktopListPageFilters::scope() const
{
    // Static because the method returns a reference, and a local value would be gone on return. A
    // page without a time scope reads as `modeAll`.
    static const DesktopTimeScope all(DesktopTimeScope::modeAll);
    return timeScope ? timeScope->scope() : all;
}

const std::optional<DesktopDateRange> &DesktopListPageFilters::rangeDraft() const
{
    // Static for the same reason as in scope(). An empty optional here means either no date range
    // box or a box with no range chosen.
    static const std::optional<DesktopDateRange> none;
    return dateRange ? dateRange->range() : none;
}

DesktopTimeScopeFilter *DesktopListPageFilters::timeScopeFilter() const
{
    return timeScope ? timeScope->filter() : nullptr;
}

DesktopDateRangeFilter *DesktopListPageFilters::dateRangeFilter() const
{
    return dateRange ? dateRange->filter() : nullptr;
}

DesktopNumberRangeFilter *DesktopListPageFilters::numberRangeFilter() const
{
    return numberRange ? numberRange->filter() : nullptr;
}

QString DesktopListPageFilters::selectDraft(const QString &key) const
{
    const DesktopListSelectFilter *select = selectOf(key);
    // An unknown key gives an empty text, which the caller cannot tell from a select whose draft
    // is empty.
    return select ? select->draft() : QString();
}

QString DesktopListPageFilters::selectDraftLabel(const QString &key) const
{
    const DesktopListSelectFilter *select = selectOf(key);
    return select ? select->draftLabel() : QString();
}

void DesktopListPageFilters::setSelectDraft(const QString &key, const QString &value)
{
    // An unknown key is passed over in silence.
    if (DesktopListSelectFilter *select = selectOf(key)) {
        select->setDraft(value);
    }
}

QMap<QString, QString> DesktopListPageFilters::drafts() const
{
    QMap<QString, QString> values;
    bar.draftInto(values);
    // Written after the fields, so the range has the last word on its two keys. An open end
    // becomes an empty text: a range with a begin and no end gives both keys, the second one
    // empty. Without a range filter this step adds neither key.
    if (range) {
        values.insert(DesktopListRangeFilter::beginKey, range->begin().value_or(QString()));
        values.insert(DesktopListRangeFilter::endKey, range->end().value_or(QString()));
    }
    return values;
}

namespace {

// The refusal may stand below the fold of an area the user scrolled (a board's upper area): once laid
// out, every scrolling area around it shows it, or the search would seem to do nothing. Its line is
// held, so an area that shows it already does not move.
void bringIntoView(QWidget *widget)
{
    QPointer<QWidget> guarded(widget);
    // The label has only just been shown and the layout has not placed it yet, so the scroll waits
    // for the next turn of the event loop. With the widget as its context the timer's call is
    // dropped if the widget is destroyed first.
    QTimer::singleShot(0, widget, [guarded] {
        // The refusal may have been hidden again in the meantime, for instance by typing in a
        // bound.
        if (!guarded || !guarded->isVisible()) {
            return;
        }
        // Climbs all the way up instead of stopping at the first scroll area, because an outer one
        // may hide the line as well.
        for (QWidget *parent = guarded->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(parent)) {
                area->ensureWidgetVisible(guarded, 0, 0);
            }
        }
    });
}

} // namespace

QString DesktopListPageFilters::rangeRefusal() const
{
    // Also empty while a toast shows the refusal, since the label gets no text then.
    return m_rangeRefusal ? m_rangeRefusal->text() : QString();
}

// Checks the number range as typed and shows the outcome in the same step; true means the caller
// must not search. It is false for a page without a `check`, whose label was never made.
bool DesktopListPageFilters::refusesSearch() const
{
    if (m_rangeRefusal && numberRange) {
        const DesktopListFilterSpec::NumberRange &spec = *m_definition.filters.numberRange;
        const std::optional<QString> refusal =
            spec.check(numberRange->filter()->minimum()->text(), numberRange->filter()->maximum()->text());
        const bool toast = spec.refusal == DesktopListFilterSpec::NumberRange::Refusal::toast;
        // Set on each check, not only on a refused one, so that a range which now passes takes the
        // earlier refusal away. With toasts the label stays empty and hidden.
        m_rangeRefusal->setText(toast ? QString() : refusal.value_or(QString()));
        m_rangeRefusal->setVisible(!toast && refusal.has_value());
        if (refusal) {
            if (toast) {
                DesktopToast::showError(panel, *refusal);
            } else {
                bringIntoView(m_rangeRefusal);
            }
            return true;
        }
    }
    return false;
}

// Sends the fields as they stand, without asking refusesSearch() first. A caller that wants the
// number range checked has to do so before this call.
void DesktopListPageFilters::search(DesktopListControllerBase &controller) const
{
    DesktopListControllerBase::StoredFilters values;
    bar.draftInto(values);
    // With `alone` the range is left out and only the fields are sent, as on a page with no range
    // filter. Otherwise fields and range go in one call, an open end as an empty optional.
    if (m_definition.filters.rangeApplies != DesktopListFilterSpec::RangeApplies::alone && range) {
        ignoringFailure(controller.applySearch(values, range->begin(), range->end()));
    } else {
        ignoringFailure(controller.applyFilters(values));
    }
}

// Works in three steps whose order matters: the fields are emptied, the controller's query is
// reset, and the range filter is then set to match the new query.
void DesktopListPageFilters::reset(DesktopListControllerBase &controller,
                                   const std::optional<QString> &openingBegin,
                                   const std::optional<QString> &openingEnd)
{
    const DesktopListFilterSpec &spec = m_definition.filters;
    bar.clear();
    // The bounds have been emptied, so a refusal of their old values no longer applies.
    if (m_rangeRefusal) {
        m_rangeRefusal->clear();
        m_rangeRefusal->hide();
    }
    // Read before the query is reset, so that it is the size in use now and not one the reset may
    // bring.
    const std::optional<int> keptPageSize =
        spec.resetTo == DesktopListFilterSpec::ResetTo::initialQueryKeepingPageSize
            ? std::optional<int>(controller.pageSize())
            : std::nullopt;
    // The current year is tested first, so it goes before `resetTo`: a page with both starts again
    // at the year and not at its opening range.
    if (spec.timeScope && spec.timeScope->startsAtCurrentYear) {
        // The initial query over the current year.
        const DesktopTimeScope year = DesktopTimeScope::current(DesktopTimeScope::modeYear);
        ignoringFailure(controller.resetQueryToRange(year.beginTime(), year.endTime(), keptPageSize));
    } else if (spec.resetTo == DesktopListFilterSpec::ResetTo::openingRange) {
        // Here `resetKeepsPageSize` decides about the page size, apart from keptPageSize above.
        // With 50 rows a page, 50 is passed on if it is set and an empty optional if not.
        ignoringFailure(controller.resetQueryToRange(
            openingBegin, openingEnd,
            spec.resetKeepsPageSize ? std::optional<int>(controller.pageSize()) : std::nullopt));
    } else {
        ignoringFailure(controller.resetQuery());
    }
    // The time scope gets the same current year that the query above was reset to, so field and
    // query agree.
    if (timeScope && spec.timeScope->startsAtCurrentYear) {
        timeScope->setScope(DesktopTimeScope::current(DesktopTimeScope::modeYear));
    } else if (range) {
        // Asks the controller after the reset calls instead of leaving the emptied draft, so the
        // field shows the range the controller itself reports.
        range->showApplied(controller.rangeBegin(), controller.rangeEnd());
    }
}
