/*
 * Builds and paints the parts of an approval task card: the surface, the avatar, the clickable
 * title, the summary facts and the small grey lines. On the surface, a resize asks the compact
 * rule; when the answer changes, the actions move to another grid cell and compactChanged lets the
 * summary and progress labels follow. The pointer drives a second path, where entering or leaving
 * animates one lift value from which the margins, border and shadow are derived. A card calls
 * setParts() before fitWhenCompact(), since the latter starts from the state the former works out.
 */
#include "features/approvals/pages/desktop_approval_task_card.h"

#include "features/approvals/todo/apis/approval_card_summary.h"

#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// Room around the card for its shadow and its rise.
constexpr int shadowMargin = 6;
constexpr int cardPadding = 16;
constexpr int avatarSize = 40;
constexpr qreal cardRadius = 10;
constexpr int liftMs = 180;
constexpr int progressWidth = 260;
constexpr int summaryAreaWidth = 822;

// Each pair holds a resting and a raised colour; paintEvent() blends between the two by the
// current lift.
const QColor activeBorder = desktopArgb(0xFFDBE7FB);
const QColor hoverBorder = desktopArgb(0xFF9CC3FA);
const QColor mutedBorder = desktopArgb(0xFFE5E7EB);
const QColor mutedHoverBorder = desktopArgb(0xFFC9CED6);

// Blends each channel on its own, alpha included: 0 gives the first colour, 1 the second, and a
// channel going from 0.2 to 0.6 stands at 0.4 halfway. The amount is not clamped, so callers keep
// it between 0 and 1.
QColor mix(const QColor &from, const QColor &to, qreal amount)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * amount));
}

} // namespace

QString desktopApprovalFirstCharacter(const QString &text)
{
    if (text.isEmpty()) {
        return QString();
    }
    // Cutting by grapheme keeps a letter together with its combining accent, and a character
    // stored as a surrogate pair in one piece; text.left(1) alone would split both.
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at position 0, so the next boundary is the end of the first cluster. One
    // code unit is the fallback if it reports no boundary.
    const qsizetype end = breaks.toNextBoundary();
    return end > 0 ? text.left(end) : text.left(1);
}

QString desktopApprovalFirstIdeograph(const QString &text)
{
    // Working on whole code points means a character stored as two surrogates is compared once, by
    // its real value. "AB中文" gives "中" (U+4E2D). Ideographs in the extension blocks lie outside
    // the range and are passed over.
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint >= 0x4E00 && codePoint <= 0x9FFF) {
            return QString::fromUcs4(&codePoint, 1);
        }
    }
    return QString();
}

// Codes are compared exactly, case included. An empty or unknown code falls through to the neutral
// Info tone, so a new status needs its own entry here to get a colour.
DesktopTagTone desktopApprovalFlowStatusTone(const QString &code)
{
    if (code == QLatin1String("waiting")) {
        return DesktopTagTone::Primary;
    }
    if (code == QLatin1String("finish") || code == QLatin1String("completed") ||
        code == QLatin1String("approved")) {
        return DesktopTagTone::Success;
    }
    if (code == QLatin1String("back") || code == QLatin1String("reject") ||
        code == QLatin1String("termination")) {
        return DesktopTagTone::Danger;
    }
    return DesktopTagTone::Info;
}

// Qt shows a tooltip that looks like markup as rich text, so titles, lines and summary facts pass
// through here instead of going to setToolTip() as they are.
QString desktopApprovalToolTip(const QString &text)
{
    return desktopPlainToolTip(text);
}

