/*
 * Shows the labour rule as an editable form: minutes per normal and overtime shift and a list of
 * pay periods, which can be published as a new version or restored. The controller holds the
 * draft; each edit copies it, changes the copy and hands it back, and refresh() then redraws the
 * widgets from the controller's state. Period rows are tracked by keys held in the same order as
 * the draft's periods, so both lists must change together. Publishing and restoring run as
 * coroutines that lock the form while they wait and check that the page still exists each time
 * they resume.
 */
#include "features/labor/pages/desktop_labor_rule_page.h"

#include "core/async/ignoring_failure.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_form_line_items.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_select.h"
#include "kit/style/desktop_palette.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>
#include <utility>

namespace {

const QString laborRuleStem = QStringLiteral("labor-rule");
const QString laborRulePublishLabel = QStringLiteral("发布新版本");
const QString laborRuleRestoreLabel = QStringLiteral("恢复当前规则");
const QString laborRuleNoAccessText = QStringLiteral("暂无用工核算规则访问权限");
const QString laborRulePendingText =
    QStringLiteral("发布已成功，当前规则刷新失败；请恢复当前规则后继续编辑。");
// What one step of a minute stepper adds, and the most it steps to.
constexpr qint64 laborRuleMinuteStep = 30;
constexpr qint64 laborRuleMaxMinutes = 1440;

// Gives the label for a stored period type. A type that is neither of the two known ones is shown
// as its raw value, so the select doesn't go blank on it.
QString laborPeriodTypeLabel(const QString &type)
{
    if (type == DesktopLaborRulePeriod::overtime) {
        return QStringLiteral("加班时段");
    }
    if (type == DesktopLaborRulePeriod::normal) {
        return QStringLiteral("正常时段");
    }
    return type;
}

QLabel *laborRuleText(const QString &name, QWidget *parent = nullptr)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Shows a confirmation dialog and resumes with the user's answer. The texts are taken by value
// because the coroutine outlives the caller's expression; references to temporary strings would
// dangle once it suspends. The builder holds its own copies for the same reason.
QCoro::Task<bool> askLaborRuleQuestion(QWidget *context, QString name, QString title, QString message,
                                       QString confirm)
{
    const auto build = [name, title, message, confirm](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopModalDialog(title, DesktopModalPresentation::Confirmation);
        dialog->setObjectName(name);
        dialog->setMessage(message);
        dialog->setConfirmLabel(confirm);
        dialog->setTone(DesktopModalActionTone::Primary);
        dialog->setDialogWidth(480);
        dialog->answerRouteWithBool(route);
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(context, build);
    const std::optional<bool> answer = co_await shown;
    // A dialog closed without an answer refuses.
    co_return answer.value_or(false);
}

} // namespace

// The controller receives copies of the two check members, not of the parameters, which have been
// moved from by then. Both members must therefore be initialised before m_controller.
DesktopLaborRulePage::DesktopLaborRulePage(std::shared_ptr<DesktopLaborRuleRepository> repository,
                                           Check canRead, Check canPublish, QWidget *parent)
    : QWidget(parent)
    , m_canRead(std::move(canRead))
    , m_canPublish(std::move(canPublish))
    , m_controller(new DesktopLaborRuleController(m_canPublish, m_canRead, std::move(repository), this))
{
    setObjectName(QStringLiteral("labor-rule-page"));
    DesktopFormFrameSpec spec;
    spec.names = DesktopFormFrameNames::of(laborRuleStem);
    spec.headerTitle = QStringLiteral("用工核算规则");
    spec.headerSubtitle = QStringLiteral("每班分钟数与计薪时段，发布后按新版本计算");
    spec.submitLabel = laborRulePublishLabel;
    spec.cancelLabel = laborRuleRestoreLabel;
    spec.maxEditorWidth = 1000;
    spec.tabPanelPadding = QMargins(24, 20, 24, 20);
    // Building the form also sets the field pointers that refresh() uses, so it has to come before
    // anything that can trigger a refresh.
    spec.form = buildForm();
    spec.onSubmit = [this] { requestPublish(); };
    spec.onCancel = [this] { requestRestore(); };
    const DesktopGuardedFormPageFrame guarded =
        makeDesktopGuardedFormPageFrame(this, std::move(spec), QStringLiteral("labor-rule-no-access"));
    m_frame = guarded.frame;
    m_states = guarded.access;

    // Connected only after the form and the frame exist, since the slot ends in refresh(), which
    // uses both without null checks.
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopLaborRulePage::onControllerChanged);
    QPointer<DesktopLaborRulePage> self(this);
    // The first load waits for the event loop, so it starts on a fully constructed page. Having
    // the page as the timer's context also drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            ignoringFailure(self->m_controller->load());
        }
    });
    refreshAccess();
}

