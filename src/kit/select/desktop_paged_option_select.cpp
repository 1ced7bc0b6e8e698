/*
 * Shows a list that is fetched page by page, with a keyword box and the entries drawn in one menu.
 * Every load goes through load, run and finish: load numbers the request and marks the select
 * busy, run awaits the loader, and finish stores the result if no newer load has begun. What the
 * menu shows is not stored but derived by rows() from the error, the loading flag, the options and
 * m_hasMore, so a change to these must be followed by refreshRows. Picks and clearing go to
 * m_onChanged, and m_value stays as it is until the owner calls setValue.
 */
#include "kit/select/desktop_paged_option_select.h"

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_list.h"

#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <exception>

DesktopPagedOptionSelect::DesktopPagedOptionSelect(Loader loader, int pageSize, LabelOf labelOf,
                                                   DesktopPagedOptionSelectTexts texts, QWidget *parent)
    : DesktopPagedOptionSelect(std::move(loader), pageSize, std::move(labelOf), std::move(texts), {}, parent)
{}

DesktopPagedOptionSelect::DesktopPagedOptionSelect(Loader loader, int pageSize, LabelOf labelOf,
                                                   DesktopPagedOptionSelectTexts texts,
                                                   DesktopPagedOptionSelectBehaviour behaviour,
                                                   QWidget *parent)
    : DesktopOptionMenuView(QStringLiteral("desktop-paged-option-select"), parent)
    , m_loader(std::move(loader))
    , m_pageSize(pageSize)
    , m_labelOf(std::move(labelOf))
    , m_texts(std::move(texts))
    , m_behaviour(behaviour)
{
    setHint(m_texts.placeholder);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("desktop-paged-option-search-row"));
    row->setFixedWidth(m_behaviour.searchRowWidth);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(8, 4, 8, 4);
    rowLayout->setSpacing(6);
    m_keyword = new DesktopTextInput(1, row);
    m_keyword->setObjectName(QStringLiteral("desktop-paged-option-keyword"));
    m_keyword->setHint(m_texts.searchHint);
    m_keyword->setMarksChanged(false);
    rowLayout->addWidget(m_keyword, 1);
    connect(m_keyword, &DesktopTextInput::submitted, this, [this] { search(); });
    m_searchButton = new DesktopIconButton(QStringLiteral("search"), m_texts.searchTooltip, 32, 16, row);
    m_searchButton->setObjectName(QStringLiteral("desktop-paged-option-search-button"));
    m_searchButton->setOnPressed([this] { search(); });
    rowLayout->addWidget(m_searchButton);
    if (m_behaviour.searchesAsTyped) {
        m_searchButton->hide();
        connect(m_keyword, &DesktopTextInput::textEdited, this, [this] { search(); });
    }
    // The row itself is not an entry: focus goes to its text box.
    row->setFocusProxy(m_keyword->editor());
    row->setFocusPolicy(Qt::StrongFocus);
    DesktopOptionListView *list = createList();
    list->setObjectName(QStringLiteral("desktop-paged-option-list"));
    menu()->setItems({row, list});
    // Nothing is loading and no option is held yet, so rows() gives just the empty entry. With
    // freshOnOpen that remains the content until the first opening.
    setValue(QString());
    if (m_behaviour.freshOnOpen) {
        // The keyword is emptied before the search because load reads it from the box.
        menu()->setOnOpen([this] {
            m_keyword->setText(QString());
            search();
        });
    } else {
        // Comes last because load reads m_keyword and refreshes the rows, so both must exist.
        load(true);
    }
}

DesktopPagedOptionSelect::~DesktopPagedOptionSelect()
{
    // A load still running is dropped.
    ++m_request;
}

void DesktopPagedOptionSelect::setValue(const QString &id)
{
    m_value = id;
    if (id.isEmpty()) {
        // With no value there is nothing to clear, so the clear action is taken away.
        input()->setOnClear(nullptr);
    } else {
        input()->setOnClear([this] {
            menu()->close();
            if (m_onChanged) {
                m_onChanged(QString());
            }
        });
    }
    refreshLabel();
}

void DesktopPagedOptionSelect::refreshLabel()
{
    if (m_value.isEmpty()) {
        input()->setValue(QString());
    } else {
        // A missing m_labelOf and an id it does not know end alike, in the unknownChosen text.
        const std::optional<QString> label = m_labelOf ? m_labelOf(m_value) : std::nullopt;
        input()->setValue(label.value_or(m_texts.unknownChosen));
    }
    // optionRow compares ids with m_value, so the selected mark has to be redrawn along with the
    // label.
    refreshRows();
}

void DesktopPagedOptionSelect::search()
{
    load(true);
}

void DesktopPagedOptionSelect::loadMore()
{
    // After a failure the way on is the retry entry, and during a load a second call would make
    // the running one stale.
    if (!m_loading && !m_error && m_hasMore) {
        load(false);
    }
}

QList<DesktopPagedOptionSelect::Row> DesktopPagedOptionSelect::rows() const
{
    // A row number is not an option index, which is why Row carries its own. With 20 options and a
    // further page, rows 0 to 19 are options and row 20 is "load more"; while that page loads, row
    // 0 is the loading entry and the options move to rows 1 to 20.
    QList<Row> made;
    if (m_error) {
        made.append({Entry::retry});
    }
    if (m_loading) {
        made.append({Entry::loading});
    }
    if (!m_loading && !m_error && m_options.isEmpty()) {
        made.append({Entry::empty});
    }
    if (m_error && m_behaviour.hidesOptionsOnFailure) {
        return made;
    }
    for (int index = 0; index < int(m_options.size()); ++index) {
        made.append({Entry::option, index});
    }
    // m_hasMore starts out true, so without the check for options "load more" would appear beside
    // the empty entry before the first load.
    if (m_hasMore && !m_loading && !m_error && !m_options.isEmpty()) {
        made.append({Entry::more});
    }
    return made;
}

