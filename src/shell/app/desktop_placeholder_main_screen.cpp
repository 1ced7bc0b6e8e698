/*
 * Builds a minimal main screen with a title, the scope's domain and tenant, and a button that
 * signs out through the function passed in the arguments. A press starts a coroutine that marks
 * the button busy, awaits that function and, if the screen still exists, frees the button and
 * reports a failure. The flag m_signingOut spans that wait and turns away a second press.
 */
#include "shell/app/desktop_placeholder_main_screen.h"

#include "core/errors.h"
#include "core/session/session_realm.h"
#include "kit/desktop_button.h"
#include "kit/desktop_palette.h"
#include "kit/desktop_panel.h"
#include "kit/desktop_theme_fonts.h"
#include "kit/desktop_toast.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

DesktopPlaceholderMainScreen::DesktopPlaceholderMainScreen(DesktopMainScreenArguments arguments,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
    , m_signOut(new DesktopButton(QStringLiteral("退出登录"), DesktopButton::Variant::Outlined))
{
    setObjectName(QStringLiteral("desktop-shell-page"));
    setAutoFillBackground(true);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("工作台"));
    title->setObjectName(QStringLiteral("desktop-shell-title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(DesktopThemeFonts::font(22, QFont::DemiBold));
    column->addWidget(title);
    const ManagementDomainScope &scope = m_arguments.scope;
    const QString domain = businessDomainCode(scope.businessDomain());
    // Both values go into one arg() call, so a "%2" inside the domain text is not taken for a
    // placeholder. Without a tenant the second value is blank.
    auto *detail = new QLabel(
        QStringLiteral("业务类型：%1  租户：%2").arg(domain, scope.tenantId().value_or(QString())));
    detail->setObjectName(QStringLiteral("desktop-shell-scope"));
    // QLabel would otherwise detect markup by itself and render angle brackets in an id instead of
    // showing them.
    detail->setTextFormat(Qt::PlainText);
    detail->setFont(DesktopThemeFonts::font(14));
    column->addWidget(detail);
    m_signOut->setObjectName(QStringLiteral("desktop-shell-sign-out"));
    m_signOut->setOnPressed([this] {
        // With an empty signOut function a press does nothing.
        if (!m_signingOut && m_arguments.signOut) {
            signOut(QPointer(this), m_arguments.signOut);
        }
    });
    column->addWidget(m_signOut, 0, Qt::AlignLeft);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new DesktopPanel(body), 0, Qt::AlignTop);
    layout->addStretch(1);
}

DesktopPlaceholderMainScreen::~DesktopPlaceholderMainScreen() = default;

// Static, with the screen behind a QPointer and the function taken by value: both live in the
// coroutine's frame, so they outlast a screen deleted during the wait.
QCoro::Task<void> DesktopPlaceholderMainScreen::signOut(QPointer<DesktopPlaceholderMainScreen> self,
                                                        std::function<QCoro::Task<void>()> operation)
{
    self->m_signingOut = true;
    self->m_signOut->setBusy(true);
    QString failure;
    try {
        co_await operation();
    } catch (...) {
        failure = AppError::messageOf(std::current_exception());
    }
    // A successful sign-out replaces this screen before it resumes.
    if (!self) {
        co_return;
    }
    self->m_signingOut = false;
    self->m_signOut->setBusy(false);
    // The text doubles as the failure flag, so a failure with an empty message shows no toast.
    if (!failure.isEmpty()) {
        DesktopToast::showError(self, failure);
    }
}

DesktopMainScreenFactory defaultDesktopMainScreenFactory()
{
    return [](const DesktopMainScreenArguments &arguments) -> QWidget * {
        return new DesktopPlaceholderMainScreen(arguments);
    };
}