DesktopLaborRulePage::~DesktopLaborRulePage()
{
    // Disconnecting first keeps a change signalled during disposal from reaching
    // onControllerChanged() on a page that is being torn down.
    disconnect(m_controller, nullptr, this, nullptr);
    m_controller->dispose();
}

QWidget *DesktopLaborRulePage::buildForm()
{
    m_version = laborRuleText(QStringLiteral("labor-rule-version"));
    QFont versionFont = m_version->font();
    versionFont.setBold(true);
    versionFont.setPointSizeF(versionFont.pointSizeF() * 1.15);
    m_version->setFont(versionFont);
    m_status = laborRuleText(QStringLiteral("labor-rule-status"));
    QPalette secondary = m_status->palette();
    secondary.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
    m_status->setPalette(secondary);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("labor-rule-progress"));
    // An equal minimum and maximum of 0 makes Qt draw a busy indicator with no percentage, as the
    // load reports no progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->hide();

    const auto stepper = [this](const QString &name, const QString &label) {
        DesktopNumberStepperOptions options;
        options.subject = label;
        options.decimals = 0;
        options.max = laborRuleMaxMinutes;
        options.step = QString::number(laborRuleMinuteStep);
        options.width = 220;
        auto *made = new DesktopNumberStepper(options);
        made->setObjectName(name);
        made->setInputKey(name + QStringLiteral("-input"));
        return made;
    };
    m_normal = stepper(QStringLiteral("labor-rule-normal-minutes"), QStringLiteral("正常班每班分钟"));
    m_overtime = stepper(QStringLiteral("labor-rule-overtime-minutes"), QStringLiteral("加班每班分钟"));
    connect(m_normal, &DesktopNumberStepper::changed, this, &DesktopLaborRulePage::setNormalMinutes);
    connect(m_overtime, &DesktopNumberStepper::changed, this, &DesktopLaborRulePage::setOvertimeMinutes);

    DesktopFormLineItemsOptions options;
    options.tableName = QStringLiteral("labor-rule-periods");
    options.addName = QStringLiteral("labor-rule-add-period");
    options.addLabel = QStringLiteral("新增时段");
    options.removeName = QStringLiteral("labor-rule-period-remove-");
    options.addBelow = true;
    options.emptyText = QStringLiteral("暂无计薪时段");
    options.columns = {{QStringLiteral("时段类型"), 160},
                       {QStringLiteral("开始时间"), 150},
                       {QString(), 40},
                       {QStringLiteral("结束时间"), 150},
                       {QStringLiteral("操作"), 90}};
    // The table knows rows only by key. It asks makeCells() for a row's widgets, and the removal
    // callback turns the key back into the current index, because an index stored when the row was
    // made goes stale. With keys 4, 5, 6, removing 5 moves key 6 from index 2 to index 1.
    m_periods = std::make_unique<DesktopFormLineItems<PeriodCells>>(
        std::move(options), [this](int key) { return makeCells(key); },
        [](const PeriodCells &cells) {
            return QList<QWidget *>{cells.type, cells.start, cells.to, cells.end};
        },
        [this] { addPeriod(); },
        [this](int key) {
            if (const int index = indexOfKey(key); index >= 0) {
                removePeriod(index);
            }
        });
    auto *periods = new QWidget;
    auto *periodsLayout = new QVBoxLayout(periods);
    periodsLayout->setContentsMargins(0, 0, 0, 0);
    periodsLayout->setSpacing(8);
    periodsLayout->addWidget(m_periods->widget());
    QLabel *note = laborRuleText(QStringLiteral("labor-rule-period-note"));
    note->setText(QStringLiteral("结束时间早于开始时间时按跨天时段处理；时段之间不能重叠。"));
    note->setPalette(secondary);
    periodsLayout->addWidget(note);

    DesktopFormLayout layout(false);
    DesktopFormField *normalField = layout.field(QStringLiteral("正常班每班分钟"), m_normal, true);
    normalField->setObjectName(QStringLiteral("labor-rule-normal-field"));
    DesktopFormField *overtimeField = layout.field(QStringLiteral("加班每班分钟"), m_overtime, true);
    overtimeField->setObjectName(QStringLiteral("labor-rule-overtime-field"));
    DesktopFormField *periodsField = layout.field(QStringLiteral("计薪时段"), periods, true, true);
    periodsField->setObjectName(QStringLiteral("labor-rule-periods-field"));

    auto *head = new QWidget;
    head->setProperty("desktopFormFullWidth", true);
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    headLayout->setSpacing(6);
    headLayout->addWidget(m_version);
    headLayout->addWidget(m_status);
    headLayout->addWidget(m_progress);

    DesktopFormSection::Options sectionOptions;
    sectionOptions.bordered = true;
    auto *section = new DesktopFormSection(QStringLiteral("用工核算规则"), sectionOptions);
    section->setObjectName(QStringLiteral("labor-rule-section"));
    section->addChild(head);
    section->addChild(normalField);
    section->addChild(overtimeField);
    section->addChild(periodsField);
    return section;
}

