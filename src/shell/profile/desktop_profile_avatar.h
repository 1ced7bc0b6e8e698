#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>

class QVariantAnimation;

// The round avatar of the profile page: the picture being uploaded, else the profile's picture, else
// a person symbol. While busy a dark veil with a ring covers it and clicks do nothing.
class DesktopProfileAvatar final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProfileAvatar)

public:
    static constexpr int diameter = 120;

    explicit DesktopProfileAvatar(QWidget *parent = nullptr);

    void setLocalPicture(const QPixmap &picture);
    void setRemotePicture(const QPixmap &picture);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // What is shown: "local", "remote" or "placeholder".
    QString shownSource() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_local;
    QPixmap m_remote;
    bool m_busy = false;
    qreal m_ring = 0;
    QVariantAnimation *m_ringAnimation;
};
