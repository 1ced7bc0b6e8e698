#include "kit/feedback/desktop_error_notice.h"

#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <cmath>

namespace {

// A wrapping message that asks for the width of its text on one line: the label's own hint of a
// wrapping text falls a little short of the text's fractional advance, so a line that fits the notice
// still lost its last characters to a second line. Narrower, the flow layout wraps it by its height
// for the width it gets.
class NoticeMessage final : public QLabel
{
public:
    NoticeMessage(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {}

    QSize sizeHint() const override
    {
        QSize hint = QLabel::sizeHint();
        qreal line = 0;
        for (const QString &part : text().split(QLatin1Char('\n'))) {
            line = qMax(line, QFontMetricsF(font()).horizontalAdvance(part));
        }
        const QMargins margins = contentsMargins();
        hint.setWidth(
            qMax(hint.width(), int(std::ceil(line)) + 1 + margins.left() + margins.right() + 2 * margin()));
        return hint;
    }
};

} // namespace

DesktopErrorNotice::DesktopErrorNotice(const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_message(new NoticeMessage(message, this))
    , m_retry(new DesktopButton(QStringLiteral("重试"), DesktopButton::Variant::Text, this))
{
    setObjectName(QStringLiteral("desktop-error-notice"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleDescription(QStringLiteral("live"));
    m_message->setObjectName(QStringLiteral("desktop-error-notice-message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(DesktopThemeFonts::font(14));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::error);
    m_message->setPalette(palette);
    m_message->setMinimumHeight(24);
    m_retry->setObjectName(QStringLiteral("desktop-error-notice-retry"));
    m_retry->setMinimumButtonSize(QSize(44, 24));
    m_retry->setHorizontalPadding(0);
    m_retry->setToneColor(DesktopPalette::accent);
    m_retry->hide();
    auto *layout = new DesktopFlowLayout(this, 8, 4);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addWidget(m_message);
    layout->addWidget(m_retry);
    new DesktopShadowCaster(this, desktopPanelShadow(), 10);
}

void DesktopErrorNotice::setMessage(const QString &message)
{
    m_message->setText(message);
    setAccessibleName(message);
}

QString DesktopErrorNotice::message() const
{
    return m_message->text();
}

void DesktopErrorNotice::setOnRetry(std::function<void()> retry)
{
    m_retry->setVisible(bool(retry));
    m_retry->setOnPressed(std::move(retry));
}

void DesktopErrorNotice::setRetryLabel(const QString &label)
{
    m_retry->setText(label);
}

void DesktopErrorNotice::setRetryName(const QString &objectName)
{
    m_retry->setObjectName(objectName);
}

void DesktopErrorNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesktopPalette::errorNoticeFill);
    painter.drawRoundedRect(rect(), 10, 10);
}