// Makes the widgets of one period row, with the key as suffix of their object names. Values and
// read-only state aren't set here but by refresh(), and each callback looks its index up at the
// time of the edit.
DesktopLaborRulePage::PeriodCells DesktopLaborRulePage::makeCells(int key)
{
    const QString suffix = QString::number(key);
    PeriodCells cells;
    cells.type = new DesktopOptionSelect<QString>(&laborPeriodTypeLabel);
    cells.type->setObjectName(QStringLiteral("labor-rule-period-type-") + suffix);
    cells.type->setHint(QStringLiteral("时段类型"));
    cells.type->setOptions({DesktopLaborRulePeriod::normal, DesktopLaborRulePeriod::overtime});
    // A callback whose key has left m_keys finds index -1 and does nothing, so a late signal from
    // a removed row can't change a neighbouring period.
    cells.type->setOnChanged([this, key](const QString &type) {
        if (const int index = indexOfKey(key); index >= 0) {
            setPeriodType(index, type);
        }
    });
    cells.start = desktopFormTextInput(QStringLiteral("labor-rule-period-start-") + suffix,
                                       QStringLiteral("开始时间 HH:mm"), [this, key](const QString &text) {
                                           if (const int index = indexOfKey(key); index >= 0) {
                                               setPeriodStart(index, text);
                                           }
                                       });
    cells.to = desktopLineItemTextCell(QStringLiteral("labor-rule-period-to-") + suffix);
    cells.to->setText(QStringLiteral("至"));
    cells.end = desktopFormTextInput(QStringLiteral("labor-rule-period-end-") + suffix,
                                     QStringLiteral("结束时间 HH:mm"), [this, key](const QString &text) {
                                         if (const int index = indexOfKey(key); index >= 0) {
                                             setPeriodEnd(index, text);
                                         }
                                     });
    return cells;
}

// Returns the position of the key, which is also the position of its period in the draft, or -1 if
// the key is no longer in use.
int DesktopLaborRulePage::indexOfKey(int key) const
{
    return int(m_keys.indexOf(key));
}

void DesktopLaborRulePage::showAccess(bool readable)
{
    if (readable) {
        m_states->showBody();
    } else {
        m_states->showMessage(laborRuleNoAccessText);
    }
}

// Applies the current read right: the body is swapped at once, while clearing the controller's
// state is put off to the event loop. Call it when rights may have changed; refresh() also swaps
// the view but never schedules the suspension.
void DesktopLaborRulePage::refreshAccess()
{
    // An unset check counts as no right, and testing it first avoids calling an empty function.
    const bool readable = m_canRead && m_canRead();
    showAccess(readable);
    // The flag keeps repeated calls from queuing more than one suspension; it is cleared when the
    // queued one runs, so a later loss of the right schedules a new one.
    if (!readable && !m_suspendScheduled) {
        // What was shown under a right that went is dropped after the frame.
        m_suspendScheduled = true;
        QPointer<DesktopLaborRulePage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self) {
                return;
            }
            self->m_suspendScheduled = false;
            // The right is asked again because it may have come back since the timer was set; in
            // that case the notice and the controller's state are kept.
            if (!self->m_canRead || !self->m_canRead()) {
                self->m_notice.reset();
                self->m_controller->suspend();
            }
        });
    }
    refresh();
}

