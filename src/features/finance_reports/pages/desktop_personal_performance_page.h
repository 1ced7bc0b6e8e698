#pragma once

#include "features/finance_reports/desktop_personal_performance_record.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class DesktopApprovalDetailController;
class DesktopPersonalPerformanceController;
class DesktopPersonalPerformanceSummaryPanel;

// What the shell hands the personal performance page; it pushes a new set on each of its updates.
struct DesktopPersonalPerformancePageInputs
    : DesktopListPageInputs<DesktopPersonalPerformanceController, DesktopPersonalPerformanceRow>
{
    // Shell-owned, outlives the page.
    DesktopApprovalDetailController *approvalDetail = nullptr;
    // Loads the signed-in user's profile, asked when no user id is known yet.
    std::function<QCoro::Task<void>()> loadProfile;
};

// What the page keeps beside its inputs: the failure of its opening (no signed-in user) and the
// total that shows it.
struct DesktopPersonalPerformancePageState
{
    std::optional<QString> pageError;
    QPointer<DesktopPersonalPerformanceSummaryPanel> summary;
};

using DesktopPersonalPerformancePageBase =
    DesktopListPageOf<DesktopPersonalPerformancePageInputs, DesktopPersonalPerformanceController,
                      DesktopPersonalPerformancePageState>;

// The signed-in user's own bonuses on the shared list page: the total above the filters, the
// settlement-date and project filters, six columns sorted by the amount alone, the detail "绩效详情"
// with the approval flow of the bonus's payment, and the export "个人绩效". Opening loads the profile
// first when no user id is known, then the project options, then the list.
class DesktopPersonalPerformancePage final : public DesktopPersonalPerformancePageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPersonalPerformancePage)

public:
    static inline const QString businessKey = QStringLiteral("worker_performance_payment");
    static inline const QString projectFocusKey = QStringLiteral("performance-project");
    static inline const QString dateFocusKey = QStringLiteral("performance-date");

    explicit DesktopPersonalPerformancePage(DesktopPersonalPerformancePageInputs inputs,
                                            QWidget *parent = nullptr);
    ~DesktopPersonalPerformancePage() override;

    // The failure of the opening, none while it stands.
    const std::optional<QString> &pageError() const { return state().pageError; }
};
