/*
 * Builds the modal dialog for configuring the department business isolation around one controller.
 * A view object owned by the dialog listens to the controller and replaces the content after a
 * change, showing the form or one of three questions: the preview, discarding edits, or clearing a
 * role. Controls send their edits back as mutations of the controller's draft, so the widgets hold
 * no state that must survive a rebuild. A submit receives a callback that suspends until a button
 * press answers the preview. When the route closes, a waiting question is answered with no and the
 * session is closed.
 */
#include "features/system_records/department_scope/desktop_department_scope_dialog.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_select.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/tree/desktop_tree.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

using Controller = DesktopDepartmentScopeController;

// The bracket is left open on purpose: users of the prefix append the department's id and the
// closing bracket.
const QString deletedDepartmentPrefix = QStringLiteral("已删除部门（");

// The waiting answer of one confirmation.
class PendingAnswer final : public QObject
{
    Q_OBJECT

public:
    // The value is not stored, so it reaches only a coroutine that is already waiting on the
    // signal. The confirmation therefore publishes this object and starts waiting without
    // returning to the event loop in between.
    void answer(bool value) { emit answered(value); }

signals:
    void answered(bool value);
};

QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    // Names and change lines that come with the configuration are shown literally; with automatic
    // detection, text that looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::regularText);
    label->setPalette(palette);
    return label;
}

// Keeps what the dialog shows beyond the controller's state. The same two buttons serve the form
// and the questions, so sync(), primary() and cancel() each have to test the open question before
// falling back to the form. A new question needs a branch in all three.
class DepartmentScopeView final : public QObject
{
    Q_OBJECT

public:
    DepartmentScopeView(QPointer<Controller> controller, DesktopModalRoute *route,
                        DesktopModalDialog *dialog);
    ~DepartmentScopeView() override;

    Controller::Confirm confirmation();

private:
    void schedule();
    void sync();
    void cancel();
    void primary();
    void answer(bool value);
    void change(const Controller::Mutation &mutation);
    void end();
    QWidget *formContent();
    QWidget *form(const DepartmentScopeDraft &draft, bool editable);
    QWidget *departmentTree(const DepartmentScopeDraft &draft, bool editable);
    QWidget *bindings(const DepartmentScopeDraft &draft, bool editable);
    QWidget *roles(const DepartmentScopeDraft &draft, bool editable);
    QWidget *previewContent() const;
    void submit(bool activating);

    QPointer<Controller> m_controller;
    QPointer<DesktopModalRoute> m_route;
    QPointer<DesktopModalDialog> m_dialog;
    // Shared with the waiting coroutine, which keeps the sender alive after this member has been
    // emptied. It is set and cleared together with the preview.
    std::shared_ptr<PendingAnswer> m_pending;
    std::optional<DepartmentScopePreview> m_preview;
    bool m_activating = false;
    bool m_discardAsked = false;
    std::optional<QString> m_roleToRemove;
    // Holds messages the controller does not know: a refusal thrown by its change(), or the result
    // of a tree selection. It survives rebuilds, as it is shown from here each time.
    std::optional<QString> m_localMessage;
    bool m_scheduled = false;
    bool m_ended = false;
};

DepartmentScopeView::DepartmentScopeView(QPointer<Controller> controller, DesktopModalRoute *route,
                                         DesktopModalDialog *dialog)
    : QObject(dialog)
    , m_controller(controller)
    , m_route(route)
    , m_dialog(dialog)
{
    dialog->setDialogWidth(760);
    dialog->setTone(DesktopModalActionTone::Primary);
    dialog->setOnCancel([this] { cancel(); });
    dialog->setOnConfirm([this] { primary(); });
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DepartmentScopeView::schedule);
    }
    connect(route, &DesktopModalRoute::closed, this, &DepartmentScopeView::end);
    // Fills the dialog before the session exists. With no draft and no error the confirm button
    // comes out disabled, so it cannot be pressed before the first load.
    sync();
    // The load starts after the first frame, and only while the dialog is still shown.
    QPointer<DepartmentScopeView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_ended && self->m_controller) {
            ignoringFailure(self->m_controller->open());
        }
    });
}

DepartmentScopeView::~DepartmentScopeView()
{
    // Covers a view destroyed without the route having reported its closing; after a normal
    // closing the call does nothing.
    end();
}

