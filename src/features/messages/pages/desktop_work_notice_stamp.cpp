/*
 * Paints one status label as a round seal. The constructor settles once whether the label has an
 * image of its own, and paintEvent follows that choice: it either scales the image into the box or
 * hands over to paintDrawn, which builds the seal from a pale disc, a tinted frame and turned
 * text. Loaded images and tinted frames sit in caches shared by every stamp, and nothing here
 * removes an entry.
 */
#include "features/messages/pages/desktop_work_notice_stamp.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <numbers>

namespace {

// The box the drawn label is fitted into before it is turned.
constexpr qreal labelBoxWidth = 51;
constexpr qreal labelBoxHeight = 22;
constexpr int labelPixelSize = 17;

// The reference points into the hash, and a later insert may move the entries, so use it before
// asking for another path. A path that does not load is cached as a null image and is not tried
// again.
const QImage &stampImage(const QString &path)
{
    static QHash<QString, QImage> images;
    auto found = images.find(path);
    if (found == images.end()) {
        found = images.insert(path, QImage(path));
    }
    return *found;
}

// The frame in the ink colour, made once per colour.
const QImage &tintedFrame(const QColor &ink)
{
    static QHash<QRgb, QImage> frames;
    auto found = frames.find(ink.rgba());
    if (found == frames.end()) {
        const QImage &frame =
            stampImage(DesktopWorkNoticeStamp::imageFolder() + QStringLiteral("/frame.png"));
        QImage tinted(frame.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        QPainter painter(&tinted);
        painter.drawImage(0, 0, frame);
        // SourceIn takes the colour from the fill and the opacity from what is already drawn, so a
        // half-transparent frame pixel becomes ink at half strength and the empty parts stay
        // empty.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), ink);
        painter.end();
        found = frames.insert(ink.rgba(), tinted);
    }
    return *found;
}

} // namespace

DesktopWorkNoticeStamp::DesktopWorkNoticeStamp(const QString &label, ApprovalStatusTone tone, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_tone(tone)
{
    // Resources linked in from a static library need this explicit registration; repeating it for
    // each stamp has no further effect.
    Q_INIT_RESOURCE(work_notice_stamps);
    setObjectName(QStringLiteral("work-notice-stamp"));
    setFixedSize(stampSize, stampSize);
    setDesktopPlainToolTip(this, label);
    setAccessibleName(label);
    if (const std::optional<QString> name = imageNameOf(label)) {
        m_imagePath = imageFolder() + QLatin1Char('/') + *name + QStringLiteral(".png");
    }
}

// The match is exact, so a label with a trailing space gets no image and is drawn instead.
std::optional<QString> DesktopWorkNoticeStamp::imageNameOf(const QString &label)
{
    if (label == QStringLiteral("已通过")) {
        return QStringLiteral("approved");
    }
    if (label == QStringLiteral("已完成")) {
        return QStringLiteral("completed");
    }
    if (label == QStringLiteral("处理中")) {
        return QStringLiteral("active");
    }
    if (label == QStringLiteral("驳回")) {
        return QStringLiteral("rejected");
    }
    if (label == QStringLiteral("催办")) {
        return QStringLiteral("urge");
    }
    return std::nullopt;
}

QString DesktopWorkNoticeStamp::imageFolder()
{
    return QStringLiteral(":/assets/images/work_notice_stamps");
}

QColor DesktopWorkNoticeStamp::inkColor(ApprovalStatusTone tone)
{
    switch (tone) {
    case ApprovalStatusTone::success:
        return desktopArgb(0xFF4F7B60);
    case ApprovalStatusTone::danger:
        return desktopArgb(0xFFA3575D);
    case ApprovalStatusTone::warning:
        return desktopArgb(0xFFE07C1E);
    case ApprovalStatusTone::active:
        return desktopArgb(0xFF548EE4);
    case ApprovalStatusTone::neutral:
    case ApprovalStatusTone::muted:
        break;
    }
    return desktopArgb(0xFF909399);
}

QColor DesktopWorkNoticeStamp::lightColor(ApprovalStatusTone tone)
{
    switch (tone) {
    case ApprovalStatusTone::success:
        return desktopArgb(0xFFECF5EF);
    case ApprovalStatusTone::danger:
        return desktopArgb(0xFFF8ECEE);
    case ApprovalStatusTone::warning:
        return desktopArgb(0xFFFFF1E2);
    case ApprovalStatusTone::active:
        return desktopArgb(0xFFE2F2FF);
    case ApprovalStatusTone::neutral:
    case ApprovalStatusTone::muted:
        break;
    }
    QColor grey = desktopArgb(0xFF909399);
    // An opacity of 0.07 is about 18 of 255, which leaves the grey as a faint wash behind the
    // full-strength ink.
    grey.setAlphaF(0.07f);
    return grey;
}

qreal DesktopWorkNoticeStamp::labelRotationDegrees()
{
    return labelRotationRadians * 180.0 / std::numbers::pi;
}

QSize DesktopWorkNoticeStamp::sizeHint() const
{
    return QSize(stampSize, stampSize);
}

void DesktopWorkNoticeStamp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, stampSize, stampSize);
    if (m_imagePath) {
        painter.drawImage(box, stampImage(*m_imagePath));
        return;
    }
    paintDrawn(painter);
}

void DesktopWorkNoticeStamp::paintDrawn(QPainter &painter) const
{
    const QRectF box(0, 0, stampSize, stampSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lightColor(m_tone));
    painter.drawEllipse(box);
    painter.drawImage(box, tintedFrame(inkColor(m_tone)));

    QFont font = DesktopThemeFonts::font(labelPixelSize, QFont::Bold);
    const QFontMetricsF metrics(font);
    // At least 1, so an empty label cannot lead to a division by zero in the scale.
    const qreal width = qMax<qreal>(1, metrics.horizontalAdvance(m_label));
    const qreal height = qMax<qreal>(1, metrics.height());
    // Only shrinks, never enlarges. A text 68 wide and 22 high gives 51 / 68 = 0.75 and 22 / 22 =
    // 1, so 0.75 is used.
    const qreal scale = qMin<qreal>(1.0, qMin(labelBoxWidth / width, labelBoxHeight / height));
    painter.save();
    // The origin moves to (32, 32), one pixel past the middle of the box, so that the turn and the
    // scaling act about the centre of the text, whose rectangle is laid out around zero.
    painter.translate(box.center() + QPointF(1, 1));
    painter.rotate(labelRotationDegrees());
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(inkColor(m_tone));
    painter.drawText(QRectF(-width / 2, -height / 2, width, height), Qt::AlignCenter | Qt::TextSingleLine,
                     m_label);
    painter.restore();
}
