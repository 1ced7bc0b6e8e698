#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class DesktopModalRoute;

// The one dialog of a list page's own (an editor, a grant, an import) open at a time, with the right
// it was opened under: another is refused while it is open, and a dismissed one (its right gone, the
// page closing) is closed after the frame, leaving the slot free at once.
class DesktopListOneDialog final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListOneDialog)

public:
    // Shows the dialog and completes once it has closed; `opened` is told its route once shown.
    using Show = std::function<QCoro::Task<void>(std::function<void(DesktopModalRoute *route)> opened)>;

    explicit DesktopListOneDialog(QObject *parent = nullptr);
    // Dismisses the open dialog: it stands in the window's overlay, not in the page.
    ~DesktopListOneDialog() override;

    bool isOpen() const { return m_right.has_value(); }
    // The shown dialog's route; none while it is not shown yet or once it closed.
    DesktopModalRoute *route() const;
    // The right the open dialog was opened under (the feature's action, as a number).
    std::optional<int> right() const { return m_right; }

    // Runs `show` unless a dialog is open, and completes once the dialog has closed; what the
    // dialog throws is dropped.
    QCoro::Task<void> show(int right, Show show);
    // As `show`, then runs `closed` once the dialog has gone (nothing without the slot).
    static QCoro::Task<void> showThen(QPointer<DesktopListOneDialog> dialogs, int right, Show show,
                                      std::function<void()> closed);
    void dismiss();

private:
    static QCoro::Task<void> run(QPointer<DesktopListOneDialog> self, quint64 turn, Show show);

    QPointer<DesktopModalRoute> m_route;
    std::optional<int> m_right;
    // Counts the dialogs shown, so a dismissed one's end leaves its successor alone.
    quint64 m_turn = 0;
};
