#pragma once

#include "features/approvals/pages/desktop_approval_action_bar.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <utility>

class DesktopApprovalWorkflowTimeline;
class DesktopStateView;
class QGridLayout;
class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

// The task information table: label and value pairs, two to a row from 600 pixels (times the text
// scale) up, one below; the last row filled up with empty cells. Its text can be selected and copied.
class DesktopApprovalTaskInformation final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalTaskInformation)

public:
    using Pair = std::pair<QString, QString>;

    // Compact: the label columns share the width (0.9 to 1.0 of a value column) instead of a fixed
    // 100 pixels (at most 40 % of the width).
    DesktopApprovalTaskInformation(QList<Pair> pairs, bool compact, QWidget *parent = nullptr);

    static int pairsPerRow(int width);
    int shownPairsPerRow() const { return m_perRow; }
    // The cell texts row by row, labels and values alternating, filler cells empty.
    QList<QStringList> cellTexts() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange(int perRow);
    void placeColumns(int width);

    QList<Pair> m_pairs;
    bool m_compact;
    int m_perRow = 0;
    QGridLayout *m_grid;
    QList<QList<QLabel *>> m_cells;
};

// What a host shows of the detail panel.
struct DesktopApprovalDetailPanelInputs
{
    DesktopApprovalDetailController *facade = nullptr;
    std::optional<DesktopApprovalTask> task;
    const DesktopApprovalUrgeGateway *reminders = nullptr;
    // Awaited after an approval or rejection was accepted.
    DesktopApprovalAsyncAction onComplete;
    // The action of "修改并重提".
    DesktopApprovalAsyncAction onResubmit;
    // The host scrolls the panel and shows the actions itself.
    bool contentOnly = false;
    // The reviewer's arrangement inside the task detail dialog.
    bool compact = false;
    // The rich business content even when not compact.
    bool businessContent = false;
    // Where the comment composer and the approve and reject dialog pick and upload files.
    DesktopApprovalCommentComposerServices files;
};

// The view of what the approval detail facade has loaded: while loading "正在加载审批详情", a failure
// with a retry, "暂无可展示的审批详情", or the detail: the task's information or the record's header,
// the business content, the workflow records with the comments and, unless the host shows the
// actions itself, the action bar. It holds no state of its own and follows the facade.
class DesktopApprovalDetailPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalDetailPanel)

public:
    enum class View
    {
        Loading,
        Error,
        Empty,
        Detail
    };

    explicit DesktopApprovalDetailPanel(DesktopApprovalDetailPanelInputs inputs, QWidget *parent = nullptr);
    ~DesktopApprovalDetailPanel() override;

    View view() const { return m_view; }
    // The task layout ("任务信息") rather than the record's header.
    bool usesTaskLayout() const;
    DesktopStateView *stateView() const { return m_stateView; }
    DesktopApprovalTaskInformation *taskInformation() const { return m_information; }
    DesktopApprovalWorkflowTimeline *timeline() const { return m_timeline; }
    DesktopApprovalActionBar *actionBar() const { return m_actionBar; }

    // Reads the facade again; the panel calls it on every change of the facade.
    void refresh();

private:
    struct Shown;

    void showState(View view);
    void rebuildHead();
    QWidget *buildTaskHeader();
    QWidget *buildRecordHeader(const DesktopApprovalDetail &detail);
    QWidget *buildBusiness(const DesktopApprovalDetail &detail, bool rich);
    void refreshWorkflow();
    QLabel *heading(const QString &text, const QString &name);

    DesktopApprovalDetailPanelInputs m_inputs;
    QPointer<DesktopApprovalDetailController> m_facade;
    View m_view = View::Empty;
    std::unique_ptr<Shown> m_shown;

    DesktopStateView *m_stateView;
    QWidget *m_detailPage;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column;
    QVBoxLayout *m_headLayout;
    QWidget *m_head;
    QLabel *m_workflowHeading;
    QProgressBar *m_historyProgress;
    QWidget *m_historyError;
    QLabel *m_historyErrorText;
    DesktopApprovalWorkflowTimeline *m_timeline;
    DesktopApprovalTaskInformation *m_information = nullptr;
    DesktopApprovalActionBar *m_actionBar = nullptr;
};