DesktopApprovalTaskCardSurface::DesktopApprovalTaskCardSurface(QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    // Makes Qt repaint the card when the pointer enters or leaves; the lift itself is started by
    // enterEvent() and leaveEvent().
    setAttribute(Qt::WA_Hover);
    // The content stands 22 from the left and right edges and 20 from the top and bottom.
    // applyLift() sets the same margins again with the rise worked in, so a change here has to be
    // made there too.
    m_grid->setContentsMargins(shadowMargin + cardPadding, shadowMargin + cardPadding - 2,
                               shadowMargin + cardPadding, shadowMargin + cardPadding - 2);
    m_grid->setHorizontalSpacing(14);
    m_grid->setVerticalSpacing(12);
    // In a layout the card takes no more height than its content asks for; spare room goes
    // elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

DesktopApprovalTaskCardSurface::~DesktopApprovalTaskCardSurface() = default;

// Avatar and body are added unconditionally and must exist; only the actions may be null, in which
// case arrange() does nothing. An empty rule means the card is never compact.
void DesktopApprovalTaskCardSurface::setParts(QWidget *avatar, QWidget *body, QWidget *actions,
                                              CompactRule rule)
{
    m_avatar = avatar;
    m_body = body;
    m_actions = actions;
    m_rule = std::move(rule);
    m_grid->addWidget(m_avatar, 0, 0, Qt::AlignTop);
    m_grid->addWidget(m_body, 0, 1);
    // The text column takes all spare width, which pushes the actions to the right edge.
    m_grid->setColumnStretch(1, 1);
    // The first state is set without emitting compactChanged, so whatever depends on it has to
    // read isCompact() once, as fitWhenCompact() does.
    m_compact = m_rule && m_rule(this);
    arrange();
}

void DesktopApprovalTaskCardSurface::fitWhenCompact(DesktopApprovalSummaryFields *summary,
                                                    const QList<DesktopElidedLabel *> &progress)
{
    // The lambda holds plain pointers to the summary and the labels, so these have to live as long
    // as the card can still emit compactChanged.
    const auto fit = [summary, progress](bool compact) {
        if (summary) {
            summary->setCompact(compact);
        }
        for (DesktopElidedLabel *label : progress) {
            label->setMaximumWidth(compact ? QWIDGETSIZE_MAX : progressWidth);
        }
    };
    // Applied once for the present state, because the signal reports later changes only.
    fit(isCompact());
    connect(this, &DesktopApprovalTaskCardSurface::compactChanged, this, fit);
}

void DesktopApprovalTaskCardSurface::arrange()
{
    if (!m_actions) {
        return;
    }
    // On the first call the actions are in no cell yet. Later calls take them out of the old cell
    // first, so they occupy one cell at a time.
    if (m_arranged) {
        m_grid->removeWidget(m_actions);
    }
    m_arranged = true;
    if (m_compact) {
        // Row 1, column 1 is below the text rather than below the avatar, so the actions line up
        // with the text's left edge.
        m_grid->addWidget(m_actions, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    } else {
        m_grid->addWidget(m_actions, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// The widget already has its new size here, so the rule judges the current width. Only a change of
// the answer moves the actions and emits the signal; the new state is stored first, so a slot that
// calls isCompact() sees it.
void DesktopApprovalTaskCardSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool compact = m_rule && m_rule(this);
    if (compact != m_compact) {
        m_compact = compact;
        arrange();
        emit compactChanged(compact);
    }
}

void DesktopApprovalTaskCardSurface::setMuted(bool muted)
{
    m_muted = muted;
    update();
}

void DesktopApprovalTaskCardSurface::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// Only stores the flag. It is read at the next hover change, so a card already under the pointer
// stays as it is until then.
void DesktopApprovalTaskCardSurface::setHoverLift(bool enabled)
{
    m_hoverLift = enabled;
}

void DesktopApprovalTaskCardSurface::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void DesktopApprovalTaskCardSurface::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

// The hover state is recorded even without the lift, so isHovered() is right either way. The
// animation is created on first use and owned by the card.
void DesktopApprovalTaskCardSurface::setHovered(bool hovered)
{
    if (m_hovered == hovered) {
        return;
    }
    m_hovered = hovered;
    if (!m_hoverLift) {
        return;
    }
    if (!m_liftAnimation) {
        m_liftAnimation = new QVariantAnimation(this);
        m_liftAnimation->setDuration(liftMs);
        m_liftAnimation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_liftAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { applyLift(value.toReal()); });
    }
    // Starting from the present lift avoids a jump when the pointer turns back midway: left at
    // 0.4, the card sinks from 0.4 to 0, again over the full 180 ms.
    m_liftAnimation->stop();
    m_liftAnimation->setStartValue(m_lift);
    m_liftAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_liftAnimation->start();
}

void DesktopApprovalTaskCardSurface::applyLift(qreal lift)
{
    m_lift = lift;
    // The whole card, content included, moves up by the rise.
    const int rise = qRound(lift);
    // What the top margin loses the bottom one gains, 19 and 21 instead of 20 and 20, so the card
    // asks for the same height and its neighbours stay put. The content moves in one step at a
    // lift of 0.5, while the painted frame follows the fraction.
    m_grid->setContentsMargins(shadowMargin + cardPadding, shadowMargin + cardPadding - 2 - rise,
                               shadowMargin + cardPadding, shadowMargin + cardPadding - 2 + rise);
    update();
}

void DesktopApprovalTaskCardSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame is inset by the shadow margin of 6 and shifted up by at most 1, so room for the
    // shadow remains on every side.
    const QRectF card = QRectF(rect())
                            .adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin)
                            .translated(0, -m_lift);
    QList<DesktopShadowLayer> shadow = desktopPanelShadow();
    for (DesktopShadowLayer &layer : shadow) {
        QColor color = layer.color;
        // The factor runs from 0.6 at rest to 1.5 when fully raised: a layer with alpha 0.1 is
        // painted at 0.06 and then at 0.15. A layer's own alpha has to stay at or below two thirds
        // for the product not to pass 1.
        color.setAlphaF(float(color.alphaF() * (0.6 + 0.9 * m_lift)));
        layer.color = color;
        // Painting is clipped to the widget, so blur and downward offset are limited to suit the
        // margin; a larger shadow would end in a hard edge.
        layer.blurRadius = qMin<qreal>(layer.blurRadius, shadowMargin);
        layer.offset = QPointF(layer.offset.x(), qMin<qreal>(layer.offset.y(), 2));
    }
    paintDesktopShadow(painter, card, cardRadius, shadow);
    QColor border =
        m_muted ? mix(mutedBorder, mutedHoverBorder, m_lift) : mix(activeBorder, hoverBorder, m_lift);
    // Selection overrides both the muted and the hover border colour and also thickens the line.
    if (m_selected) {
        border = DesktopPalette::accent;
    }
    painter.setPen(QPen(border, m_selected ? 1.5 : 1.0));
    painter.setBrush(m_muted ? desktopArgb(0xFFFCFCFD) : DesktopPalette::white);
    // The pen is centred on the outline, so the half-pixel inset puts a line of width 1 on whole
    // pixels instead of smearing it over two.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
}

// The text is drawn as given; nothing here shortens it, so the caller passes a single character.
DesktopApprovalTaskAvatar::DesktopApprovalTaskAvatar(const QString &text, bool muted, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_muted(muted)
{
    setFixedSize(avatarSize, avatarSize);
}

QSize DesktopApprovalTaskAvatar::sizeHint() const
{
    return QSize(avatarSize, avatarSize);
}

void DesktopApprovalTaskAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_muted) {
        painter.setBrush(desktopArgb(0xFFE5E7EB));
    } else {
        QLinearGradient gradient(0, 0, 1, 1);
        // In object mode the coordinates 0 to 1 span the painted shape, so the gradient runs from
        // corner to corner. Read as pixels, the same values would squeeze it into the first one.
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, desktopArgb(0xFF60A5FA));
        gradient.setColorAt(1, desktopArgb(0xFF2563EB));
        painter.setBrush(gradient);
    }
    painter.drawRoundedRect(QRectF(0, 0, avatarSize, avatarSize), 8, 8);
    painter.setPen(m_muted ? desktopArgb(0xFF6B7280) : DesktopPalette::white);
    painter.setFont(DesktopThemeFonts::font(17, QFont::Bold));
    painter.drawText(QRectF(0, 0, avatarSize, avatarSize), Qt::AlignCenter, m_text);
}

