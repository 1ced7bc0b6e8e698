#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopWorkspaceEditScope;

// The sticky bar at the bottom of a form page: "取消" and the primary button. After each turn of the
// event loop in which its busy flag changed it reports the flag to the nearest workspace edit scope,
// and reports false when it goes away while its last report was busy.
class DesktopFormActionBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormActionBar)

public:
    explicit DesktopFormActionBar(const QString &submitLabel, QWidget *parent = nullptr);
    ~DesktopFormActionBar() override;

    void setSubmitLabel(const QString &label);
    void setOnSubmit(std::function<void()> action);
    void setCancelLabel(const QString &label);
    void setOnCancel(std::function<void()> action);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setCanSubmit(bool canSubmit);
    DesktopButton *submitButton() const { return m_submit; }
    DesktopButton *cancelButton() const { return m_cancel; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void takeScope();
    void scheduleBusyReport();
    void reportBusy();
    void refreshButtons();

    DesktopButton *m_cancel;
    DesktopButton *m_submit;
    bool m_busy = false;
    bool m_canSubmit = true;
    bool m_reportScheduled = false;
    QPointer<DesktopWorkspaceEditScope> m_scope;
    std::function<void(bool)> m_busyCallback;
    std::optional<bool> m_lastReported;
};
