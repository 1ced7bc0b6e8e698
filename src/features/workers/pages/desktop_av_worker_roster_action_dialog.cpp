/*
 * Asks the user to confirm one roster action and passes the confirmed action to the controller.
 * The constructor puts the question and, for a leave or a restriction, a reason input into a form
 * frame, then connects to the controller. After that, refresh() copies the controller's busy state
 * and error into the frame on every change. A confirm runs through submit(), which checks the
 * reason, into the coroutine runSubmit(), which awaits the controller and closes the route on
 * success.
 */
#include "features/workers/pages/desktop_av_worker_roster_action_dialog.h"

#include "features/workers/av_worker_roster_controller.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_text_input.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

DesktopAvWorkerRosterActionDialog::DesktopAvWorkerRosterActionDialog(
    AvWorkerRosterController *controller, DesktopFeatureAction action, QList<AvWorkerRoster> rosters,
    QString verb, bool restricted, DesktopModalRoute *route, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_action(action)
    , m_rosters(std::move(rosters))
    , m_verb(std::move(verb))
    , m_restricted(restricted)
    , m_route(route)
{
    setObjectName(QStringLiteral("desktop-av-worker-roster-action"));
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The question names the first roster, and an empty list gives an empty name. With the name A
    // and the verb 离场 it reads 确认办理“A”离场吗？.
    const QString name = m_rosters.isEmpty() ? QString() : m_rosters.first().member.workerNameSnapshot;
    auto *question = new QLabel(action == DesktopFeatureAction::delete_
                                    ? QStringLiteral("仅无打卡记录且非在场的工人可删除，确认继续吗？")
                                    : QStringLiteral("确认办理“") + name + QStringLiteral("”") + m_verb +
                                          QStringLiteral("吗？"));
    question->setObjectName(QStringLiteral("desktop-av-worker-roster-action-question"));
    // A name that contains markup characters is shown as typed instead of being read as rich text.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    layout->addWidget(question);
    if (action == DesktopFeatureAction::leave || action == DesktopFeatureAction::restrict) {
        const DesktopFormLayout fields(true);
        const QString label = m_verb + QStringLiteral("原因");
        // Typing removes the error that submit() set, without a full refresh().
        DesktopFormLayout::Field<DesktopTextInput> reason = fields.text(
            QStringLiteral("desktop-av-worker-roster-reason"), label, QStringLiteral("请输入") + label,
            action == DesktopFeatureAction::leave,
            [this](const QString &) {
                if (!m_reasonError.isEmpty()) {
                    m_reasonError.clear();
                    m_reasonField->setError(QString());
                }
            },
            3, true);
        m_reason = reason.control;
        m_reasonField = reason.field;
        layout->addWidget(m_reasonField);
    }

    DesktopFormFrameSpec spec;
    spec.asDialog = true;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("desktop-av-worker-roster-action"));
    spec.dialogTitle = QStringLiteral("确认") + m_verb;
    spec.dialogWidth = 480;
    spec.confirmLabel = m_verb;
    spec.successInDialog = false;
    spec.form = form;
    spec.onSubmit = [this] { submit(); };
    spec.onCancel = [this] {
        // While a write runs, cancelling does nothing, so the dialog is still there to show the
        // outcome.
        if (m_route && m_route->isOpen() && !(m_controller && m_controller->isWriting())) {
            m_route->close();
        }
    };
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
    if (action == DesktopFeatureAction::delete_ || action == DesktopFeatureAction::leave) {
        m_frame->dialog()->setTone(DesktopModalActionTone::Danger);
    }
    // Connected after the frame is built, because controllerChanged() ends in refresh(), which
    // uses m_frame.
    connect(m_controller, &ChangeNotifier::changed, this,
            &DesktopAvWorkerRosterActionDialog::controllerChanged);
    refresh();
}

DesktopAvWorkerRosterActionDialog::~DesktopAvWorkerRosterActionDialog()
{
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
    if (m_reason) {
        m_reason->setText(QString());
    }
}

void DesktopAvWorkerRosterActionDialog::refresh()
{
    if (!m_controller) {
        return;
    }
    const bool busy = m_controller->isWriting();
    m_frame->setErrorNotice(m_controller->actionError());
    m_frame->setBusy(busy, m_controller->can(m_action), false);
    if (m_reason) {
        m_reason->setEnabled(!busy);
        m_reasonField->setError(m_reasonError);
    }
}

void DesktopAvWorkerRosterActionDialog::controllerChanged()
{
    // If the right goes during a write, the close waits for a later notification that finds the
    // write finished. m_closing keeps further notifications from queuing a second close.
    if (m_controller && !m_controller->can(m_action) && !m_controller->isWriting() && !m_closing) {
        m_closing = true;
        QPointer<DesktopModalRoute> route = m_route;
        // Never inside the notification: right after it.
        QTimer::singleShot(0, this, [route] {
            if (route && route->isOpen()) {
                route->close();
            }
        });
    }
    refresh();
}

void DesktopAvWorkerRosterActionDialog::submit()
{
    if (!m_controller || m_controller->isWriting()) {
        return;
    }
    // Actions without a reason input pass an empty reason on.
    const QString reason = m_reason ? m_reason->text() : QString();
    // A reason of blanks counts as missing: three spaces trim to nothing and set the error. An
    // accepted reason is passed on untrimmed.
    if (m_action == DesktopFeatureAction::leave && reason.trimmed().isEmpty()) {
        m_reasonError = QStringLiteral("请输入离场原因");
        refresh();
        return;
    }
    runSubmit(this, reason);
}

// submit() does not wait for this task; it resumes by itself when the controller answers.
QCoro::Task<void>
DesktopAvWorkerRosterActionDialog::runSubmit(QPointer<DesktopAvWorkerRosterActionDialog> self, QString reason)
{
    QPointer<AvWorkerRosterController> controller = self->m_controller;
    const bool done =
        co_await controller->act(self->m_action, self->m_rosters, std::move(reason), self->m_restricted);
    // The dialog may have been destroyed during the co_await, so self is tested before its members
    // are read. A refused action leaves the dialog open for another try.
    if (done && self && self->m_route && self->m_route->isOpen()) {
        self->m_route->closeWith(true);
    }
}
