/*
 * Draws one work notice as a clickable card with a header, a body and an optional footer. The
 * constructor derives the presentation, the tone and the settled state from the item, and the
 * three build methods read these to choose icon, colours and footer. The header arranges its own
 * parts by width, while the rest uses ordinary layouts. Clicks on the card and presses on its
 * buttons go to callbacks through open and runAction, which both refuse while a submission runs.
 * Hover, selection and submission also steer what paintEvent draws.
 */
#include "features/messages/pages/desktop_work_notice_card.h"

#include "features/messages/pages/desktop_work_notice_stamp.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int tileSize = 36;
constexpr int dotSize = 9;
constexpr qreal cardRadius = 10;
// Border and padding together: a selected card's wider border takes a pixel of its padding.
constexpr int cardInset = 15;

const QColor successAccent = desktopArgb(0xFF67C23A);
const QColor dangerAccent = desktopArgb(0xFFF56C6C);
const QColor warningAccent = desktopArgb(0xFFB9824E);
const QColor activeAccent = desktopArgb(0xFF409EFF);
const QColor neutralAccent = desktopArgb(0xFF909399);
const QColor hoverFill = desktopArgb(0xFFFAFCFF);

// Works on its own copy, so the shared accent constants stay opaque. Alpha runs from 0 to 1.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The square tile of the header, in the accent colour.
class NoticeIconTile final : public QWidget
{
public:
    NoticeIconTile(const QColor &accent, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_accent(accent)
    {
        setFixedSize(tileSize, tileSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_accent, 0.12));
        painter.drawRoundedRect(QRectF(0, 0, tileSize, tileSize), 8, 8);
    }

private:
    QColor m_accent;
};

// The ring is drawn half inside and half outside the ellipse's outline. With a 1.5 pen the ellipse
// is inset by 0.75 and 7.5 wide, so ring and fill together cover exactly the 9 pixels of the
// widget and nothing is clipped.
class UnreadDot final : public QWidget
{
public:
    explicit UnreadDot(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("work-notice-card-unread-dot"));
        setFixedSize(dotSize, dotSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DesktopPalette::white, 1.5));
        painter.setBrush(DesktopPalette::error);
        painter.drawEllipse(QRectF(0.75, 0.75, dotSize - 1.5, dotSize - 1.5));
    }
};