void DepartmentScopeView::end()
{
    if (m_ended) {
        return;
    }
    // Set before anything else, so a repeated call returns at once and a submit that reaches its
    // confirmation later is refused instead of opening a question.
    m_ended = true;
    if (m_controller) {
        // Must precede the answer below: a declined submit notifies, and that would schedule a
        // rebuild of a dialog that is going away.
        disconnect(m_controller, nullptr, this, nullptr);
    }
    // Nothing is saved after the dialog went.
    answer(false);
    if (m_controller) {
        m_controller->close();
    }
}

// Makes the callback through which submit() asks its question. The returned lambda is itself a
// coroutine and reads its captures from the closure, so the closure has to outlive the task; the
// controller's submitOn() keeps it in its own frame. After the wait only locals are used, so the
// view may be gone by then.
Controller::Confirm DepartmentScopeView::confirmation()
{
    QPointer<DepartmentScopeView> self(this);
    return [self](DepartmentScopePreview preview, bool activating) -> QCoro::Task<bool> {
        if (!self || self->m_ended) {
            co_return false;
        }
        auto pending = std::make_shared<PendingAnswer>();
        // Declines a question that is still open, so its submit does not wait for ever. It also
        // clears the preview and the activating flag, so it has to run before they are assigned
        // below.
        self->answer(false);
        self->m_pending = pending;
        self->m_preview = std::move(preview);
        self->m_activating = activating;
        // The other questions are withdrawn too; otherwise one of them would come back once the
        // preview is answered.
        self->m_discardAsked = false;
        self->m_roleToRemove.reset();
        self->sync();
        const std::optional<bool> answered = co_await qCoro(pending.get(), &PendingAnswer::answered);
        // An empty result counts as a refusal, so a write needs an explicit yes.
        co_return answered.value_or(false);
    };
}

void DepartmentScopeView::answer(bool value)
{
    // The question is taken out of the view before the signal goes out, so code that runs on the
    // signal already finds none open and cannot answer it a second time. Without a waiting
    // question the call only clears the preview state.
    std::shared_ptr<PendingAnswer> pending = std::move(m_pending);
    m_pending.reset();
    m_preview.reset();
    m_activating = false;
    if (pending) {
        pending->answer(value);
    }
}

void DepartmentScopeView::schedule()
{
    // Rebuilt after the current event: the edit that notified may come from a control of the form.
    if (m_scheduled) {
        return;
    }
    // Merges several notifications of one event into one rebuild. The flag falls before sync()
    // runs, so a change raised during the rebuild can schedule the next one.
    m_scheduled = true;
    QPointer<DepartmentScopeView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->m_scheduled = false;
            self->sync();
        }
    });
}

// Steps back by one level: it declines a preview, or leaves a discard or removal question, or
// closes the route. Edits that were not saved bring up the discard question first.
void DepartmentScopeView::cancel()
{
    // Has to come before the test for a running submit, because the controller still reports
    // submitting while the preview waits for its answer.
    if (m_pending) {
        answer(false);
        schedule();
        return;
    }
    if (m_discardAsked || m_roleToRemove) {
        m_discardAsked = false;
        m_roleToRemove.reset();
        schedule();
        return;
    }
    // Cancelling is ignored while a request runs outside the preview question. Without a
    // controller there is no draft to lose, so the dialog may close.
    if (!m_controller || m_controller->submitting()) {
        if (!m_controller && m_route) {
            m_route->close();
        }
        return;
    }
    // In the reload-only state the change has already been written, so a draft that still counts
    // as dirty holds nothing worth asking about.
    if (!m_controller->dirty() || m_controller->reloadOnly()) {
        if (m_route) {
            m_route->close();
        }
        return;
    }
    m_discardAsked = true;
    schedule();
}

void DepartmentScopeView::submit(bool activating)
{
    if (m_controller) {
        // A fresh confirmation is made for each submit. The task's failure can be dropped here
        // because the controller catches the errors of the steps and shows them as its own error
        // text.
        ignoringFailure(m_controller->submit(confirmation(), activating));
    }
}

