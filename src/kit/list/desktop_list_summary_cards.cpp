/*
 * Shows a row or grid of metric cards driven by callbacks, with a progress bar and an error notice
 * below. sync() is the centre: it runs at construction, on each notifier change and after a tap,
 * and pulls the figures, selection, loading and error afresh. make() builds the cards and place()
 * puts them in the grid, so make() must be followed by place(). m_specs and m_cards run in
 * parallel, the same index meaning the same card.
 */
#include "kit/list/desktop_list_summary_cards.h"

#include "core/change_notifier.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

QStringList keysOf(const QList<DesktopListSummaryCards::Card> &cards)
{
    QStringList keys;
    for (const DesktopListSummaryCards::Card &card : cards) {
        keys.append(card.key);
    }
    return keys;
}

} // namespace

DesktopListSummaryCards::DesktopListSummaryCards(QString objectName, QList<Card> cards, Source source,
                                                 QWidget *parent)
    : DesktopListSummaryCards(std::move(objectName), std::move(cards), std::move(source), Look(), parent)
{}

DesktopListSummaryCards::DesktopListSummaryCards(QString objectName, QList<Card> cards, Source source,
                                                 Look look, QWidget *parent)
    : QWidget(parent)
    , m_source(std::move(source))
    , m_look(std::move(look))
{
    setObjectName(objectName);
    if (m_look.cardStem.isEmpty()) {
        m_look.cardStem = objectName + QLatin1Char('-');
    }
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    m_layout->addLayout(m_grid);
    m_progress = new QProgressBar;
    m_progress->setObjectName(objectName + QStringLiteral("-progress"));
    // An equal minimum and maximum of zero makes Qt show a busy bar without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_layout->addWidget(m_progress);
    m_error = new DesktopErrorNotice;
    m_error->setObjectName(objectName + QStringLiteral("-error"));
    m_error->setRetryName(objectName + QStringLiteral("-retry"));
    if (!m_look.retryLabel.isEmpty()) {
        m_error->setRetryLabel(m_look.retryLabel);
    }
    m_error->setOnRetry([this] {
        if (m_source.retry) {
            m_source.retry();
        }
    });
    m_layout->addWidget(m_error);
    make(m_source.cards ? m_source.cards() : std::move(cards));
    // The widget has no laid-out width yet, so the largest column count serves until the first
    // resize.
    place(m_look.columns > 0 ? m_look.columns : m_look.maxColumns);
    if (m_source.notifier) {
        connect(m_source.notifier, &ChangeNotifier::changed, this, &DesktopListSummaryCards::sync);
    }
    sync();
}

DesktopListSummaryCards::~DesktopListSummaryCards() = default;

QList<DesktopMetricCard *> DesktopListSummaryCards::cards() const
{
    return m_cards;
}

void DesktopListSummaryCards::addUnderCards(QWidget *widget)
{
    // Inserting just before the progress bar keeps several added widgets in the order of the
    // calls.
    m_layout->insertWidget(m_layout->indexOf(m_progress), widget);
}

void DesktopListSummaryCards::sync()
{
    if (m_source.cards) {
        QList<Card> cards = m_source.cards();
        // Equal keys in equal order keep the existing widgets and only swap the specs, so new
        // callbacks and filter values take effect. Labels and tones are set in make() alone and
        // stay as built.
        if (keysOf(cards) != keysOf(m_specs)) {
            make(std::move(cards));
            place(columnsFor(width()));
        } else {
            m_specs = std::move(cards);
        }
    }
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const Card &spec = m_specs[i];
        DesktopMetricCard *card = m_cards[i];
        card->setValue(spec.value ? spec.value() : QStringLiteral("-"));
        card->setSelected(selects(spec));
        card->setEnabled(!spec.filter || mayTap(spec));
    }
    m_progress->setVisible(m_source.loading && m_source.loading());
    const std::optional<QString> error = m_source.error ? m_source.error() : std::nullopt;
    // The notice depends on an error being present, not on its text: an empty message still shows
    // it.
    m_error->setVisible(error.has_value());
    m_error->setMessage(error.value_or(QString()));
}

void DesktopListSummaryCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(columnsFor(width()));
}

void DesktopListSummaryCards::make(QList<Card> cards)
{
    // A card's own tap may have brought the new cards.
    for (DesktopMetricCard *card : std::as_const(m_cards)) {
        // The old card may still be running its tap handler, so it is deleted later; taking it out
        // of the grid and hiding it removes it from view at once.
        m_grid->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    m_specs = std::move(cards);
    DesktopMetricCard::Options options;
    options.compact = !m_look.fullValueSize.has_value();
    options.valueFontSize = m_look.fullValueSize.value_or(24);
    for (const Card &spec : std::as_const(m_specs)) {
        DesktopMetricCard::Options own = options;
        if (spec.tone) {
            own.gradientColors = {*spec.tone};
        }
        auto *card = new DesktopMetricCard(own, QString(), spec.label, QStringLiteral("-"));
        card->setObjectName(m_look.cardStem + spec.key);
        if (spec.filter) {
            // Captures the key rather than an index or a reference, since m_specs can be replaced
            // while the card lives.
            card->setOnTap([this, key = spec.key] { tap(key); });
        }
        m_cards.append(card);
    }
    // Forgets the column count so that the next place() cannot return early and leave the new
    // cards out of the grid.
    m_columns = 0;
}

int DesktopListSummaryCards::columnsFor(int width) const
{
    if (m_look.columns > 0) {
        return m_look.columns;
    }
    return DesktopMetricCard::gridColumns(width, DesktopThemeFonts::textScaleFactor(), m_look.maxColumns);
}

// `columns` is a divisor below, so it must be above zero when there are cards.
void DesktopListSummaryCards::place(int columns)
{
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    for (DesktopMetricCard *card : std::as_const(m_cards)) {
        m_grid->removeWidget(card);
    }
    // Columns no longer used must lose their stretch or they would keep taking width: going from 6
    // to 3 sets columns 0 to 2 to 1 and columns 3 to 5 to 0.
    for (int column = 0; column < std::max(m_look.maxColumns, columns); ++column) {
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    }
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
        m_grid->addWidget(m_cards[i], int(i) / columns, int(i) % columns);
    }
}

bool DesktopListSummaryCards::selects(const Card &card) const
{
    if (!card.filter) {
        return false;
    }
    if (m_source.applies) {
        return m_source.applies(*card.filter);
    }
    const QString applied = m_source.applied ? m_source.applied() : QString();
    // When nothing is applied, a card with an empty filter matches too, but shows selected only
    // with selectedOnEmpty. This flag plays no part when `applies` is given.
    return *card.filter == applied && (!card.filter->isEmpty() || card.selectedOnEmpty);
}

bool DesktopListSummaryCards::mayTap(const Card &card) const
{
    if (m_source.mayTap) {
        return card.filter && m_source.mayTap(*card.filter);
    }
    // Without either callback a tap is allowed at any time.
    return !m_source.idle || m_source.idle();
}

void DesktopListSummaryCards::tap(const QString &key)
{
    const auto spec =
        std::find_if(m_specs.cbegin(), m_specs.cend(), [&key](const Card &card) { return card.key == key; });
    // Checked again at the tap, as the card's enabled state dates from the last sync().
    if (spec == m_specs.cend() || !spec->filter || !mayTap(*spec)) {
        return;
    }
    // Copied out before apply(), which may trigger a sync() that replaces m_specs and leaves
    // `spec` dangling.
    const QString filter = m_look.tapCancels && selects(*spec) ? QString() : *spec->filter;
    QPointer<DesktopListSummaryCards> alive(this);
    if (m_source.apply) {
        m_source.apply(filter);
    }
    // Applying the filter may destroy this widget, so members are touched only if it still exists.
    if (alive) {
        sync();
    }
}
