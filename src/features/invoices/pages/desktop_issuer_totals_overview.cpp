#include "features/invoices/pages/desktop_issuer_totals_overview.h"

#include "core/change_notifier.h"
#include "features/invoices/pages/desktop_card_rows_layout.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/layout/desktop_panel.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// The issuer's name and its amount on one line, on a light fill that sets the
// card off the panel: a row of issuers leaves the list below its room.
DesktopMetricCard::Options issuerCardOptions(const std::optional<QColor> &tone)
{
    DesktopMetricCard::Options options;
    options.summaryStyle = false;
    options.dense = true;
    options.valueFontSize = 20;
    options.gradientColors = {tone.value_or(DesktopPalette::pageBackground)};
    return options;
}

// The least width of a stacked issuer's three dense cards.
constexpr int stackedIssuerWidth = 360;

DesktopMetricCard::Options stackedCardOptions(const std::optional<QColor> &tone)
{
    DesktopMetricCard::Options options = issuerCardOptions(tone);
    options.summaryStyle = true;
    options.dense = true;
    return options;
}

QLabel *issuerOverviewLabel(const QString &text, const QString &name, int size, QFont::Weight weight)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::primaryText);
    label->setPalette(palette);
    return label;
}

} // namespace

DesktopIssuerTotalsOverview::DesktopIssuerTotalsOverview(DesktopIssuerTotalsSettings settings,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
{
    setObjectName(m_settings.objectName);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Tighter than a form panel: the cards' first row stays in view above the list on open.
    contentLayout->setSpacing(8);
    contentLayout->addWidget(issuerOverviewLabel(
        m_settings.heading, m_settings.objectName + QStringLiteral("-heading"), 16, QFont::DemiBold));

    m_error = new DesktopErrorNotice;
    m_error->setObjectName(m_settings.objectName + QStringLiteral("-error"));
    m_error->hide();
    const std::function<void()> retry = m_settings.retry;
    m_error->setOnRetry([retry] {
        if (retry) {
            retry();
        }
    });
    contentLayout->addWidget(m_error);

    m_cardArea = new QWidget;
    const QString stem = m_settings.partStem.isEmpty() ? m_settings.objectName : m_settings.partStem;
    m_cardArea->setObjectName(stem + QStringLiteral("-cards"));
    if (m_settings.stacked) {
        // The issuers side by side, as many to a line as the width allows: the board's filters below
        // stay in view on open.
        DesktopCardRowsLayout::fitting(m_cardArea, stackedIssuerWidth);
    } else {
        new DesktopCardRowsLayout(m_cardArea);
    }
    contentLayout->addWidget(m_cardArea);

    auto *panel = new DesktopPanel(content, 4, false, QMargins(20, 12, 20, 16));
    m_mask = new DesktopLoadingMask(panel, m_settings.maskLabel);
    m_mask->setObjectName(m_settings.objectName + QStringLiteral("-mask"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mask);

    if (m_settings.source) {
        connect(m_settings.source, &ChangeNotifier::changed, this,
                &DesktopIssuerTotalsOverview::scheduleRefresh);
    }
    refresh();
}

void DesktopIssuerTotalsOverview::scheduleRefresh()
{
    if (m_refreshQueued) {
        return;
    }
    m_refreshQueued = true;
    // Also keeps a card alive through its own click, which reloads the list.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_refreshQueued) {
                refresh();
            }
        },
        Qt::QueuedConnection);
}

