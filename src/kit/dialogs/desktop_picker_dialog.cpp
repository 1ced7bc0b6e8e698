/*
 * Lets the user pick one entry from a list, or tick several, and hands the chosen keys to an
 * awaiting caller. showDesktopPickerDialog opens the route; tap closes it with a choice in single
 * choice, confirm does so in multiple choice, and cancel closes it without a result. The dialog
 * keeps the entries, ticked keys, typed quantities and keyword, and its rows are throwaway views
 * that rebuildRows makes from them. When the listed rows may differ, rebuildRows runs first and
 * refreshState follows, setting the visible page, the error text and the confirm button.
 */
#include "kit/dialogs/desktop_picker_dialog.h"

#include "core/async/ignoring_failure.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_check_box.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// The title and the chrome of the form dialog around its body.
constexpr int pickerChromeHeight = 144;
// The tick's column of a multiple-choice picker.
constexpr int pickerCheckColumnWidth = 44;
// Serves both as the fixed height and as the size hint of a row with columns, so the layout and
// the row agree.
constexpr int pickerColumnsRowHeight = 52;

// Plain text is forced because a QLabel otherwise guesses the format, and a title that happens to
// contain tags would be rendered as markup.
QLabel *pickerText(const QString &text, QWidget *parent, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// One entry: a tick in multiple choice, then either the title over its second line with a text at the
// right, or the cells of the columns (and the quantity input) laid out by the row.
class PickerEntryRow final : public QAbstractButton
{
public:
    // The title is kept as the button's own text, which paintTexts reads back. The checkable flag
    // only reserves room for the tick and draws it: Qt's checked state is not used, and a click
    // changes nothing here until the dialog calls setTicked.
    PickerEntryRow(const DesktopPickerEntry &entry, bool checkable, bool columned, QWidget *parent)
        : QAbstractButton(parent)
        , m_detail(entry.detail)
        , m_trailing(entry.trailing)
        , m_checkable(checkable)
        , m_columned(columned)
    {
        setText(entry.title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        if (m_columned) {
            setFixedHeight(pickerColumnsRowHeight);
        }
    }

    // Changes the picture only; the dialog's m_selected decides what is chosen, so a caller has to
    // update that set as well.
    void setTicked(bool ticked)
    {
        m_ticked = ticked;
        update();
    }
    bool isTicked() const { return m_ticked; }

    // The height leaves room for the second line: 40 without a detail, 56 with one.
    QSize sizeHint() const override
    {
        if (m_columned) {
            return QSize(240, pickerColumnsRowHeight);
        }
        return QSize(240, m_detail.isEmpty() ? 40 : 56);
    }

protected:
    // Paints from back to front: the hover or focus fill, the tick, the texts, then the divider,
    // which would vanish under the fill if it were drawn earlier. With columns the texts are left
    // to the child labels that makeRow lays over the row.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            painter.fillRect(rect(), DesktopPalette::disabledFill);
        }
        QRect area = rect().adjusted(12, 8, -12, -8);
        if (m_checkable) {
            // With columns the tick is centred in its 44-pixel column, so a box 20 wide would
            // start at 12; without columns it starts at the text margin.
            const int left =
                m_columned ? (pickerCheckColumnWidth - DesktopTableCheckBox::boxSize) / 2 : area.left();
            const QRect box(left, rect().top(), DesktopTableCheckBox::boxSize, rect().height());
            DesktopTableCheckBox::paintBox(painter, box, m_ticked ? Qt::Checked : Qt::Unchecked, true,
                                           underMouse());
            area.setLeft(area.left() + DesktopTableCheckBox::boxSize + 12);
        }
        if (!m_columned) {
            paintTexts(painter, area);
        }
        painter.setPen(DesktopPalette::divider);
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    }

private:
    // Places the trailing text first and cuts its width plus a gap of 12 off the area, so a long
    // title or detail is elided before it instead of running under it. In a row 240 wide without a
    // tick the area spans 12 to 227; a trailing text of 50 moves its right edge to 165.
    void paintTexts(QPainter &painter, QRect area)
    {
        QFont titleFont = font();
        titleFont.setPixelSize(14);
        const QFontMetrics titleMetrics(titleFont);
        if (!m_trailing.isEmpty()) {
            painter.setFont(titleFont);
            painter.setPen(DesktopPalette::primaryText);
            const int width = titleMetrics.horizontalAdvance(m_trailing);
            // QRect::right() is the last pixel inside the rectangle, so going from right - width
            // up to it takes width + 1 pixels.
            painter.drawText(QRect(area.right() - width, area.top(), width + 1, area.height()),
                             Qt::AlignRight | Qt::AlignVCenter, m_trailing);
            area.setRight(area.right() - width - 12);
        }
        painter.setFont(titleFont);
        painter.setPen(DesktopPalette::primaryText);
        // Without a detail the title is centred in the whole area; with one it takes a single line
        // at the top and leaves the bottom line to the detail.
        const QRect titleRect =
            m_detail.isEmpty() ? area : QRect(area.left(), area.top(), area.width(), titleMetrics.height());
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(text(), Qt::ElideRight, area.width()));
        if (!m_detail.isEmpty()) {
            QFont detailFont = font();
            detailFont.setPixelSize(12);
            painter.setFont(detailFont);
            painter.setPen(DesktopPalette::secondaryText);
            const QFontMetrics metrics(detailFont);
            painter.drawText(
                QRect(area.left(), area.bottom() - metrics.height() + 1, area.width(), metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_detail, Qt::ElideRight, area.width()));
        }
    }

    QString m_detail;
    QString m_trailing;
    bool m_checkable;
    bool m_columned;
    bool m_ticked = false;
};

} // namespace