QStringList DesktopPagedOptionSelect::entryLabels() const
{
    QStringList labels;
    const int count = optionCount();
    for (int index = 0; index < count; ++index) {
        labels.append(optionLabel(index));
    }
    return labels;
}

void DesktopPagedOptionSelect::pickEntry(int row)
{
    // Loading and empty entries are disabled, as are options during a load or after a failure, so
    // they are ignored here too.
    if (row >= 0 && row < optionCount() && optionRow(row).enabled) {
        optionPicked(row);
    }
}

int DesktopPagedOptionSelect::optionCount() const
{
    return int(rows().size());
}

QString DesktopPagedOptionSelect::optionLabel(int index) const
{
    const Row row = rows().at(index);
    switch (row.entry) {
    case Entry::retry:
        // A retry row exists only while m_error is set, so it can be dereferenced.
        return *m_error + m_texts.retrySuffix;
    case Entry::loading:
        return m_texts.loading;
    case Entry::empty:
        return m_texts.empty;
    case Entry::more:
        return m_texts.loadMore;
    case Entry::option:
        break;
    }
    return m_options.at(row.option).second;
}

DesktopOptionRow DesktopPagedOptionSelect::optionRow(int index) const
{
    const Row row = rows().at(index);
    DesktopOptionRow made;
    made.label = optionLabel(index);
    switch (row.entry) {
    case Entry::retry:
    case Entry::more:
        made.enabled = isSelectEnabled();
        break;
    case Entry::loading:
    case Entry::empty:
        made.enabled = false;
        break;
    case Entry::option:
        made.selected = m_options.at(row.option).first == m_value;
        made.enabled = isSelectEnabled() && !m_loading && !m_error;
        break;
    }
    return made;
}

void DesktopPagedOptionSelect::optionPicked(int index)
{
    // Taken before load runs, since a load changes what rows() returns for the same index.
    const Row row = rows().at(index);
    // A select that searches afresh on every opening keeps its menu open over the loads it starts, or
    // the next opening would lose them.
    if (row.entry == Entry::option || !m_behaviour.freshOnOpen) {
        menu()->close();
    }
    switch (row.entry) {
    case Entry::retry:
        // If page 3 failed, m_lastPage is still 2, so load(false) asks for page 3 again. With
        // retriesFresh it is page 1 for the keyword now in the box.
        load(m_behaviour.retriesFresh || m_lastFresh);
        break;
    case Entry::more:
        load(false);
        break;
    case Entry::option:
        if (m_onChanged) {
            m_onChanged(m_options.at(row.option).first);
        }
        break;
    case Entry::loading:
    case Entry::empty:
        break;
    }
}

void DesktopPagedOptionSelect::load(bool fresh)
{
    const int request = ++m_request;
    // A further page uses the keyword of the last successful load, so text typed but not yet
    // searched cannot mix two lists.
    const QString keyword = fresh ? m_keyword->text().trimmed() : m_lastKeyword;
    const int page = fresh ? 1 : m_lastPage + 1;
    // The state is set before run, because the coroutine starts at once and may reach finish
    // without suspending; set afterwards, the loading flag would stay on.
    m_loading = true;
    m_error.reset();
    m_lastFresh = fresh;
    refreshRows();
    run(QPointer<DesktopPagedOptionSelect>(this), m_loader, request, fresh, keyword, page);
}

// Static and with its arguments by value, so that the coroutine frame holds all it needs if the
// select is destroyed while the loader is awaited.
QCoro::Task<void> DesktopPagedOptionSelect::run(QPointer<DesktopPagedOptionSelect> self, Loader loader,
                                                int request, bool fresh, QString keyword, int page)
{
    std::optional<QList<Option>> options;
    try {
        if (loader) {
            options = co_await loader(keyword, page);
        } else {
            options = QList<Option>();
        }
    } catch (...) {
        // Whatever the loader throws becomes an absent list, which finish shows as the failure
        // text.
        options.reset();
    }
    if (self) {
        self->finish(request, fresh, keyword, page, std::move(options));
    }
}

void DesktopPagedOptionSelect::finish(int request, bool fresh, const QString &keyword, int page,
                                      std::optional<QList<Option>> options)
{
    // A newer load owns the loading flag and the error by now, so a stale reply leaves everything
    // untouched.
    if (request != m_request) {
        return;
    }
    if (options) {
        // Options are merged by id: a and b followed by a page with b and c give a, b, c, with b
        // in its old place but with its new label.
        QList<Option> merged = fresh ? QList<Option>() : m_options;
        for (const Option &option : std::as_const(*options)) {
            const auto found = std::find_if(merged.begin(), merged.end(), [&option](const Option &held) {
                return held.first == option.first;
            });
            if (found != merged.end()) {
                *found = option;
            } else {
                merged.append(option);
            }
        }
        m_options = std::move(merged);
        m_lastPage = page;
        m_lastKeyword = keyword;
        // Counts the page as received, before merging. With a page size of 20, 20 options offer
        // another page and 19 do not; a list that ends on a full page offers one more, which comes
        // back empty.
        m_hasMore = options->size() >= m_pageSize;
    } else {
        // The options, page and keyword of the last success are kept, so a retry can go on from
        // them.
        m_error = m_texts.failure;
    }
    m_loading = false;
    refreshLabel();
}
