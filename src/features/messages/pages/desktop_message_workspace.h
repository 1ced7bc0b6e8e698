#pragma once

#include "shell/navigation/desktop_destination.h"
#include "shell/navigation/desktop_navigation_entry.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopMessageController;
class DesktopMessageUnreadController;
class DesktopNavigationCatalog;
class DesktopUnreadBadge;
class DesktopWarningController;
class DesktopWarningPage;
class DesktopWorkNoticePage;
class WorkNoticeRepository;
class QStackedWidget;
class QVBoxLayout;

// What the shell gives the message centre.
struct DesktopMessageWorkspaceInputs
{
    QPointer<DesktopNavigationCatalog> catalog;
    QPointer<DesktopMessageController> messages;
    QPointer<DesktopMessageUnreadController> unread;
    std::function<void(const QString &noticeId)> onOpenNotice;
    std::function<QWidget *()> detailBuilder;
    std::function<void()> onCloseDetail;
    std::function<bool()> isDetailBusy;
    std::function<void(bool refreshPending)> onNoticeActionCompleted;
    // Counts the shell's requests to show the warnings; a change asks for them.
    int warningRequest = 0;
    std::function<void()> onWarningsRead;
    // The av shell's warning list; none in a factory shell.
    QPointer<DesktopWarningController> avWarnings;
    // "warning_notifications" in the shell's domain.
    QString warningFeatureCode;
    bool isAv = false;
    std::function<void(const QString &featureCode)> onOpenWarningFeature;
    // What the factory warning page reads through; the management realm's when none.
    std::shared_ptr<const WorkNoticeRepository> warningRepository;
};

// One channel of the message centre: its icon, title and unread badge.
class DesktopMessageChannelItem final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMessageChannelItem)

public:
    DesktopMessageChannelItem(const QString &iconName, const QString &title, QWidget *parent = nullptr);

    void setCount(int count);
    int count() const;
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_iconName;
    DesktopUnreadBadge *m_badge;
    bool m_selected = false;
};

// The message centre: the channels (work notices, then the warnings the user may see) beside the
// page of the selected one. Both pages stay alive once shown; opening a notice from anywhere shows
// the work notices, and the shell's warning requests show the warnings.
class DesktopMessageWorkspace final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMessageWorkspace)

public:
    static constexpr int channelColumnWidth = 220;

    explicit DesktopMessageWorkspace(DesktopMessageWorkspaceInputs inputs, QWidget *parent = nullptr);
    ~DesktopMessageWorkspace() override;

    // New values from the shell's rebuild.
    void setInputs(DesktopMessageWorkspaceInputs inputs);

    DesktopDestination channel() const { return m_channel; }
    bool warningsOpened() const { return m_warningsOpened; }
    DesktopWorkNoticePage *noticePage() const { return m_noticePage; }
    DesktopWarningPage *warningPage() const { return m_warningPage; }
    QList<DesktopMessageChannelItem *> channelItems() const;
    DesktopMessageChannelItem *channelItem(const QString &entryId) const;

    // A tap on a channel.
    void selectChannel(const DesktopNavigationEntry &entry);

private:
    QList<DesktopNavigationEntry> channels() const;
    bool warningsEnterable() const;
    void showChannel(DesktopDestination channel);
    void ensureWarningPage();
    void dropWarningPage();
    void rebuildChannels();
    void messageChanged();
    void accessChanged();

    DesktopMessageWorkspaceInputs m_inputs;
    DesktopDestination m_channel = DesktopDestination::messages;
    bool m_warningsOpened = false;
    std::optional<QString> m_lastOpenNoticeId;
    bool m_lastDetailLoading = false;
    QWidget *m_channelColumn;
    QVBoxLayout *m_channelLayout;
    QStackedWidget *m_stack;
    DesktopWorkNoticePage *m_noticePage = nullptr;
    DesktopWarningPage *m_warningPage = nullptr;
};
