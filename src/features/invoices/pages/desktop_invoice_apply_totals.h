#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopErrorNotice;
class DesktopInvoiceApplyListController;
class DesktopIssuerTotalsOverview;
class DesktopLoadingMask;
class DesktopMetricCard;
class DesktopSummaryCard;
struct DesktopInvoiceIssuerTotal;

// An amount of the totals as the cards show it: exactly two places (halves away
// from zero), "-" when it is missing or not a number.
QString desktopInvoiceApplyMoneyText(const QString &amount);

// The three totals of the filtered invoice applications above the list: the
// invoiced amount, the project invoicing base and what is not invoiced yet;
// "加载中…" on each while the totals load, and after a failure an error notice
// whose retry loads them again.
class DesktopInvoiceApplyTotalsOverview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceApplyTotalsOverview)

public:
    // The controller outlives the overview or goes first.
    explicit DesktopInvoiceApplyTotalsOverview(DesktopInvoiceApplyListController *controller,
                                               QWidget *parent = nullptr);

    // The three values as shown, in card order.
    QStringList values() const;
    DesktopErrorNotice *errorNotice() const { return m_error; }

private:
    void sync();

    QPointer<DesktopInvoiceApplyListController> m_controller;
    QList<DesktopSummaryCard *> m_cards;
    QStringList m_values;
    DesktopErrorNotice *m_error = nullptr;
};

// The per-issuer totals between the filters and the table: one card per issuer
// of the issuer filter (and any other issuer the totals name) with the amount
// invoiced through it, the one filtering the list marked. A click filters the
// list by that issuer, or by all issuers again when it filtered already. Hidden
// while fewer than two issuers are known, unless only the issuer-wide totals
// failed.
class DesktopInvoiceApplyIssuerOverview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceApplyIssuerOverview)

public:
    struct Selection
    {
        // Runs first with the new issuer filter (empty: all issuers): the page's
        // issuer field and its current row.
        std::function<void(const QString &issuerId)> choosing;
        // Runs once the controller applies the new query: the page keeps its state.
        std::function<void()> applied;
    };

    // The controller outlives the overview or goes first.
    explicit DesktopInvoiceApplyIssuerOverview(DesktopInvoiceApplyListController *controller,
                                               Selection selection = {}, QWidget *parent = nullptr);

    // Whether the page shows the overview now.
    bool isWanted() const;
    // The issuer totals the cards show.
    const QList<DesktopInvoiceIssuerTotal> &shownTotals() const { return m_shown; }
    QList<DesktopMetricCard *> cards() const;
    DesktopErrorNotice *errorNotice() const;
    DesktopLoadingMask *mask() const;

    // What a click on the card of `issuerId` does.
    void selectIssuer(const QString &issuerId);
    // Takes the controller's state again now (the page calls it when another
    // source it follows changed). The controller's own changes are taken once the
    // event loop runs, so the steps of one reload (the list starts, then its
    // totals) show as one.
    void refresh();

signals:
    // The overview's wish to be shown changed.
    void wantedChanged(bool wanted);

protected:
    bool event(QEvent *event) override;

private:
    void applyVisibility();

    QPointer<DesktopInvoiceApplyListController> m_controller;
    Selection m_selection;
    QList<DesktopInvoiceIssuerTotal> m_shown;
    DesktopIssuerTotalsOverview *m_overview = nullptr;
};
