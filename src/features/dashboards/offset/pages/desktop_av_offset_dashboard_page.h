#pragma once

#include "core/files/desktop_file_choosers.h"
#include "core/time/desktop_date_range.h"
#include "features/dashboards/offset/av_offset_dashboard_view.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AvOffsetDashboardController;
class DesktopApprovalDetailController;
class DesktopButton;
class DesktopDateRangeFilter;
class DesktopMetricCard;
class DesktopOptionSelectView;
class DesktopSegmentSelect;
class DesktopTextFilter;
class DesktopWorkspaceContextController;
class QBoxLayout;
class QScrollArea;
class QVBoxLayout;

// The av domain's offset dashboard ("同行看板"): the filter bar, the summary cards, the settled projects
// and peer payables side by side per peer in one of three layouts (grouped, flat, stacked) with the
// groups paged, the picking of one peer's rows and the offset they are submitted as, the export of
// both lists, and the records and detail dialogs. The page keeps its drafts, layout, group page and
// scroll position in the destination's context; the loaded data lives in the controller.
class DesktopAvOffsetDashboardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopAvOffsetDashboardPage)

public:
    struct Inputs
    {
        // Shell-owned, outlive the page.
        AvOffsetDashboardController *controller = nullptr;
        DesktopWorkspaceContextController *context = nullptr;
        DesktopApprovalDetailController *approval = nullptr;
    };

    static inline const QString grouped = QStringLiteral("grouped");
    static inline const QString flat = QStringLiteral("flat");
    static inline const QString stacked = QStringLiteral("stacked");

    explicit DesktopAvOffsetDashboardPage(Inputs inputs, QWidget *parent = nullptr);
    ~DesktopAvOffsetDashboardPage() override;

    // Where the export's save dialog asks for a place; the system dialog unless replaced.
    void setSaveLocationChooser(DesktopSaveLocationChooser chooser);

    const QString &layoutMode() const { return m_layout; }
    void setLayoutMode(const QString &layout);
    int groupPage() const { return m_groupPage; }
    int groupsPerPage() const { return m_groupsPerPage; }
    void setGroupPage(int page, int size);
    const AvOffsetView::Selection &selection() const { return m_selection; }
    // Checks or unchecks a source or a comparison row as a click does.
    void toggleProject(const QString &projectId);
    void togglePayable(const QString &recordKey);
    void toggleComparisonRow(const QString &rowId);
    const QString &statusDraft() const { return m_statusDraft; }
    void setStatusDraft(const QString &status);
    const std::optional<DesktopDateRange> &rangeDraft() const { return m_range; }
    void setRangeDraft(const std::optional<DesktopDateRange> &range);
    // The groups shown on the current group page.
    QList<AvOffsetView::Group> shownGroups() const;

    void search();
    void reset();
    // "发起冲账": the checks, the remark dialog, the submit.
    void startSubmit();
    void startExport();
    void openRecords();
    void openDetail(const QString &offsetId);

    DesktopTextFilter *peerFilter() const { return m_peer; }
    DesktopButton *submitButton() const { return m_submit; }
    DesktopButton *exportButton() const { return m_export; }
    QWidget *contentArea() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildContent();
    void storeContext();
    AvOffsetQuery draftQuery() const;
    QWidget *sourceTable(const QString &title, const QString &key, bool projects,
                         const QList<AvOffsetView::Group> &groups);
    QWidget *comparisonTable(const QString &key, const QList<AvOffsetView::Group> &groups);
    void placeCards();

    static QCoro::Task<void> runSubmit(QPointer<DesktopAvOffsetDashboardPage> self);
    static QCoro::Task<void> runExport(QPointer<DesktopAvOffsetDashboardPage> self);
    static QCoro::Task<void> runRange(QPointer<DesktopAvOffsetDashboardPage> self);

    QPointer<AvOffsetDashboardController> m_controller;
    QPointer<DesktopWorkspaceContextController> m_context;
    QPointer<DesktopApprovalDetailController> m_approval;
    DesktopSaveLocationChooser m_chooser;
    QString m_statusDraft;
    std::optional<DesktopDateRange> m_range;
    QString m_layout = grouped;
    int m_groupPage = 1;
    int m_groupsPerPage = 5;
    AvOffsetView::Selection m_selection;
    QString m_lastRemark;
    bool m_restoring = true;

    QScrollArea *m_scroll = nullptr;
    DesktopTextFilter *m_peer = nullptr;
    DesktopDateRangeFilter *m_rangeFilter = nullptr;
    DesktopButton *m_search = nullptr;
    DesktopButton *m_reset = nullptr;
    QBoxLayout *m_cardsLayout = nullptr;
    QList<DesktopMetricCard *> m_cards;
    DesktopSegmentSelect *m_layoutTabs = nullptr;
    DesktopButton *m_submit = nullptr;
    DesktopOptionSelectView *m_status = nullptr;
    DesktopButton *m_export = nullptr;
    DesktopButton *m_records = nullptr;
    QBoxLayout *m_toolbarLayout = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
};

// Whether a remark may be sent: none, or the reason shown under the field while the dialog stays open.
using AvOffsetRemarkCheck = std::function<std::optional<QString>(const QString &remark)>;
// The remark dialog of a submit or resubmit: "提交同行冲账", the remark prefilled; the trimmed text on
// "提交" once the check lets it pass, none on "取消".
QCoro::Task<std::optional<QString>> showAvOffsetRemarkDialog(QWidget *context, QString initial,
                                                             AvOffsetRemarkCheck check = {});