DesktopApprovalCardTitle::DesktopApprovalCardTitle(const QString &title, std::function<void()> onClick,
                                                   bool muted, QWidget *parent)
    : QWidget(parent)
    , m_label(new DesktopElidedLabel(title, this))
    , m_onClick(std::move(onClick))
    , m_muted(muted)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    m_label->setFont(DesktopThemeFonts::font(15, QFont::DemiBold));
    m_label->setMaxLines(1);
    // The label covers the whole title, so it lets mouse events through for this widget to receive
    // the click.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(desktopApprovalToolTip(title));
    setCursor(Qt::PointingHandCursor);
    // No event has arrived yet, so a null one sets the first colour and cursor through the same
    // code as later changes.
    changeEvent(nullptr);
}

QString DesktopApprovalCardTitle::titleText() const
{
    return m_label->text();
}

// Does nothing while the title is disabled or has no action. Since the action may destroy this
// widget, no member may be touched after it has run.
void DesktopApprovalCardTitle::click()
{
    if (isEnabled() && m_onClick) {
        // The action may rebuild the card; it runs on its own copy.
        const std::function<void()> action = m_onClick;
        action();
    }
}

void DesktopApprovalCardTitle::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the title does not count, so the user can drag away to cancel. After
    // click() the handler returns at once, as the title may no longer exist.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Accepts null, which the constructor uses for the first setup. Colour and cursor depend on the
