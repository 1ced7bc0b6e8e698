#pragma once

#include <QtCore/QString>

#include <functional>

class DesktopIconButton;

// The two icon buttons at the end of a form tab's header: "刷新基础数据" (reload the form's options;
// a form may name what it reloads) and the close of the tab with its own tooltip, named
// "<stem>-refresh" and "<stem>-close". Both are the page's to enable while it is not busy.
struct DesktopFormHeaderButtons
{
    DesktopIconButton *refresh = nullptr;
    DesktopIconButton *close = nullptr;

    static DesktopFormHeaderButtons make(const QString &stem, const QString &closeToolTip,
                                         std::function<void()> onRefresh, std::function<void()> onClose,
                                         const QString &refreshToolTip = QStringLiteral("刷新基础数据"));
    void setActive(bool active) const;
};
