/*
 * Builds a refresh and a close icon button, named from one stem and each given its callback, and
 * switches both on or off together. The buttons are created without a parent, so the caller has to
 * place them in a widget that owns them.
 */
#include "kit/forms/desktop_form_header_buttons.h"

#include "kit/forms/desktop_button.h"

DesktopFormHeaderButtons DesktopFormHeaderButtons::make(const QString &stem, const QString &closeToolTip,
                                                        std::function<void()> onRefresh,
                                                        std::function<void()> onClose,
                                                        const QString &refreshToolTip)
{
    DesktopFormHeaderButtons buttons;
    buttons.refresh = new DesktopIconButton(QStringLiteral("refresh"), refreshToolTip);
    buttons.refresh->setObjectName(stem + QStringLiteral("-refresh"));
    buttons.refresh->setOnPressed(std::move(onRefresh));
    buttons.close = new DesktopIconButton(QStringLiteral("close"), closeToolTip);
    buttons.close->setObjectName(stem + QStringLiteral("-close"));
    buttons.close->setOnPressed(std::move(onClose));
    return buttons;
}

void DesktopFormHeaderButtons::setActive(bool active) const
{
    // Both pointers are null in a default-made struct and are then passed over. They are plain
    // pointers, so the struct must not be used after the buttons are deleted.
    if (refresh) {
        refresh->setActive(active);
    }
    if (close) {
        close->setActive(active);
    }
}
