/*
 * Shows a list's total on a card and keeps it in step with the list's state. The constructor
 * stacks the masked card above an error notice and connects the controller's change signal to
 * sync(), which reads value, loading and failure afresh and pushes them to the three widgets.
 * After construction the raw state pointer is read only behind a check of the guarded controller
 * pointer, so once the controller is gone the value reads "-" and neither mask nor notice is asked
 * for.
 */
#include "kit/list_page/desktop_list_total_card.h"

#include "core/async/ignoring_failure.h"
#include "core/list/desktop_totalled_list_controller.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/layout/desktop_summary_card.h"

#include <QtWidgets/QVBoxLayout>

DesktopListTotalCard::DesktopListTotalCard(DesktopTotalledListState *state, Texts texts, bool showsText,
                                           QWidget *parent)
    : QWidget(parent)
    , m_controller(state ? state->listController() : nullptr)
    , m_state(state)
    , m_texts(std::move(texts))
    , m_showsText(showsText)
{
    setObjectName(m_texts.name);
    m_card = new DesktopSummaryCard(m_texts.title, QStringLiteral("-"), m_texts.caption);
    m_card->setObjectName(m_texts.name + QStringLiteral("-card"));
    m_mask = new DesktopLoadingMask(m_card, m_texts.loading);
    m_mask->setObjectName(m_texts.name + QStringLiteral("-mask"));
    m_error = new DesktopErrorNotice(m_texts.failure);
    m_error->setObjectName(m_texts.name + QStringLiteral("-error"));
    QPointer<DesktopListControllerBase> controller = m_controller;
    DesktopTotalledListState *guarded = m_state;
    // The retry holds copies and not the card. The controller's pointer turns null with the
    // controller, which stops the call through the state that belongs to it.
    m_error->setOnRetry([controller, guarded] {
        if (controller && guarded) {
            ignoringFailure(guarded->refreshSummary());
        }
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_mask);
    layout->addWidget(m_error);

    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopListTotalCard::sync);
    }
    // Fills the card from a state that may already hold a total, without waiting for a change.
    sync();
}

QString DesktopListTotalCard::valueText() const
{
    // A failed total reads "-", whatever total a list keeps from before.
    if (!m_controller || m_state->summaryError()) {
        return QStringLiteral("-");
    }
    if (m_showsText) {
        return m_state->summaryText().value_or(QStringLiteral("-"));
    }
    return m_state->summaryAmount() ? m_state->summaryAmount()->toFixed2() : QStringLiteral("-");
}

bool DesktopListTotalCard::isLoading() const
{
    return m_controller && m_state->isSummaryLoading();
}

bool DesktopListTotalCard::isFailed() const
{
    return m_controller && m_state->summaryError().has_value();
}

void DesktopListTotalCard::setShowsText(bool showsText)
{
    m_showsText = showsText;
    sync();
}

void DesktopListTotalCard::sync()
{
    m_card->setAmount(valueText());
    m_mask->setLoading(isLoading());
    m_error->setVisible(isFailed());
}
