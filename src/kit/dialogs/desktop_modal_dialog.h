#pragma once

#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/style/desktop_palette.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <any>
#include <functional>
#include <optional>

class DesktopButton;
class DesktopElidedLabel;
class DesktopFlowLayout;
class DesktopIconButton;
class DesktopShadowCaster;
class DesktopShortcutScope;
class QScrollArea;
class QVBoxLayout;

enum class DesktopModalPresentation
{
    Confirmation,
    Form
};

// The white rounded box that every dialog of the kit stands on, with a soft shadow.
class DesktopDialogSurface final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDialogSurface)

public:
    DesktopDialogSurface(QWidget *child, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
};

// A confirmation or a form dialog. It never closes itself: "取消", the close control and Escape run the
// cancel action (unless busy), the primary button runs the confirm action; the page closes the route.
class DesktopModalDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopModalDialog)

public:
    DesktopModalDialog(const QString &title, DesktopModalPresentation presentation,
                       QWidget *parent = nullptr);

    void setContent(QWidget *content);
    // A dialog that asks something else in place (a discard question) changes its title.
    void setTitle(const QString &title);
    QString title() const;
    // A plain-text sentence as the content.
    void setMessage(const QString &message);
    void setConfirmLabel(const QString &label);
    void setOnConfirm(std::function<void()> action);
    void setOnCancel(std::function<void()> action);
    // A yes-or-no question: confirming closes the route with true, cancelling with false.
    void answerRouteWithBool(DesktopModalRoute *route);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setConfirmEnabled(bool enabled);
    void setConfirmFirst(bool first);
    void setTone(DesktopModalActionTone tone);
    // The most the form presentation may be wide (the window may make it narrower).
    void setDialogWidth(int width);
    DesktopModalPresentation presentation() const { return m_presentation; }

    DesktopButton *confirmButton() const { return m_confirm; }
    DesktopButton *cancelButton() const { return m_cancel; }
    DesktopIconButton *closeButton() const { return m_close; }
    QScrollArea *body() const { return m_body; }
    // Casts the dialog's shadow from `wrapper` instead, a widget that holds only the dialog at its own
    // size and stands in the dialog's place (the dialog's own would be clipped to the wrapper).
    void castShadowFrom(QWidget *wrapper);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void escape();
    void placeClose();
    void arrangeActions();
    int chromeHeight(int width) const;

    DesktopModalPresentation m_presentation;
    int m_width = 480;
    bool m_busy = false;
    bool m_confirmEnabled = true;
    bool m_confirmFirst = false;
    std::function<void()> m_onCancel;
    DesktopShortcutScope *m_scope;
    DesktopDialogSurface *m_surface;
    DesktopElidedLabel *m_title;
    QWidget *m_header = nullptr;
    QScrollArea *m_body;
    QWidget *m_content = nullptr;
    QWidget *m_actionBox;
    DesktopFlowLayout *m_actions;
    DesktopButton *m_cancel;
    DesktopButton *m_confirm;
    DesktopIconButton *m_close;
    QPointer<DesktopShadowCaster> m_shadow;
};

// Shows what the builder makes in the window's overlay stack and completes with the value the route is
// closed with, when it is a T; with nothing otherwise. The focus returns where it was.
template <typename T>
QCoro::Task<std::optional<T>> showDesktopModalDialog(QWidget *context, DesktopModalStack::Builder builder)
{
    std::any result = co_await openDesktopModalRoute(context, builder);
    if (const T *value = std::any_cast<T>(&result)) {
        co_return *value;
    }
    co_return std::nullopt;
}
