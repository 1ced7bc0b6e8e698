/*
 * Builds a page's heading row from a title, an optional subtitle and a wrapping group of action
 * widgets. The heading and the group become the leading and trailing parts of a
 * DesktopHalvesLayout, which decides from the width whether they share a row. Height follows width
 * throughout: the heading adds up its labels' heights, while the header asks its layout.
 */
#include "kit/list/desktop_workspace_header.h"

#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/list/desktop_halves_layout.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <algorithm>

namespace {
// Counted in heightForWidth and again when resizeEvent places the subtitle; the two must agree, or
// the subtitle would not fit the height asked for.
constexpr int subtitleGap = 8;
} // namespace

// The title on one line, bold, and the trimmed subtitle under it on up to two lines, muted.
class DesktopWorkspaceHeader::Heading final : public QWidget
{
public:
    Heading(const QString &title, const QString &subtitle, int titleFontSize, QWidget *parent);

    bool hasSubtitle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Both labels are children of the heading without a layout, so resizeEvent has to place them.
    DesktopElidedLabel *m_title;
    DesktopElidedLabel *m_subtitle;
};

DesktopWorkspaceHeader::Heading::Heading(const QString &title, const QString &subtitle, int titleFontSize,
                                         QWidget *parent)
    : QWidget(parent)
    , m_title(new DesktopElidedLabel(title, this))
    , m_subtitle(new DesktopElidedLabel(subtitle.trimmed(), this))
{
    setObjectName(QStringLiteral("desktop-workspace-heading"));
    m_title->setObjectName(QStringLiteral("desktop-workspace-header-title"));
    m_title->setFont(DesktopThemeFonts::font(titleFontSize, QFont::Bold));
    m_title->setColor(DesktopPalette::primaryText);
    m_title->setMaxLines(1);
    m_subtitle->setObjectName(QStringLiteral("desktop-workspace-header-subtitle"));
    m_subtitle->setFont(DesktopThemeFonts::font(14));
    m_subtitle->setColor(DesktopPalette::mutedText);
    m_subtitle->setMaxLines(2);
    // The label already holds the trimmed text, so a subtitle of nothing but spaces counts as none
    // and takes up neither a line nor the gap.
    m_subtitle->setVisible(hasSubtitle());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool DesktopWorkspaceHeader::Heading::hasSubtitle() const
{
    return !m_subtitle->text().isEmpty();
}

QSize DesktopWorkspaceHeader::Heading::sizeHint() const
{
    // As wide as the wider label, and as high as both need at that width: a title of 180 and a
    // subtitle of 420 give 420.
    const int width =
        std::max(m_title->sizeHint().width(), hasSubtitle() ? m_subtitle->sizeHint().width() : 0);
    return QSize(width, heightForWidth(width));
}

QSize DesktopWorkspaceHeader::Heading::minimumSizeHint() const
{
    // No least width, so a layout may narrow the heading freely. The least height is always the
    // one for a width of 200, whatever width the heading really has.
    return QSize(0, heightForWidth(200));
}

bool DesktopWorkspaceHeader::Heading::hasHeightForWidth() const
{
    return true;
}

int DesktopWorkspaceHeader::Heading::heightForWidth(int width) const
{
    // A title 30 high with a subtitle of 40 gives 30 + 8 + 40 = 78; without a subtitle it stays
    // 30.
    int height = m_title->heightForWidth(width);
    if (hasSubtitle()) {
        height += subtitleGap + m_subtitle->heightForWidth(width);
    }
    return height;
}

void DesktopWorkspaceHeader::Heading::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Uses the same sums as heightForWidth, so the labels fill exactly the height reported for
    // this width.
    const int titleHeight = m_title->heightForWidth(width());
    m_title->setGeometry(0, 0, width(), titleHeight);
    if (hasSubtitle()) {
        m_subtitle->setGeometry(0, titleHeight + subtitleGap, width(), m_subtitle->heightForWidth(width()));
    }
}

DesktopWorkspaceHeader::DesktopWorkspaceHeader(const QString &title, const QString &subtitle,
                                               const QList<QWidget *> &actions, int titleFontSize,
                                               bool compactActions, QWidget *parent)
    : QWidget(parent)
    , m_heading(new Heading(title, subtitle, titleFontSize, this))
    , m_actions(new QWidget(this))
    , m_layout(new DesktopHalvesLayout(this))
{
    setObjectName(QStringLiteral("desktop-workspace-header"));
    m_actions->setObjectName(QStringLiteral("desktop-workspace-header-actions"));
    auto *flow = new DesktopFlowLayout(m_actions, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setLineAlignment(Qt::AlignRight);
    for (QWidget *action : actions) {
        // Text buttons get a least size and may grow with their label, icon buttons become fixed
        // squares, and any other widget keeps its own size.
        if (auto *button = qobject_cast<DesktopButton *>(action)) {
            button->setMinimumButtonSize(QSize(64, 32));
        } else if (auto *icon = qobject_cast<DesktopIconButton *>(action)) {
            icon->setFixedSize(32, 32);
        }
        flow->addWidget(action);
    }
    // This explicit call sets the flag isOneRow reads: isHidden reports the group's own state, so
    // the answer also holds before the header itself is on screen.
    m_actions->setVisible(!actions.isEmpty());
    m_layout->setBreakpoint(breakpoint);
    m_layout->setRowGap(24);
    m_layout->setColumnGap(12);
    m_layout->setRowAlignment(Qt::AlignVCenter);
    // Compact actions change only how the two parts divide a shared row; breakpoint and gaps are
    // the same in both modes.
    m_layout->setRowMode(compactActions ? DesktopHalvesLayout::RowMode::TrailingFirst
                                        : DesktopHalvesLayout::RowMode::Halves);
    m_layout->setLeading(m_heading);
    m_layout->setTrailing(m_actions);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QWidget *DesktopWorkspaceHeader::heading() const
{
    return m_heading;
}

bool DesktopWorkspaceHeader::isOneRow() const
{
    // Without actions the header is only the heading, whatever the width.
    return m_actions->isHidden() || m_layout->isRow(width());
}

bool DesktopWorkspaceHeader::hasHeightForWidth() const
{
    return true;
}

int DesktopWorkspaceHeader::heightForWidth(int width) const
{
    // Only the layout knows whether this width gives one row or stacked parts, so the height has
    // to come from it and not from the heading alone.
    return m_layout->heightForWidth(width);
}
