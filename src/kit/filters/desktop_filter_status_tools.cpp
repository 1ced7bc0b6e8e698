/*
 * Shows the state of a filter's option loading in a small row that hides itself when it has
 * nothing to show. The owner sets names and actions once, then reports each change through
 * showState, which alone decides what is visible. The clear button is created by the first
 * setOnClear, so the other methods test for it.
 */
#include "kit/filters/desktop_filter_status_tools.h"

#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"

#include <QtWidgets/QHBoxLayout>

namespace {
constexpr int spinnerSize = 18;
constexpr int toolSize = 28;
} // namespace

DesktopFilterStatusTools::DesktopFilterStatusTools(QWidget *parent)
    : QWidget(parent)
    , m_spinner(new DesktopProgressRing(DesktopPalette::accent, spinnerSize, 2))
    , m_retry(new DesktopIconButton(QStringLiteral("refresh"), QString(), toolSize, 16))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spinner->setFixedSize(spinnerSize, spinnerSize);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_spinner, 0, Qt::AlignVCenter);
    layout->addWidget(m_retry, 0, Qt::AlignVCenter);
    m_spinner->hide();
    m_retry->hide();
    hide();
}

void DesktopFilterStatusTools::setPartNames(const QString &objectName)
{
    setObjectName(objectName + QStringLiteral("-tools"));
    m_spinner->setObjectName(objectName + QStringLiteral("-loading"));
    m_retry->setObjectName(objectName + QStringLiteral("-retry"));
    if (m_clear) {
        m_clear->setObjectName(objectName + QStringLiteral("-clear"));
    }
}

void DesktopFilterStatusTools::setOnRetry(std::function<void()> action)
{
    m_retry->setOnPressed(std::move(action));
}

void DesktopFilterStatusTools::setOnClear(const QString &toolTip, std::function<void()> action)
{
    if (!m_clear) {
        m_clear = new DesktopIconButton(QStringLiteral("close"), toolTip, toolSize, 16);
        // setPartNames may have run before this button existed, so the base name is recovered from
        // the row's own name: "city-tools" loses its last six characters and gives "city-clear".
        // This relies on the name ending in "-tools".
        if (!objectName().isEmpty()) {
            m_clear->setObjectName(objectName().chopped(int(QStringLiteral("-tools").size())) +
                                   QStringLiteral("-clear"));
        }
        // Hidden before it joins the layout, because a layout shows an added widget when its
        // parent is visible, unless that widget was explicitly hidden.
        m_clear->hide();
        static_cast<QHBoxLayout *>(layout())->addWidget(m_clear, 0, Qt::AlignVCenter);
    }
    m_clear->setOnPressed(std::move(action));
}

void DesktopFilterStatusTools::showState(bool loading, const std::optional<QString> &failure, bool clearShown,
                                         bool clearEnabled)
{
    m_spinner->setVisible(loading);
    // Loading wins over a failure: while a new attempt runs, an old failure text shows the spinner
    // and no retry button.
    const bool retries = !loading && failure.has_value();
    if (retries && m_retry->toolTipText() != *failure) {
        m_retry->setToolTipText(*failure);
    }
    m_retry->setVisible(retries);
    bool clears = false;
    if (m_clear) {
        clears = clearShown;
        m_clear->setVisible(clears);
        m_clear->setActive(clearEnabled);
    }
    // Decided from the flags and not from the children's isVisible(), which is false for as long
    // as this row itself is hidden; the row could then never come back.
    setVisible(loading || retries || clears);
}
