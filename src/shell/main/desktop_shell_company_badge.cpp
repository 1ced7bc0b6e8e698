/*
 * Shows the company's name or load state in a bordered box with a home icon, a label and a retry
 * button. setState decides the text, tooltip, colour and button from one set of values, and keeps
 * the full text apart from the label. setMaximumBadgeWidth then elides that text to the room left,
 * so it has to follow setState, which puts the full text back.
 */
#include "shell/main/desktop_shell_company_badge.h"

#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

DesktopShellCompanyBadge::DesktopShellCompanyBadge(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel)
    , m_retry(new DesktopIconButton(QStringLiteral("refresh"), QStringLiteral("重试公司信息"), 24, 16))
{
    setObjectName(QStringLiteral("desktop-company-badge"));
    m_text->setObjectName(QStringLiteral("desktop-company-badge-text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(DesktopThemeFonts::font(13, QFont::DemiBold));
    m_retry->setObjectName(QStringLiteral("desktop-company-badge-retry"));
    m_retry->setColor(DesktopPalette::error);
    // Reads m_onRetry at the press, so the button uses the callback of the latest setState; an
    // empty one does nothing.
    m_retry->setOnPressed([this] {
        if (m_onRetry) {
            m_onRetry();
        }
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 4, 0);
    layout->setSpacing(6);
    layout->addWidget(new DesktopIconView(QStringLiteral("home"), 16, DesktopPalette::accent));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_retry);
    setFixedHeight(heightForTextScale(DesktopThemeFonts::textScaleFactor()));
}

QString DesktopShellCompanyBadge::loadingText()
{
    return QStringLiteral("公司信息加载中…");
}

QString DesktopShellCompanyBadge::failedText()
{
    return QStringLiteral("公司信息加载失败");
}

// An empty name or error counts as absent, but loading alone is enough.
bool DesktopShellCompanyBadge::isPresent(const std::optional<QString> &name, bool loading,
                                         const std::optional<QString> &error)
{
    return (name && !name->isEmpty()) || loading || (error && !error->isEmpty());
}

int DesktopShellCompanyBadge::widthFor(int barWidth)
{
    // Takes 42% of the bar up to 360, but at least 244 unless the bar itself is narrower: 1000
    // gives 360, 500 gives 244 (not 210), 200 gives 200.
    const int preferred = qMin(qRound(barWidth * 0.42), 360);
    return qMax(preferred, qMin(barWidth, 244));
}

int DesktopShellCompanyBadge::heightForTextScale(qreal textScale)
{
    // 16-point text is 16 * 96 / 72 pixels high before the user's scale.
    const qreal line = 16.0 * 96.0 / 72.0 * textScale * 1.2 + 6;
    // At scale 1 the line is 25.6 + 6 = 31.6, so 32; at 1.5 it is 44.4, so 45.
    return qMax(32, int(std::ceil(line)));
}

void DesktopShellCompanyBadge::setState(const std::optional<QString> &name, bool loading,
                                        const std::optional<QString> &error, std::function<void()> retry)
{
    m_onRetry = std::move(retry);
    const bool failed = error && !error->isEmpty();
    QString shown;
    if (loading) {
        shown = loadingText();
    } else if (failed) {
        shown = failedText();
    } else {
        shown = name.value_or(QString());
    }
    // The error comes first here, even while loading; otherwise the tooltip gives the full name,
    // which the label may cut.
    if (failed) {
        m_toolTip = *error;
    } else if (name && !name->isEmpty()) {
        m_toolTip = *name;
    } else {
        m_toolTip = shown;
    }
    m_shown = shown;
    m_text->setText(shown);
    setDesktopPlainToolTip(this, m_toolTip);
    m_retry->setVisible(failed);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, failed ? DesktopPalette::error : DesktopPalette::primaryText);
    m_text->setPalette(palette);
    update();
}

void DesktopShellCompanyBadge::setMaximumBadgeWidth(int width)
{
    setFixedWidth(width);
    // Repeats the constructor's margins, icon size and spacing, so change them together. A width
    // of 360 without the retry term leaves 324.
    const int room = width - 10 - 16 - 6 - (m_retry->isVisible() ? m_retry->sizeHint().width() + 6 : 0) - 4;
    m_text->setText(QFontMetrics(m_text->font()).elidedText(m_shown, Qt::ElideRight, qMax(0, room)));
}

QString DesktopShellCompanyBadge::text() const
{
    return m_shown;
}

void DesktopShellCompanyBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(DesktopPalette::border);
    painter.setBrush(DesktopPalette::disabledFill);
    // The half-pixel inset puts the one-pixel border on pixel centres, inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, 6, 6);
}
