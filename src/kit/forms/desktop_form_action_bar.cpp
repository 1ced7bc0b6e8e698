/*
 * Holds a form's cancel and submit buttons and passes its busy flag on to the workspace scope
 * around it. setBusy updates the buttons at once but only schedules the report; reportBusy runs on
 * a later turn, looks up the scope, and calls its busy callback if the flag differs from the last
 * one reported. Entering another parent or being shown schedules the same path.
 */
#include "kit/forms/desktop_form_action_bar.h"

#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

DesktopFormActionBar::DesktopFormActionBar(const QString &submitLabel, QWidget *parent)
    : QWidget(parent)
    , m_cancel(new DesktopButton(QStringLiteral("取消"), DesktopButton::Variant::Outlined, this))
    , m_submit(new DesktopButton(submitLabel, DesktopButton::Variant::Filled, this))
{
    setObjectName(QStringLiteral("desktop-form-action-bar"));
    setFixedHeight(64);
    m_cancel->setObjectName(QStringLiteral("desktop-form-cancel"));
    m_submit->setObjectName(QStringLiteral("desktop-form-submit"));
    m_submit->setMinimumButtonSize(QSize(104, 32));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(12);
    // The leading stretch takes the spare width and pushes both buttons to the trailing edge.
    layout->addStretch();
    layout->addWidget(m_cancel);
    layout->addWidget(m_submit);
    // The bar is usually placed into its page in the same turn it is made; the first report, made
    // always, goes to the scope it then stands in.
    scheduleBusyReport();
}

DesktopFormActionBar::~DesktopFormActionBar()
{
    // An unset optional does not equal true, so a bar that never reported stays silent. The
    // callback is the copy kept by the last takeScope; no scope is looked up during destruction.
    if (m_lastReported == true && m_busyCallback) {
        m_busyCallback(false);
    }
}

void DesktopFormActionBar::setSubmitLabel(const QString &label)
{
    m_submit->setText(label);
    m_submit->setAccessibleName(label);
    m_submit->updateGeometry();
}

void DesktopFormActionBar::setOnSubmit(std::function<void()> action)
{
    m_submit->setOnPressed(std::move(action));
}

void DesktopFormActionBar::setCancelLabel(const QString &label)
{
    m_cancel->setText(label);
    m_cancel->setAccessibleName(label);
    m_cancel->updateGeometry();
}

void DesktopFormActionBar::setOnCancel(std::function<void()> action)
{
    m_cancel->setOnPressed(std::move(action));
}

void DesktopFormActionBar::setBusy(bool busy)
{
    if (m_busy == busy) {
        return;
    }
    m_busy = busy;
    refreshButtons();
    scheduleBusyReport();
}

void DesktopFormActionBar::setCanSubmit(bool canSubmit)
{
    m_canSubmit = canSubmit;
    refreshButtons();
}

void DesktopFormActionBar::refreshButtons()
{
    // Cancel is made inactive while busy, whereas submit gets its two states separately: setBusy
    // shows the ring, and m_canSubmit still holds when the work ends.
    m_cancel->setActive(!m_busy);
    m_submit->setActive(m_canSubmit);
    m_submit->setBusy(m_busy);
}

bool DesktopFormActionBar::event(QEvent *event)
{
    // The scope is found through the parents, so it can change when the bar is placed or its page
    // is shown. A repeated show in the same scope after a first report schedules nothing.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        if (m_scope != DesktopWorkspaceEditScope::maybeOf(this) || !m_lastReported) {
            scheduleBusyReport();
        }
    }
    return QWidget::event(event);
}

void DesktopFormActionBar::takeScope()
{
    DesktopWorkspaceEditScope *scope = DesktopWorkspaceEditScope::maybeOf(this);
    if (scope != m_scope) {
        if (m_scope) {
            // The former scope's signal is cut, or its replaced callbacks would still trigger
            // reports from a bar that has left it.
            disconnect(m_scope, nullptr, this, nullptr);
        }
        m_scope = scope;
        if (scope) {
            // The callback is held as a copy, so it has to be fetched again when the scope gets
            // new ones.
            connect(scope, &DesktopWorkspaceEditScope::callbacksReplaced, this, [this] {
                m_busyCallback = m_scope ? m_scope->onBusy() : nullptr;
                scheduleBusyReport();
            });
        }
    }
    m_busyCallback = scope ? scope->onBusy() : nullptr;
}

void DesktopFormActionBar::scheduleBusyReport()
{
    // Several changes in one turn share one report, which reads the flag when it runs. If false
    // was last reported, setBusy(true) followed by setBusy(false) in the same turn calls nothing.
    if (m_reportScheduled) {
        return;
    }
    m_reportScheduled = true;
    // With the bar as its context, the timer's call is dropped if the bar is destroyed first.
    QTimer::singleShot(0, this, &DesktopFormActionBar::reportBusy);
}

void DesktopFormActionBar::reportBusy()
{
    // Cleared before the callback runs, so that a setBusy made from within it can schedule a
    // further report.
    m_reportScheduled = false;
    takeScope();
    if (m_lastReported == m_busy) {
        return;
    }
    m_lastReported = m_busy;
    if (m_busyCallback) {
        m_busyCallback(m_busy);
    }
}

void DesktopFormActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesktopPalette::white);
    // A soft shade along the top edge stands for the shadow the bar casts upwards.
    QLinearGradient shade(0, 0, 0, 6);
    QColor dark = DesktopPalette::slate;
    dark.setAlphaF(0.05f);
    shade.setColorAt(0, dark);
    shade.setColorAt(1, Qt::transparent);
    // The shade fills rows 1 to 6, leaving row 0 to the border line drawn next.
    painter.fillRect(QRect(0, 1, width(), 6), shade);
    painter.fillRect(QRect(0, 0, width(), 1), DesktopPalette::border);
}
