#include "features/invoices/pages/desktop_invoice_apply_totals.h"

#include "core/async/ignoring_failure.h"
#include "core/decimal.h"
#include "features/invoices/desktop_invoice_apply_list_controller.h"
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

// The cards of both overviews, 12 apart both ways, each as wide as its share of the row: the totals
// three to a row from 768 pixels up, else one; the issuers all in one row, none narrower than
// `issuerCardWidth`, so that however many issuers there are the overview keeps one row's height
// (the row scrolls sideways) and leaves the list its room.
class CardRowsLayout final : public QLayout
{
public:
    static constexpr int gap = 12;
    static constexpr int threeColumnWidth = 768;
    static constexpr int issuerCardWidth = 240;

    explicit CardRowsLayout(QWidget *parent, bool oneRow = false)
        : QLayout(parent)
        , m_oneRow(oneRow)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    ~CardRowsLayout() override
    {
        while (QLayoutItem *item = takeAt(0)) {
            delete item;
        }
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override
    {
        int width = 0;
        if (m_oneRow) {
            const int shown = int(shownItems().size());
            width = shown * issuerCardWidth + std::max(0, shown - 1) * gap;
        } else {
            for (QLayoutItem *item : m_items) {
                width = std::max(width, item->minimumSize().width());
            }
        }
        return {width, heightForWidth(std::max(width, 1))};
    }
    QSize sizeHint() const override
    {
        const int width = threeColumnWidth;
        return {width, heightForWidth(width)};
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Cards of one row share the row's height, the tallest card's.
    QList<QLayoutItem *> shownItems() const
    {
        QList<QLayoutItem *> shown;
        for (QLayoutItem *item : m_items) {
            if (!item->isEmpty()) {
                shown.append(item);
            }
        }
        return shown;
    }

    int arrange(const QRect &rect, bool apply) const
    {
        const QList<QLayoutItem *> shown = shownItems();
        const int perRow =
            m_oneRow ? std::max(1, int(shown.size())) : (rect.width() >= threeColumnWidth ? 3 : 1);
        qreal cardWidth = (rect.width() - (perRow - 1) * gap) / qreal(perRow);
        if (m_oneRow) {
            cardWidth = std::max<qreal>(cardWidth, issuerCardWidth);
        }
        int y = rect.y();
        for (qsizetype start = 0; start < shown.size(); start += perRow) {
            const qsizetype end = std::min<qsizetype>(start + perRow, shown.size());
            int rowHeight = 0;
            for (qsizetype index = start; index < end; ++index) {
                QLayoutItem *item = shown[index];
                rowHeight =
                    std::max(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(int(cardWidth))
                                                                  : item->sizeHint().height());
            }
            if (apply) {
                for (qsizetype index = start; index < end; ++index) {
                    const int left = rect.x() + int((index - start) * (cardWidth + gap));
                    shown[index]->setGeometry(QRect(left, y, int(cardWidth), rowHeight));
                }
            }
            y += rowHeight + gap;
        }
        return shown.isEmpty() ? 0 : y - gap - rect.y();
    }

    bool m_oneRow;
    QList<QLayoutItem *> m_items;
};

// The issuers' row: as tall as its cards, and the scroll bar's height taller while the cards are
// wider than the strip.
class IssuerStrip final : public QScrollArea
{
public:
    explicit IssuerStrip(QWidget *cards)
    {
        setObjectName(QStringLiteral("invoice-apply-issuer-strip"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setDesktopScrollContent(this, cards);
    }

    QSize sizeHint() const override { return {CardRowsLayout::threeColumnWidth, stripHeight()}; }
    QSize minimumSizeHint() const override { return {0, stripHeight()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // Whether the bar shows depends on the width just given.
        if (height() != stripHeight()) {
            updateGeometry();
        }
    }
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::viewportEvent(event);
    }

private:
    int stripHeight() const
    {
        const QWidget *cards = widget();
        if (!cards || !cards->layout()) {
            return 0;
        }
        const int needed = cards->layout()->minimumSize().width();
        const int available = contentsRect().width();
        const bool scrolls = needed > available;
        return cards->heightForWidth(std::max(needed, available)) +
               (scrolls ? horizontalScrollBar()->sizeHint().height() : 0);
    }
};

// The issuer's name above the amount, on a light fill that sets the card off the panel.
DesktopMetricCard::Options issuerCardOptions()
{
    DesktopMetricCard::Options options;
    options.summaryStyle = false;
    options.valueFontSize = 20;
    options.gradientColors = {DesktopPalette::pageBackground};
    return options;
}

} // namespace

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
    auto *cards = new CardRowsLayout(cardArea);
    const QList<std::pair<QString, QString>> titles{
        {QStringLiteral("开票总金额"), QString()},
        {QStringLiteral("项目开票基数"),
         QStringLiteral("当前筛选关联项目，结算前取初始立项，结算后取最终应收")},
        {QStringLiteral("未开发票"), QString()},
    };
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
    sync();
}

QStringList DesktopInvoiceApplyTotalsOverview::values() const
{
    return m_values;
}

void DesktopInvoiceApplyTotalsOverview::sync()
{
    QStringList values{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    std::optional<QString> error;
    if (m_controller) {
        if (m_controller->isSummaryLoading()) {
            values = {loadingText, loadingText, loadingText};
        } else if (const std::optional<DesktopInvoiceApplyTotals> &totals = m_controller->totals()) {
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
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);

    auto *heading = new QLabel(QStringLiteral("按开票主体统计"));
    heading->setObjectName(QStringLiteral("invoice-apply-issuers-heading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(DesktopThemeFonts::font(16, QFont::DemiBold));
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::primaryText);
    heading->setPalette(palette);
    contentLayout->addWidget(heading);

    m_error = new DesktopErrorNotice;
    m_error->setObjectName(QStringLiteral("invoice-apply-issuers-error"));
    m_error->hide();
    QPointer<DesktopInvoiceApplyListController> guarded = m_controller;
    m_error->setOnRetry([guarded] {
        if (guarded && !guarded->isSummaryLoading()) {
            ignoringFailure(guarded->loadSummary());
        }
    });
    contentLayout->addWidget(m_error);

    m_cardArea = new QWidget;
    m_cardArea->setObjectName(QStringLiteral("invoice-apply-issuer-cards"));
    new CardRowsLayout(m_cardArea, true);
    contentLayout->addWidget(new IssuerStrip(m_cardArea));

    auto *panel = new DesktopPanel(content);
    m_mask = new DesktopLoadingMask(panel, QStringLiteral("正在加载开票主体统计"));
    m_mask->setObjectName(QStringLiteral("invoice-apply-issuers-mask"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mask);

    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this,
                &DesktopInvoiceApplyIssuerOverview::scheduleRefresh);
    }
    refresh();
}

bool DesktopInvoiceApplyIssuerOverview::isWanted() const
{
    return m_wanted;
}

void DesktopInvoiceApplyIssuerOverview::scheduleRefresh()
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

void DesktopInvoiceApplyIssuerOverview::refresh()
{
    m_refreshQueued = false;
    if (!m_controller) {
        return;
    }
    // While the totals reload the cards stay as they were, under the mask.
    const bool loading = m_controller->isSummaryLoading();
    if (!loading) {
        m_shown = m_controller->issuerTotals();
    }
    const std::optional<QString> &issuerError = m_controller->issuerSummaryError();
    m_error->setMessage(issuerError.value_or(QString()));
    m_error->setVisible(issuerError.has_value());
    m_mask->setLoading(loading);
    rebuildCards();

    const bool wanted = m_shown.size() >= 2 || (issuerError && !m_controller->summaryError());
    const bool changed = wanted != m_wanted;
    m_wanted = wanted;
    applyVisibility();
    if (changed) {
        emit wantedChanged(wanted);
    }
}

void DesktopInvoiceApplyIssuerOverview::rebuildCards()
{
    const QString selected = m_controller->query().invoiceIssuerId;
    const bool clickable =
        !m_controller->isLoading() && !m_controller->isRemoving() && !m_controller->isSummaryLoading();
    QStringList parts;
    for (const DesktopInvoiceIssuerTotal &total : m_shown) {
        parts.append(total.invoiceIssuerId + QLatin1Char('\x1f') + total.invoiceIssuerName +
                     QLatin1Char('\x1f') + total.invoiceAmount);
    }
    // Rebuilt only when the issuers changed: a rebuild would drop a card pressed under the mouse.
    const QString signature = parts.join(QLatin1Char('\x1e'));
    if (signature != m_cardsSignature || m_cardList.size() != m_shown.size()) {
        m_cardsSignature = signature;
        qDeleteAll(m_cardList);
        m_cardList.clear();
        for (const DesktopInvoiceIssuerTotal &total : m_shown) {
            auto *card = new DesktopMetricCard(issuerCardOptions(), total.invoiceIssuerName,
                                               QStringLiteral("开票金额"),
                                               desktopInvoiceApplyMoneyText(total.invoiceAmount));
            card->setObjectName(QStringLiteral("invoice-apply-issuer-card"));
            card->setProperty("issuerId", total.invoiceIssuerId);
            m_cardArea->layout()->addWidget(card);
            m_cardList.append(card);
        }
    }
    for (qsizetype index = 0; index < m_cardList.size(); ++index) {
        DesktopMetricCard *card = m_cardList[index];
        const QString id = m_shown[index].invoiceIssuerId;
        card->setSelected(!id.isEmpty() && id == selected);
        if (clickable && !id.isEmpty()) {
            QPointer<DesktopInvoiceApplyIssuerOverview> self(this);
            card->setOnTap([self, id] {
                if (self) {
                    self->selectIssuer(id);
                }
            });
        } else {
            card->setOnTap({});
        }
    }
}

void DesktopInvoiceApplyIssuerOverview::selectIssuer(const QString &issuerId)
{
    if (!m_controller) {
        return;
    }
    const DesktopInvoiceApplyListQuery query = m_controller->query();
    const QString chosen = query.invoiceIssuerId == issuerId ? QString() : issuerId;
    QPointer<DesktopInvoiceApplyIssuerOverview> self(this);
    if (m_selection.choosing) {
        m_selection.choosing(chosen);
    }
    if (!self || !m_controller) {
        return;
    }
    DesktopInvoiceApplyListQuery::Changes changes;
    changes.pageNum = 1;
    changes.invoiceIssuerId = chosen;
    ignoringFailure(m_controller->applyQuery(query.copyWith(changes)));
    if (self && m_selection.applied) {
        m_selection.applied();
    }
}

bool DesktopInvoiceApplyIssuerOverview::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) {
        applyVisibility();
    }
    return handled;
}

void DesktopInvoiceApplyIssuerOverview::applyVisibility()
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
