/*
 * Builds the delete dialog and wires its confirmation to the current right and to the delete
 * itself. The right is checked when the dialog is built, on each permission change and once more
 * on confirming. The callbacks hold copies of the functions instead of `this`, so the question may
 * be gone while its dialog is still open. `mayDelete` must be set, as it is called during the
 * build.
 */
#include "kit/base_data/desktop_base_data_delete_question.h"

#include "core/change_notifier.h"
#include "kit/base_data/desktop_base_data_form_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/list/desktop_list_question.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

DesktopModalDialog *DesktopBaseDataDeleteQuestion::build(DesktopModalRoute *route) const
{
    DesktopModalDialog *dialog = DesktopListQuestion::dialog(title, DesktopModalPresentation::Form,
                                                             name + QStringLiteral("-delete-dialog"), route);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *text = new QLabel(message);
    text->setObjectName(name + QStringLiteral("-delete-message"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(DesktopThemeFonts::font(14));
    layout->addWidget(text);
    QPointer<QLabel> failure =
        createDesktopBaseDataErrorLine(name + QStringLiteral("-delete-failure"), content);
    // The failure and the missing right have separate lines, so a permission change does not wipe
    // out the text of a failed delete.
    layout->addWidget(failure);
    QLabel *noRight = createDesktopBaseDataErrorLine(name + QStringLiteral("-delete-no-right"), content);
    layout->addWidget(noRight);
    dialog->setContent(content);

    QPointer<DesktopModalDialog> guardedDialog(dialog);
    const auto syncRights = [guardedDialog, noRight, mayDelete = mayDelete] {
        if (!guardedDialog) {
            return;
        }
        const bool allowed = mayDelete();
        setDesktopBaseDataErrorLine(noRight, allowed ? QString() : QStringLiteral("当前没有删除权限"));
        guardedDialog->setConfirmEnabled(allowed);
    };
    // Run once by hand for the starting state, as the signal reports later changes only. Without
    // `permissions` the line stays as set here, and confirming still asks the right.
    syncRights();
    if (permissions) {
        QObject::connect(permissions, &ChangeNotifier::changed, dialog, syncRights);
    }
    QPointer<DesktopModalRoute> guardedRoute(route);
    dialog->setOnConfirm([guardedRoute, guardedDialog, failure, mayDelete = mayDelete, remove = remove] {
        if (!guardedDialog || guardedDialog->isBusy() || !mayDelete()) {
            return;
        }
        // Set before the change starts, so that a second confirmation meanwhile stops at the
        // `isBusy` check above.
        guardedDialog->setBusy(true);
        if (failure) {
            setDesktopBaseDataErrorLine(failure, QString());
        }
        DesktopListQuestion::runChange(guardedRoute, guardedDialog, remove, [failure](const QString &text) {
            if (failure) {
                setDesktopBaseDataErrorLine(failure, text);
            }
        });
    });
    return dialog;
}