// Gives the confirm button the meaning sync() last put on its label, so the order of the tests
// must match: preview, discard, role removal, then the form's own action.
void DepartmentScopeView::primary()
{
    if (m_pending) {
        answer(true);
        schedule();
        return;
    }
    if (m_discardAsked) {
        if (m_route) {
            m_route->close();
        }
        return;
    }
    if (m_roleToRemove) {
        // The id is copied because the member is reset before the mutation uses it. Only the draft
        // changes here; the role leaves the stored configuration with the next save.
        const QString id = *m_roleToRemove;
        m_roleToRemove.reset();
        change([id](DepartmentScopeDraft &draft) { draft.headquartersRoleIds.removeAll(id); });
        schedule();
        return;
    }
    if (!m_controller) {
        return;
    }
    // Both cases show a retry label. After a change that was written but not read back, the button
    // must read again and must not submit the old draft.
    if (m_controller->reloadOnly() || !m_controller->draft()) {
        ignoringFailure(m_controller->reload());
        return;
    }
    submit(false);
}

void DepartmentScopeView::change(const Controller::Mutation &mutation)
{
    if (!m_controller) {
        return;
    }
    // The entry's check throws when its permission is gone. The controller leaves its own error
    // unset then, so the text is kept in the view and a rebuild is requested by hand; that rebuild
    // also puts the control back to the draft's value.
    try {
        m_controller->change(mutation);
    } catch (...) {
        m_localMessage = failureListText(std::current_exception());
        schedule();
    }
}

// Rebuilds the title, the buttons and the content from the current state. A question returns
// early, so the form and its button rules are reached only when none is open.
void DepartmentScopeView::sync()
{
    if (!m_dialog) {
        return;
    }
    const Controller *c = m_controller;
    if (m_preview) {
        m_dialog->setTitle(m_activating ? QStringLiteral("确认正式启用") : QStringLiteral("确认配置变更"));
        m_dialog->setConfirmLabel(m_activating ? QStringLiteral("确认启用") : QStringLiteral("确认保存"));
        // The controller is still submitting while this question waits, so the busy state set by
        // the form has to be lifted or the user could not answer.
        m_dialog->setBusy(false);
        m_dialog->setConfirmEnabled(true);
        m_dialog->setContent(previewContent());
        return;
    }
    if (m_discardAsked) {
        m_dialog->setTitle(QStringLiteral("放弃未保存修改？"));
        m_dialog->setConfirmLabel(QStringLiteral("放弃修改"));
        m_dialog->setBusy(false);
        m_dialog->setConfirmEnabled(true);
        m_dialog->setContent(plainLabel(QStringLiteral("关闭后将丢弃本次未保存的配置。取消可继续编辑。")));
        return;
    }
    if (m_roleToRemove) {
        m_dialog->setTitle(QStringLiteral("清除不可用总部角色"));
        m_dialog->setConfirmLabel(QStringLiteral("确认清除"));
        m_dialog->setBusy(false);
        m_dialog->setConfirmEnabled(true);
        m_dialog->setContent(
            plainLabel(QStringLiteral("确认从总部管理角色中清除此已停用或删除角色？保存配置后生效。")));
        return;
    }
    m_dialog->setTitle(QStringLiteral("部门业务隔离配置"));
    const bool hasDraft = c && c->draft();
    QString label;
    if (c && c->reloadOnly()) {
        label = QStringLiteral("仅重试读取");
    } else if (!hasDraft) {
        label = QStringLiteral("重试读取");
    } else if (c->draft()->config().active()) {
        // Judged by the loaded configuration, not by the state picked in the draft, so the label
        // does not switch while the user tries out other states.
        label = QStringLiteral("预览并保存配置");
    } else {
        label = QStringLiteral("保存准备配置");
    }
    m_dialog->setConfirmLabel(label);
    const bool running = c && (c->loading() || c->submitting());
    const bool notEditable = !c || !c->opened() || !hasDraft || c->reloadOnly();
    // After a failed first load there is no draft, but the error enables the button for a retry.
    // Before that load, with neither draft nor error, it stays disabled. During a load or submit
    // it is disabled in either case.
    m_dialog->setConfirmEnabled(c && !running && (!notEditable || c->error().has_value()));
    m_dialog->setBusy(c && c->submitting());
    m_dialog->setContent(formContent());
}