// Reacts to any change in the controller. Only a new revision rewrites the minute inputs and
// renews the row keys; other changes, such as a loading state, just redraw, so rows keep their
// keys while the user edits.
void DesktopLaborRulePage::onControllerChanged()
{
    if (m_controller->revision() != m_seenRevision) {
        m_seenRevision = m_controller->revision();
        const DesktopLaborRuleDraft &draft = m_controller->draft();
        setDesktopCellText(m_normal->input(), QString::number(draft.normalShiftMinutes));
        setDesktopCellText(m_overtime->input(), QString::number(draft.overtimeShiftMinutes));
        // Keys are handed out from a counter and not reused, so cells of the former draft can't
        // resolve to a new period. With m_nextKey at 3 and two periods, the new keys are 3 and 4.
        m_keys.clear();
        for (qsizetype i = 0; i < draft.periods.size(); ++i) {
            m_keys.append(m_nextKey++);
        }
    }
    refresh();
}

// Brings every part of the page in line with the controller and the page's own flags. It may be
// called at any time after construction, and repeatedly, as it derives everything from current
// state.
void DesktopLaborRulePage::refresh()
{
    // Writing to the inputs below can signal an edit, which leads back here through changeDraft();
    // the guard ends such a nested call instead of letting it recurse.
    if (m_refreshing) {
        return;
    }
    m_refreshing = true;
    showAccess(m_canRead && m_canRead());
    const DesktopLaborRuleController &controller = *m_controller;
    const std::optional<DesktopLaborRule> &rule = controller.rule();

    m_version->setText(rule && rule->configured
                           ? QStringLiteral("当前 V") + QString::number(rule->ruleVersion)
                           : QStringLiteral("兼容模式"));
    QString status;
    // The rule's own message wins, then the text for compatibility mode, then the one for a rule
    // in force. Without a rule the status stays empty and its label is hidden.
    if (rule) {
        status =
            !rule->statusMessage.isEmpty() ? rule->statusMessage
            : rule->compatibilityMode
                ? QStringLiteral("未发布自定义规则时，系统按每日正常 8 小时、加班 6 小时的旧口径兼容计算。")
                : QStringLiteral("当前规则已生效，发布后将生成新版本。");
    }
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    m_progress->setVisible(controller.isLoading());

    // A pending refresh takes the place of the publish notice, since the user must restore the
    // current rule before editing on.
    const std::optional<QString> success =
        controller.isRefreshPending() ? std::optional<QString>(laborRulePendingText) : m_notice;
    m_frame->setNotices(controller.message(), success);

    // The controller knows nothing of an open question, so the page's own flag is needed to lock
    // the inputs while a dialog waits for its answer.
    const bool editable = controller.isEditable() && !m_confirming;
    const DesktopLaborRuleDraft &draft = controller.draft();
    // An input shows the draft's minutes unless it reads as them already (an emptied one reads as 0).
    for (const auto &[stepper, minutes] :
         {std::pair{m_normal, draft.normalShiftMinutes}, std::pair{m_overtime, draft.overtimeShiftMinutes}}) {
        if (DesktopLaborRuleDraft::minutesOf(stepper->text()) != minutes) {
            setDesktopCellText(stepper->input(), QString::number(minutes));
        }
    }
    m_normal->setStepperEnabled(editable);
    m_overtime->setStepperEnabled(editable);
    m_normal->input()->setReadOnly(!editable);
    m_overtime->input()->setReadOnly(!editable);
    // Fills each row from the period at its key's index. A key with no matching period in the
    // draft is skipped, which keeps the access within bounds.
    m_periods->show(m_keys, editable, {}, [this, &draft, editable](int key, PeriodCells &cells) {
        const int index = indexOfKey(key);
        if (index < 0 || index >= draft.periods.size()) {
            return;
        }
        const DesktopLaborRulePeriod &period = draft.periods.at(index);
        cells.type->setValue(period.periodType);
        cells.type->setSelectEnabled(editable);
        setDesktopCellText(cells.start, period.startTime);
        setDesktopCellText(cells.end, period.endTime);
        cells.start->setReadOnly(!editable);
        cells.end->setReadOnly(!editable);
    });
    m_periods->setAddEnabled(editable);

    DesktopFormActionBar *bar = m_frame->actionBar();
    const bool mayPublish = m_canPublish && m_canPublish();
    bar->submitButton()->setVisible(mayPublish);
    bar->setSubmitLabel(controller.isPublishing() ? QStringLiteral("发布中…") : laborRulePublishLabel);
    // An open question counts as busy for the workspace, though the frame's busy state below
    // follows the publishing alone.
    const bool busy = controller.isPublishing() || m_confirming;
    m_frame->setBusy(controller.isPublishing(), editable, false);
    bar->cancelButton()->setActive(!controller.isLoading() && !controller.isPublishing() && !m_confirming);

    DesktopWorkspaceEditScope::markBusy(this, busy);
    // While a refresh is pending the draft has already been published, so it is marked as saved
    // even if the controller still calls it dirty.
    if (!controller.isDirty() || controller.isRefreshPending()) {
        DesktopWorkspaceEditScope::markSaved(this);
    } else {
        DesktopWorkspaceEditScope::markChanged(this);
    }
    m_refreshing = false;
}

