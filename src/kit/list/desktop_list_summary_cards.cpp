#include "kit/list/desktop_list_summary_cards.h"

#include "core/change_notifier.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

DesktopListSummaryCards::DesktopListSummaryCards(QString objectName, QList<Card> cards, Source source,
                                                 int maxColumns, QWidget *parent)
    : QWidget(parent)
    , m_specs(std::move(cards))
    , m_source(std::move(source))
    , m_maxColumns(maxColumns)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    layout->addLayout(m_grid);
    DesktopMetricCard::Options options;
    options.compact = true;
    options.valueFontSize = 24;
    for (const Card &spec : m_specs) {
        auto *card = new DesktopMetricCard(options, QString(), spec.label, QStringLiteral("-"));
        card->setObjectName(objectName + QLatin1Char('-') + spec.key);
        if (spec.filter) {
            const QString filter = *spec.filter;
            card->setOnTap([this, filter] { tap(filter); });
        }
        m_cards.append(card);
    }
    m_progress = new QProgressBar;
    m_progress->setObjectName(objectName + QStringLiteral("-progress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    layout->addWidget(m_progress);
    m_error = new DesktopErrorNotice;
    m_error->setObjectName(objectName + QStringLiteral("-error"));
    m_error->setOnRetry([this] {
        if (m_source.retry) {
            m_source.retry();
        }
    });
    layout->addWidget(m_error);
    place(m_maxColumns);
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

void DesktopListSummaryCards::sync()
{
    const QString applied = m_source.applied ? m_source.applied() : QString();
    const bool idle = !m_source.idle || m_source.idle();
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const Card &spec = m_specs[i];
        DesktopMetricCard *card = m_cards[i];
        card->setValue(spec.value ? spec.value() : QStringLiteral("-"));
        card->setSelected(spec.filter && *spec.filter == applied &&
                          (!spec.filter->isEmpty() || spec.selectedOnEmpty));
        card->setEnabled(!spec.filter || idle);
    }
    m_progress->setVisible(m_source.loading && m_source.loading());
    const std::optional<QString> error = m_source.error ? m_source.error() : std::nullopt;
    m_error->setVisible(error.has_value());
    m_error->setMessage(error.value_or(QString()));
}

void DesktopListSummaryCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(DesktopMetricCard::gridColumns(width(), DesktopThemeFonts::textScaleFactor(), m_maxColumns));
}

void DesktopListSummaryCards::place(int columns)
{
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    for (DesktopMetricCard *card : m_cards) {
        m_grid->removeWidget(card);
    }
    for (int column = 0; column < m_maxColumns; ++column) {
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    }
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        m_grid->addWidget(m_cards[i], int(i) / columns, int(i) % columns);
    }
}

void DesktopListSummaryCards::tap(const QString &filter)
{
    if (m_source.idle && !m_source.idle()) {
        return;
    }
    if (m_source.apply) {
        m_source.apply(filter);
    }
}
