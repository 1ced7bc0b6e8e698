#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ChangeNotifier;
class DesktopErrorNotice;
class DesktopLoadingMask;
class DesktopMetricCard;

// One card of an issuer's totals: its label, the amount shown, the amount scope
// a tap chooses (empty: none) and its wash.
struct DesktopIssuerTotalsCard
{
    QString label;
    QString amount;
    QString scope;
    QString objectName;
    std::optional<QColor> tone = std::nullopt;

    friend bool operator==(const DesktopIssuerTotalsCard &, const DesktopIssuerTotalsCard &) = default;
};

// The totals of one invoice issuer as the overview shows them.
struct DesktopIssuerTotalsEntry
{
    QString issuerId;
    QString issuerName;
    QList<DesktopIssuerTotalsCard> cards;

    friend bool operator==(const DesktopIssuerTotalsEntry &, const DesktopIssuerTotalsEntry &) = default;
};

// What a board tells its overview of the totals per invoice issuer: where the
// entries come from, when the cards react and which is chosen, what a tap does,
// when the overview is wanted at all.
struct DesktopIssuerTotalsSettings
{
    QString objectName;
    // The stem of the card area's name ("<stem>-cards"); the object name
    // without it.
    QString partStem;
    QString heading = QStringLiteral("按开票主体统计");
    QString maskLabel;
    // Whose changes the overview follows (taken once the event loop runs, so the
    // steps of one reload show as one); it outlives the overview or goes first.
    QPointer<ChangeNotifier> source;
    std::function<QList<DesktopIssuerTotalsEntry>()> entries;
    // While the totals reload the cards stay as they were, under the mask.
    std::function<bool()> loading;
    // Whether a card of an issuer with an id reacts to a tap now.
    std::function<bool()> clickable;
    std::function<std::optional<QString>()> error;
    std::function<void()> retry;
    std::function<bool(const QString &issuerId, const QString &scope)> chosen;
    std::function<void(const QString &issuerId, const QString &scope)> choose;
    // Whether the overview shows, given the number of entries (two or more, say).
    std::function<bool(qsizetype entries)> wanted;
    // Each issuer its name over its dense cards, the issuers as many to a line
    // as the width allows, instead of one card an issuer three to a row.
    bool stacked = false;
};

// The totals per invoice issuer that a board shows between its totals and its
// table, its choice of an issuer (and an amount scope) by a tap: an issuer with
// one card shows it titled by the issuer's name, three to a row from 768
// pixels up, else one; an issuer with several shows its name over a row of
// them. The
// invoice applications and the receivable board are its settings.
class DesktopIssuerTotalsOverview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopIssuerTotalsOverview)

public:
    explicit DesktopIssuerTotalsOverview(DesktopIssuerTotalsSettings settings, QWidget *parent = nullptr);

    bool isWanted() const { return m_wanted; }
    const QList<DesktopIssuerTotalsEntry> &shownEntries() const { return m_shown; }
    QList<DesktopMetricCard *> cards() const { return m_cards; }
    DesktopErrorNotice *errorNotice() const { return m_error; }
    DesktopLoadingMask *mask() const { return m_mask; }

    // What a tap on a card does.
    void choose(const QString &issuerId, const QString &scope);
    // Takes the source's state again now.
    void refresh();

signals:
    void wantedChanged(bool wanted);

protected:
    bool event(QEvent *event) override;

private:
    void scheduleRefresh();
    void applyVisibility();
    void rebuildCards();

    DesktopIssuerTotalsSettings m_settings;
    QList<DesktopIssuerTotalsEntry> m_shown;
    QString m_signature;
    bool m_wanted = false;
    bool m_refreshQueued = false;
    DesktopLoadingMask *m_mask = nullptr;
    DesktopErrorNotice *m_error = nullptr;
    QWidget *m_cardArea = nullptr;
    QList<QWidget *> m_groups;
    QList<DesktopMetricCard *> m_cards;
};
