/*
 * Presents one approval: a head with task or record information and the business fields, then the
 * workflow history and, unless only the content is wanted, an action bar. The constructor builds
 * the lasting frame once, and each change signalled by the facade runs refresh(), which chooses
 * between the state view and the detail page. refresh() compares a snapshot of the head's data
 * with the last one and rebuilds the head only when they differ, while the workflow part is
 * brought up to date each time a detail is present. The information table in the task head
 * arranges itself by its own width.
 */
#include "features/approvals/pages/desktop_approval_detail_panel.h"

#include "core/async/ignoring_failure.h"
#include "features/approvals/pages/desktop_approval_task_business_content.h"
#include "features/approvals/pages/desktop_approval_workflow_timeline.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Both widths hold for a text scale of 1 and are multiplied by the theme's text scale factor where
// they are used.
constexpr int twoPairWidth = 600;
constexpr int fixedLabelWidth = 100;
constexpr QColor labelFill = desktopArgb(0xFFF5F7FA);

// Tests for empty text only; a value made of spaces is shown as it is.
QString orNone(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("暂无") : text;
}

// The label has no parent, so the caller has to add it to a layout. Plain text is forced so that
// field values and titles containing markup are not rendered as rich text.
QLabel *plainLabel(const QString &text, int size, const QColor &color, const QString &name,
                   QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget *divider()
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("desktop-approval-detail-divider"));
    line->setFixedHeight(1);
    // A plain QWidget does not paint its Window colour by itself when it is a child; without this
    // the line would be invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, DesktopPalette::divider);
    line->setPalette(palette);
    return line;
}

// One cell of the task information: grey and bold for a label, white for a value, a thin border at its
// right and bottom (the table draws the top and left ones).
class InformationCell final : public QLabel
{
public:
    // The label flag picks the object name, the weight, the text colour and, in paintEvent(), the
    // fill. Both kinds of cell can be selected and copied.
    InformationCell(const QString &text, bool label, QWidget *parent)
        : QLabel(text, parent)
        , m_label(label)
    {
        setObjectName(label ? QStringLiteral("desktop-approval-task-information-label")
                            : QStringLiteral("desktop-approval-task-information-value"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFont(DesktopThemeFonts::font(13, label ? QFont::DemiBold : QFont::Normal));
        setContentsMargins(12, 9, 12, 9);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText,
                         label ? DesktopPalette::regularText : DesktopPalette::primaryText);
        setPalette(palette);
        setMinimumWidth(0);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLabel::paintEvent() opens its own, since
            // two painters must not be active on one widget. The order matters as well: the fill
            // has to lie under the text. In a 200 by 40 cell the border lines fall on x = 199 and
            // y = 39.
            QPainter painter(this);
            painter.fillRect(rect(), m_label ? labelFill : DesktopPalette::white);
            painter.fillRect(QRect(width() - 1, 0, 1, height()), DesktopPalette::border);
            painter.fillRect(QRect(0, height() - 1, width(), 1), DesktopPalette::border);
        }
        QLabel::paintEvent(event);
    }

private:
    bool m_label;
};

} // namespace

// Starts out with two pairs per row as a first guess, because the real width is not known before
// the first resize; resizeEvent() then arranges the cells to fit.
DesktopApprovalTaskInformation::DesktopApprovalTaskInformation(QList<Pair> pairs, bool compact,
                                                               QWidget *parent)
    : QWidget(parent)
    , m_pairs(std::move(pairs))
    , m_compact(compact)
    , m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("desktop-approval-task-information"));
    // The outer top and left border lines.
    m_grid->setContentsMargins(1, 1, 0, 0);
    // Without spacing the cells touch, so the right and bottom line of one cell serves as the
    // border of its neighbour.
    m_grid->setSpacing(0);
    arrange(2);
}

// Larger text needs a wider table before two pairs fit. At scale 1 a width of 600 gives two pairs
// and 599 gives one; at scale 1.5 the limit is 900.
int DesktopApprovalTaskInformation::pairsPerRow(int width)
{
    return width >= twoPairWidth * DesktopThemeFonts::textScaleFactor() ? 2 : 1;
}

