/*
 * Shows the figures above the invoice application list in two widgets that read the same list
 * controller. The first shows three totals and rewrites its cards from the controller's state at
 * each change signal. The second hands a set of callbacks to a shared issuer overview, which asks
 * them for entries, loading state, error and selection. A click on an issuer goes back to the
 * controller as a changed query. Both widgets retry through the controller's one summary load, and
 * do so only when none is running.
 */
#include "features/invoices/pages/desktop_invoice_apply_totals.h"

#include "core/async/ignoring_failure.h"
#include "core/decimal.h"
#include "features/invoices/desktop_invoice_apply_list_controller.h"
#include "features/invoices/pages/desktop_card_rows_layout.h"
#include "features/invoices/pages/desktop_issuer_totals_overview.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/layout/desktop_panel.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/layout/desktop_summary_card.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString loadingText = QStringLiteral("加载中…");

} // namespace

// Surrounding spaces are dropped before parsing. Text that is not a decimal becomes "-", the same
// mark the cards carry when there are no totals, so a bad amount never appears as a zero.
QString desktopInvoiceApplyMoneyText(const QString &amount)
{
    const std::optional<Decimal> value = Decimal::parse(amount.trimmed());
    return value ? value->toFixed2() : QStringLiteral("-");
}

// ---- the three totals ----

DesktopInvoiceApplyTotalsOverview::DesktopInvoiceApplyTotalsOverview(
    DesktopInvoiceApplyListController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("invoice-apply-totals"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *cardArea = new QWidget;
    cardArea->setObjectName(QStringLiteral("invoice-apply-totals-cards"));
    auto *cards = new DesktopCardRowsLayout(cardArea);
    const QList<std::pair<QString, QString>> titles{
        {QStringLiteral("开票总金额"), QString()},
        {QStringLiteral("项目开票基数"),
         QStringLiteral("当前筛选关联项目，结算前取初始立项，结算后取最终应收")},
        {QStringLiteral("未开发票"), QString()},
    };
    // Paired with the titles by index, and sync() fills the cards by the same index. A new or
    // moved card therefore needs its title, its name and its value changed together, in the same
    // order.
    static const char *const names[] = {"invoice-apply-total-amount", "invoice-apply-total-base",
                                        "invoice-apply-total-unissued"};
    for (qsizetype index = 0; index < titles.size(); ++index) {
        auto *card = new DesktopSummaryCard(titles[index].first, QStringLiteral("-"), titles[index].second);
        card->setObjectName(QString::fromLatin1(names[index]));
        cards->addWidget(card);
        m_cards.append(card);
    }
    layout->addWidget(cardArea);

    m_error = new DesktopErrorNotice;
    m_error->setObjectName(QStringLiteral("invoice-apply-totals-error"));
    m_error->hide();
    // The retry callback holds a guarded pointer, so a click after the controller is gone does
    // nothing.
    QPointer<DesktopInvoiceApplyListController> guarded = m_controller;
    m_error->setOnRetry([guarded] {
        if (guarded && !guarded->isSummaryLoading()) {
            ignoringFailure(guarded->loadSummary());
        }
    });
    layout->addWidget(m_error);

    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopInvoiceApplyTotalsOverview::sync);
    }
    // Brings the cards and the error to the controller's present state, since a change signal may
    // not come for a summary that is already loaded.
    sync();
}

QStringList DesktopInvoiceApplyTotalsOverview::values() const
{
    return m_values;
}