// The header: the tile at the left, the stamp at the right, the type over the time between them. A
// card too narrow for them there puts the type and the time under the tile, beside the stamp while
// they run beside it and across the card below it, so neither is cut for the stamp's sake.
class NoticeCardHeader final : public QWidget
{
public:
    // Takes over the parts as its children. The stamp may be null; the tile and both labels are
    // used without a test and must exist.
    NoticeCardHeader(QWidget *tile, DesktopElidedLabel *type, DesktopElidedLabel *time, QWidget *stamp)
        : m_tile(tile)
        , m_type(type)
        , m_time(time)
        , m_stamp(stamp)
    {
        setObjectName(QStringLiteral("work-notice-card-header"));
        for (QWidget *part : {tile, static_cast<QWidget *>(type), static_cast<QWidget *>(time), stamp}) {
            if (part) {
                part->setParent(this);
            }
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The height depends on the width, since a narrow header moves its texts below the tile.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // True when the type and the time stand beside the tile at this width.
    bool textsBesideTile(int width) const
    {
        // With a tile of 39, a gap of 10 and a stamp of 60, which takes 70 with its gap, a width
        // of 300 leaves 181. Texts of 150 and 120 fit beside the tile; if one of them needs 190,
        // both move below it.
        const int room = width - m_tile->width() - partGap - stampRoom();
        return wholeWidth(m_type) <= room && wholeWidth(m_time) <= room;
    }

    QSize sizeHint() const override
    {
        // Just wide enough for the texts to stand beside the tile: the room left then equals the
        // wider text, which textsBesideTile accepts. The height is therefore that of the wide
        // arrangement.
        const int width =
            m_tile->width() + partGap + qMax(wholeWidth(m_type), wholeWidth(m_time)) + stampRoom();
        return QSize(width, heightForWidth(width));
    }
    // The height for the hint's width, the least it takes: a list adds up its cards' least heights.
    QSize minimumSizeHint() const override
    {
        // At this least width the texts have already moved under the tile.
        return QSize(m_tile->width() + stampRoom(), heightForWidth(sizeHint().width()));
    }
    bool hasHeightForWidth() const override { return true; }
    // Measuring and placing share arrange, so the height reported to the layout agrees with where
    // the parts are put.
    int heightForWidth(int width) const override { return arrange(width, false); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange(width(), true);
    }

private:
    static constexpr int partGap = 10;
    static constexpr int textTop = 2;
    static constexpr int lineGap = 2;

    // The label's own hint holds its whole text (with the pixel the ellipsis rule rounds by).
    static int wholeWidth(const DesktopElidedLabel *label) { return label->sizeHint().width(); }
    // Zero without a stamp, so the texts may then run to the right edge.
    int stampRoom() const { return m_stamp ? m_stamp->width() + partGap : 0; }

    int arrange(int width, bool place) const
    {
        const int typeHeight = m_type->sizeHint().height();
        const int timeHeight = m_time->sizeHint().height();
        QRect type;
        QRect time;
        if (textsBesideTile(width)) {
            const int left = m_tile->width() + partGap;
            const int room = width - left - stampRoom();
            type = QRect(left, textTop, room, typeHeight);
            time = QRect(left, type.bottom() + 1 + lineGap, room, timeHeight);
        } else {
            const int stampBottom = m_stamp ? m_stamp->height() : 0;
            // A line that starts above the stamp's lower edge is shortened, one that starts below
            // it gets the full width. With a tile of 39 and a stamp 56 high, the type starts at 41
            // and is shortened; being 20 high, it puts the time at 63, which runs across the card.
            const auto lineWidth = [&](int top) { return top < stampBottom ? width - stampRoom() : width; };
            const int typeTop = m_tile->height() + lineGap;
            type = QRect(0, typeTop, lineWidth(typeTop), typeHeight);
            const int timeTop = type.bottom() + 1 + lineGap;
            time = QRect(0, timeTop, lineWidth(timeTop), timeHeight);
        }
        if (place) {
            m_tile->move(0, 0);
            m_type->setGeometry(type);
            m_time->setGeometry(time);
            if (m_stamp) {
                m_stamp->move(width - m_stamp->width(), 0);
            }
        }
        const int stampHeight = m_stamp ? m_stamp->height() : 0;
        return qMax(qMax(m_tile->height(), stampHeight), time.bottom() + 1);
    }

    QWidget *m_tile;
    DesktopElidedLabel *m_type;
    DesktopElidedLabel *m_time;
    QWidget *m_stamp;
};

// Makes a label without a parent; the header or a layout adopts it. Text beyond maxLines is cut,
// and the tooltip then holds the whole of it.
DesktopElidedLabel *textLine(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color,
                             int maxLines, const QString &objectName)
{
    auto *label = new DesktopElidedLabel(text);
    label->setObjectName(objectName);
    label->setFont(DesktopThemeFonts::font(pixelSize, weight));
    label->setColor(color);
    label->setMaxLines(maxLines);
    label->setFullTextToolTip(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// m_tone is computed from m_presentation, and m_settled from both, so the class must declare them
// in this order. An announcement does not count as settled, whatever its tone. Another notice does
// when it was returned, when its tone is success, or when its label is "已驳回", which is tested by
// text because its tone is not success.
DesktopWorkNoticeCard::DesktopWorkNoticeCard(const WorkNoticeItem &item, std::function<void()> onOpen,
                                             ActionHandler onAction, Flags flags, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_presentation(WorkNoticeCardPresentation::fromItem(item))
    , m_onOpen(std::move(onOpen))
    , m_onAction(std::move(onAction))
    , m_flags(flags)
    , m_tone(ApprovalStatusVocabulary::flowStatus(QString(), m_presentation.statusLabel).tone)
    , m_settled(!item.isAnnouncement() && (item.isReturned() || m_tone == ApprovalStatusTone::success ||
                                           m_presentation.statusLabel == QStringLiteral("已驳回")))
{
    setObjectName(QStringLiteral("work-notice-card-") + item.noticeId);
    setAttribute(Qt::WA_Hover);
    // The arrow matches open, which ignores clicks during a submission.
    setCursor(m_flags.submitting ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setAccessibleName(m_presentation.title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(cardInset, cardInset - 1, cardInset, cardInset);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    column->addWidget(buildBody());
    // No footer is added when there is nothing to show, so the column gets no extra gap at its
    // end.
    if (QWidget *footer = buildFooter()) {
        column->addWidget(footer);
    }
}

// Neutral and muted leave the switch and share the final return, as would a value not listed here.
QColor DesktopWorkNoticeCard::accentColorOf(ApprovalStatusTone tone)
{
    switch (tone) {
    case ApprovalStatusTone::success:
        return successAccent;
    case ApprovalStatusTone::danger:
        return dangerAccent;
    case ApprovalStatusTone::warning:
        return warningAccent;
    case ApprovalStatusTone::active:
        return activeAccent;
    case ApprovalStatusTone::neutral:
    case ApprovalStatusTone::muted:
        break;
    }
    return neutralAccent;
}

// Selection wins over the status: the border is then opaque blue instead of the accent at a
// quarter of its strength.
QColor DesktopWorkNoticeCard::borderColor() const
{
    return m_flags.selected ? activeAccent : withAlpha(accentColor(), 0.25);
}

// A success banner is grey although the icon keeps the green accent; other tones use the accent
// for both.
QColor DesktopWorkNoticeCard::bannerColor() const
{
    return m_tone == ApprovalStatusTone::success ? neutralAccent : accentColor();
}

QWidget *DesktopWorkNoticeCard::buildHeader()
{
    // Settled notices are told apart only by whether they were returned, so a rejected one gets
    // the check icon too. The urge icon is for notices still open.
    QString iconName;
    if (m_settled) {
        iconName = m_item.isReturned() ? QStringLiteral("undo") : QStringLiteral("check_circle");
    } else {
        iconName = m_presentation.variant == WorkNoticeCardVariant::workflowUrge
                       ? QStringLiteral("notifications_active")
                       : QStringLiteral("notifications");
    }
    // The dot stands a little outside the tile; the holder leaves room for it.
    auto *tileHolder = new QWidget;
    // The holder is 39 square and the tile sits at its lower left, from 0 to 36 across and from 3
    // to 39 down. The dot starts at 36 - 9 + 3 = 30 and ends at 39, so it reaches 3 pixels past
    // the tile's right and top edges.
    tileHolder->setFixedSize(tileSize + 3, tileSize + 3);
    auto *tile = new NoticeIconTile(accentColor(), tileHolder);
    tile->setObjectName(QStringLiteral("work-notice-card-icon-tile"));
    tile->move(0, 3);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    m_icon = new DesktopIconView(iconName, 20, accentColor());
    m_icon->setObjectName(QStringLiteral("work-notice-card-icon"));
    tileLayout->addWidget(m_icon, 0, Qt::AlignCenter);
    if (m_item.isUnread()) {
        m_unreadDot = new UnreadDot(tileHolder);
        m_unreadDot->move(tileSize - dotSize + 3, 0);
        m_unreadDot->raise();
    }

    m_typeLabel = textLine(m_presentation.typeLabel, 14, QFont::DemiBold, DesktopPalette::primaryText, 1,
                           QStringLiteral("work-notice-card-type"));
    m_time = textLine(m_item.displayTime(), 12, QFont::Normal, DesktopPalette::secondaryText, 1,
                      QStringLiteral("work-notice-card-time"));
    if (m_presentation.showStamp) {
        m_stamp = new DesktopWorkNoticeStamp(m_presentation.statusLabel, m_tone);
    }
    // The header adopts the parts, none of which but the icon and the dot had a parent before.
    return new NoticeCardHeader(tileHolder, m_typeLabel, m_time, m_stamp);
}

QWidget *DesktopWorkNoticeCard::buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("work-notice-card-body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_title = textLine(m_presentation.title, 15, QFont::DemiBold, DesktopPalette::primaryText, 2,
                       QStringLiteral("work-notice-card-title"));
    column->addWidget(m_title);

    // Business rows take precedence over the fallback text. With neither, the body holds the title
    // alone.
    if (m_presentation.hasBusinessRows()) {
        auto *rows = new QWidget;
        rows->setObjectName(QStringLiteral("work-notice-card-rows"));
        auto *grid = new QGridLayout(rows);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(6);
        // The columns share the width 2 to 3: of 300 pixels, 12 go to the gap and the rest splits
        // into about 115 and 173.
        grid->setColumnStretch(0, 2);
        grid->setColumnStretch(1, 3);
        int line = 0;
        for (const WorkNoticeCardFieldRow &row : m_presentation.businessRows) {
            DesktopElidedLabel *label = textLine(row.label, 13, QFont::Normal, DesktopPalette::secondaryText,
                                                 1, QStringLiteral("work-notice-card-row-label"));
            DesktopElidedLabel *value = textLine(row.value, 13, QFont::Normal, DesktopPalette::regularText, 2,
                                                 QStringLiteral("work-notice-card-row-value"));
            // Ignored drops the text's own width from the layout, so a long label or value is cut
            // within its column instead of widening the card.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            grid->addWidget(label, line, 0, Qt::AlignTop);
            grid->addWidget(value, line, 1, Qt::AlignTop);
            // Label and value are appended together, so the same index in both lists means the
            // same row.
            m_rowLabels.append(label);
            m_rowValues.append(value);
            ++line;
        }
        column->addWidget(rows);
    } else if (m_presentation.hasFallbackText()) {
        m_fallback = textLine(m_presentation.fallbackText, 13, QFont::Normal, DesktopPalette::secondaryText,
                              3, QStringLiteral("work-notice-card-fallback"));
        column->addWidget(m_fallback);
    }
    return body;
}

QWidget *DesktopWorkNoticeCard::buildFooter()
{
    // Tested first: a settled notice shows its result in place of buttons or progress, even while
    // hydrating.
    if (m_settled) {
        m_banner = new QLabel(m_presentation.statusLabel);
        m_banner->setObjectName(QStringLiteral("work-notice-card-banner"));
        m_banner->setTextFormat(Qt::PlainText);
        m_banner->setAlignment(Qt::AlignCenter);
        m_banner->setFont(DesktopThemeFonts::font(13, QFont::DemiBold));
        const QColor color = bannerColor();
        const QColor fill = withAlpha(color, 0.1);
        // QColor::name leaves out the alpha, so the translucent fill is written as rgba from its
        // separate parts.
        m_banner->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: rgba(%2, %3, %4, %5);"
                                               " border-radius: 8px; padding: 7px 0px; }")
                                    .arg(color.name())
                                    .arg(fill.red())
                                    .arg(fill.green())
                                    .arg(fill.blue())
                                    .arg(fill.alphaF()));
        return m_banner;
    }
    const bool canApprove = m_item.canApprove();
    const bool canReject = m_item.canReject();
    if (!canApprove && !canReject && !m_flags.hydrating) {
        return nullptr;
    }
    // Progress stands in for the buttons while hydrating, even if the item already allows an
    // action.
    if (m_flags.hydrating) {
        m_progress = new QProgressBar;
        m_progress->setObjectName(QStringLiteral("work-notice-card-progress"));
        // An empty range turns the bar into a busy indicator without a percentage.
        m_progress->setRange(0, 0);
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(3);
        m_progress->setStyleSheet(
            QStringLiteral("QProgressBar { border: none; background-color: %1; border-radius: 1px; }"
                           " QProgressBar::chunk { background-color: %2; border-radius: 1px; }")
                .arg(DesktopPalette::divider.name(), activeAccent.name()));
        return m_progress;
    }
    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("work-notice-card-actions"));
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The leading stretch pushes the buttons to the right edge.
    row->addStretch(1);
    const bool idle = !m_flags.submitting;
    if (canReject) {
        m_reject = new DesktopPlainButton(QStringLiteral("驳回"), DesktopPlainButtonTone::Danger);
        m_reject->setObjectName(QStringLiteral("work-notice-card-reject"));
        m_reject->setIconName(QStringLiteral("close"));
        m_reject->setMinimumHeight(32);
        // During a submission the reject button stays visible but has no handler. The approve
        // button keeps its handler and is made inactive instead, with its label telling of the
        // progress.
        if (idle) {
            m_reject->setOnPressed([this] { runAction(QStringLiteral("reject")); });
        }
        row->addWidget(m_reject);
    }
    if (canApprove) {
        m_approve = new DesktopButton(m_flags.submitting ? QStringLiteral("提交中…") : QStringLiteral("同意"),
                                      DesktopButton::Variant::Filled);
        m_approve->setObjectName(QStringLiteral("work-notice-card-approve"));
        m_approve->setToneColor(successAccent);
        m_approve->setIconName(QStringLiteral("check"));
        m_approve->setMinimumButtonSize(QSize(80, 32));
        m_approve->setOnPressed([this] { runAction(QStringLiteral("approve")); });
        m_approve->setActive(idle);
        row->addWidget(m_approve);
    }
    return actions;
}

void DesktopWorkNoticeCard::runAction(const QString &action)
{
    // Guards the actions here as well, so a press that still arrives during a submission is not
    // sent again.
    if (m_flags.submitting || !m_onAction) {
        return;
    }
    // The handler may rebuild the list this card stands in; it runs on its own copy.
    const ActionHandler handler = m_onAction;
    handler(action);
}

void DesktopWorkNoticeCard::open()
{
    if (m_flags.submitting || !m_onOpen) {
        return;
    }
    // Copied for the same reason as in runAction: opening may destroy this card, so no member is
    // touched after the call.
    const std::function<void()> onOpen = m_onOpen;
    onOpen();
}

void DesktopWorkNoticeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = borderWidth();
    // The pen is centred on the outline, so the rectangle is inset by half its width to keep the
    // border inside the widget; a border of 2 needs an inset of 1.
    const QRectF card = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(borderColor(), width));
    painter.setBrush(m_hovered && !m_flags.submitting ? hoverFill : DesktopPalette::white);
    painter.drawRoundedRect(card, cardRadius, cardRadius);
}

void DesktopWorkNoticeCard::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this card receive the matching release.
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DesktopWorkNoticeCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool pressed = m_pressed;
    // Reset for a release of whichever button, and before open, since the card may not survive
    // that call.
    m_pressed = false;
    if (event->button() == Qt::LeftButton) {
        event->accept();
        // Opens only when the press began on the card and ends within it; dragging off the card
        // cancels the click.
        if (pressed && rect().contains(event->position().toPoint())) {
            open();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DesktopWorkNoticeCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The fill colour depends on this flag, so a repaint is requested here and again when the
    // pointer leaves.
    m_hovered = true;
    update();
}

void DesktopWorkNoticeCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}