QWidget *DepartmentScopeView::formContent()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const Controller *c = m_controller;
    if (c && c->error()) {
        layout->addWidget(new DesktopFormNotice(*c->error(), true));
    }
    if (m_localMessage) {
        layout->addWidget(new DesktopFormNotice(*m_localMessage, true));
    }
    if (c && c->notice()) {
        layout->addWidget(new DesktopFormNotice(*c->notice(), false));
    }
    // A running load hides the form even when an older draft exists, so nobody edits values that
    // are about to be replaced.
    if (c && c->loading()) {
        auto *spinner = new DesktopLoadingSpinner(QStringLiteral("加载中"), true);
        spinner->setObjectName(QStringLiteral("department-scope-loading"));
        layout->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (c && c->draft()) {
        layout->addWidget(form(*c->draft(), c->editable()));
    }
    return content;
}

// Builds the controls from the draft; each edit goes through change() and comes back as a new
// form. When the draft is not editable the controls are still shown, but disabled.
QWidget *DepartmentScopeView::form(const DepartmentScopeDraft &draft, bool editable)
{
    const DepartmentScopeConfig &config = draft.config();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("department-scope-form"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new DesktopFormNotice(
        config.active()
            ? QStringLiteral("已启用归属账本：可调整管理组织或切换统一经营，既有范围不删除，历史数据不搬迁。")
            : QStringLiteral("准备配置不改变业务；启用前请预览并确认历史业务保留公司公共范围。"),
        false));
    QPointer<DepartmentScopeView> self(this);

    layout->addWidget(new DesktopFormField(
        QStringLiteral("当前租户"), new DesktopReadonlyInput(config.tenantId, QStringLiteral("待填写"))));

    auto *state = new DesktopOptionSelect<QString>(
        [](const QString &value) { return DepartmentScopeConfig::stateLabel(value); });
    state->setObjectName(QStringLiteral("scope-state"));
    state->setHint(QStringLiteral("请选择"));
    // The choices depend on the stored state. Using the draft's state would let one unsaved pick
    // change which states can be picked next.
    state->setOptions(DepartmentScopeConfig::allowedStates(config.state));
    state->setValue(draft.state.isEmpty() ? std::nullopt : std::optional<QString>(draft.state));
    state->setEnabled(editable);
    state->setOnChanged([self](const QString &value) {
        if (self) {
            self->change([value](DepartmentScopeDraft &d) { d.state = value; });
        }
    });
    auto *stateField = new DesktopFormField(QStringLiteral("配置状态"), state);
    if (config.active()) {
        stateField->setTip(QStringLiteral(
            "统一经营保留各业务账本，不自动合并库存或调拨；跨范围引用、库存不足仍须通过原业务校验。"));
    }
    layout->addWidget(stateField);

    // Offers the departments the draft allows as public. A value outside this list, such as a
    // deleted department, still gets a readable label from the function below.
    QStringList publicIds;
    for (const DepartmentScopeOption &dept : config.departments) {
        if (draft.publicAllowed(dept.id)) {
            publicIds.append(dept.id);
        }
    }
    const DepartmentScopeConfig *configOf = &config;
    auto *publicDept = new DesktopOptionSelect<QString>([configOf](const QString &id) {
        const DepartmentScopeOption *dept = configOf->department(id);
        return dept ? dept->name : deletedDepartmentPrefix + id + QStringLiteral("）");
    });
    publicDept->setObjectName(QStringLiteral("scope-public"));
    publicDept->setHint(QStringLiteral("请选择"));
    publicDept->setSearchable(true);
    publicDept->setOptions(publicIds);
    publicDept->setValue(draft.publicDeptId);
    publicDept->setEnabled(editable);
    publicDept->setOnChanged([self](const QString &id) {
        if (self) {
            self->change([id](DepartmentScopeDraft &d) { d.publicDeptId = id; });
        }
    });
    if (editable) {
        publicDept->setOnClear([self] {
            if (self) {
                self->change([](DepartmentScopeDraft &d) { d.publicDeptId.reset(); });
            }
        });
    }
    DesktopFormField::Options required;
    // Follows the draft's state, so the mark appears or goes away with the rebuild after another
    // state is picked.
    required.required = draft.state != DepartmentScopeConfig::off;
    auto *publicField = new DesktopFormField(QStringLiteral("公司公共管理部门"), publicDept, required);
    publicField->setTip(QStringLiteral(
        "仅调整管理组织，不修改历史归属。公司公共范围不是全员共享；权限和库存不足仍按业务规则校验。"));
    layout->addWidget(publicField);

    auto *treeField = new DesktopFormField(QStringLiteral("独立部门范围"), departmentTree(draft, editable));
    treeField->setTip(QStringLiteral("独立部门不可互为上下级。新业务自动归本人部门；移除部门前，"
                                     "请将它管理的已有业务范围明确交接或留总部保管。"));
    layout->addWidget(treeField);

    // A configuration without business scopes gets no table, as it would consist of headings
    // alone.
    if (!draft.scopeBindings.isEmpty()) {
        auto *bindingField =
            new DesktopFormField(QStringLiteral("既有业务范围管理"), bindings(draft, editable));
        bindingField->setTip(
            QStringLiteral("每个部门只能有一个新业务默认范围。已有范围保留，不随管理部门调整而改变"
                           "历史归属；新选部门的范围在保存后显示。"));
        layout->addWidget(bindingField);
    }

    auto *roleField = new DesktopFormField(QStringLiteral("总部管理角色"), roles(draft, editable));
    roleField->setTip(
        QStringLiteral("请选择总部人员专用角色，可访问授权业务范围；不自动授予菜单、按钮或审批权限。"
                       "新业务自动按本人部门确定归属，顶部选择仅用于需要时的代操作。"));
    layout->addWidget(roleField);

    if (config.legacyGrantReviewRequired) {
        auto *legacy = new QCheckBox(
            QStringLiteral("我确认清理旧的部分角色范围授权；未确认前不会覆盖，也不会扩大任何角色范围。"));
        legacy->setObjectName(QStringLiteral("scope-legacy"));
        legacy->setChecked(draft.confirmLegacyGrantReset);
        legacy->setEnabled(editable);
        // Connected after the box was given its value, so filling the form is not taken for an
        // edit; an edit would notify and cause another rebuild.
        connect(legacy, &QCheckBox::toggled, this, [self](bool on) {
            if (self) {
                self->change([on](DepartmentScopeDraft &d) { d.confirmLegacyGrantReset = on; });
            }
        });
        layout->addWidget(new DesktopFormField(QStringLiteral("旧授权处理"), legacy));
    }

    // Looks at the stored state: picking the preparing state without saving does not bring up the
    // button, in line with the controller, which refuses to activate anything else.
    if (config.state == DepartmentScopeConfig::preparing) {
        auto *activate = new DesktopPlainButton(QStringLiteral("正式启用"), DesktopPlainButtonTone::Warning);
        activate->setObjectName(QStringLiteral("scope-activate"));
        activate->setOnPressed(editable ? std::function<void()>([self] {
            if (self) {
                self->submit(true);
            }
        })
                                        : std::function<void()>());
        layout->addWidget(activate, 0, Qt::AlignLeft);
    }
    return box;
}

