#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopIconButton;
class DesktopProgressRing;

// The small tools beside a filter whose options load on their own: an 18 × 18 spinner while they
// load; otherwise, after a failed load, a refresh button (its tool tip names the failure) that loads
// them again; and, when the owner offers it, a clear button while a value is chosen. Parts are named
// "<objectName>-loading", "-retry" and "-clear".
class DesktopFilterStatusTools final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFilterStatusTools)

public:
    explicit DesktopFilterStatusTools(QWidget *parent = nullptr);

    void setPartNames(const QString &objectName);
    void setOnRetry(std::function<void()> action);
    // Offers the clear button with this tool tip; none until called.
    void setOnClear(const QString &toolTip, std::function<void()> action);
    // The retry's tool tip is the failure's text as given; no failure hides it.
    void showState(bool loading, const std::optional<QString> &failure, bool clearShown, bool clearEnabled);

    DesktopProgressRing *spinner() const { return m_spinner; }
    DesktopIconButton *retryButton() const { return m_retry; }
    // Nullptr until a clear action is given.
    DesktopIconButton *clearButton() const { return m_clear; }

private:
    DesktopProgressRing *m_spinner;
    DesktopIconButton *m_retry;
    DesktopIconButton *m_clear = nullptr;
};