void DesktopIssuerTotalsOverview::refresh()
{
    m_refreshQueued = false;
    if (!m_settings.source) {
        return;
    }
    const bool loading = m_settings.loading && m_settings.loading();
    if (!loading) {
        m_shown = m_settings.entries ? m_settings.entries() : QList<DesktopIssuerTotalsEntry>();
    }
    const std::optional<QString> error = m_settings.error ? m_settings.error() : std::nullopt;
    m_error->setMessage(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_mask->setLoading(loading);
    rebuildCards();

    const bool wanted = m_settings.wanted ? m_settings.wanted(m_shown.size()) : m_shown.size() >= 2;
    const bool changed = wanted != m_wanted;
    m_wanted = wanted;
    applyVisibility();
    if (changed) {
        emit wantedChanged(wanted);
    }
}

void DesktopIssuerTotalsOverview::rebuildCards()
{
    QStringList parts;
    for (const DesktopIssuerTotalsEntry &entry : m_shown) {
        QStringList cards;
        for (const DesktopIssuerTotalsCard &card : entry.cards) {
            cards.append(card.label + QLatin1Char('\x1d') + card.amount);
        }
        parts.append(entry.issuerId + QLatin1Char('\x1f') + entry.issuerName + QLatin1Char('\x1f') +
                     cards.join(QLatin1Char('\x1c')));
    }
    // Rebuilt only when the issuers changed: a rebuild would drop a card pressed
    // under the mouse.
    const QString signature = parts.join(QLatin1Char('\x1e'));
    if (signature != m_signature) {
        m_signature = signature;
        qDeleteAll(m_groups);
        m_groups.clear();
        m_cards.clear();
        for (const DesktopIssuerTotalsEntry &entry : m_shown) {
            if (!m_settings.stacked && entry.cards.size() == 1) {
                // One card an issuer: the card carries the issuer's name.
                const DesktopIssuerTotalsCard &only = entry.cards.first();
                auto *card = new DesktopMetricCard(issuerCardOptions(only.tone), entry.issuerName, only.label,
                                                   only.amount);
                card->setObjectName(only.objectName);
                card->setProperty("issuerId", entry.issuerId);
                card->setProperty("scope", only.scope);
                m_cardArea->layout()->addWidget(card);
                m_groups.append(card);
                m_cards.append(card);
                continue;
            }
            auto *group = new QWidget;
            group->setObjectName(m_settings.objectName + QStringLiteral("-issuer"));
            auto *column = new QVBoxLayout(group);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(8);
            column->addWidget(issuerOverviewLabel(
                entry.issuerName, m_settings.objectName + QStringLiteral("-name"), 14, QFont::DemiBold));
            auto *row = new QWidget;
            QLayout *rowLayout = nullptr;
            if (m_settings.stacked) {
                // An issuer's dense cards share its share of the line.
                auto *cards = new QHBoxLayout(row);
                cards->setContentsMargins(0, 0, 0, 0);
                cards->setSpacing(DesktopCardRowsLayout::gap);
                rowLayout = cards;
            } else {
                rowLayout = new DesktopCardRowsLayout(row);
            }
            for (const DesktopIssuerTotalsCard &spec : entry.cards) {
                // Stacked issuers are many lines: their cards are dense, the label right over the
                // amount, so the table below stays in sight.
                auto *card = m_settings.stacked ? new DesktopMetricCard(stackedCardOptions(spec.tone),
                                                                        QString(), spec.label, spec.amount)
                                                : new DesktopMetricCard(issuerCardOptions(spec.tone),
                                                                        spec.label, QString(), spec.amount);
                card->setObjectName(spec.objectName);
                card->setProperty("issuerId", entry.issuerId);
                card->setProperty("scope", spec.scope);
                rowLayout->addWidget(card);
                m_cards.append(card);
            }
            column->addWidget(row);
            m_cardArea->layout()->addWidget(group);
            m_groups.append(group);
        }
    }
    const bool clickable = m_settings.clickable && m_settings.clickable();
    for (DesktopMetricCard *card : std::as_const(m_cards)) {
        const QString id = card->property("issuerId").toString();
        const QString scope = card->property("scope").toString();
        card->setSelected(!id.isEmpty() && m_settings.chosen && m_settings.chosen(id, scope));
        if (clickable && !id.isEmpty()) {
            QPointer<DesktopIssuerTotalsOverview> self(this);
            card->setOnTap([self, id, scope] {
                if (self) {
                    self->choose(id, scope);
                }
            });
        } else {
            card->setOnTap({});
        }
    }
}

void DesktopIssuerTotalsOverview::choose(const QString &issuerId, const QString &scope)
{
    if (m_settings.choose) {
        const auto choose = m_settings.choose;
        choose(issuerId, scope);
    }
}

bool DesktopIssuerTotalsOverview::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) {
        applyVisibility();
    }
    return handled;
}

void DesktopIssuerTotalsOverview::applyVisibility()
{
    // A widget without a parent would show as a window of its own.
    if (parentWidget() || !m_wanted) {
        setVisible(m_wanted);
    }
    // Cards built while hidden did not tell the layouts above them their height.
    if (m_wanted) {
        m_cardArea->updateGeometry();
    }
}