// Derives everything anew from the controller, so it can run any number of times. Loading wins
// over totals still held from an earlier load, and without either the cards show "-". The error is
// read separately from the values, so it can stand beside totals that are still there.
void DesktopInvoiceApplyTotalsOverview::sync()
{
    QStringList values{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    std::optional<QString> error;
    if (m_controller) {
        if (m_controller->isSummaryLoading()) {
            values = {loadingText, loadingText, loadingText};
        } else if (const std::optional<DesktopInvoiceApplyTotals> &totals = m_controller->totals()) {
            // The order is that of the cards. The unissued amount appears as a number only when
            // the controller marks it exact; otherwise the third card carries a text in its place.
            values = {desktopInvoiceApplyMoneyText(totals->totalInvoiceAmount),
                      desktopInvoiceApplyMoneyText(totals->projectReceivableAmount),
                      totals->unissuedAmountExact
                          ? desktopInvoiceApplyMoneyText(totals->unissuedInvoiceAmount)
                          : QStringLiteral("待分摊")};
        }
        error = m_controller->summaryError();
    }
    m_values = values;
    for (qsizetype index = 0; index < m_cards.size(); ++index) {
        m_cards[index]->setAmount(values[index]);
    }
    m_error->setMessage(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

// ---- the issuers ----

DesktopInvoiceApplyIssuerOverview::DesktopInvoiceApplyIssuerOverview(
    DesktopInvoiceApplyListController *controller, Selection selection, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_selection(std::move(selection))
{
    setObjectName(QStringLiteral("invoice-apply-issuers"));
    QPointer<DesktopInvoiceApplyListController> guarded = m_controller;
    // The callbacks are stored in another object, so they reach this widget and the controller
    // through guarded pointers and give an empty or false answer once one is gone.
    QPointer<DesktopInvoiceApplyIssuerOverview> self(this);
    DesktopIssuerTotalsSettings settings;
    settings.objectName = QStringLiteral("invoice-apply-issuers");
    settings.partStem = QStringLiteral("invoice-apply-issuer");
    settings.maskLabel = QStringLiteral("正在加载开票主体统计");
    settings.source = controller;
    settings.entries = [self, guarded] {
        QList<DesktopIssuerTotalsEntry> entries;
        if (!self || !guarded) {
            return entries;
        }
        // Keeps the totals in the widget as the list the entries are built from. The loop reads it
        // as const so that the shared list does not detach and copy.
        self->m_shown = guarded->issuerTotals();
        for (const DesktopInvoiceIssuerTotal &total : std::as_const(self->m_shown)) {
            entries.append({total.invoiceIssuerId,
                            total.invoiceIssuerName,
                            {{QStringLiteral("开票金额"), desktopInvoiceApplyMoneyText(total.invoiceAmount),
                              QString(), QStringLiteral("invoice-apply-issuer-card")}}});
        }
        return entries;
    };
    settings.loading = [guarded] { return guarded && guarded->isSummaryLoading(); };
    // Cards take no clicks while the list loads, a removal runs or the summary loads, so a new
    // query does not start in the middle of one of these.
    settings.clickable = [guarded] {
        return guarded && !guarded->isLoading() && !guarded->isRemoving() && !guarded->isSummaryLoading();
    };
    settings.error = [guarded] { return guarded ? guarded->issuerSummaryError() : std::optional<QString>(); };
    settings.retry = [guarded] {
        if (guarded && !guarded->isSummaryLoading()) {
            ignoringFailure(guarded->loadSummary());
        }
    };
    settings.chosen = [guarded](const QString &issuerId, const QString &) {
        return guarded && guarded->query().invoiceIssuerId == issuerId;
    };
    settings.choose = [self](const QString &issuerId, const QString &) {
        if (self) {
            self->selectIssuer(issuerId);
        }
    };
    // One issuer offers nothing to choose between, so the overview is wanted from two entries on.
    // With fewer it is wanted only for an issuer error that comes without a summary error: if both
    // are set, the totals widget already shows a notice with the same retry.
    settings.wanted = [guarded](qsizetype entries) {
        return entries >= 2 || (guarded && guarded->issuerSummaryError() && !guarded->summaryError());
    };
    m_overview = new DesktopIssuerTotalsOverview(std::move(settings));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_overview);
    // Visibility is settled before the signal is passed on, so a listener that lays out its parts
    // finds this widget already shown or hidden.
    connect(m_overview, &DesktopIssuerTotalsOverview::wantedChanged, this, [self](bool wanted) {
        if (self) {
            self->applyVisibility();
            emit self->wantedChanged(wanted);
        }
    });
    applyVisibility();
}

bool DesktopInvoiceApplyIssuerOverview::isWanted() const
{
    return m_overview->isWanted();
}

QList<DesktopMetricCard *> DesktopInvoiceApplyIssuerOverview::cards() const
{
    return m_overview->cards();
}

DesktopErrorNotice *DesktopInvoiceApplyIssuerOverview::errorNotice() const
{
    return m_overview->errorNotice();
}

DesktopLoadingMask *DesktopInvoiceApplyIssuerOverview::mask() const
{
    return m_overview->mask();
}

void DesktopInvoiceApplyIssuerOverview::refresh()
{
    m_overview->refresh();
}

// Works as a toggle: with issuer "7" in the query, choosing "7" again sends an empty id and drops
// the filter, while choosing "9" replaces it.
void DesktopInvoiceApplyIssuerOverview::selectIssuer(const QString &issuerId)
{
    if (!m_controller) {
        return;
    }
    // Taken as a copy before the callback runs, so the toggle and the new query both start from
    // the same state.
    const DesktopInvoiceApplyListQuery query = m_controller->query();
    const QString chosen = query.invoiceIssuerId == issuerId ? QString() : issuerId;
    QPointer<DesktopInvoiceApplyIssuerOverview> self(this);
    if (m_selection.choosing) {
        m_selection.choosing(chosen);
    }
    // The choosing callback is foreign code that may destroy this widget or the controller. The
    // widget is tested first, because reading a member of a destroyed one would be invalid.
    if (!self || !m_controller) {
        return;
    }
    DesktopInvoiceApplyListQuery::Changes changes;
    // Another issuer gives another result list, in which the current page may not exist, so paging
    // starts over.
    changes.pageNum = 1;
    changes.invoiceIssuerId = chosen;
    ignoringFailure(m_controller->applyQuery(query.copyWith(changes)));
    // Nothing here awaits the query, so the applied callback must not count on the new rows being
    // there.
    if (self && m_selection.applied) {
        m_selection.applied();
    }
}

bool DesktopInvoiceApplyIssuerOverview::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Catches up on a show that applyVisibility() held back while the widget had no parent. The
    // base class handles the event first.
    if (event->type() == QEvent::ParentChange) {
        applyVisibility();
    }
    return handled;
}

void DesktopInvoiceApplyIssuerOverview::applyVisibility()
{
    // Hiding is allowed at any time; only showing waits for a parent. A missing overview counts as
    // not wanted.
    const bool wanted = m_overview && m_overview->isWanted();
    // A widget without a parent would show as a window of its own.
    if (parentWidget() || !wanted) {
        setVisible(wanted);
    }
}
