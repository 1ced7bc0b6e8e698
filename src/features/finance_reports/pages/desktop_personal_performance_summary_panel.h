#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopErrorNotice;
class DesktopLoadingMask;
class DesktopPersonalPerformanceController;
class DesktopSummaryCard;

// The total above the filters: the card "个人绩效合计" (its value "-" while the total failed), covered
// while it loads, the total's failure with its retry, and under it the page's own failure (no
// signed-in user) with the page's retry.
class DesktopPersonalPerformanceSummaryPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPersonalPerformanceSummaryPanel)

public:
    DesktopPersonalPerformanceSummaryPanel(DesktopPersonalPerformanceController *controller,
                                           std::function<void()> retryPage, QWidget *parent = nullptr);

    QString valueText() const;
    bool isLoading() const;
    // Shows the page's failure under the total, or takes it away.
    void setPageError(const std::optional<QString> &text);

private:
    void sync();

    QPointer<DesktopPersonalPerformanceController> m_controller;
    DesktopSummaryCard *m_card;
    DesktopLoadingMask *m_mask;
    DesktopErrorNotice *m_failure;
    DesktopErrorNotice *m_pageError;
    QString m_value;
};
