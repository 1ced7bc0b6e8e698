/*
 * Builds the two dialogs that act on a worker, the audit of an entry application and the leave
 * procedure, plus the limited text box and code select that forms share. The audit dialog keeps
 * the entered values in its own members and makes its controls again from them when the shape of
 * its content changes; the leave dialog builds its form once and refreshes it. Changes in the
 * controller or the permissions lead to rebuild or refresh, which read rights, busy state and
 * errors again. Confirming runs through submit, which checks again, makes a draft and starts a
 * static coroutine that closes the route with true on success.
 */
#include "features/workers/pages/desktop_worker_management_dialogs.h"

#include "core/async/ignoring_failure.h"
#include "core/tenant/management_permission_context.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/desktop_worker_profile_controller.h"
#include "features/workers/pages/desktop_worker_list_parts.h"
#include "features/workers/pages/desktop_worker_status_labels.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_counter.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_tag.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_select.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/style/desktop_palette.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// Makes a wrapping line of coloured text. The plain format makes markup characters in a message
// appear as they are instead of being interpreted.
QLabel *auditDialogLine(const QString &name, const QString &text, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The name of a project for display. An id without an option, an option with a blank name and
// missing options all give the placeholder, so the user does not see a bare id.
QString auditProjectName(const std::optional<DesktopWorkerAuditOptions> &options, const QString &id)
{
    if (options) {
        for (const DesktopWorkerAuditProjectOption &project : options->projects) {
            if (project.id == id && !project.name.trimmed().isEmpty()) {
                return project.name;
            }
        }
    }
    return QStringLiteral("项目名称暂不可用");
}

// The dialog form of the frame for a worker dialog: its confirm submits, its cancel closes the route.
template <typename Dialog>
DesktopFormFrameSpec workerDialogSpec(const QString &stem, const QString &title, int width,
                                      const QString &confirm, QWidget *form, QPointer<Dialog> self)
{
    // The callbacks below hold the dialog weakly, because the frame keeps them and they may be
    // called when the dialog is already gone.
    DesktopFormFrameSpec spec;
    spec.asDialog = true;
    spec.names = DesktopFormFrameNames::of(stem);
    spec.dialogTitle = title;
    spec.dialogWidth = width;
    spec.confirmLabel = confirm;
    // Success is told by a toast just before the route closes, so the frame shows none of its own.
    spec.successInDialog = false;
    spec.form = form;
    spec.onSubmit = [self] {
        if (self) {
            self->submit();
        }
    };
    spec.onCancel = [self] {
        // The route may have been closed some other way already, so it is closed here just when it
        // is still open. Cancelling passes no result, unlike closeWith(true) after a successful
        // submit.
        if (self && self->route() && self->route()->isOpen()) {
            self->route()->close();
        }
    };
    return spec;
}

} // namespace

// Makes a text box with a length limit and returns its counter; callers reach the box itself
// through the counter's input().
DesktopTextCounter *workerLimitedText(const QString &name, const QString &hint, int lines, int limit,
                                      const QString &text, std::function<void(const QString &)> edited)
{
    auto *input = new DesktopTextInput(lines);
    input->setObjectName(name);
    input->setFieldKey(name + QStringLiteral("-input"));
    input->setHint(hint);
    input->setMarksChanged(false);
    input->setCutsAtMaxLength(true);
    input->setMaxLength(limit);
    // Stored text may be longer than the limit, so it is cut before it is shown: with a limit of
    // 300, a text of 320 characters keeps its first 300.
    input->setText(text.left(limit));
    auto *counter = new DesktopTextCounter(input, limit);
    input->setCutsAtMaxLength(true);
    // Connected after the first setText, so filling in the stored text does not call `edited`. The
    // input is also the context object, which ends the connection when the input is destroyed.
    QObject::connect(input, &DesktopTextInput::textEdited, input, std::move(edited));
    return counter;
}