// enabled state, so other change events go only to the base class.
void DesktopApprovalCardTitle::changeEvent(QEvent *event)
{
    if (event) {
        QWidget::changeEvent(event);
    }
    if (!event || event->type() == QEvent::EnabledChange) {
        QColor color = m_muted ? desktopArgb(0xFF4B5563) : DesktopPalette::darkSlateText;
        if (!isEnabled()) {
            color = DesktopPalette::disabledText;
        }
        m_label->setColor(color);
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

DesktopApprovalSummaryFields::DesktopApprovalSummaryFields(const QList<DesktopApprovalSummaryField> &fields,
                                                           const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    // The labels are children of this widget and are made once; setCompact() only swaps the layout
    // around them.
    for (const DesktopApprovalSummaryField &field : fields) {
        auto *label = new DesktopElidedLabel(shownText(field), this);
        label->setObjectName(QStringLiteral("approval-summary-field"));
        label->setFont(DesktopThemeFonts::font(13));
        label->setColor(DesktopPalette::slateText);
        label->setMaxLines(1);
        // For an empty value the stored form ends after the colon, while the shown form ends in
        // "-".
        const QString tip = m_options.toolTipOfStoredValue ? field.label + QStringLiteral("：") + field.value
                                                           : shownText(field);
        label->setToolTip(desktopApprovalToolTip(tip));
        m_labels.append(label);
    }
    setMaximumWidth(m_options.maximumWidth);
    setCompact(false);
}

DesktopApprovalSummaryFields::Options DesktopApprovalSummaryFields::everyFact()
{
    Options options;
    options.cellWidth = 150;
    options.toolTipOfStoredValue = true;
    options.maximumWidth = summaryAreaWidth;
    return options;
}

QString DesktopApprovalSummaryFields::shownText(const DesktopApprovalSummaryField &field)
{
    // The test for empty applies to the value after conversion, so a stored value that converts to
    // nothing also appears as "-".
    const QString value = ApprovalCardSummary::shownValue(field.label, field.value);
    return field.label + QStringLiteral("：") + (value.isEmpty() ? QStringLiteral("-") : value);
}

void DesktopApprovalSummaryFields::setCompact(bool compact)
{
    // m_built lets the constructor's call through: m_compact is already false then, and without
    // the flag no layout would ever be made for the wide form.
    if (m_built && compact == m_compact) {
        return;
    }
    m_built = true;
    m_compact = compact;
    // A widget takes a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, and on the first call there is none, which delete accepts.
    delete layout();
    if (compact) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, m_options.compactRightGap, 0);
        column->setSpacing(6);
        for (DesktopElidedLabel *label : std::as_const(m_labels)) {
            // Lifts the cell width set by the wide form, so a label can shrink and elide in a
            // narrow card.
            label->setMinimumWidth(0);
            label->setMaximumWidth(QWIDGETSIZE_MAX);
            column->addWidget(label);
        }
    } else {
        auto *flow = new DesktopFlowLayout(this, 12, 6);
        // A cell is at least one column wide and grows to its text, eliding only past the line's end.
        for (DesktopElidedLabel *label : std::as_const(m_labels)) {
            label->setMinimumWidth(m_options.cellWidth);
            label->setMaximumWidth(QWIDGETSIZE_MAX);
            flow->addWidget(label);
        }
    }
}

DesktopElidedLabel *desktopApprovalCardLine(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new DesktopElidedLabel(text, parent);
    label->setObjectName(objectName);
    label->setFont(DesktopThemeFonts::font(13));
    label->setColor(DesktopPalette::secondaryText);
    label->setMaxLines(1);
    label->setToolTip(desktopApprovalToolTip(text));
    return label;
}

QWidget *desktopApprovalCardFactLine(const QList<DesktopElidedLabel *> &facts, const QString &objectName)
{
    auto *line = new QWidget;
    if (!objectName.isEmpty()) {
        line->setObjectName(objectName);
    }
    auto *flow = new DesktopFlowLayout(line, 20, 4);
    for (DesktopElidedLabel *fact : facts) {
        flow->addWidget(fact);
    }
    return line;
}

// Gathers the labels first and adds the line only if there are some, so an empty line takes no
// spacing in the column. Of three facts with one empty value, two labels come back, in the order
// given. The list suits fitWhenCompact(), which also copes with an empty one.
QList<DesktopElidedLabel *> desktopApprovalAddCardProgress(QVBoxLayout *column, const QString &objectName,
                                                           const QList<DesktopApprovalCardFact> &facts)
{
    QList<DesktopElidedLabel *> labels;
    for (const DesktopApprovalCardFact &fact : facts) {
        // The value alone decides; a fact with only a caption is left out.
        if (!fact.value.isEmpty()) {
            labels.append(desktopApprovalCardLine(fact.caption + fact.value, fact.objectName));
        }
    }
    if (!labels.isEmpty()) {
        column->addWidget(desktopApprovalCardFactLine(labels, objectName));
    }
    return labels;
}

DesktopApprovalSummaryFields *
desktopApprovalAddCardSummary(QVBoxLayout *column, const QList<DesktopApprovalSummaryField> &fields,
                              const DesktopApprovalSummaryFields::Options &options, const QString &objectName)
{
    // The null result can go straight to fitWhenCompact(), which checks for it.
    if (fields.isEmpty()) {
        return nullptr;
    }
    auto *summary = new DesktopApprovalSummaryFields(fields, options);
    summary->setObjectName(objectName);
    column->addWidget(summary);
    return summary;
}