// Combines the periods of the controller's draft with the minutes now in the inputs, so an edit to
// a period also carries along what the two minute fields show.
DesktopLaborRuleDraft DesktopLaborRulePage::draftFromInputs() const
{
    DesktopLaborRuleDraft draft = m_controller->draft();
    draft.normalShiftMinutes = DesktopLaborRuleDraft::minutesOf(m_normal->text());
    draft.overtimeShiftMinutes = DesktopLaborRuleDraft::minutesOf(m_overtime->text());
    return draft;
}

// The single way edits reach the controller. It drops the publish notice first, because that no
// longer describes a form being edited.
void DesktopLaborRulePage::changeDraft(DesktopLaborRuleDraft draft)
{
    m_notice.reset();
    m_controller->change(std::move(draft));
    // A change refused (the form went read-only meanwhile) shows the draft as it stands.
    refresh();
}

void DesktopLaborRulePage::setNormalMinutes(const QString &text)
{
    DesktopLaborRuleDraft draft = draftFromInputs();
    // The signalled text overrides what draftFromInputs() read, so the result doesn't depend on
    // the input already showing it; a caller may pass text that was never typed.
    draft.normalShiftMinutes = DesktopLaborRuleDraft::minutesOf(text);
    changeDraft(std::move(draft));
}

void DesktopLaborRulePage::setOvertimeMinutes(const QString &text)
{
    DesktopLaborRuleDraft draft = draftFromInputs();
    draft.overtimeShiftMinutes = DesktopLaborRuleDraft::minutesOf(text);
    changeDraft(std::move(draft));
}

void DesktopLaborRulePage::setPeriodType(int index, const QString &type)
{
    DesktopLaborRuleDraft draft = draftFromInputs();
    // An index outside the draft leaves everything as it is, including the notice, because
    // changeDraft() isn't reached. The start and end setters keep the same rule.
    if (index >= 0 && index < draft.periods.size()) {
        draft.periods[index].periodType = type;
        changeDraft(std::move(draft));
    }
}

void DesktopLaborRulePage::setPeriodStart(int index, const QString &time)
{
    DesktopLaborRuleDraft draft = draftFromInputs();
    if (index >= 0 && index < draft.periods.size()) {
        draft.periods[index].startTime = time;
        changeDraft(std::move(draft));
    }
}

void DesktopLaborRulePage::setPeriodEnd(int index, const QString &time)
{
    DesktopLaborRuleDraft draft = draftFromInputs();
    if (index >= 0 && index < draft.periods.size()) {
        draft.periods[index].endTime = time;
        changeDraft(std::move(draft));
    }
}

// Appends a normal period from 08:00 to 17:00 as a starting value. The lock is checked here as
// well as through the button's state, since the method can be called directly.
void DesktopLaborRulePage::addPeriod()
{
    if (!m_controller->isEditable() || m_confirming) {
        return;
    }
    DesktopLaborRuleDraft draft = draftFromInputs();
    draft.periods.append({DesktopLaborRulePeriod::normal, QStringLiteral("08:00"), QStringLiteral("17:00")});
    // The key goes in before changeDraft(), whose refresh draws one row per key. Going from two
    // periods to three with only two keys would leave the new period without a row.
    m_keys.append(m_nextKey++);
    changeDraft(std::move(draft));
}