// Makes a searchable select over codes that displays their labels. The options are copied into the
// label function, so the select keeps working when the controller later replaces its list.
DesktopOptionSelect<QString> *workerCodeSelect(const QString &name, const QString &hint,
                                               const QList<DesktopWorkerAuditOption> &options,
                                               const QString &code,
                                               std::function<void(const QString &)> chosen)
{
    auto *select = new DesktopOptionSelect<QString>([options](const QString &value) {
        for (const DesktopWorkerAuditOption &option : options) {
            if (option.value == value) {
                return option.label;
            }
        }
        // A code without an option is shown as itself instead of as a blank.
        return value;
    });
    select->setObjectName(name);
    select->setHint(hint);
    select->setSearchable(true);
    QStringList values;
    for (const DesktopWorkerAuditOption &option : options) {
        values.append(option.value);
    }
    select->setOptions(values);
    // A code that is not among the options leaves the select without a value: with options "a" and
    // "b", the code "c" shows the hint.
    select->setValue(values.contains(code) ? std::optional<QString>(code) : std::nullopt);
    // The select holds no value of its own: it shows each pick and clearing at once, whether or not
    // the owner builds its form again afterwards.
    QPointer<DesktopOptionSelect<QString>> shown(select);
    select->setOnChanged([shown, chosen](const QString &value) {
        if (shown) {
            shown->setValue(value);
        }
        chosen(value);
    });
    // Clearing is reported to the owner as an empty text, the same form a missing code has in the
    // dialog's members, so owners need no separate case for it.
    select->setOnClear([shown, chosen] {
        if (shown) {
            shown->setValue(std::nullopt);
        }
        chosen(QString());
    });
    return select;
}

// Finds the label of a code. A missing or blank code gives an empty text, which callers can
// replace with their own wording; a code without an option comes back trimmed, so " x1 " reads as
// "x1".
QString auditOptionLabel(const QList<DesktopWorkerAuditOption> &options, const std::optional<QString> &code)
{
    const QString trimmed = code.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    for (const DesktopWorkerAuditOption &option : options) {
        if (option.value == trimmed) {
            return option.label;
        }
    }
    return trimmed;
}

// ---- the audit dialog ----

