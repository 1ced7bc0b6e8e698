#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QtWidgets/QFrame>

class DesktopIconButton;
class QLabel;

// The raised card of an announcement in the top right corner of the main screen: an icon, the title
// and the text under it, and a close button. A click elsewhere on the card opens what it announces.
class DesktopShellBannerCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellBannerCard)

public:
    static constexpr int cardWidth = 330;

    explicit DesktopShellBannerCard(QWidget *parent = nullptr);

    void setBanner(const DesktopShellBanner &banner);
    QString title() const;
    QString body() const;
    DesktopIconButton *closeButton() const { return m_close; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_body;
    DesktopIconButton *m_close;
    std::function<void()> m_open;
    std::function<void()> m_closeAction;
};
