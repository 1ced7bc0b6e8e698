#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class DesktopErrorNotice;
class DesktopListControllerBase;
class DesktopLoadingMask;
class DesktopTotalledListState;
class DesktopSummaryCard;

// The amount total card of a totalled list: the applied query's total over all pages, as the service's
// text or as the number with two decimals, "-" while there is none; a loading mask while it loads and,
// after a failure, an error notice whose retry reloads the total.
class DesktopListTotalCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListTotalCard)

public:
    struct Texts
    {
        QString title;
        QString caption = QStringLiteral("当前筛选条件下可见记录的金额合计（包含所有分页）");
        QString loading;
        QString failure;
        // Object names start with it ("-card", "-mask", "-error").
        QString name;
    };

    // The state belongs to the list controller it names, which outlives the card or goes first.
    DesktopListTotalCard(DesktopTotalledListState *state, Texts texts, bool showsText,
                         QWidget *parent = nullptr);

    // The shown value: the text, the two-decimal number or "-".
    QString valueText() const;
    bool isLoading() const;
    bool isFailed() const;
    // Shows the service's text (true) or the number (false) from now on.
    void setShowsText(bool showsText);

private:
    void sync();

    QPointer<DesktopListControllerBase> m_controller;
    DesktopTotalledListState *m_state;
    Texts m_texts;
    bool m_showsText;
    DesktopSummaryCard *m_card = nullptr;
    DesktopLoadingMask *m_mask = nullptr;
    DesktopErrorNotice *m_error = nullptr;
};
