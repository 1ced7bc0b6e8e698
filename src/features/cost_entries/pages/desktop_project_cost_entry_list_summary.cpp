/*
 * Shows the total amount of the cost entries, as a card in the av layout and a bar in the other.
 * The constructor builds the labels once, and sync() switches between them whenever the controller
 * reports a change. Loading ring, failure text and amount share one slot: loading outranks
 * failure, and failure outranks the amount. valueText() applies the same ranking, so it agrees
 * with what is on view.
 */
#include "features/cost_entries/pages/desktop_project_cost_entry_list_summary.h"

#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_panel.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_tabular_figures.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// The type parameter lets the amount use a different label class with the same styling. That class
// needs a constructor taking a QString and QLabel's setters. Plain text format keeps texts set
// later from being read as markup.
template <typename Label = QLabel>
Label *plainLabel(const QString &name, int pixelSize, QFont::Weight weight, const QColor &color)
{
    auto *label = new Label(QString());
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

DesktopProjectCostEntryListSummary::DesktopProjectCostEntryListSummary(
    DesktopProjectCostEntryListController *controller, const DesktopProjectManagementReadPolicy &policy,
    bool avLayout, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("cost-entry-summary"));
    auto *content = new QWidget;
    m_title =
        plainLabel(QStringLiteral("cost-entry-summary-title"), 14, avLayout ? QFont::DemiBold : QFont::Normal,
                   avLayout ? DesktopPalette::slateText : DesktopPalette::regularText);
    // This title and the failure text below come from the policy and are set once; sync() changes
    // only whether the failure text is visible.
    m_title->setText(policy.costEntrySummaryTitle);
    m_amount = plainLabel<DesktopTabularLabel>(
        QStringLiteral("cost-entry-summary-amount"), avLayout ? 24 : 18, QFont::Bold,
        avLayout ? DesktopPalette::darkSlateText : DesktopPalette::accent);
    m_amount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failure =
        plainLabel(QStringLiteral("cost-entry-summary-failure"), 14, QFont::Normal, DesktopPalette::error);
    m_failure->setText(policy.costEntrySummaryFailureText);
    m_ring = new DesktopProgressRing(DesktopPalette::accent, 16, 2);
    m_ring->setObjectName(QStringLiteral("cost-entry-summary-loading"));

    // The value's three looks share one place.
    auto *value = new QWidget;
    auto *valueLayout = new QHBoxLayout(value);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    valueLayout->setSpacing(0);
    valueLayout->addWidget(m_ring, 0, Qt::AlignVCenter);
    valueLayout->addWidget(m_amount, 0, Qt::AlignVCenter);
    valueLayout->addWidget(m_failure, 0, Qt::AlignVCenter);
    // Hidden widgets take no room in the layout, so whichever of the three is visible sits at the
    // left, with the stretch filling the rest.
    valueLayout->addStretch(1);

    if (avLayout) {
        auto *note = plainLabel(QStringLiteral("cost-entry-summary-note"), 12, QFont::Normal,
                                DesktopPalette::lightText);
        note->setText(QStringLiteral("当前筛选条件下可见记录的金额合计（包含所有分页）"));
        note->setWordWrap(true);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        layout->addWidget(m_title);
        layout->addWidget(note);
        layout->addSpacing(8);
        layout->addWidget(value);
    } else {
        auto *icon =
            new DesktopIconView(QStringLiteral("account_balance_wallet"), 20, DesktopPalette::accent);
        icon->setObjectName(QStringLiteral("cost-entry-summary-icon"));
        // Only this layout creates a count label, hence the null tests in countText() and sync().
        m_count = plainLabel(QStringLiteral("cost-entry-summary-count"), 13, QFont::Normal,
                             DesktopPalette::secondaryText);
        auto *layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(icon, 0, Qt::AlignVCenter);
        layout->addWidget(m_title, 0, Qt::AlignVCenter);
        // The stretch factor gives the value all spare width, which pushes the count to the right
        // edge.
        layout->addWidget(value, 1);
        layout->addWidget(m_count, 0, Qt::AlignVCenter);
    }

    auto *panel = new DesktopPanel(content, avLayout ? 8 : 4, false,
                                   avLayout ? QMargins(20, 16, 20, 16) : QMargins(20, 12, 20, 12));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    // Naming this widget as the receiver ends the connection when either side is destroyed.
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopProjectCostEntryListSummary::sync);
    }
    // The signal reports later changes only. Without this first call the ring, amount and failure
    // text would all stand visible until the controller next changed.
    sync();
}

QString DesktopProjectCostEntryListSummary::title() const
{
    return m_title->text();
}

// Empty while loading, even though the hidden amount label may still hold text.
QString DesktopProjectCostEntryListSummary::valueText() const
{
    if (isLoading()) {
        return QString();
    }
    return isFailed() ? m_failure->text() : m_amount->text();
}

// An error left from an earlier load does not count while a new one runs, so a retry shows the
// ring and not the old failure.
bool DesktopProjectCostEntryListSummary::isFailed() const
{
    return !isLoading() && m_controller && m_controller->summaryError().has_value();
}

bool DesktopProjectCostEntryListSummary::isLoading() const
{
    return m_controller && m_controller->isSummaryLoading();
}

// Empty in the av layout, which has no count label.
QString DesktopProjectCostEntryListSummary::countText() const
{
    return m_count ? m_count->text() : QString();
}

// Exactly one of the three is left visible, because isFailed() is false during loading: loading
// shows the ring, an error after loading shows the failure text, and otherwise the amount shows.
// The amount text is refreshed even while hidden, so it is current when it reappears.
void DesktopProjectCostEntryListSummary::sync()
{
    if (!m_controller) {
        return;
    }
    const bool loading = isLoading();
    const bool failed = isFailed();
    m_ring->setVisible(loading);
    m_failure->setVisible(failed);
    m_amount->setVisible(!loading && !failed);
    m_amount->setText(m_controller->summaryText());
    if (m_count) {
        // Takes the controller's total and not a count of rows on view: a total of 45 reads "共 45
        // 条".
        m_count->setText(QStringLiteral("共 %1 条").arg(m_controller->total()));
    }
}