// Turns the flat department list into a tree of tick boxes for the independent departments. Ticked
// ids that the list no longer has are added at the top level, since the user could not remove them
// otherwise.
QWidget *DepartmentScopeView::departmentTree(const DepartmentScopeDraft &draft, bool editable)
{
    const DepartmentScopeConfig &config = draft.config();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scope-boundary"));
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(260);
    scroll->setFrameShape(QFrame::NoFrame);
    // The second rule reaches through the viewport to the content widget, which would otherwise
    // keep its own background.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#scope-boundary { border: 1px solid %1; border-radius: 4px; "
                       "background: white; } QScrollArea#scope-boundary > QWidget > QWidget "
                       "{ background: white; }")
            .arg(DesktopPalette::border.name()));
    if (config.departments.isEmpty() && draft.boundaryDeptIds.isEmpty()) {
        scroll->setWidget(plainLabel(QStringLiteral("暂无可配置部门")));
        scroll->setFixedHeight(48);
        return scroll;
    }
    QSet<QString> listed;
    for (const DepartmentScopeOption &dept : config.departments) {
        listed.insert(dept.id);
    }
    const QStringList ticked = draft.boundaryDeptIds;
    // The function captures itself and the locals by reference, so it may be used only inside this
    // method. The path is passed by value: each branch knows its own ancestors, and a child
    // already among them is skipped, which bounds the recursion.
    const std::function<DesktopTreeItem(const DepartmentScopeOption &, QSet<QString>)> node =
        [&](const DepartmentScopeOption &dept, QSet<QString> path) {
            DesktopTreeItem item;
            item.id = dept.id;
            item.label = dept.name + (dept.enabled() ? QString() : QStringLiteral("（已停用）"));
            // A department that was switched off cannot be newly ticked, but one that is already
            // ticked stays operable so that it can be unticked.
            item.disabled = !editable || (!dept.enabled() && !ticked.contains(dept.id));
            path.insert(dept.id);
            for (const DepartmentScopeOption &child : config.departments) {
                if (child.parentId == dept.id && child.id != dept.id && !path.contains(child.id)) {
                    item.children.append(node(child, path));
                }
            }
            return item;
        };
    QList<DesktopTreeItem> items;
    for (const DepartmentScopeOption &dept : config.departments) {
        // Roots are departments whose parent is themselves or not in the list. With department 1
        // under 0 and 2 under 1, where 0 is not listed, 1 becomes a root and 2 its child.
        if (dept.parentId == dept.id || !listed.contains(dept.parentId)) {
            items.append(node(dept, {}));
        }
    }
    for (const QString &id : ticked) {
        if (!listed.contains(id)) {
            items.append(DesktopTreeItem{
                id, deletedDepartmentPrefix + id + QStringLiteral("），请移除并交接"), !editable});
        }
    }
    auto *tree = new DesktopTree(true);
    tree->setObjectName(QStringLiteral("scope-tree"));
    tree->setItems(items);
    // Reads a copy of the ticks made for this build; a changed tick shows up through the next
    // rebuild, which takes a new copy.
    tree->setValueOf([ticked](const QString &id) { return std::optional<bool>(ticked.contains(id)); });
    tree->setTreeEnabled(editable);
    QPointer<DepartmentScopeView> self(this);
    tree->setOnChanged([self, listed](const QString &id, bool checked) {
        if (!self) {
            return;
        }
        // A deleted department can only be removed. It is taken off the list directly instead of
        // going through the draft's selection rule for listed departments.
        if (!listed.contains(id)) {
            if (!checked) {
                self->change([id](DepartmentScopeDraft &d) { d.boundaryDeptIds.removeAll(id); });
            }
            return;
        }
        std::optional<QString> message;
        // The message is captured by reference, which works because the controller runs the
        // mutation before change() returns.
        self->change(
            [id, checked, &message](DepartmentScopeDraft &d) { message = d.selectBoundary(id, checked); });
        self->m_localMessage = message;
        // The message lives in the view, so the rebuild is requested here as well; it merges with
        // the one the controller's notification has scheduled.
        self->schedule();
    });
    scroll->setWidget(tree);
    // As high as the expanded tree, up to the box's limit.
    scroll->setFixedHeight(std::min(260, int(tree->rows().size()) * DesktopTree::rowHeight + 10));
    return scroll;
}