// The spec is moved into m_spec, so the entries and the selection are copied from the member, not
// from the emptied parameter. Members are initialised in the order of their declaration, so m_spec
// has to stay declared before those two.
DesktopPickerDialog::DesktopPickerDialog(DesktopPickerSpec spec, DesktopModalRoute *route, QWidget *parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
    , m_route(route)
    , m_entries(m_spec.entries)
    , m_selected(m_spec.selected)
{
    // Starting quantities may belong to entries that are not ticked yet; they show in the disabled
    // inputs and count once the entry is ticked.
    if (m_spec.quantity) {
        m_quantities = m_spec.quantity->initial;
    }
    setObjectName(m_spec.objectName);
    m_dialog = new DesktopModalDialog(m_spec.title, DesktopModalPresentation::Form, this);
    m_dialog->setObjectName(m_spec.objectName + QStringLiteral("-frame"));
    m_dialog->setDialogWidth(m_spec.width);
    m_dialog->cancelButton()->setObjectName(m_spec.objectName + QStringLiteral("-cancel"));
    m_dialog->cancelButton()->setText(m_spec.cancelLabel);
    m_dialog->confirmButton()->setObjectName(m_spec.objectName + QStringLiteral("-confirm"));
    if (m_spec.multiple) {
        m_dialog->setConfirmLabel(m_spec.confirmLabel);
        m_dialog->setOnConfirm([this] { confirm(); });
    } else {
        // Choosing an entry closes the picker; only "取消" stands below it.
        m_dialog->confirmButton()->hide();
    }
    m_dialog->setOnCancel([this] { cancel(); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_dialog);

    auto *body = new QWidget;
    body->setObjectName(m_spec.objectName + QStringLiteral("-body"));
    // A fixed height keeps the dialog still while the spinner, the empty text and the rows replace
    // each other. A spec height of 600 gives a body of 456; one of 250 would leave 106 and is
    // raised to 120.
    body->setFixedHeight(std::max(120, m_spec.height - pickerChromeHeight));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    buildHeader(layout);
    // Goes through the same tap as a row, so the picker closes with a choice, which the caller can
    // tell from a cancelled picker that gives none.
    if (!m_spec.multiple && !m_spec.allLabel.isEmpty()) {
        auto *all = new DesktopButton(m_spec.allLabel, DesktopButton::Variant::Text);
        all->setObjectName(m_spec.objectName + QStringLiteral("-all"));
        all->setOnPressed([this] { tap(QString()); });
        layout->addWidget(all, 0, Qt::AlignLeft);
    }

    m_errorLabel = pickerText(QString(), body, DesktopPalette::error);
    m_errorLabel->setObjectName(m_spec.objectName + QStringLiteral("-error"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    if (m_spec.columns.isEmpty()) {
        layout->addWidget(m_errorLabel);
    }

    // Holds four pages, of which one is visible at a time; refreshState makes that choice.
    m_states = new QStackedWidget;
    m_spinner = new DesktopLoadingSpinner(QStringLiteral("加载中"), true);
    m_spinner->setObjectName(m_spec.objectName + QStringLiteral("-loading"));
    m_emptyLabel = pickerText(m_spec.emptyText, nullptr, DesktopPalette::secondaryText);
    m_emptyLabel->setObjectName(m_spec.objectName + QStringLiteral("-empty"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    // Shown only when the spec's failure mode is reloadOnly. Its button starts search again, which
    // clears the failure and so leaves this page.
    m_failedView = new QWidget;
    auto *failedLayout = new QVBoxLayout(m_failedView);
    auto *reload = new DesktopButton(m_spec.reloadLabel, DesktopButton::Variant::Outlined);
    reload->setObjectName(m_spec.objectName + QStringLiteral("-reload"));
    reload->setIconName(QStringLiteral("refresh"));
    reload->setOnPressed([this] { search(); });
    failedLayout->addStretch();
    failedLayout->addWidget(reload, 0, Qt::AlignCenter);
    failedLayout->addStretch();
    m_list = new QWidget;
    m_list->setObjectName(m_spec.objectName + QStringLiteral("-list"));
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(m_spec.objectName + QStringLiteral("-results"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    // The rows stand on the dialog's white, not on the viewport's window colour.
    scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_listView = scroll;
    m_states->addWidget(m_spinner);
    m_states->addWidget(m_emptyLabel);
    m_states->addWidget(m_failedView);
    m_states->addWidget(m_listView);
    layout->addWidget(m_states, 1);
    if (!m_spec.columns.isEmpty()) {
        // Under the rows in a picker of columns, as the refusal of its quantities.
        layout->addWidget(m_errorLabel);
    }
    // The text carries a place marker for QString::arg, which refreshState fills with the number
    // of ticked keys.
    if (!m_spec.countText.isEmpty()) {
        m_count = pickerText(QString(), body, DesktopPalette::secondaryText);
        m_count->setObjectName(m_spec.objectName + QStringLiteral("-count"));
        layout->addWidget(m_count);
    }
    m_dialog->setContent(body);
    // Opened, the picker takes what is typed at once: the search field when it has one.
    setFocusProxy(m_search ? static_cast<QWidget *>(m_search) : m_dialog);
    // Has to come after the whole construction above: refreshState uses the error label, the pages
    // and the dialog's confirm button.
    rebuildRows();
    refreshState();
    // Runs after the first refresh, with whatever the search field holds; entries given in the
    // spec stay listed until the answer replaces them.
    if (m_spec.search && m_spec.searchesOnOpen) {
        search();
    }
}

// Adds, from top to bottom, the search bar, the progress bar and the column titles, each only when
// the spec asks for it. The search field, the chip, the progress bar may therefore be absent, and
// the other methods test for them before use.
void DesktopPickerDialog::buildHeader(QVBoxLayout *layout)
{
    // There are two ways to search: spec.search fetches new entries asynchronously, spec.matches
    // filters the present ones. When both are set, search wins and shownEntries leaves matches
    // alone.
    const bool searchable = bool(m_spec.search) || bool(m_spec.matches);
    if (searchable || !m_spec.onlySelectedLabel.isEmpty()) {
        auto *bar = new QHBoxLayout;
        bar->setSpacing(12);
        if (searchable) {
            m_search = new DesktopTextInput;
            m_search->setObjectName(m_spec.objectName + QStringLiteral("-search"));
            m_search->setHint(m_spec.searchHint);
            // Submitting makes sense only for a fetching search; a picker that merely filters
            // follows the typing whatever searchOn says.
            const bool searchButton = m_spec.search && m_spec.searchOn == DesktopPickerSpec::SearchOn::submit;
            if (!searchButton || m_spec.searchIconBeforeButton) {
                m_search->setPrefixIcon(QStringLiteral("search"));
            }
            m_search->setMarksChanged(false);
            if (searchButton) {
                auto *button = new DesktopIconButton(QStringLiteral("search"), m_spec.searchTooltip);
                button->setObjectName(m_spec.objectName + QStringLiteral("-search-button"));
                button->setOnPressed([this] { search(); });
                m_search->setTrailing(button);
                connect(m_search, &DesktopTextInput::submitted, this, [this] { search(); });
                // Typing only records the keyword here; the search itself waits for Enter or the
                // button.
                connect(m_search, &DesktopTextInput::textEdited, this,
                        [this](const QString &text) { m_keyword = text; });
            } else {
                connect(m_search, &DesktopTextInput::textEdited, this,
                        [this](const QString &text) { setKeyword(text); });
            }
            if (m_spec.searchWidth > 0) {
                m_search->setFixedWidth(m_spec.searchWidth);
                bar->addWidget(m_search);
            } else {
                bar->addWidget(m_search, 1);
            }
        }
        if (!m_spec.onlySelectedLabel.isEmpty()) {
            m_onlyChip = new DesktopButton(m_spec.onlySelectedLabel, DesktopButton::Variant::Outlined);
            m_onlyChip->setObjectName(m_spec.objectName + QStringLiteral("-only-selected"));
            m_onlyChip->setOnPressed([this] { setOnlySelected(!m_onlySelected); });
            bar->addWidget(m_onlyChip);
        }
        // Nothing else in the bar stretches in these cases, so the spare width goes to the right
        // end and the controls stay at the left.
        if (!searchable || m_spec.searchWidth > 0) {
            bar->addStretch(1);
        }
        layout->addLayout(bar);
    }
    if (m_spec.search) {
        m_progress = new QProgressBar;
        m_progress->setObjectName(m_spec.objectName + QStringLiteral("-progress"));
        // A range of 0 to 0 turns a QProgressBar into a busy indicator, as the search reports no
        // progress of its own.
        m_progress->setRange(0, 0);
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(2);
        m_progress->hide();
        layout->addWidget(m_progress);
    }
    if (m_spec.columns.isEmpty()) {
        return;
    }
    auto *header = new QWidget;
    header->setObjectName(m_spec.objectName + QStringLiteral("-header"));
    header->setFixedHeight(40);
    // A plain QWidget does not paint its palette's window colour by itself; without this the
    // header's fill would not show.
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, DesktopPalette::disabledFill);
    header->setPalette(headerPalette);
    auto *headerLayout = new QHBoxLayout(header);
    // The margins, the spacing, the column shares and the quantity's width repeat those of
    // makeRow, so the titles stand over their cells. Change them in both places together.
    headerLayout->setContentsMargins(m_spec.multiple ? pickerCheckColumnWidth : 12, 0, 12, 0);
    headerLayout->setSpacing(8);
    for (const DesktopPickerColumn &column : std::as_const(m_spec.columns)) {
        headerLayout->addWidget(pickerText(column.title, header, DesktopPalette::secondaryText),
                                column.share);
    }
    if (m_spec.quantity) {
        QLabel *quantity = pickerText(m_spec.quantity->title, header, DesktopPalette::secondaryText);
        quantity->setFixedWidth(m_spec.quantity->width);
        headerLayout->addWidget(quantity);
    }
    layout->addWidget(header);
}

// Applies the keyword, then the only-selected filter, then the row limit, keeping the order of the
// entries. The limit counts rows that passed the filters: with a limit of 2 and entries A, B, C, D
// of which B does not match, it gives A and C and never looks at D. A limit of 0 or less means no
// limit.
QList<DesktopPickerEntry> DesktopPickerDialog::shownEntries() const
{
    QList<DesktopPickerEntry> shown;
    const QString keyword = m_keyword.trimmed();
    // Entries fetched by spec.search already answer the keyword, so they are not filtered a second
    // time.
    const bool filters = !m_spec.search && m_spec.matches && !keyword.isEmpty();
    for (const DesktopPickerEntry &entry : m_entries) {
        if (filters && !m_spec.matches(entry, keyword)) {
            continue;
        }
        if (m_onlySelected && !m_selected.contains(entry.key)) {
            continue;
        }
        shown.append(entry);
        if (m_spec.rowLimit > 0 && shown.size() >= m_spec.rowLimit) {
            break;
        }
    }
    return shown;
}

// Joins the picker's own search with a load the page reports through isLoading. That callback is
// asked anew at each refreshState, so a change in its answer shows at the next refresh.
bool DesktopPickerDialog::isSearching() const
{
    return m_searching || (m_spec.isLoading && m_spec.isLoading());
}

// Serves typing as well as a keyword set by code. What follows depends on the spec: a local picker
// filters at once, a fetching one searches when it is set to search while typing, and in submit
// mode the keyword is just stored.
void DesktopPickerDialog::setKeyword(const QString &keyword)
{
    // After typing the field already holds this text, and leaving it alone keeps the cursor where
    // it is.
    if (m_search && m_search->text() != keyword) {
        m_search->setText(keyword);
    }
    m_keyword = keyword;
    if (!m_spec.search) {
        rebuildRows();
        refreshState();
    } else if (m_spec.searchOn == DesktopPickerSpec::SearchOn::typing) {
        search();
    }
}

// Marks the search as running and drops the former error before it starts, so the refresh shows
// the spinner or the thin bar at once and the failed page gives way. Without a fetching search it
// merely lists the entries again.
void DesktopPickerDialog::search()
{
    if (!m_spec.search) {
        rebuildRows();
        refreshState();
        return;
    }
    const QString keyword = m_search ? m_search->text() : m_keyword;
    m_keyword = keyword;
    m_searching = true;
    m_failed = false;
    m_error.reset();
    refreshState();
    // The search gets the trimmed keyword while m_keyword keeps the text as typed. Raising the
    // ticket makes every earlier search still under way stale.
    ignoringFailure(runSearch(this, keyword.trimmed(), ++m_searchTicket));
}

// The parameters are taken by value because the coroutine outlives the call in search() and
// references would dangle. The dialog may be closed during the wait, hence the QPointer. Typing
// "a" and then "ab" starts tickets 1 and 2: whenever the answer to 1 arrives after that, it is
// dropped, and m_searching stays set for 2.
QCoro::Task<void> DesktopPickerDialog::runSearch(QPointer<DesktopPickerDialog> self, QString keyword,
                                                 int ticket)
{
    std::optional<QList<DesktopPickerEntry>> found;
    try {
        // A QCoro task starts at once, so the dialog still exists here; after the co_await below,
        // self must be tested before it is used.
        QCoro::Task<QList<DesktopPickerEntry>> searching = self->m_spec.search(keyword);
        found = co_await std::move(searching);
    } catch (...) {
        // An empty optional means failure. A search that finds nothing returns an empty list
        // instead, which counts as success and leads to the empty text.
        found.reset();
    }
    // Only the search started last counts.
    if (!self || ticket != self->m_searchTicket) {
        co_return;
    }
    if (found) {
        // Replaces the entries but not m_selected, so an entry ticked earlier is ticked again when
        // a later search brings it back.
        self->m_entries = *found;
        self->rebuildRows();
    } else {
        // The entries found before stay in place; whether they, a note or the reload page is seen
        // is settled in refreshState.
        self->m_failed = true;
        self->m_error = self->m_spec.searchFailure;
    }
    self->m_searching = false;
    self->refreshState();
}

void DesktopPickerDialog::tap(const QString &key)
{
    if (!m_spec.multiple) {
        if (m_route) {
            // The value must be a DesktopPickerChoice, the type the awaiting caller asks for; a
            // different type would reach it as no result. Closing deletes the layer on a later
            // turn, so the clicked row survives its own handler.
            m_route->closeWith(DesktopPickerChoice{{key}});
        }
        return;
    }
    // QSet-style toggle: remove reports whether the key was there, and a key that was not is
    // inserted.
    if (!m_selected.remove(key)) {
        m_selected.insert(key);
    }
    const bool ticked = m_selected.contains(key);
    // Under the only-selected filter an unticked row has to disappear, so the list is made anew.
    // Otherwise just the one row is updated, which leaves the other rows and their inputs
    // untouched.
    if (m_onlySelected) {
        rebuildRows();
    } else {
        // Rows are found by object name, put together as in makeRow; the scheme must stay the same
        // here, there and in setQuantity.
        const QString name = m_spec.objectName + QStringLiteral("-row-") + key;
        if (auto *row = m_list->findChild<PickerEntryRow *>(name)) {
            row->setTicked(ticked);
        }
        if (auto *input = m_list->findChild<DesktopTextInput *>(name + QStringLiteral("-quantity"))) {
            input->setEnabled(ticked);
            // What the user types next is the ticked entry's quantity, also when the click that ticked
            // it landed on the input while it was still closed.
            if (ticked) {
                input->setFocus(Qt::MouseFocusReason);
            }
        }
    }
    refreshState();
}

void DesktopPickerDialog::setOnlySelected(bool only)
{
    m_onlySelected = only;
    rebuildRows();
    refreshState();
}

// Stores the text even when the entry has no row at the moment; makeRow fills it in once the entry
// is listed.
void DesktopPickerDialog::setQuantity(const QString &key, const QString &text)
{
    m_quantities.insert(key, text);
    const QString name = m_spec.objectName + QStringLiteral("-row-") + key + QStringLiteral("-quantity");
    if (auto *input = m_list->findChild<DesktopTextInput *>(name); input && input->text() != text) {
        input->setText(text);
    }
}

// Walks the entries, not the selection, so the keys come out in list order however they were
// ticked. The local keyword filter and the row limit play no part: a ticked entry they hide is
// still chosen.
DesktopPickerChoice DesktopPickerDialog::choice() const
{
    DesktopPickerChoice made;
    for (const DesktopPickerEntry &entry : m_entries) {
        if (!m_selected.contains(entry.key)) {
            continue;
        }
        made.keys.append(entry.key);
        if (m_spec.quantity) {
            // An entry without a typed quantity gets an empty text, which the spec's check can
            // refuse.
            made.quantities.insert(entry.key, m_quantities.value(entry.key).trimmed());
        }
    }
    return made;
}

void DesktopPickerDialog::confirm()
{
    // The same condition by which refreshState disables the button, tested again so that a call by
    // another way does nothing either.
    if (!m_spec.multiple || (m_spec.confirmNeedsSelection && m_selected.isEmpty())) {
        return;
    }
    const DesktopPickerChoice chosen = choice();
    if (m_spec.check) {
        if (std::optional<QString> refused = m_spec.check(chosen)) {
            // A refusal by the check is not a search failure. Were the flag still set, the
            // reloadOnly mode would keep the reload page up and hide this message.
            m_failed = false;
            m_error = std::move(refused);
            refreshState();
            return;
        }
    }
    m_error.reset();
    refreshState();
    if (m_route) {
        m_route->closeWith(chosen);
    }
}

void DesktopPickerDialog::cancel()
{
    if (m_route) {
        m_route->close();
    }
}

// Takes the tick and the quantity from the dialog's state, so a row can be thrown away and made
// again without losing what the user did.
QWidget *DesktopPickerDialog::makeRow(const DesktopPickerEntry &entry)
{
    const bool columned = !m_spec.columns.isEmpty();
    const QString name = m_spec.objectName + QStringLiteral("-row-") + entry.key;
    auto *row = new PickerEntryRow(entry, m_spec.multiple, columned, m_list);
    row->setObjectName(name);
    row->setTicked(m_selected.contains(entry.key));
    // The handlers keep their own copy of the key, since the entry belongs to a temporary list
    // that is gone after rebuildRows.
    const QString key = entry.key;
    connect(row, &QAbstractButton::clicked, this, [this, key] { tap(key); });
    if (!columned) {
        return row;
    }
    auto *cells = new QHBoxLayout(row);
    cells->setContentsMargins(m_spec.multiple ? pickerCheckColumnWidth : 12, 0, 12, 0);
    cells->setSpacing(8);
    for (qsizetype i = 0; i < m_spec.columns.size(); ++i) {
        // value() gives an empty cell when the entry has fewer cells than there are columns, where
        // at() would be out of range.
        auto *cell = new DesktopElidedLabel(entry.cells.value(i), row);
        // Lets presses on the text through to the row beneath, so the whole row can be clicked.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        cells->addWidget(cell, m_spec.columns.at(i).share);
    }
    if (m_spec.quantity) {
        auto *input = new DesktopTextInput(1, row);
        input->setObjectName(name + QStringLiteral("-quantity"));
        input->setHint(m_spec.quantity->hint);
        input->setMarksChanged(false);
        if (m_spec.quantity->accepts) {
            input->setInputFilter(m_spec.quantity->accepts, m_spec.quantity->refusal);
        }
        input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        input->setText(m_quantities.value(key));
        input->setEnabled(m_selected.contains(key));
        input->setFixedWidth(m_spec.quantity->width);
        // Writes straight to the map, as the input already shows the text and setQuantity would
        // have nothing to add.
        connect(input, &DesktopTextInput::textEdited, this,
                [this, key](const QString &text) { m_quantities.insert(key, text); });
        cells->addWidget(input);
    }
    return row;
}

void DesktopPickerDialog::rebuildRows()
{
    // Also called from a row's own tap: the old rows go on a later turn, nameless so nothing finds them.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The old widget is still a child of the list until it is deleted, and would be
            // painted among the new rows if it were not hidden.
            widget->hide();
            widget->setObjectName(QString());
            for (QWidget *child : widget->findChildren<QWidget *>()) {
                child->setObjectName(QString());
            }
            widget->deleteLater();
        }
        // takeAt hands over the layout item but not its widget, so the two are disposed of
        // separately; the closing stretch is an item without a widget.
        delete item;
    }
    for (const DesktopPickerEntry &entry : shownEntries()) {
        m_rows->addWidget(makeRow(entry));
    }
    // Takes up the spare height so that a few rows stay at the top instead of spreading over the
    // list.
    m_rows->addStretch(1);
}

// Derives the visible state from the fields alone and changes none of them, so it can be called
// after any change, even twice.
void DesktopPickerDialog::refreshState()
{
    const bool searching = isSearching();
    const bool empty = shownEntries().isEmpty();
    if (m_progress) {
        // A thin bar over a list that stays; the spinner while nothing is listed.
        m_progress->setVisible(searching && !empty);
    }
    // A refusal by the check is always shown, for m_failed is false then; a failed search shows
    // its text only in the note mode.
    const bool showsError =
        m_error.has_value() && (!m_failed || m_spec.failure == DesktopPickerSpec::Failure::note);
    m_errorLabel->setVisible(showsError);
    m_errorLabel->setText(showsError ? *m_error : QString());
    // The order decides: the reload page goes before the spinner, and the spinner before the empty
    // text, which would otherwise claim that nothing was found while the search still runs.
    if (m_failed && m_spec.failure == DesktopPickerSpec::Failure::reloadOnly) {
        m_states->setCurrentWidget(m_failedView);
    } else if (searching && empty) {
        m_states->setCurrentWidget(m_spinner);
    } else if (empty) {
        m_states->setCurrentWidget(m_emptyLabel);
    } else {
        m_states->setCurrentWidget(m_listView);
    }
    if (m_count) {
        // Counts all ticked keys, also those whose rows the keyword or the row limit hides.
        m_count->setText(m_spec.countText.arg(m_selected.size()));
    }
    if (m_onlyChip) {
        m_onlyChip->setToneColor(m_onlySelected ? DesktopPalette::accent : DesktopPalette::regularText);
    }
    if (m_spec.multiple) {
        m_dialog->setConfirmEnabled(!m_spec.confirmNeedsSelection || !m_selected.isEmpty());
    }
}

// Completes with the choice, or with nothing when the picker is cancelled, dismissed by a press
// beside it, or loses its window while open. A null context also gives nothing, as no route is
// opened.
QCoro::Task<std::optional<DesktopPickerChoice>> showDesktopPickerDialog(QWidget *context,
                                                                        DesktopPickerSpec spec)
{
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopModalStack::Builder builder = [spec = std::move(spec)](DesktopModalRoute *route) {
        route->setClosesOnOutsideClick(spec.closesOnOutsideClick);
        // The spec is copied, since the builder's capture is const. The dialog is made without a
        // parent; the route's layer adopts it and takes it along when it is deleted.
        return new DesktopPickerDialog(spec, route);
    };
    QCoro::Task<std::optional<DesktopPickerChoice>> dialog =
        showDesktopModalDialog<DesktopPickerChoice>(context, builder);
    co_return co_await dialog;
}
