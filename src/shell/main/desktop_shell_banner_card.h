#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QtWidgets/QFrame>

class DesktopElidedLabel;
class DesktopIconButton;

// The raised card of an announcement in the top right corner of the main screen: an icon, the title
// and the text under it, and a close button. A click elsewhere on the card opens what it announces. The
// card is as high as its text, the title on one line and the text on at most three; what does not fit
// ends in an ellipsis and shows whole in the tooltip.
class DesktopShellBannerCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellBannerCard)

public:
    static constexpr int cardWidth = 330;
    static constexpr int bodyLines = 3;

    explicit DesktopShellBannerCard(QWidget *parent = nullptr);

    void setBanner(const DesktopShellBanner &banner);
    QString title() const;
    QString body() const;
    DesktopElidedLabel *titleLabel() const { return m_title; }
    DesktopElidedLabel *bodyLabel() const { return m_body; }
    DesktopIconButton *closeButton() const { return m_close; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    DesktopElidedLabel *m_title;
    DesktopElidedLabel *m_body;
    DesktopIconButton *m_close;
    std::function<void()> m_open;
    std::function<void()> m_closeAction;
};