DesktopWorkerAuditDialog::DesktopWorkerAuditDialog(DesktopWorkerAuditController *controller,
                                                   DesktopWorkerAuditMember member,
                                                   std::function<bool()> canAudit,
                                                   ManagementPermissionContext *permissions,
                                                   DesktopModalRoute *route, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_member(std::move(member))
    , m_canAudit(std::move(canAudit))
    , m_permissions(permissions)
    , m_route(route)
{
    setObjectName(QStringLiteral("desktop-worker-audit-dialog-host"));
    // The form starts from what the worker's record already holds. Missing values become empty
    // texts, except the scope, which becomes "all" so that the segment select has a choice to
    // show.
    m_workType = m_member.workType.value_or(QString());
    m_employmentType = m_member.employmentType.value_or(QString());
    m_skillLevel = m_member.skillLevel.value_or(QString());
    m_price = m_member.normalUnitPrice.value_or(QString());
    m_projectScopeType = m_member.projectScopeType.value_or(QStringLiteral("all"));
    // The ids go through distinctWorkerIds here and in setProjectIds, so the list has the same
    // form whether it came from the record or from the user.
    m_projectIds = distinctWorkerIds(m_member.projectIds);
    m_remark = m_member.auditRemark.value_or(QString());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Registered once the members are filled and the layout exists, because rebuild reads the
    // former and adds its content to the latter.
    followWorkerChanges(this, {m_controller.data(), m_permissions.data()}, [this] { rebuild(); });
    rebuild();
}

DesktopWorkerAuditDialog::~DesktopWorkerAuditDialog() = default;

// The controller's present row for this member, or the copy taken on opening when the list no
// longer has it. The read-only view therefore has a record to show even after a reload dropped the
// row.
DesktopWorkerAuditMember DesktopWorkerAuditDialog::currentMember() const
{
    if (m_controller) {
        for (const DesktopWorkerAuditMember &member : m_controller->members()) {
            if (member.memberId == m_member.memberId) {
                return member;
            }
        }
    }
    return m_member;
}

// Decides between the form and the read-only view, and guards submit. It needs the right, a list
// that is neither loading nor failed, and this member still "pending" in that list. Unlike
// currentMember it does not fall back to the opening copy, since an old copy says nothing about
// the present status.
bool DesktopWorkerAuditDialog::canAuditNow() const
{
    if (!m_controller || !(m_canAudit && m_canAudit()) || m_controller->isLoading() ||
        m_controller->hasError()) {
        return false;
    }
    for (const DesktopWorkerAuditMember &member : m_controller->members()) {
        if (member.memberId == m_member.memberId) {
            return member.auditStatus == QLatin1String("pending");
        }
    }
    return false;
}

// Explains why the view cannot be edited, with the missing right first. A member found in a
// settled list gives no reason: for an application already approved, the status tag says enough. A
// list that is loading, failed or without the member gives the advice to refresh.
std::optional<QString> DesktopWorkerAuditDialog::readOnlyReason() const
{
    if (!(m_canAudit && m_canAudit())) {
        return QStringLiteral("当前账号没有审核权限。");
    }
    if (m_controller && !m_controller->isLoading() && !m_controller->hasError()) {
        for (const DesktopWorkerAuditMember &member : m_controller->members()) {
            if (member.memberId == m_member.memberId) {
                return std::nullopt;
            }
        }
    }
    return QStringLiteral("当前记录暂不可审核，请关闭后刷新重试。");
}

void DesktopWorkerAuditDialog::chooseResult(const QString &status)
{
    // The result is part of the signature in rebuild, so a change swaps the approval fields for
    // the rejection reason or the other way round.
    m_auditStatus = status;
    rebuild();
}

void DesktopWorkerAuditDialog::chooseScope(const QString &scope)
{
    // The scope and the chosen ids are handed over together. The scope is part of the signature,
    // so rebuild then adds or drops the project select.
    chooseWorkerScope(m_projectScopeType, m_projectIds, scope);
    rebuild();
}

void DesktopWorkerAuditDialog::setProjectIds(const QStringList &ids)
{
    m_projectIds = distinctWorkerIds(ids);
    // The ids are not part of the signature, so it is cleared to make rebuild create the controls
    // again with the new selection.
    m_shownSignature.clear();
    rebuild();
}

void DesktopWorkerAuditDialog::setRemark(const QString &text)
{
    // The same limit as the remark and reason boxes, so text set by code cannot be longer than
    // what they accept.
    change(m_remark, text.left(300));
}

void DesktopWorkerAuditDialog::setPrice(const QString &text)
{
    change(m_price, text);
}

// Sets a value from code and forces the controls to be made again, because values are not part of
// the signature. The text boxes' own callbacks write the member directly instead; going through
// here would replace the box on the first key press.
void DesktopWorkerAuditDialog::change(QString &value, const QString &text)
{
    value = text;
    m_shownSignature.clear();
    rebuild();
}

// Brings the dialog in line with its members and the controller in two steps: the controls are
// replaced if the signature changed, and then the error, busy state and tone are set on whichever
// form is shown. It is cheap to call when nothing has changed shape.
void DesktopWorkerAuditDialog::rebuild()
{
    const bool form = canAuditNow();
    const bool busy = m_controller && m_controller->isAuditing();
    const std::optional<DesktopWorkerAuditOptions> options =
        m_controller ? m_controller->options() : std::nullopt;
    const bool optionsLoading = m_controller && m_controller->isLoadingOptions();
    const bool optionsFailed = m_controller && m_controller->hasOptionsError();
    // The controls are made again only when what the dialog shows changes shape; the values live here.
    const QString signature = QStringList{form ? QStringLiteral("form") : QStringLiteral("view"),
                                          m_auditStatus,
                                          m_projectScopeType,
                                          options ? QStringLiteral("o") : QString(),
                                          optionsLoading ? QStringLiteral("l") : QString(),
                                          optionsFailed ? QStringLiteral("f") : QString(),
                                          busy ? QStringLiteral("b") : QString(),
                                          form ? QString() : readOnlyReason().value_or(QString()),
                                          form ? QString() : currentMember().auditStatus}
                                  .join(QLatin1Char('|'));
    // An approval for all projects with its options loaded gives "form|approved|all|o|||||". When
    // the audit starts it becomes "form|approved|all|o|||b||", so the controls are made again,
    // disabled, and filled from the members. A typed price or remark is not in it, so typing does
    // not replace the controls.
    if (signature != m_shownSignature) {
        m_shownSignature = signature;
        if (m_shown) {
            m_shown->hide();
            // This can run inside a callback of a control that belongs to the old content, such as
            // the result choice. Deleting that content at once would destroy the control during
            // its own call, so it is hidden now and deleted later by the event loop.
            m_shown->deleteLater();
        }
        // Both pointers refer to the content just discarded. The builder sets the one that applies
        // again, and the code below uses m_frame to tell whether a form is shown.
        m_frame = nullptr;
        m_view = nullptr;
        m_showsForm = form;
        m_shown = form ? buildForm() : buildReadOnly();
        m_layout->addWidget(m_shown);
        m_shown->show();
        // The overlay sizes the dialog again for what it now shows.
        updateGeometry();
    }
    if (m_frame) {
        // Approving needs the options, so confirm stays off until they are there. Rejecting does
        // not need them: after a failed load it can still be confirmed, but while a load runs it
        // waits as well.
        const bool confirm = !(isApproving() && !options) && !optionsLoading;
        std::optional<QString> failure = m_controller ? m_controller->actionErrorMessage() : std::nullopt;
        // Hides the refusal of the last press once the draft no longer breaks that rule. If the
        // press was refused for a missing value and the user has since filled it in, refusalOf
        // gives another answer and the notice goes at the next rebuild. An error that differs from
        // the remembered refusal, such as a failed request, stays.
        if (failure && failure == m_pressedRefusal &&
            DesktopWorkerAuditController::refusalOf(draft()) != failure) {
            failure.reset();
        }
        m_frame->setErrorNotice(failure);
        m_frame->setBusy(busy, confirm, busy);
        // The tone is set on each pass because the same dialog serves both results; rejecting uses
        // the danger tone.
        m_frame->dialog()->setTone(isApproving() ? DesktopModalActionTone::Primary
                                                 : DesktopModalActionTone::Danger);
    }
}

// Makes the fields that just an approval needs and returns them in display order for the caller to
// add. Without options it returns a single widget instead, either an error with a retry or a
// loading state.
QList<QWidget *> DesktopWorkerAuditDialog::approvalFields(QVBoxLayout *)
{
    const DesktopFormLayout fields(true);
    const bool busy = m_controller && m_controller->isAuditing();
    const std::optional<DesktopWorkerAuditOptions> options =
        m_controller ? m_controller->options() : std::nullopt;
    QList<QWidget *> made;
    if (!options) {
        // Without options, anything but an error counts as loading, so the waiting state also
        // covers the time before a load has begun.
        if (m_controller && m_controller->hasOptionsError()) {
            auto *notice = new DesktopErrorNotice(
                m_controller->optionsErrorMessage().value_or(QStringLiteral("审核选项加载失败")));
            notice->setObjectName(QStringLiteral("desktop-worker-audit-options-error"));
            QPointer<DesktopWorkerAuditController> controller = m_controller;
            notice->setOnRetry([controller] {
                if (controller) {
                    // The outcome is read from the controller's options state, which is part of
                    // the signature, so the task's own failure needs no handling here.
                    ignoringFailure(controller->loadOptions());
                }
            });
            made.append(notice);
        } else {
            auto *loading = new DesktopStateView;
            loading->setObjectName(QStringLiteral("desktop-worker-audit-options-loading"));
            loading->setLoading(true);
            loading->setMessage(QStringLiteral("加载审核选项"));
            loading->setMinimumHeight(120);
            made.append(loading);
        }
        return made;
    }
    QPointer<DesktopWorkerAuditDialog> self(this);
    // One builder for the three code fields; the pointer to member says which code the select
    // starts from and writes to. The pick goes straight into the member without a rebuild, since
    // the select already shows it.
    const auto optionField = [&](const QString &label, const QString &name,
                                 const QList<DesktopWorkerAuditOption> &list,
                                 QString DesktopWorkerAuditDialog::*code) {
        DesktopOptionSelect<QString> *select = workerCodeSelect(
            name, QStringLiteral("请选择"), list, this->*code, [self, code](const QString &value) {
                if (self) {
                    // QPointer has no ->* operator, so the plain pointer is taken to apply the
                    // pointer to member.
                    self.data()->*code = value;
                }
            });
        select->setEnabled(!busy);
        made.append(fields.field(label, select, true));
    };
    optionField(QStringLiteral("默认工种"), QStringLiteral("desktop-worker-audit-work-type"),
                options->workTypes, &DesktopWorkerAuditDialog::m_workType);
    optionField(QStringLiteral("用工类型"), QStringLiteral("desktop-worker-audit-employment-type"),
                options->employmentTypes, &DesktopWorkerAuditDialog::m_employmentType);
    optionField(QStringLiteral("技能等级"), QStringLiteral("desktop-worker-audit-skill-level"),
                options->skillLevels, &DesktopWorkerAuditDialog::m_skillLevel);

    // The price is handled as text from the record through the stepper to the draft, so the dialog
    // adds no floating-point rounding of its own.
    DesktopNumberStepperOptions priceOptions;
    priceOptions.decimals = 2;
    priceOptions.step = QStringLiteral("1");
    DesktopFormLayout::Field<DesktopNumberStepper> price =
        fields.number(QStringLiteral("desktop-worker-audit-price"), QStringLiteral("默认班单价"), true,
                      priceOptions, [self](const QString &text) {
                          if (self) {
                              self->m_price = text;
                          }
                      });
    price.control->setText(m_price);
    price.control->setStepperEnabled(!busy);
    made.append(price.field);

    DesktopFormLayout::Field<DesktopSegmentSelect> scope =
        fields.choice(QStringLiteral("desktop-worker-audit-project-scope"), QStringLiteral("项目范围"), false,
                      {{QStringLiteral("all"), QStringLiteral("全部有效项目")},
                       {QStringLiteral("assigned"), QStringLiteral("指定项目")}},
                      [self](const QString &value) {
                          if (self) {
                              // Goes through chooseScope rather than writing the member, because
                              // the project select below has to appear or disappear with the
                              // scope.
                              self->chooseScope(value);
                          }
                      });
    scope.control->setValue(m_projectScopeType);
    scope.control->setSelectEnabled(!busy);
    made.append(scope.field);

    if (m_projectScopeType == QLatin1String("assigned")) {
        // The offered projects come first, then chosen ids that are no longer offered, so these
        // stay visible and can be removed. With p1 and p2 offered and p2 and p9 chosen, the list
        // is p1, p2, p9, and p9 reads as the unavailable-name placeholder.
        QStringList choices;
        for (const DesktopWorkerAuditProjectOption &project : options->projects) {
            choices.append(project.id);
        }
        for (const QString &id : std::as_const(m_projectIds)) {
            if (!choices.contains(id)) {
                choices.append(id);
            }
        }
        auto *projects = new DesktopMultiOptionSelect<QString>(
            [options](const QString &id) { return auditProjectName(options, id); });
        projects->setObjectName(QStringLiteral("desktop-worker-audit-projects"));
        projects->setHint(QStringLiteral("请选择可打卡项目"));
        projects->setSearchable(true);
        projects->setOptions(choices);
        projects->setSelected(m_projectIds);
        projects->setEnabled(!busy);
        projects->setOnChanged([self](const QList<QString> &ids) {
            if (self) {
                // The ids are cleaned up by setProjectIds, which then makes the controls again so
                // that the select shows the cleaned list.
                self->setProjectIds(ids);
            }
        });
        made.append(fields.field(QStringLiteral("指定项目"), projects, true, true));
    }
    DesktopTextCounter *remark =
        workerLimitedText(QStringLiteral("desktop-worker-audit-remark"), QStringLiteral("请输入审核备注"), 3,
                          300, m_remark, [self](const QString &text) {
                              if (self) {
                                  self->m_remark = text;
                              }
                          });
    // An edit made while the audit runs would not be in the draft already sent, so the box is
    // disabled like the other controls.
    remark->input()->setEnabled(!busy);
    made.append(fields.field(QStringLiteral("审核备注"), remark, false, true));
    return made;
}

// Makes the audit form from the dialog's members: the result choice, then either the approval
// fields or the reason for rejecting. It reads values and changes none, so it can be run again at
// any time without losing input.
QWidget *DesktopWorkerAuditDialog::buildForm()
{
    const DesktopFormLayout fields(true);
    const bool busy = m_controller && m_controller->isAuditing();
    QPointer<DesktopWorkerAuditDialog> self(this);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    DesktopFormLayout::Field<DesktopSegmentSelect> result =
        fields.choice(QStringLiteral("desktop-worker-audit-result"), QStringLiteral("审核状态"), true,
                      {{QStringLiteral("approved"), QStringLiteral("通过")},
                       {QStringLiteral("rejected"), QStringLiteral("驳回")}},
                      [self](const QString &value) {
                          if (self) {
                              // Goes through chooseResult because the fields below depend on the
                              // result.
                              self->chooseResult(value);
                          }
                      });
    result.control->setValue(m_auditStatus);
    result.control->setSelectEnabled(!busy);
    column->addWidget(result.field);
    if (isApproving()) {
        for (QWidget *field : approvalFields(column)) {
            column->addWidget(field);
        }
    } else {
        // The reason is kept in the same member as the approval's remark, so text already typed
        // carries over when the user switches the result. Here the field is marked as required.
        DesktopTextCounter *reason =
            workerLimitedText(QStringLiteral("desktop-worker-audit-reason"), QStringLiteral("请输入驳回原因"),
                              3, 300, m_remark, [self](const QString &text) {
                                  if (self) {
                                      self->m_remark = text;
                                  }
                              });
        reason->input()->setEnabled(!busy);
        column->addWidget(fields.field(QStringLiteral("驳回原因"), reason, true, true));
    }

    DesktopFormFrameSpec spec =
        workerDialogSpec(QStringLiteral("desktop-worker-audit"), QStringLiteral("进厂审核"), 640,
                         QStringLiteral("确认审核"), form, self);
    // Made without a parent; the addWidget call in rebuild gives it one.
    m_frame = new DesktopFormFrame(std::move(spec));
    return m_frame;
}

// Makes the view for a record that cannot be audited now. It reads the current record and not the
// dialog's edited members, so choices that were never sent do not appear as if they had been
// saved.
QWidget *DesktopWorkerAuditDialog::buildReadOnly()
{
    const DesktopWorkerAuditMember member = currentMember();
    const std::optional<DesktopWorkerAuditOptions> options =
        m_controller ? m_controller->options() : std::nullopt;
    const DesktopFormLayout fields(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *tagBox = new QWidget;
    auto *tagLayout = new QHBoxLayout(tagBox);
    tagLayout->setContentsMargins(0, 0, 0, 0);
    tagLayout->addWidget(workerAuditStatusTag(member.auditStatus));
    tagLayout->addStretch();
    column->addWidget(fields.field(QStringLiteral("进厂状态"), tagBox, false));
    // A blank code shows "暂无". While the options are missing the list is empty, so a code that is
    // set shows as the code itself.
    const auto optionLine = [&](const QString &label, const QString &name,
                                const QList<DesktopWorkerAuditOption> &list,
                                const std::optional<QString> &code) {
        const QString text = auditOptionLabel(list, code);
        auto *value = new DesktopReadonlyInput(text.isEmpty() ? QStringLiteral("暂无") : text, QString());
        value->setObjectName(name);
        value->setEnabled(false);
        column->addWidget(fields.field(label, value, false));
    };
    optionLine(QStringLiteral("默认工种"), QStringLiteral("desktop-worker-audit-readonly-work-type"),
               options ? options->workTypes : QList<DesktopWorkerAuditOption>(), member.workType);
    optionLine(QStringLiteral("用工类型"), QStringLiteral("desktop-worker-audit-readonly-employment-type"),
               options ? options->employmentTypes : QList<DesktopWorkerAuditOption>(), member.employmentType);
    optionLine(QStringLiteral("技能等级"), QStringLiteral("desktop-worker-audit-readonly-skill-level"),
               options ? options->skillLevels : QList<DesktopWorkerAuditOption>(), member.skillLevel);
    const QString price = member.normalUnitPrice.value_or(QString());
    column->addWidget(fields
                          .readonly(QStringLiteral("desktop-worker-audit-readonly-price"),
                                    QStringLiteral("默认班单价"), false,
                                    price.isEmpty() ? QStringLiteral("-") : price, QString(), true)
                          .field);
    // A missing scope counts as "all", as in the constructor, so form and view agree on the same
    // record.
    const QString scopeCode = member.projectScopeType.value_or(QStringLiteral("all"));
    auto *scope = new DesktopSegmentSelect({{QStringLiteral("all"), QStringLiteral("全部有效项目")},
                                            {QStringLiteral("assigned"), QStringLiteral("指定项目")}});
    scope->setObjectName(QStringLiteral("desktop-worker-audit-readonly-scope"));
    scope->setValue(scopeCode);
    scope->setSelectEnabled(false);
    column->addWidget(fields.field(QStringLiteral("项目范围"), scope, false));
    if (scopeCode == QLatin1String("assigned")) {
        auto *projects = new DesktopMultiOptionSelect<QString>(
            [options](const QString &id) { return auditProjectName(options, id); });
        projects->setObjectName(QStringLiteral("desktop-worker-audit-readonly-projects"));
        // Just the record's own projects are offered, and all of them are selected: the control is
        // disabled, so other choices would serve no purpose.
        projects->setOptions(member.projectIds);
        projects->setSelected(member.projectIds);
        projects->setEnabled(false);
        auto *box = new QWidget;
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(4);
        boxLayout->addWidget(projects);
        // The count comes from the record's ids, not from the names found, so three ids give "已选择
        // 3 个项目" even when a name is unavailable.
        boxLayout->addWidget(auditDialogLine(
            QStringLiteral("desktop-worker-audit-readonly-projects-summary"),
            QStringLiteral("已选择 ") + QString::number(member.projectIds.size()) + QStringLiteral(" 个项目"),
            DesktopPalette::secondaryText));
        column->addWidget(fields.field(QStringLiteral("指定项目"), box, false, true));
    }
    column->addWidget(fields
                          .readonly(QStringLiteral("desktop-worker-audit-readonly-remark"),
                                    QStringLiteral("审核备注"), false, member.auditRemark.value_or(QString()),
                                    QString(), true, true)
                          .field);
    // There is no reason for a record that was found in a settled list, and the line is then left
    // out instead of standing empty.
    if (const std::optional<QString> reason = readOnlyReason()) {
        column->addWidget(auditDialogLine(QStringLiteral("desktop-worker-audit-readonly-reason"), *reason,
                                          DesktopPalette::secondaryText));
    }

    // Read-only: one "关闭" and nothing to confirm.
    m_view = new DesktopModalDialog(QStringLiteral("查看进厂记录"), DesktopModalPresentation::Form);
    m_view->setObjectName(QStringLiteral("desktop-worker-audit-view"));
    m_view->setDialogWidth(640);
    m_view->setContent(content);
    m_view->setConfirmLabel(QStringLiteral("关闭"));
    m_view->cancelButton()->hide();
    QPointer<DesktopModalRoute> route = m_route;
    // Shared by both callbacks, as confirming and cancelling mean the same here. It holds the
    // route weakly and passes no result, so the opener does not take a mere look for a finished
    // audit.
    const auto close = [route] {
        if (route && route->isOpen()) {
            route->close();
        }
    };
    m_view->setOnConfirm(close);
    m_view->setOnCancel(close);
    return m_view;
}

// Checks everything again when confirm is pressed, since the right, the list or the status may
// have changed after the form was built. A running audit blocks a second one.
void DesktopWorkerAuditDialog::submit()
{
    if (!canAuditNow() || !m_controller || m_controller->isAuditing()) {
        return;
    }
    DesktopWorkerAuditDraft made = draft();
    // Must be set before runSubmit: the coroutine starts at once, and an error reported during
    // that call can reach rebuild, which compares it with this value. A draft that meets the rules
    // stores nothing here and so clears the refusal of an earlier press.
    m_pressedRefusal = DesktopWorkerAuditController::refusalOf(made);
    // The returned task is not kept; a QCoro coroutine goes on running without it.
    runSubmit(this, std::move(made));
}

// Turns the members into what is sent. A rejection carries just the member, the result and the
// remark; the approval values are left out even if they were filled in before the user switched.
// Rebuild uses the same draft to test the remembered refusal.
DesktopWorkerAuditDraft DesktopWorkerAuditDialog::draft() const
{
    DesktopWorkerAuditDraft draft;
    draft.memberId = m_member.memberId;
    draft.auditStatus = m_auditStatus;
    if (isApproving()) {
        draft.workType = m_workType;
        draft.employmentType = m_employmentType;
        draft.skillLevel = m_skillLevel;
        draft.normalUnitPrice = m_price;
        draft.projectScopeType = m_projectScopeType;
        draft.projectIds = m_projectIds;
    }
    draft.auditRemark = m_remark;
    return draft;
}

// Static, with a weak pointer to the dialog, because the dialog may be destroyed while the audit
// is awaited; a member coroutine would then go on with a dangling `this`.
QCoro::Task<void> DesktopWorkerAuditDialog::runSubmit(QPointer<DesktopWorkerAuditDialog> self,
                                                      DesktopWorkerAuditDraft draft)
{
    // This runs before the first suspension, while the dialog that called it still exists, so self
    // needs no test yet. The controller is copied out so that the call does not go through the
    // dialog.
    QPointer<DesktopWorkerAuditController> controller = self->m_controller;
    if (!controller) {
        co_return;
    }
    const bool done = co_await controller->audit(std::move(draft));
    // After the wait the dialog or its route may be gone or closed, and there is then nothing left
    // to close. After a failure the dialog stays open with the values in place, and rebuild shows
    // the controller's error.
    if (!done || !self || !self->m_route || !self->m_route->isOpen()) {
        co_return;
    }
    // Shown before the route is closed, because the toast is given the dialog as its context and
    // closing may take the dialog away.
    DesktopToast::showSuccess(self, QStringLiteral("审核完成"));
    self->m_route->closeWith(true);
}

// ---- the leave dialog ----

DesktopWorkerLeaveDialog::DesktopWorkerLeaveDialog(DesktopWorkerProfileController *controller,
                                                   DesktopWorkerProfile profile,
                                                   std::function<bool()> canLeave,
                                                   ManagementPermissionContext *permissions,
                                                   DesktopModalRoute *route, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_profile(std::move(profile))
    , m_canLeave(std::move(canLeave))
    , m_permissions(permissions)
    , m_route(route)
{
    // The form is built here once and kept; later changes just go through refresh. Unlike the
    // audit dialog it has a single shape, so it needs no signature.
    setObjectName(QStringLiteral("desktop-worker-leave-dialog-host"));
    const DesktopFormLayout fields(true);
    QPointer<DesktopWorkerLeaveDialog> self(this);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel *banner = auditDialogLine(QStringLiteral("desktop-worker-leave-warning"),
                                     QStringLiteral("离场后将释放该工人的工厂占用，工人可申请进入其他工厂。"),
                                     DesktopPalette::warning);
    banner->setAttribute(Qt::WA_StyledBackground, true);
    // The selector is the banner's object name, which limits the style to this label. If the name
    // set above changes, the selector has to change with it or the background is lost.
    banner->setStyleSheet(
        QStringLiteral("#desktop-worker-leave-warning { background: #fdf6ec; border-radius: 4px; "
                       "padding: 8px 12px; }"));
    column->addWidget(banner);
    column->addWidget(fields
                          .readonly(QStringLiteral("desktop-worker-leave-name"), QStringLiteral("工人姓名"),
                                    false, m_profile.workerName, QStringLiteral("待填写"), true)
                          .field);
    // The reason starts empty, as it belongs to this leave and not to the stored profile, and may
    // have up to 500 characters.
    m_reasonBox = workerLimitedText(QStringLiteral("desktop-worker-profile-leave-reason"),
                                    QStringLiteral("请填写撤场、合同结束或其他离场原因"), 4, 500, QString(),
                                    [self](const QString &text) {
                                        if (self) {
                                            self->m_reason = text;
                                            // Each edit reads the error and the right to confirm
                                            // again; the box being typed in is kept.
                                            self->refresh();
                                        }
                                    });
    column->addWidget(fields.field(QStringLiteral("离场原因"), m_reasonBox, true, true));
    m_error = auditDialogLine(QStringLiteral("desktop-worker-leave-error"), QString(), DesktopPalette::error);
    // Hidden until refresh finds an error, so that an empty line takes no room in the form.
    m_error->hide();
    column->addWidget(m_error);

    DesktopFormFrameSpec spec =
        workerDialogSpec(QStringLiteral("desktop-worker-leave"), QStringLiteral("办理工人离场"), 560,
                         QStringLiteral("确认离场"), form, self);
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
    m_frame->dialog()->setTone(DesktopModalActionTone::Danger);
    // Comes last because refresh uses the error label and the frame without testing them; both
    // must exist before the first change can arrive.
    followWorkerChanges(this, {m_controller.data(), m_permissions.data()}, [this] { refresh(); });
    refresh();
}

DesktopWorkerLeaveDialog::~DesktopWorkerLeaveDialog() = default;

// The input inside the counter, or null when there is no counter, so callers have to test it.
DesktopTextInput *DesktopWorkerLeaveDialog::reasonInput() const
{
    return m_reasonBox ? m_reasonBox->input() : nullptr;
}

// The right to process leaves alone is not enough: the controller must also allow this profile to
// be edited now. A missing callback or controller counts as no.
bool DesktopWorkerLeaveDialog::mayConfirm() const
{
    return m_canLeave && m_canLeave() && m_controller && m_controller->canEditProfile(m_profile.memberId);
}

// Updates the existing controls from the controller's state. Nothing is made again, so the typed
// reason survives both a failed attempt and a permission change.
void DesktopWorkerLeaveDialog::refresh()
{
    const bool busy = m_controller && m_controller->isSaving();
    const std::optional<QString> error = m_controller ? m_controller->actionErrorMessage() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    // A missing error and an empty one both hide the line.
    m_error->setVisible(error && !error->isEmpty());
    if (m_reasonBox && m_reasonBox->input()) {
        // The reason is locked while the request runs and opens again afterwards, so after a
        // failure the user can correct it and confirm once more.
        m_reasonBox->input()->setEnabled(!busy);
    }
    m_frame->setBusy(busy, mayConfirm(), false);
}

// Repeats the check behind the confirm button, since the right may have gone after it was last
// refreshed, and stops a second request while one is being saved.
void DesktopWorkerLeaveDialog::submit()
{
    if (!mayConfirm() || (m_controller && m_controller->isSaving())) {
        return;
    }
    DesktopWorkerLeaveDraft draft;
    draft.memberId = m_profile.memberId;
    // The box is the first source, so what is sent is what the user sees; the member copy serves
    // when there is no input to ask.
    draft.leaveReason = reasonInput() ? reasonInput()->text() : m_reason;
    runSubmit(this, std::move(draft));
}

// Works like the audit's coroutine: static and weakly bound, so that closing the dialog during the
// request leaves no dangling pointer behind.
QCoro::Task<void> DesktopWorkerLeaveDialog::runSubmit(QPointer<DesktopWorkerLeaveDialog> self,
                                                      DesktopWorkerLeaveDraft draft)
{
    QPointer<DesktopWorkerProfileController> controller = self->m_controller;
    if (!controller) {
        co_return;
    }
    const bool done = co_await controller->leave(std::move(draft));
    // Failure leaves the dialog open, with the error shown by refresh. If the user closed it
    // during the wait, a success brings neither a toast nor a second close.
    if (!done || !self || !self->m_route || !self->m_route->isOpen()) {
        co_return;
    }
    DesktopToast::showSuccess(self, QStringLiteral("已办理离场"));
    // The true result tells whoever opened the route that the worker has left, as opposed to a
    // plain close by cancelling.
    self->m_route->closeWith(true);
}