// Returns the texts as laid out now: each row alternates label and value, and the cells that pad
// the last row appear as empty strings. The result therefore changes with the table's width.
QList<QStringList> DesktopApprovalTaskInformation::cellTexts() const
{
    QList<QStringList> rows;
    for (const QList<QLabel *> &row : m_cells) {
        QStringList texts;
        for (const QLabel *cell : row) {
            texts.append(cell->text());
        }
        rows.append(texts);
    }
    return rows;
}

// Throws all cells away and lays the pairs out afresh, but only when the number per row changes,
// so an ordinary resize costs nothing here. perRow has to be 1 or 2: it is a divisor below, and
// four columns are all that get reset.
void DesktopApprovalTaskInformation::arrange(int perRow)
{
    if (perRow == m_perRow) {
        return;
    }
    m_perRow = perRow;
    for (const QList<QLabel *> &row : std::as_const(m_cells)) {
        for (QLabel *cell : row) {
            m_grid->removeWidget(cell);
            delete cell;
        }
    }
    m_cells.clear();
    // QGridLayout remembers stretch factors for columns that have become empty. Going from two
    // pairs to one would otherwise leave columns 2 and 3 claiming a share of the width.
    for (int column = 0; column < 4; ++column) {
        m_grid->setColumnStretch(column, 0);
    }
    // Rounds up, so a partly filled last row counts. Five pairs make (5 + 2 - 1) / 2 = 3 rows at
    // two per row and 5 rows at one; no pairs make 0 rows.
    const qsizetype rowCount = (m_pairs.size() + perRow - 1) / perRow;
    for (qsizetype row = 0; row < rowCount; ++row) {
        QList<QLabel *> cells;
        for (int slot = 0; slot < perRow; ++slot) {
            const qsizetype index = row * perRow + slot;
            // With five pairs the third row has index 4 and the missing index 5. The missing pair
            // still gets two empty cells, so that the fill and the border lines reach the table's
            // right edge.
            const bool present = index < m_pairs.size();
            auto *label = new InformationCell(present ? m_pairs.at(index).first : QString(), true, this);
            auto *value = new InformationCell(present ? m_pairs.at(index).second : QString(), false, this);
            // Each slot takes two grid columns: slot 0 uses 0 and 1, slot 1 uses 2 and 3.
            m_grid->addWidget(label, int(row), slot * 2);
            m_grid->addWidget(value, int(row), slot * 2 + 1);
            cells.append(label);
            cells.append(value);
        }
        m_cells.append(cells);
    }
    // The new cells have no widths of their own yet, so they are sized for the current width
    // straight away.
    placeColumns(width());
}

// Divides the width between labels and values. In the compact form they share it by stretch, 9
// parts to 10; otherwise labels have a fixed width and the values take what is left.
void DesktopApprovalTaskInformation::placeColumns(int width)
{
    const int labelWidth =
        std::min(int(fixedLabelWidth * DesktopThemeFonts::textScaleFactor()), int(width * 0.4));
    for (int slot = 0; slot < m_perRow; ++slot) {
        m_grid->setColumnStretch(slot * 2, m_compact ? 9 : 0);
        m_grid->setColumnStretch(slot * 2 + 1, 10);
    }
    for (const QList<QLabel *> &row : std::as_const(m_cells)) {
        // Rows hold label, value, label, value, so steps of two visit the labels alone.
        for (qsizetype index = 0; index < row.size(); index += 2) {
            if (m_compact) {
                row.at(index)->setMinimumWidth(0);
                row.at(index)->setMaximumWidth(QWIDGETSIZE_MAX);
            } else {
                row.at(index)->setFixedWidth(std::max(labelWidth, 0));
            }
        }
    }
}

void DesktopApprovalTaskInformation::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // arrange() returns early when the count is unchanged, yet the label width may still depend on
    // the new width, so placeColumns() is called either way. It has to come second, because
    // arrange() may have replaced the cells.
    arrange(pairsPerRow(width()));
    placeColumns(width());
}

// Fills the 1-pixel margins left free at the top and left of the grid; the cells draw the
// remaining lines themselves.
void DesktopApprovalTaskInformation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), DesktopPalette::border);
    painter.fillRect(QRect(0, 0, 1, height()), DesktopPalette::border);
}

