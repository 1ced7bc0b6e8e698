#pragma once

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopDialogSurface;
class DesktopElidedLabel;
class DesktopFlowLayout;
class DesktopIconButton;
class DesktopShortcutScope;
class DesktopStateView;
class QScrollArea;
class QVBoxLayout;

enum class DesktopDetailDialogState
{
    Content,
    Loading,
    Empty,
    Error,
    Forbidden
};

// The read-only record dialog: a title, a body that is the record or a state view (loading, empty,
// error with retry, no permission), optional footer actions and a close action. It never closes itself:
// the close controls and Escape (while it is the top dialog) run the page's close action. The page
// keeps the content widget across state changes, so its scroll position survives a reload.
class DesktopDetailDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDetailDialog)

public:
    explicit DesktopDetailDialog(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setOnClose(std::function<void()> onClose);
    // The record, shown in the content state; the dialog owns it.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void setState(DesktopDetailDialogState state);
    DesktopDetailDialogState state() const { return m_state; }
    // Replaces the default text of the loading, empty, error and no-permission bodies.
    void setMessage(const std::optional<QString> &message);
    void setOnRetry(std::function<void()> onRetry);
    // Extra footer buttons, shown only in the content state; the dialog owns them.
    void setActions(const QList<QWidget *> &actions);
    void setDialogWidth(int width);
    // A fixed height; none makes the dialog as high as its content needs.
    void setDialogHeight(std::optional<int> height);
    void setShowCloseAction(bool show);
    void setCloseLabel(const QString &label);
    void setContentInsets(const QMargins &insets);
    void setActionSpacing(int spacing);

    // The text the current state body shows (empty in the content state).
    QString stateMessage() const;
    QScrollArea *contentScrollArea() const { return m_scroll; }
    DesktopStateView *stateView() const { return m_stateView; }
    QWidget *footer() const { return m_footer; }
    DesktopButton *closeAction() const { return m_closeAction; }
    DesktopIconButton *closeButton() const { return m_closeButton; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void escape();
    void close();
    void body();
    void arrangeFooter();
    int bodyHeight(int width) const;

    DesktopDetailDialogState m_state = DesktopDetailDialogState::Content;
    std::optional<QString> m_message;
    std::function<void()> m_onClose;
    std::function<void()> m_onRetry;
    int m_width = 1000;
    std::optional<int> m_height;
    bool m_showCloseAction = true;
    QMargins m_insets{15, 15, 15, 15};
    int m_actionSpacing = 12;
    QList<QWidget *> m_actions;
    QWidget *m_content = nullptr;

    DesktopShortcutScope *m_scope;
    DesktopDialogSurface *m_surface;
    QWidget *m_header;
    DesktopElidedLabel *m_title;
    QScrollArea *m_scroll;
    QWidget *m_holder;
    QVBoxLayout *m_holderLayout;
    DesktopStateView *m_stateView;
    QWidget *m_footer;
    DesktopFlowLayout *m_footerFlow;
    DesktopButton *m_closeAction;
    DesktopIconButton *m_closeButton;
};
