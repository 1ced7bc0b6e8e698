/*
 * Draws the captcha picture, or a short caption in its place, as a clickable button. setState
 * takes the latest captcha state, decodes the image text when it has changed and picks the
 * caption; paintEvent then looks at the caption alone to choose what to draw. An empty caption
 * must therefore mean that m_image holds a decoded picture.
 */
#include "shell/sign_in/desktop_captcha_box.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {
const QString loadingCaption = QStringLiteral("加载中");
const QString refreshCaption = QStringLiteral("刷新");
} // namespace

DesktopCaptchaBox::DesktopCaptchaBox(QWidget *parent)
    : QAbstractButton(parent)
    , m_caption(loadingCaption)
{
    setObjectName(QStringLiteral("desktop-login-refresh-captcha"));
    setFixedSize(112, 44);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("点击刷新验证码"));
    setFocusPolicy(Qt::StrongFocus);
}

void DesktopCaptchaBox::setState(bool loading, const QString &imageText, bool hasError)
{
    if (imageText != m_imageText) {
        m_imageText = imageText;
        m_image = imageText.isEmpty() ? QImage() : decodeImage(imageText);
    }
    // Loading wins over a picture already held: the caption covers the old captcha although
    // showsImage() still returns true.
    if (loading) {
        m_caption = loadingCaption;
    } else if (!m_imageText.isEmpty()) {
        m_caption = m_image.isNull() ? refreshCaption : QString();
    } else {
        m_caption = hasError ? refreshCaption : loadingCaption;
    }
    update();
}

QImage DesktopCaptchaBox::decodeImage(const QString &imageText)
{
    const qsizetype comma = imageText.lastIndexOf(QLatin1Char(','));
    const QString data = comma >= 0 ? imageText.mid(comma + 1) : imageText;
    // Strict decoding turns a stray character into a null image, and so into the refresh caption,
    // instead of skipping it and decoding damaged bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(data.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return {};
    }
    return QImage::fromData(decoded.decoded);
}

QSize DesktopCaptchaBox::sizeHint() const
{
    return {112, 44};
}

void DesktopCaptchaBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    if (m_caption.isEmpty()) {
        // Cover the box, cropping what overflows.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        // A 200 by 50 picture is scaled by 0.88 to 176 by 44; x becomes (112 - 176) / 2 = -32, so
        // the clip cuts 32 pixels from each side.
        const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                            scaled);
        painter.drawImage(target, m_image);
    } else {
        painter.fillRect(rect(), DesktopPalette::disabledFill);
        painter.setPen(isEnabled() ? DesktopPalette::secondaryText : DesktopPalette::disabledText);
        painter.setFont(DesktopThemeFonts::font(13));
        painter.drawText(rect(), Qt::AlignCenter, m_caption);
    }
    if (hasFocus()) {
        painter.setClipping(false);
        painter.setPen(QPen(DesktopPalette::accent, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
}
