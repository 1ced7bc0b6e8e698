/*
 * Joins a modal form frame and a state stack into one widget: the stack is the frame's content and
 * switches between body, loading view and failure. The show methods pass straight on to the stack,
 * and showState picks one of them from a load's state.
 */
#include "kit/dialogs/desktop_stateful_dialog.h"

#include <QtWidgets/QVBoxLayout>

DesktopStatefulDialog::DesktopStatefulDialog(const QString &title, QWidget *body, DesktopStateSizing sizing,
                                             QWidget *parent)
    : QWidget(parent)
    , m_dialog(new DesktopModalDialog(title, DesktopModalPresentation::Form))
    , m_states(new DesktopStateStack(body, sizing))
{
    m_dialog->setContent(m_states);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The dialog was created without a parent; adding it to this layout makes it a child that is
    // destroyed with this widget.
    outer->addWidget(m_dialog);
    m_dialog->castShadowFrom(this);
}

DesktopStateView *DesktopStatefulDialog::stateView() const
{
    return m_states->stateView();
}

void DesktopStatefulDialog::showBody()
{
    m_states->showBody();
}

void DesktopStatefulDialog::showLoading(const QString &text)
{
    m_states->showLoading(text);
}

void DesktopStatefulDialog::showFailure(const QString &message, std::function<void()> retry)
{
    m_states->showFailure(message, std::move(retry));
}

void DesktopStatefulDialog::showState(bool loading, const std::optional<QString> &failure,
                                      std::function<void()> retry, const QString &loadingText)
{
    // Loading is tested first, so a retry hides the failure still stored from the last attempt.
    if (loading) {
        showLoading(loadingText);
    } else if (failure) {
        showFailure(*failure, std::move(retry));
    } else {
        showBody();
    }
}

bool DesktopStatefulDialog::isShowingBody() const
{
    return m_states->isShowingBody();
}
