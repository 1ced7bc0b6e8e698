/*
 * Shows the total of the user's bonuses under a loading mask, with two separate failure notices
 * below it. The total, its loading state and its failure are pulled from the controller on each
 * change signal, while the page's own failure is pushed in from outside. Each notice has its own
 * retry: one reloads the controller's list, the other runs the callback the page supplied.
 */
#include "features/finance_reports/pages/desktop_personal_performance_summary_panel.h"

#include "core/async/ignoring_failure.h"
#include "features/finance_reports/desktop_personal_performance_columns.h"
#include "features/finance_reports/desktop_personal_performance_controller.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/layout/desktop_summary_card.h"

#include <QtWidgets/QVBoxLayout>

DesktopPersonalPerformanceSummaryPanel::DesktopPersonalPerformanceSummaryPanel(
    DesktopPersonalPerformanceController *controller, std::function<void()> retryPage, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("personal-performance-summary"));
    m_card = new DesktopSummaryCard(QStringLiteral("个人绩效合计"), QString(),
                                    QStringLiteral("仅展示当前登录用户的绩效奖金"), true);
    m_card->setObjectName(QStringLiteral("personal-performance-summary-card"));
    // The mask is built around the card, which is why the layout below receives the mask and not
    // the card.
    m_mask = new DesktopLoadingMask(m_card, QStringLiteral("正在加载个人绩效合计"));
    m_mask->setObjectName(QStringLiteral("personal-performance-summary-mask"));
    m_failure = new DesktopErrorNotice(QStringLiteral("个人绩效合计加载失败"));
    m_failure->setObjectName(QStringLiteral("personal-performance-summary-failure"));
    QPointer<DesktopPersonalPerformanceController> guarded = controller;
    m_failure->setOnRetry([guarded] {
        if (guarded) {
            ignoringFailure(guarded->load());
        }
    });
    m_pageError = new DesktopErrorNotice;
    m_pageError->setObjectName(QStringLiteral("personal-performance-page-error"));
    m_pageError->setOnRetry(std::move(retryPage));
    m_pageError->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_mask);
    layout->addWidget(m_failure);
    layout->addWidget(m_pageError);
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopPersonalPerformanceSummaryPanel::sync);
    }
    // Brings the card, mask and notice to the controller's present state without waiting for its
    // first change.
    sync();
}

QString DesktopPersonalPerformanceSummaryPanel::valueText() const
{
    return m_value;
}

bool DesktopPersonalPerformanceSummaryPanel::isLoading() const
{
    return m_mask->isLoading();
}

void DesktopPersonalPerformanceSummaryPanel::setPageError(const std::optional<QString> &text)
{
    // No text both empties and hides the notice, so an old message can't reappear with a later
    // one.
    m_pageError->setMessage(text.value_or(QString()));
    m_pageError->setVisible(text.has_value());
}

void DesktopPersonalPerformanceSummaryPanel::sync()
{
    // With the controller gone the last shown figures stay as they are.
    if (!m_controller) {
        return;
    }
    const bool failed = m_controller->summaryError().has_value();
    // A failed load shows "-" in place of an amount, so a total left from before isn't taken for
    // the current one.
    m_value = failed ? QStringLiteral("-")
                     : DesktopPersonalPerformanceColumns::amountText(m_controller->summary().totalAmount);
    m_card->setAmount(m_value);
    m_mask->setLoading(m_controller->isSummaryLoading());
    m_failure->setVisible(failed);
}
