/*
 * Assembles the form controllers of the av domain. Each create function makes one transport from
 * the shell state and the given right, builds the repository on it and gives the same transport to
 * the uploader, so reads, saves and uploads of one form share it. The tenant's capabilities travel
 * as callables, both to the repository and to the controller's options, and are asked when needed.
 * The controllers are returned without a parent, so the caller has to take ownership.
 */
#include "features/payments/shell/desktop_av_payment_form_controllers.h"

#include "core/profile/desktop_user_profile_controller.h"
#include "features/payments/av_general_payment_form_repository.h"
#include "features/payments/av_project_payment_form_repository.h"
#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/general_payment_controller.h"
#include "features/payments/project_payment_controller.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/shell/desktop_av_project_form_transport.h"
#include "shell/main/desktop_shell_state.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

namespace {

// The av form's applicant: the form's right first, then the shell's own profile (no department id,
// so the default department is found by its name).
QCoro::Task<ProfileVo> avPaymentProfile(std::shared_ptr<AvProjectFormTransport> transport,
                                        QPointer<DesktopShellState> shell)
{
    // Comes before the shell is read, so a throw here fails the task and no profile is returned.
    transport->authorize();
    ProfileVo profile;
    // No own profile results when the shell is gone, when it has no profile controller, or when
    // that controller holds none. The task then still succeeds, with a default ProfileVo.
    const std::optional<DesktopUserProfile> own =
        shell && shell->userProfile() ? shell->userProfile()->profile() : std::nullopt;
    if (own) {
        ProfileUserVo user;
        user.userId = own->userId;
        user.userName = own->userName;
        user.nickName = own->displayName;
        user.deptName = own->deptName;
        profile.user = user;
    }
    co_return profile;
}

// Binds the name now and asks later: each call of the result asks the capability again, so a
// changed answer is noticed while the form is open. With "remark_optional" the result answers what
// capability("remark_optional") answers at that moment, and an exception from it passes through.
std::function<bool()> capabilityCheck(const DesktopAvPaymentCapability &capability, const QString &name)
{
    return [capability, name] { return capability(name); };
}

} // namespace

DesktopProjectPaymentController *createAvProjectPaymentController(DesktopShellState &state,
                                                                  std::function<bool()> check, bool editing,
                                                                  DesktopAvPaymentCapability capability)
{
    std::shared_ptr<AvProjectFormTransport> transport =
        desktopAvProjectFormTransport(state, std::move(check), editing);
    const QString attachmentOptional = QStringLiteral("attachment_optional");
    const QString remarkOptional = QStringLiteral("remark_optional");
    // The repository gets checks for the same two names as the options below, so both sides agree
    // on what may be left out.
    auto repository = std::make_shared<AvProjectPaymentFormRepository>(
        transport, capabilityCheck(capability, attachmentOptional),
        capabilityCheck(capability, remarkOptional));
    DesktopProjectPaymentControllerOptions options;
    options.attachmentOptional = capabilityCheck(capability, attachmentOptional);
    options.remarkOptional = capabilityCheck(capability, remarkOptional);
    options.methodPolicyByValue = true;
    // The profile is loaded later, perhaps after the shell is gone, so the shell is held weakly
    // while the transport is kept alive by the loader.
    QPointer<DesktopShellState> shell(&state);
    options.loadProfile = [transport, shell] { return avPaymentProfile(transport, shell); };
    options.attachmentUploader = avFormUploader(transport);
    return new DesktopProjectPaymentController(new ProjectPaymentController(repository), std::move(options));
}

// Unlike the project payment, this form has no remark capability and sets no profile loader.
DesktopGeneralPaymentController *createAvGeneralPaymentController(DesktopShellState &state,
                                                                  std::function<bool()> check, bool editing,
                                                                  DesktopAvPaymentCapability capability)
{
    std::shared_ptr<AvProjectFormTransport> transport =
        desktopAvProjectFormTransport(state, std::move(check), editing);
    const QString attachmentOptional = QStringLiteral("attachment_optional");
    auto repository = std::make_shared<AvGeneralPaymentFormRepository>(
        transport, capabilityCheck(capability, attachmentOptional));
    DesktopGeneralPaymentControllerOptions options;
    options.attachmentOptional = capabilityCheck(capability, attachmentOptional);
    options.methodPolicyByValue = true;
    options.attachmentUploader = avFormUploader(transport);
    // The av fee types and methods keep their reserve-fund labels: the dictionary filter drops the code.
    return new DesktopGeneralPaymentController(new GeneralPaymentController(repository, false),
                                               std::move(options));
}
