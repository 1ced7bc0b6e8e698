#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>

// The 112 by 44 captcha picture of the sign-in card; a click asks for a new captcha.
class DesktopCaptchaBox final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopCaptchaBox)

public:
    explicit DesktopCaptchaBox(QWidget *parent = nullptr);

    // The captcha state as the controller has it.
    void setState(bool loading, const QString &imageText, bool hasError);
    // The caption drawn instead of a picture ("加载中" or "刷新"); empty while a picture is shown.
    const QString &caption() const { return m_caption; }
    bool showsImage() const { return !m_image.isNull(); }

    // The picture of an image text: the part after the last "," (so a data URI works) decoded from
    // Base64; a null image when that fails.
    static QImage decodeImage(const QString &imageText);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imageText;
    QImage m_image;
    QString m_caption;
};
