#pragma once

#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopErrorNotice;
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

// A body, or in its place the loading view, a failure with its retry, a neutral message (nothing to
// show, no right to see it) or a view the page draws itself. Showing the state already shown changes
// nothing, so the retry button stays the one the user points at.
class DesktopStateStack final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopStateStack)

public:
    explicit DesktopStateStack(QWidget *body, DesktopStateSizing sizing = DesktopStateSizing::largest,
                               QWidget *parent = nullptr);
    // With an error notice above the body, inset by the margins, for a failure that leaves the body
    // shown (a refresh that failed over the rows still on screen).
    DesktopStateStack(QWidget *body, const QMargins &noticeMargins,
                      DesktopStateSizing sizing = DesktopStateSizing::largest, QWidget *parent = nullptr);

    DesktopStateView *stateView() const { return m_state; }
    QWidget *body() const { return m_body; }
    void showBody();
    void showLoading(const QString &text = QStringLiteral("加载中"));
    void showFailure(const QString &message, std::function<void()> retry);
    // The message in the state view's quiet tone, above its icon when one is named.
    void showMessage(const QString &message, const QString &iconName = {});
    bool isShowingBody() const { return m_key.isEmpty(); }

    // A page's own picture of a state (a loading view of its own look, a failure without a retry),
    // which showView() puts in the body's place. The stack takes the view.
    void addView(QWidget *view);
    void showView(QWidget *view);

    // The notice (of a stack made with one) with its message, its retry and the failure's own text as
    // its tooltip; none hides it.
    void setNotice(const std::optional<QString> &message, std::function<void()> retry,
                   const QString &detail = {});
    DesktopErrorNotice *notice() const { return m_notice; }

private:
    DesktopStateStack(QWidget *body, const std::optional<QMargins> &noticeMargins, DesktopStateSizing sizing,
                      QWidget *parent);
    void present(QWidget *shown);

    QWidget *m_body;
    // What stands for the body among the parts: the body, or the column of the notice and the body.
    QWidget *m_bodyPlace;
    DesktopStateView *m_state;
    QList<QWidget *> m_views;
    DesktopErrorNotice *m_notice = nullptr;
    // With the largest sizing; the shown sizing hides the parts it does not show.
    QStackedLayout *m_stack = nullptr;
    // "loading:", "error:", "message:" or "view:" and what tells it apart, or empty while the body shows.
    QString m_key;
};
