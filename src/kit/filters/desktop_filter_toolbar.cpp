/*
 * Assembles filter widgets into wrapping rows, either inside a framed panel or plain. The
 * toolbar's constructor nests its parts from the inside out: fields and actions share one flow, a
 * breakpoint layout sets the trailing group against it, a column puts the title above, and a panel
 * and a filter theme enclose the whole. After construction only the layouts move things. The
 * search and reset pair is a widget of its own, which a caller can pass in among the actions.
 */
#include "kit/filters/desktop_filter_toolbar.h"

#include "kit/filters/desktop_filter_theme.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_breakpoint_layout.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/layout/desktop_panel.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QVBoxLayout>

namespace {
constexpr int trailingBreakpoint = 480;
} // namespace

DesktopFilterActions::DesktopFilterActions(QWidget *parent)
    : QWidget(parent)
    , m_search(new DesktopButton(QStringLiteral("搜索"), DesktopButton::Variant::Filled, this))
    , m_reset(new DesktopButton(QStringLiteral("重置"), DesktopButton::Variant::Outlined, this))
{
    setObjectName(QStringLiteral("desktop-filter-actions"));
    m_search->setObjectName(QStringLiteral("desktop-filter-search"));
    m_reset->setObjectName(QStringLiteral("desktop-filter-reset"));
    for (DesktopButton *button : {m_search, m_reset}) {
        // Inside a filter theme this minimum survives, since the theme raises buttons to at least
        // 64 by 32 and never shrinks them; both buttons stay at least 80 wide.
        button->setMinimumButtonSize(QSize(80, 32));
    }
    m_search->setIconName(QStringLiteral("search"), 14);
    m_reset->setIconName(QStringLiteral("refresh"), 14);
    auto *layout = new DesktopFlowLayout(this, 12, 12);
    layout->addWidget(m_search);
    layout->addWidget(m_reset);
}

void DesktopFilterActions::setOnSearch(std::function<void()> action)
{
    m_search->setOnPressed(std::move(action));
}

void DesktopFilterActions::setOnReset(std::function<void()> action)
{
    m_reset->setOnPressed(std::move(action));
}

DesktopFilterToolbar::DesktopFilterToolbar(const QString &title, const QList<QWidget *> &fields,
                                           const QList<QWidget *> &actions, const QList<QWidget *> &trailing,
                                           QWidget *parent)
    : QWidget(parent)
    , m_fields(new QWidget)
    , m_body(new DesktopBreakpointLayout)
{
    setObjectName(QStringLiteral("desktop-filter-toolbar"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Without a title no label is created, so the column has a single entry and its spacing of 12
    // leaves no empty strip above the body.
    if (!title.isEmpty()) {
        auto *heading = new DesktopElidedLabel(title, content);
        heading->setObjectName(QStringLiteral("desktop-filter-toolbar-title"));
        heading->setFont(DesktopThemeFonts::font(14, QFont::DemiBold));
        heading->setColor(DesktopPalette::secondaryText);
        column->addWidget(heading);
    }
    m_fields->setObjectName(QStringLiteral("desktop-filter-toolbar-fields"));
    auto *flow = new DesktopFlowLayout(m_fields, 12, 12);
    flow->setMinimumItemHeight(32);
    // Actions follow the fields in the same flow and wrap with them: fields A and B with action S
    // are laid out as A, B, S.
    for (QWidget *entry : fields + actions) {
        flow->addWidget(entry);
    }
    auto *body = new QWidget(content);
    body->setObjectName(QStringLiteral("desktop-filter-toolbar-body"));
    body->setLayout(m_body);
    m_body->setLeading(m_fields);
    // With no trailing widgets m_trailing stays null, so trailingGroup() returns null and
    // trailingBesideFields() is false.
    if (!trailing.isEmpty()) {
        m_trailing = new QWidget;
        m_trailing->setObjectName(QStringLiteral("desktop-filter-toolbar-trailing"));
        auto *trailingFlow = new DesktopFlowLayout(m_trailing, 12, 12);
        for (QWidget *entry : trailing) {
            trailingFlow->addWidget(entry);
        }
        m_body->setTrailing(m_trailing);
        m_body->setBreakpoint(trailingBreakpoint);
        m_body->setRowGap(12);
        m_body->setColumnGap(12);
        m_body->setColumnTrailingAlignment(Qt::AlignRight);
    }
    column->addWidget(body);
    auto *panel = new DesktopPanel(content, 4, false, QMargins(16, 16, 16, 16));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The theme comes last, when the panel already holds every entry, so its constructor can adopt
    // the complete tree at once.
    layout->addWidget(new DesktopFilterTheme(panel, this));
}

bool DesktopFilterToolbar::trailingBesideFields() const
{
    // Compares vertical positions from the latest layout pass, so the answer means nothing before
    // the toolbar has been laid out. Fields 32 high at y = 0 have their bottom at 31: a trailing
    // group at y = 0 is beside them, while one below a row gap of 12 starts at 44 and is not.
    return m_trailing && m_trailing->geometry().top() < m_fields->geometry().bottom();
}

// Adds no filter theme of its own, so the children keep their own sizes unless the page puts the
// row inside one.
DesktopFilterRow::DesktopFilterRow(const QList<QWidget *> &children, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-filter-row"));
    auto *flow = new DesktopFlowLayout(this, 32, 18);
    flow->setMinimumItemHeight(32);
    for (QWidget *child : children) {
        flow->addWidget(child);
    }
}
