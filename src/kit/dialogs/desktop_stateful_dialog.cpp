#include "kit/dialogs/desktop_stateful_dialog.h"

#include "kit/feedback/desktop_state_stack.h"

#include <QtWidgets/QVBoxLayout>

DesktopStatefulDialog::DesktopStatefulDialog(const QString &title, QWidget *body, QWidget *parent)
    : QWidget(parent)
    , m_dialog(new DesktopModalDialog(title, DesktopModalPresentation::Form))
    , m_states(new DesktopStateStack(body))
{
    m_dialog->setContent(m_states);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_dialog);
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

bool DesktopStatefulDialog::isShowingBody() const
{
    return m_states->isShowingBody();
}