// What the head of the detail was last built from.
struct DesktopApprovalDetailPanel::Shown
{
    // Selects the head: task information and a business heading when true, the record title and
    // status when false.
    bool taskLayout = false;
    // True when the business part is drawn from the presentation and not from the plain fields; it
    // is set only if presentation holds a value.
    bool rich = false;
    DesktopApprovalDetail detail;
    std::optional<BusinessDetailPresentation> presentation;
    // Compares every member, so a field added here automatically takes part in deciding whether
    // the head is rebuilt. Something the head shows but this struct lacks would not trigger a
    // rebuild.
    friend bool operator==(const Shown &, const Shown &) = default;
};

// Creates the parts that live as long as the panel and leaves their content to refresh(). The
// workflow heading, progress bar, error line and timeline sit beside m_head and not inside it, so
// rebuilding the head does not destroy them.
DesktopApprovalDetailPanel::DesktopApprovalDetailPanel(DesktopApprovalDetailPanelInputs inputs,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_facade(m_inputs.facade)
    , m_stateView(new DesktopStateView)
    , m_detailPage(new QWidget)
    , m_column(new QWidget)
    , m_headLayout(nullptr)
    , m_head(new QWidget)
{
    setObjectName(QStringLiteral("desktop-approval-detail-panel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_stateView->setObjectName(QStringLiteral("desktop-approval-detail-state"));
    // The state view and the detail page share the same space; showState() makes exactly one of
    // them visible.
    outer->addWidget(m_stateView, 1);
    m_detailPage->setObjectName(QStringLiteral("desktop-approval-detail-content"));
    outer->addWidget(m_detailPage, 1);

    auto *columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    m_head->setObjectName(QStringLiteral("desktop-approval-detail-head"));
    m_headLayout = new QVBoxLayout(m_head);
    m_headLayout->setContentsMargins(0, 0, 0, 0);
    m_headLayout->setSpacing(12);
    columnLayout->addWidget(m_head);

    m_workflowHeading =
        heading(QStringLiteral("流程"), QStringLiteral("desktop-approval-detail-workflow-heading"));
    columnLayout->addWidget(m_workflowHeading);
    m_historyProgress = new QProgressBar;
    m_historyProgress->setObjectName(QStringLiteral("desktop-approval-detail-history-progress"));
    // A range from 0 to 0 turns QProgressBar into a busy indicator, as there is no known amount of
    // work to measure.
    m_historyProgress->setRange(0, 0);
    m_historyProgress->setTextVisible(false);
    m_historyProgress->setFixedHeight(3);
    columnLayout->addWidget(m_historyProgress);

    m_historyError = new QWidget;
    m_historyError->setObjectName(QStringLiteral("desktop-approval-detail-history-error"));
    auto *errorLayout = new QHBoxLayout(m_historyError);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(8);
    errorLayout->addWidget(new DesktopIconView(QStringLiteral("error_outline"), 18, DesktopPalette::error), 0,
                           Qt::AlignVCenter);
    m_historyErrorText = plainLabel(QString(), 13, DesktopPalette::error,
                                    QStringLiteral("desktop-approval-detail-history-error-text"));
    errorLayout->addWidget(m_historyErrorText, 1);
    auto *retry = new DesktopButton(QStringLiteral("重试"), DesktopButton::Variant::Text);
    retry->setObjectName(QStringLiteral("desktop-approval-detail-history-retry"));
    retry->setOnPressed([this] {
        if (m_facade) {
            ignoringFailure(m_facade->retryWorkflowHistory());
        }
    });
    errorLayout->addWidget(retry, 0, Qt::AlignVCenter);
    columnLayout->addWidget(m_historyError);

    DesktopApprovalWorkflowTimelineInputs timelineInputs =
        DesktopApprovalWorkflowTimelineInputs::fromFacade(m_facade, !m_inputs.compact);
    // fromFacade() is not given the file services, so they are added by hand. refreshWorkflow()
    // has to do the same each time it hands over new inputs.
    timelineInputs.composerServices = m_inputs.files;
    m_timeline = new DesktopApprovalWorkflowTimeline(std::move(timelineInputs));
    columnLayout->addWidget(m_timeline);
    columnLayout->addStretch(1);

    auto *pageLayout = new QVBoxLayout(m_detailPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    // With contentOnly the column goes straight into the page, and scrolling and actions are left
    // to whoever embeds the panel. m_scroll and m_actionBar are created only in the other branch.
    if (m_inputs.contentOnly) {
        pageLayout->addWidget(m_column);
    } else {
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(QStringLiteral("desktop-approval-detail-scroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        // The scroll area resizes the column to its own width, so long text wraps and the content
        // grows downwards.
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setDesktopScrollContent(m_scroll, m_column);
        pageLayout->addWidget(m_scroll, 1);
        DesktopApprovalActionBarInputs bar;
        bar.facade = m_facade;
        bar.task = m_inputs.task;
        bar.reminders = m_inputs.reminders;
        bar.onComplete = m_inputs.onComplete;
        bar.onResubmit = m_inputs.onResubmit;
        bar.businessContent = m_inputs.businessContent;
        bar.files = m_inputs.files;
        m_actionBar = new DesktopApprovalActionBar(std::move(bar));
        // The signal reports later changes, so the starting visibility has to be set from the
        // bar's present state.
        m_actionBar->setVisible(!m_actionBar->isEmpty());
        connect(m_actionBar, &DesktopApprovalActionBar::emptinessChanged, this,
                [this](bool empty) { m_actionBar->setVisible(!empty); });
        // With business content the bar spans the full width; otherwise it keeps its own width at
        // the right edge.
        if (m_inputs.businessContent) {
            pageLayout->addWidget(m_actionBar);
        } else {
            pageLayout->addWidget(m_actionBar, 0, Qt::AlignRight);
        }
    }

    if (m_facade) {
        // The signal announces changes and not the present state, which is why refresh() is also
        // called once directly. Without a facade that call shows the empty state.
        connect(m_facade, &ChangeNotifier::changed, this, &DesktopApprovalDetailPanel::refresh);
    }
    refresh();
}

DesktopApprovalDetailPanel::~DesktopApprovalDetailPanel() = default;

QLabel *DesktopApprovalDetailPanel::heading(const QString &text, const QString &name)
{
    return plainLabel(text, 15, DesktopPalette::primaryText, name, QFont::DemiBold);
}

// The task layout needs a task in any case, and in addition either the user's own task or the
// compact form. buildTaskHeader() relies on this when it dereferences the task.
bool DesktopApprovalDetailPanel::usesTaskLayout() const
{
    return m_inputs.task && (m_inputs.task->isMine() || m_inputs.compact);
}

// Switches between the two pages and, for anything but the detail, sets up the state view. That
// view is reused, so icon, tone, retry action and loading flag are set anew on each call and
// nothing remains from the previous state.
void DesktopApprovalDetailPanel::showState(View view)
{
    m_view = view;
    const bool detail = view == View::Detail;
    m_stateView->setVisible(!detail);
    m_detailPage->setVisible(detail);
    if (detail) {
        return;
    }
    m_stateView->setLoading(false);
    m_stateView->setIconName(view == View::Empty ? QStringLiteral("inbox") : QString());
    m_stateView->setTone(view == View::Error ? DesktopStateTone::Error : DesktopStateTone::Neutral);
    QPointer<DesktopApprovalDetailController> facade = m_facade;
    // Only the error state offers a retry; the others get an empty function, which also clears an
    // earlier action. The handler holds a guarded pointer, so a press after the controller is gone
    // does nothing.
    m_stateView->setOnRetry(view == View::Error ? std::function<void()>([facade] {
        if (facade) {
            ignoringFailure(facade->retry());
        }
    })
                                                : std::function<void()>());
    switch (view) {
    case View::Loading:
        m_stateView->setMessage(QStringLiteral("正在加载审批详情"));
        m_stateView->setLoading(true);
        break;
    case View::Error:
        m_stateView->setMessage(m_facade ? m_facade->error().value_or(QString()) : QString());
        break;
    case View::Empty:
    // Detail does not get this far, since it returned above.
    case View::Detail:
        m_stateView->setMessage(QStringLiteral("暂无可展示的审批详情"));
        break;
    }
}

// Reads the facade and brings the panel in line with it. A detail that is present wins over
// loading and error, so it stays on screen during a reload; without one, loading wins over an
// error, and the empty state is what remains.
void DesktopApprovalDetailPanel::refresh()
{
    DesktopApprovalDetailController *facade = m_facade;
    const std::optional<DesktopApprovalDetail> detail = facade ? facade->detail() : std::nullopt;
    if (!detail) {
        if (facade && facade->isLoading()) {
            showState(View::Loading);
        } else if (facade && facade->error()) {
            showState(View::Error);
        } else {
            showState(View::Empty);
        }
        return;
    }
    Shown shown;
    shown.taskLayout = usesTaskLayout();
    shown.presentation = facade->businessPresentation();
    // The rich form needs three things: a compact panel or one with business content, no error in
    // the facade, and a presentation to draw. If one is missing, the plain fields are used.
    shown.rich = (m_inputs.compact || m_inputs.businessContent) && !facade->error() && shown.presentation;
    shown.detail = *detail;
    // The records go to the timeline; they alone never rebuild the head.
    shown.detail.records.clear();
    // The first call has no snapshot and therefore always builds the head. Afterwards an equal
    // snapshot leaves the head's widgets untouched.
    if (!m_shown || !(*m_shown == shown)) {
        // The snapshot has to be stored before rebuildHead(), because the build methods read from
        // m_shown.
        m_shown = std::make_unique<Shown>(std::move(shown));
        rebuildHead();
    }
    refreshWorkflow();
    // Comes last, so that the page is revealed with its new content already in place.
    showState(View::Detail);
}

// Empties the head and builds it again from m_shown, which must be set.
void DesktopApprovalDetailPanel::rebuildHead()
{
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // The widget is deleted later and hidden meanwhile, because it is still a child of m_head and
    // would overlap its successor.
    while (QLayoutItem *item = m_headLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The table belonged to the header just removed. The pointer is cleared because the record
    // layout makes no new table, and it would otherwise dangle.
    m_information = nullptr;
    const Shown &shown = *m_shown;
    if (shown.taskLayout) {
        m_headLayout->addWidget(buildTaskHeader());
    } else {
        m_headLayout->addWidget(buildRecordHeader(shown.detail));
    }
    m_headLayout->addWidget(buildBusiness(shown.detail, shown.rich));
    // Widgets added to a shown layout would appear only on a later turn of the event loop.
    for (int index = 0; index < m_headLayout->count(); ++index) {
        if (QWidget *widget = m_headLayout->itemAt(index)->widget()) {
            widget->show();
        }
    }
    // The heading lies outside the head and survives the rebuild, so its text has to be switched
    // along with the layout.
    m_workflowHeading->setText(shown.taskLayout ? QStringLiteral("流程") : QStringLiteral("流程记录"));
}

// Builds the table and ends with the heading under which buildBusiness() places its content. It
// may run only in the task layout, where the task is known to be set.
QWidget *DesktopApprovalDetailPanel::buildTaskHeader()
{
    const DesktopApprovalTask &task = *m_inputs.task;
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("desktop-approval-detail-task-header"));
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(
        heading(QStringLiteral("任务信息"), QStringLiteral("desktop-approval-detail-task-heading")));
    QList<DesktopApprovalTaskInformation::Pair> pairs;
    pairs.append({QStringLiteral("业务标题"), orNone(task.cardTitle())});
    pairs.append({QStringLiteral("流程名称"), orNone(m_shown->detail.flowName)});
    // A missing node is left out altogether, where the other pairs would show "暂无". The table then
    // has three pairs, and at two per row the last row is padded with empty cells.
    if (task.currentNode && !task.currentNode->isEmpty()) {
        pairs.append({QStringLiteral("当前节点"), *task.currentNode});
    }
    pairs.append({QStringLiteral("创建时间"), orNone(task.timeText)});
    m_information = new DesktopApprovalTaskInformation(pairs, m_inputs.compact);
    layout->addWidget(m_information);
    layout->addSpacing(4);
    layout->addWidget(
        heading(QStringLiteral("业务内容"), QStringLiteral("desktop-approval-detail-business-heading")));
    return header;
}

QWidget *DesktopApprovalDetailPanel::buildRecordHeader(const DesktopApprovalDetail &detail)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("desktop-approval-detail-record-header"));
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The plain title steps in when the detail has no title meant for the header.
    const QString title = detail.headerTitle.isEmpty() ? detail.title : detail.headerTitle;
    layout->addWidget(plainLabel(title, 20, DesktopPalette::primaryText,
                                 QStringLiteral("desktop-approval-detail-title"), QFont::DemiBold));
    if (!detail.headerStatus.isEmpty()) {
        layout->addWidget(plainLabel(detail.headerStatus, 13, DesktopPalette::secondaryText,
                                     QStringLiteral("desktop-approval-detail-status")));
    }
    layout->addSpacing(6);
    layout->addWidget(divider());
    return header;
}

// Returns one widget without a parent, which rebuildHead() adds below the header: the rich
// presentation, a grid of fields, or a short note when there are no fields.
QWidget *DesktopApprovalDetailPanel::buildBusiness(const DesktopApprovalDetail &detail, bool rich)
{
    if (rich) {
        // The dereference relies on refresh(), which sets rich only when the presentation holds a
        // value.
        auto *content = new DesktopApprovalTaskBusinessContent(*m_shown->presentation);
        return content;
    }
    QList<DesktopDetailField *> fields;
    // These fields are for the record layout. In the task layout the information table already
    // shows the node, the flow name and the time.
    if (!m_shown->taskLayout) {
        if (const std::optional<DesktopApprovalTask> &task = m_inputs.task) {
            fields.append(new DesktopDetailField(QStringLiteral("任务类别"), task->title.isEmpty()
                                                                                 ? QStringLiteral("审批任务")
                                                                                 : task->title));
            if (task->currentNode && !task->currentNode->trimmed().isEmpty()) {
                fields.append(new DesktopDetailField(QStringLiteral("当前节点"), *task->currentNode));
            }
        }
        fields.append(new DesktopDetailField(QStringLiteral("申请人"), orNone(detail.applicantName)));
        fields.append(new DesktopDetailField(QStringLiteral("流程"), orNone(detail.flowName)));
        fields.append(new DesktopDetailField(QStringLiteral("时间"), orNone(detail.applyTime)));
    }
    // The sections are flattened into one list; their order and that of their fields is kept, but
    // no section boundary is shown.
    for (const DesktopApprovalDetailSection &section : detail.sections) {
        for (const DesktopApprovalDetailField &field : section.fields) {
            fields.append(new DesktopDetailField(field.label, orNone(field.value)));
        }
    }
    // Only the task layout can get here with nothing, because the record layout has always added
    // applicant, flow and time.
    if (fields.isEmpty()) {
        // A heading over nothing would look like a part that failed to load.
        return plainLabel(QStringLiteral("暂无"), 13, DesktopPalette::secondaryText,
                          QStringLiteral("desktop-approval-detail-fields-empty"));
    }
    auto *grid = new DesktopDetailFields(fields);
    grid->setObjectName(QStringLiteral("desktop-approval-detail-fields"));
    return grid;
}

// Runs after refresh() has found a detail, which implies a facade, so the pointer is used without
// a test.
void DesktopApprovalDetailPanel::refreshWorkflow()
{
    DesktopApprovalDetailController *facade = m_facade;
    m_historyProgress->setVisible(facade->isWorkflowHistoryLoading());
    const std::optional<QString> historyError = facade->workflowHistoryError();
    m_historyError->setVisible(historyError.has_value());
    m_historyErrorText->setText(historyError.value_or(QString()));
    // The error line takes the place of the timeline, so an incomplete history is not shown next
    // to the message. The timeline still receives its new inputs while hidden and is current when
    // it reappears.
    m_timeline->setVisible(!historyError);
    DesktopApprovalWorkflowTimelineInputs inputs =
        DesktopApprovalWorkflowTimelineInputs::fromFacade(facade, !m_inputs.compact);
    inputs.composerServices = m_inputs.files;
    m_timeline->setInputs(std::move(inputs));
}