// Removes a period and its key at the same index. Dropping only one of them would shift the
// pairing, and each later row would show and edit its neighbour's period.
void DesktopLaborRulePage::removePeriod(int index)
{
    if (!m_controller->isEditable() || m_confirming || index < 0 || index >= m_keys.size()) {
        return;
    }
    DesktopLaborRuleDraft draft = draftFromInputs();
    // The index was checked against the keys, so the draft needs its own bounds check before the
    // removal.
    if (index < draft.periods.size()) {
        draft.periods.removeAt(index);
    }
    m_keys.removeAt(index);
    changeDraft(std::move(draft));
}

// Starts the coroutine without waiting for it, as the button's callback can't await; the guarded
// pointer lets it notice if the page goes away meanwhile.
void DesktopLaborRulePage::requestPublish()
{
    ignoringFailure(runPublish(QPointer<DesktopLaborRulePage>(this)));
}

void DesktopLaborRulePage::requestRestore()
{
    ignoringFailure(runRestore(QPointer<DesktopLaborRulePage>(this)));
}

// Checks the draft, asks for confirmation, then publishes. It is static and works through a
// guarded pointer because the page may be closed during either wait, when using `this` would touch
// freed memory.
QCoro::Task<void> DesktopLaborRulePage::runPublish(QPointer<DesktopLaborRulePage> self)
{
    if (!self || !self->m_controller->isEditable() || self->m_confirming) {
        co_return;
    }
    QPointer<DesktopLaborRuleController> controller = self->m_controller;
    if (controller->draft().validate()) {
        // The controller shows the check's text; nothing is asked.
        co_await controller->publish();
        co_return;
    }
    // Set before the first wait on this path, so a second click finds the flag and returns instead
    // of opening another dialog. The refresh then shows the locked form.
    self->m_confirming = true;
    self->refresh();
    const bool confirmed = co_await askLaborRuleQuestion(
        self, QStringLiteral("labor-rule-publish-dialog"), QStringLiteral("发布用工核算规则"),
        QStringLiteral("发布后将生成新版本，仅影响后续打卡与新建用工核算，是否继续？"),
        laborRulePublishLabel);
    // The dialog may have stayed open for long; if the page or its controller is gone there is no
    // state left to reset.
    if (!self || !controller) {
        co_return;
    }
    // Editability is asked again because it can change while the dialog is open. A refusal skips
    // the publish and goes on to the unlocking below.
    if (confirmed && controller->isEditable()) {
        const bool published = co_await controller->publish();
        if (!self) {
            co_return;
        }
        // The success notice is set only if the page may still be read; the right can be lost
        // while the publish runs.
        if (published && self->m_canRead && self->m_canRead()) {
            self->m_notice = QStringLiteral("用工核算规则已发布");
        }
    }
    // Reached after a refusal as well as after a publish, so the form doesn't stay locked. The
    // refresh must follow the reset, as it derives editability from the flag.
    self->m_confirming = false;
    self->refresh();
}

// Reloads the current rule, asking first if that would discard edits. It needs the read right but
// not the publish right, and won't start during a load, a publish or another open question.
QCoro::Task<void> DesktopLaborRulePage::runRestore(QPointer<DesktopLaborRulePage> self)
{
    if (!self) {
        co_return;
    }
    QPointer<DesktopLaborRuleController> controller = self->m_controller;
    if (controller->isLoading() || controller->isPublishing() || self->m_confirming || !self->m_canRead ||
        !self->m_canRead()) {
        co_return;
    }
    // Set even when no question follows, so the form is locked through the load too and no edit is
    // made that the loaded rule would replace.
    self->m_confirming = true;
    self->refresh();
    // With a refresh pending the edits are already published, so nothing would be lost and the
    // reload goes ahead unasked.
    if (controller->isDirty() && !controller->isRefreshPending()) {
        const bool confirmed = co_await askLaborRuleQuestion(
            self, QStringLiteral("labor-rule-restore-dialog"), laborRuleRestoreLabel,
            QStringLiteral("恢复后将丢弃尚未发布的修改，是否继续？"), QStringLiteral("恢复"));
        if (!self || !controller) {
            co_return;
        }
        if (!confirmed) {
            // Declining keeps the draft and the notice untouched and only unlocks the form.
            self->m_confirming = false;
            self->refresh();
            co_return;
        }
    }
    // The right may have gone while the dialog was open. In that case nothing is loaded, and the
    // code below just unlocks and redraws, which hides the body.
    if (self->m_canRead && self->m_canRead()) {
        self->m_notice.reset();
        co_await controller->load();
        if (!self) {
            co_return;
        }
    }
    self->m_confirming = false;
    self->refresh();
}
