#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ChangeNotifier;
class DesktopErrorNotice;
class DesktopMetricCard;
class QGridLayout;
class QProgressBar;

// The figures of a list's filter as metric cards over the list's summary, at most `maxColumns` to a
// row and as many as the width and the text scale allow, each as wide as its row allows. A card with
// a filter value applies it when tapped (while the list is idle) and shows selected while the list
// applies it; a card without one only shows its figure. Under the cards: a thin bar while the summary
// loads, its failure with "重试". Follows `source` on each of its changes.
class DesktopListSummaryCards final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListSummaryCards)

public:
    struct Card
    {
        QString label;
        // Names the card ("<objectName>-<key>").
        QString key;
        // The filter value the card applies; none for a card that only shows its figure.
        std::optional<QString> filter;
        // Selected while the list applies the filter (a card of the empty value too, with it).
        bool selectedOnEmpty = false;
        // The figure now; "-" while there is none.
        std::function<QString()> value;
    };

    struct Source
    {
        ChangeNotifier *notifier = nullptr;
        // The filter value the list applies now.
        std::function<QString()> applied;
        // Whether a card may apply its filter now.
        std::function<bool()> idle;
        std::function<bool()> loading;
        std::function<std::optional<QString>()> error;
        std::function<void()> retry;
        // Applies a card's filter value.
        std::function<void(const QString &filter)> apply;
    };

    DesktopListSummaryCards(QString objectName, QList<Card> cards, Source source, int maxColumns = 6,
                            QWidget *parent = nullptr);
    ~DesktopListSummaryCards() override;

    // The cards in order.
    QList<DesktopMetricCard *> cards() const;
    int columns() const { return m_columns; }
    void sync();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int columns);
    void tap(const QString &filter);

    QList<Card> m_specs;
    Source m_source;
    int m_maxColumns;
    QGridLayout *m_grid = nullptr;
    QList<DesktopMetricCard *> m_cards;
    QProgressBar *m_progress = nullptr;
    DesktopErrorNotice *m_error = nullptr;
    int m_columns = 0;
};
