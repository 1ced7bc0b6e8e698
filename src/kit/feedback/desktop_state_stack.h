#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopStateView;
class QStackedLayout;

// How a state stack takes its height.
enum class DesktopStateSizing
{
    // The taller of the body and the state view, whichever shows: a form keeps its place while it loads.
    largest,
    // The part it shows: a short loading view in a dialog that grows once its body is there.
    shown,
};

// A body, or in its place the loading view or a failure with its retry. Showing the state already
// shown changes nothing, so the retry button stays the one the user points at.
class DesktopStateStack final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopStateStack)

public:
    explicit DesktopStateStack(QWidget *body, DesktopStateSizing sizing = DesktopStateSizing::largest,
                               QWidget *parent = nullptr);

    DesktopStateView *stateView() const { return m_state; }
    QWidget *body() const { return m_body; }
    void showBody();
    void showLoading(const QString &text = QStringLiteral("加载中"));
    void showFailure(const QString &message, std::function<void()> retry);
    bool isShowingBody() const { return m_key.isEmpty(); }

private:
    void present(QWidget *shown);

    QWidget *m_body;
    DesktopStateView *m_state;
    // With the largest sizing; the shown sizing hides the part it does not show.
    QStackedLayout *m_stack = nullptr;
    // "loading", "error:" and the message, or empty while the body shows.
    QString m_key;
};
