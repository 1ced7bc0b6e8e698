#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopApprovalDetailController;
class DesktopButton;
class DesktopTextInput;
class QVBoxLayout;

// The "流程" block under a project's detail: the approval's workflow history and comments as the
// shared approval detail controller holds them, with a retry for each kind of failure.
class DesktopProjectApprovalSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectApprovalSection)

public:
    enum class State
    {
        Nothing,
        Loading,
        Failed,
        HistoryLoading,
        HistoryFailed,
        Timeline
    };

    // `reload` loads the section again for the highlighted project.
    DesktopProjectApprovalSection(DesktopApprovalDetailController *controller, std::function<void()> reload,
                                  QWidget *parent = nullptr);

    State state() const { return m_state; }

private:
    void sync();
    QWidget *buildBody();
    QWidget *buildTimeline();
    QWidget *buildComments();
    QWidget *buildFailure(const QString &text, std::function<void()> retry, const QString &name);
    void sendComment();

    QPointer<DesktopApprovalDetailController> m_controller;
    std::function<void()> m_reload;
    State m_state = State::Nothing;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_body = nullptr;
    QPointer<DesktopTextInput> m_composer;
    QString m_draft;
};
