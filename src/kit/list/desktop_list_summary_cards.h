#pragma once

#include "core/async/ignoring_failure.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ChangeNotifier;
class DesktopErrorNotice;
class DesktopMetricCard;
class QGridLayout;
class QProgressBar;
class QVBoxLayout;

// The figures of a list's filter as metric cards over the list's summary, at most `maxColumns` to a
// row and as many as the width and the text scale allow (or a fixed number to a row), each as wide as
// its row allows. A card with a filter value applies it when tapped (while the list is idle) and shows
// selected while the list applies it; a card without one only shows its figure. Under the cards: a
// thin bar while the summary loads, its failure with "重试". Follows `source` on each of its changes.
class DesktopListSummaryCards final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListSummaryCards)

public:
    struct Card
    {
        QString label;
        // Names the card ("<objectName>-<key>", or the look's stem and the key).
        QString key;
        // The filter value the card applies; none for a card that only shows its figure.
        std::optional<QString> filter;
        // Selected while the list applies the filter (a card of the empty value too, with it).
        bool selectedOnEmpty = false;
        // The figure now; "-" while there is none.
        std::function<QString()> value;
        // The card's fill in place of white.
        std::optional<QColor> tone = std::nullopt;
    };

    struct Source
    {
        ChangeNotifier *notifier = nullptr;
        // The filter value the list applies now.
        std::function<QString()> applied;
        // Whether the list applies a card's filter now, in place of comparing it with `applied`
        // (a list that applies several at once).
        std::function<bool(const QString &filter)> applies;
        // Whether a card may apply its filter now.
        std::function<bool()> idle;
        // Whether a card of this filter may apply it now, in place of `idle` (a card that only
        // lets go of what others applied).
        std::function<bool(const QString &filter)> mayTap;
        std::function<bool()> loading;
        std::function<std::optional<QString>()> error;
        std::function<void()> retry;
        // Applies a card's filter value.
        std::function<void(const QString &filter)> apply;
        // The cards now, in place of the fixed ones, where the list's rights choose them; the cards
        // are made again when their keys change.
        std::function<QList<Card>()> cards;

        // The notifier, the progress, the failure and its retry of a controller's summary
        // (`isSummaryLoading()`, `summaryError()`; `reload` retries).
        template <typename Controller, typename Reload>
        static Source summaryOf(QPointer<Controller> controller, Reload reload)
        {
            Source source;
            source.notifier = controller.data();
            source.loading = [controller] { return controller && controller->isSummaryLoading(); };
            source.error = [controller]() -> std::optional<QString> {
                return controller ? controller->summaryError() : std::nullopt;
            };
            source.retry = [controller, reload] {
                if (controller) {
                    ignoringFailure(std::invoke(reload, controller.data()));
                }
            };
            return source;
        }
    };

    struct Look
    {
        // At most this many to a row.
        int maxColumns = 6;
        // Exactly this many to a row whatever the width; none follows the width.
        int columns = 0;
        // A tap on the selected card applies the empty value, letting go of the card's filter.
        bool tapCancels = false;
        // The full card with its figure this size, in place of the compact one of size 24.
        std::optional<int> fullValueSize;
        // The cards' names "<cardStem><key>"; "<objectName>-" when empty.
        QString cardStem;
        // The failure's button text in place of "重试".
        QString retryLabel;
    };

    DesktopListSummaryCards(QString objectName, QList<Card> cards, Source source, QWidget *parent = nullptr);
    DesktopListSummaryCards(QString objectName, QList<Card> cards, Source source, Look look,
                            QWidget *parent = nullptr);
    ~DesktopListSummaryCards() override;

    // The cards in order.
    QList<DesktopMetricCard *> cards() const;
    int columns() const { return m_columns; }
    // Puts `widget` under the cards, above the progress and the failure.
    void addUnderCards(QWidget *widget);
    void sync();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void make(QList<Card> cards);
    void place(int columns);
    int columnsFor(int width) const;
    bool selects(const Card &card) const;
    bool mayTap(const Card &card) const;
    void tap(const QString &key);

    QList<Card> m_specs;
    Source m_source;
    Look m_look;
    QVBoxLayout *m_layout = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<DesktopMetricCard *> m_cards;
    QProgressBar *m_progress = nullptr;
    DesktopErrorNotice *m_error = nullptr;
    int m_columns = 0;
};