// Lays out one row per business scope with its managing department and the tick for new business.
// The public scope gets a fixed text instead of a choice.
QWidget *DepartmentScopeView::bindings(const DepartmentScopeDraft &draft, bool editable)
{
    const DepartmentScopeConfig &config = draft.config();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("scope-bindings"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(plainLabel(QStringLiteral("业务范围")), 0, 0);
    grid->addWidget(plainLabel(QStringLiteral("管理部门")), 0, 1);
    grid->addWidget(plainLabel(QStringLiteral("新业务默认")), 0, 2);
    // The empty id stands for keeping the scope at headquarters. It is the first option and is
    // translated to and from a missing manager when the value is set and when it changes.
    QStringList managers{QString()};
    for (const DepartmentScopeOption &dept : config.departments) {
        // Only departments that are enabled and currently ticked as independent can manage a
        // scope, so ticking one in the tree adds it here after the rebuild.
        if (dept.enabled() && draft.boundaryDeptIds.contains(dept.id)) {
            managers.append(dept.id);
        }
    }
    const DepartmentScopeConfig *configOf = &config;
    const QStringList managerIds = managers;
    QPointer<DepartmentScopeView> self(this);
    int row = 1;
    for (const DepartmentScopeBinding &binding : draft.scopeBindings) {
        const QString scopeId = binding.scopeId;
        grid->addWidget(plainLabel(binding.scopeName), row, 0);
        if (binding.isPublic()) {
            grid->addWidget(plainLabel(QStringLiteral("公司公共（总部保管）")), row, 1);
        } else {
            auto *manager = new DesktopOptionSelect<QString>([configOf, managerIds](const QString &id) {
                if (id.isEmpty()) {
                    return QStringLiteral("总部保管");
                }
                const DepartmentScopeOption *dept = configOf->department(id);
                // If department 12 manages a scope and is then unticked, 12 is missing from the
                // candidates and the field shows it as lapsed with its id, asking for a handover
                // instead of silently showing another manager.
                return dept && managerIds.contains(id)
                           ? dept->name
                           : QStringLiteral("已失效（") + id + QStringLiteral("），请选择交接");
            });
            manager->setObjectName(QStringLiteral("scope-manager-") + scopeId);
            manager->setHint(QStringLiteral("请选择"));
            manager->setOptions(managerIds);
            manager->setValue(binding.managerDeptId.value_or(QString()));
            manager->setEnabled(editable);
            manager->setOnChanged([self, scopeId](const QString &id) {
                if (!self) {
                    return;
                }
                self->change([scopeId, id](DepartmentScopeDraft &d) {
                    // The binding is looked up by its scope id when the edit happens, because the
                    // loop variable belongs to this build and must not be kept by the handler.
                    for (DepartmentScopeBinding &each : d.scopeBindings) {
                        if (each.scopeId == scopeId) {
                            d.setManager(each, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
                        }
                    }
                });
            });
            grid->addWidget(manager, row, 1);
        }
        auto *isDefault = new QCheckBox;
        isDefault->setObjectName(QStringLiteral("scope-default-") + scopeId);
        isDefault->setChecked(binding.newBusinessDefault);
        // A scope without a managing department cannot be the default for new business, so a
        // manager has to be chosen before the box can be ticked.
        isDefault->setEnabled(editable && !binding.isPublic() && binding.managerDeptId.has_value());
        // As with the other boxes, the connection follows the initial value, so building the row
        // does not edit the draft.
        connect(isDefault, &QCheckBox::toggled, this, [self, scopeId](bool on) {
            if (!self) {
                return;
            }
            self->change([scopeId, on](DepartmentScopeDraft &d) {
                for (DepartmentScopeBinding &each : d.scopeBindings) {
                    if (each.scopeId == scopeId) {
                        d.setDefault(each, on);
                    }
                }
            });
        });
        grid->addWidget(isDefault, row, 2);
        ++row;
    }
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    return box;
}

// Offers the headquarters roles as a multiple choice and lists chosen roles that are no longer
// usable below it, each with a button to clear it.
QWidget *DepartmentScopeView::roles(const DepartmentScopeDraft &draft, bool editable)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QList<DepartmentScopeOption> options = draft.headquartersOptions();
    QStringList ids;
    QStringList locked;
    QMap<QString, QString> labels;
    for (const DepartmentScopeOption &option : options) {
        ids.append(option.id);
        labels.insert(option.id, option.name + (option.enabled() ? QString() : QStringLiteral("（不可用）")));
        if (!option.enabled()) {
            // Unavailable roles are passed as locked; clearing them goes through the buttons below
            // and their question, so that it is a deliberate step.
            locked.append(option.id);
        }
    }
    // An id without an entry in the map is shown as it is, so a chosen role does not end up with
    // an empty label.
    auto *select =
        new DesktopMultiOptionSelect<QString>([labels](const QString &id) { return labels.value(id, id); });
    select->setObjectName(QStringLiteral("scope-hq"));
    select->setHint(QStringLiteral("可为空，表示暂不配置总部角色"));
    select->setSearchable(true);
    select->setMaxTags(2);
    select->setOptions(ids);
    select->setSelected(draft.headquartersRoleIds);
    select->setLocked(locked);
    select->setEnabled(editable);
    QPointer<DepartmentScopeView> self(this);
    select->setOnChanged([self](const QList<QString> &chosen) {
        if (self) {
            // The selection is handed over as a whole and replaces the draft's list, so it has to
            // include the roles that stay chosen.
            self->change([chosen](DepartmentScopeDraft &d) { d.headquartersRoleIds = chosen; });
        }
    });
    layout->addWidget(select);
    const QList<DepartmentScopeOption> invalid = draft.invalidRoles();
    if (!invalid.isEmpty()) {
        layout->addWidget(plainLabel(QStringLiteral("以下已选总部角色已停用或删除，需明确清除后才能保存：")));
        for (const DepartmentScopeOption &role : invalid) {
            auto *row = new QHBoxLayout;
            row->addWidget(plainLabel(role.name), 1);
            auto *clear = new DesktopPlainButton(QStringLiteral("清除"), DesktopPlainButtonTone::Danger);
            clear->setObjectName(QStringLiteral("scope-clear-") + role.id);
            // Copied because the role belongs to a list local to this method, while the button's
            // handler runs later.
            const QString id = role.id;
            clear->setOnPressed(editable ? std::function<void()>([self, id] {
                if (self) {
                    // Only opens the question; primary() does the removal once it is confirmed.
                    // The rebuild is scheduled, not run directly, since it replaces the button
                    // whose handler is running.
                    self->m_roleToRemove = id;
                    self->schedule();
                }
            })
                                         : std::function<void()>());
            row->addWidget(clear);
            layout->addLayout(row);
        }
    }
    return box;
}

// Needs a preview to be set, which sync() tests before calling. The closing text depends on
// whether the submit activates or only saves.
QWidget *DepartmentScopeView::previewContent() const
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("department-scope-preview"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(plainLabel(QStringLiteral("配置版本：") + QString::number(m_preview->revision)));
    for (const QString &line : m_preview->changes) {
        layout->addWidget(plainLabel(line));
    }
    layout->addWidget(plainLabel(QStringLiteral("统计为记录数（包含已删除记录），不是库存或金额。")));
    // Without counts the table is left out, and the sentence about the statistics stands alone.
    if (!m_preview->businessCounts.isEmpty()) {
        auto *table = new DesktopDataTable;
        table->setObjectName(QStringLiteral("department-scope-counts"));
        table->setColumns(
            {DesktopTableColumn{.key = QStringLiteral("type"), .title = QStringLiteral("业务类型")},
             DesktopTableColumn{.key = QStringLiteral("total"), .title = QStringLiteral("记录总数")},
             DesktopTableColumn{.key = QStringLiteral("probe"), .title = QStringLiteral("结构探测数")}});
        QList<DesktopTableRowData> rows;
        int index = 0;
        for (const DepartmentScopeBusinessCount &count : m_preview->businessCounts) {
            // Rows are keyed by their position, so two counts with the same type still get
            // different keys.
            rows.append(
                DesktopTableRowData{QString::number(index++),
                                    {count.type, QString::number(count.total), QString::number(count.probe)},
                                    count.type});
        }
        // Has to agree with the row height in the sum below. Three rows give 40 + 120 + 8 = 168;
        // seven would give 328, which is cut to 300.
        table->setRowHeight(40);
        table->setRows(rows);
        // The header and the rows, and the table's own border.
        table->setFixedHeight(std::min(300, 40 + 40 * int(rows.size()) + 8));
        layout->addWidget(table);
    }
    layout->addWidget(new DesktopFormNotice(
        m_activating
            ? QStringLiteral(
                  "请安排维护窗口，停止该租户业务录入并暂停相关任务；系统会等待受保护的在途业务结束，"
                  "无法取得切换锁时会拒绝启用。确认既有业务保留公司公共范围，不自动分配给部门。")
            : QStringLiteral("本次仅调整模式和管理映射，不搬迁历史数据；公司公共范围不是全员共享，"
                             "原权限和库存校验继续生效。"),
        false));
    return content;
}

} // namespace

QCoro::Task<void> showDesktopDepartmentScopeDialog(QWidget *context,
                                                   QPointer<DesktopDepartmentScopeController> controller,
                                                   std::function<void(DesktopModalRoute *route)> opened)
{
    // The builder holds its own copies of the controller pointer and the callback, so it does not
    // depend on this function's parameters.
    const DesktopModalStack::Builder builder = [controller, opened](DesktopModalRoute *route) -> QWidget * {
        auto *dialog =
            new DesktopModalDialog(QStringLiteral("部门业务隔离配置"), DesktopModalPresentation::Form);
        dialog->setObjectName(QStringLiteral("department-scope-dialog"));
        // Not stored anywhere: the view makes itself a child of the dialog and is deleted with it.
        new DepartmentScopeView(controller, route, dialog);
        if (opened) {
            // Called after the view has connected to the route, so a caller that closes the route
            // right here still ends the session properly.
            opened(route);
        }
        return dialog;
    };
    co_await openDesktopModalRoute(context, builder);
}

#include "desktop_department_scope_dialog.moc"
