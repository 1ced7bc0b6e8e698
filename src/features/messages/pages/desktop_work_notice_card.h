#pragma once

#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/messages/work_notice_card_presentation.h"
#include "features/messages/work_notice_item.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopButton;
class DesktopElidedLabel;
class DesktopIconView;
class DesktopPlainButton;
class DesktopWorkNoticeStamp;
class QLabel;
class QProgressBar;

// One work notice in the message centre: the type with its time and unread dot, the stamp, the title,
// the business rows or a short text, and the approve and reject buttons or the result banner. It holds
// no state: the page builds it anew from the notice and the list's flags.
class DesktopWorkNoticeCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkNoticeCard)

public:
    using ActionHandler = std::function<void(const QString &action)>;

    struct Flags
    {
        // The notice is the one open in the detail pane.
        bool selected = false;
        // An approve or reject of it is in flight.
        bool submitting = false;
        // Its actions are being read.
        bool hydrating = false;

        friend bool operator==(const Flags &, const Flags &) = default;
    };

    DesktopWorkNoticeCard(const WorkNoticeItem &item, std::function<void()> onOpen, ActionHandler onAction,
                          Flags flags, QWidget *parent = nullptr);

    const WorkNoticeItem &item() const { return m_item; }
    const WorkNoticeCardPresentation &presentation() const { return m_presentation; }
    const Flags &flags() const { return m_flags; }
    ApprovalStatusTone tone() const { return m_tone; }
    QColor accentColor() const { return accentColorOf(m_tone); }
    // A returned, approved or rejected notice shows its result instead of buttons.
    bool isSettled() const { return m_settled; }
    QColor borderColor() const;
    int borderWidth() const { return m_flags.selected ? 2 : 1; }

    static QColor accentColorOf(ApprovalStatusTone tone);

    DesktopIconView *headerIcon() const { return m_icon; }
    QWidget *unreadDot() const { return m_unreadDot; }
    DesktopElidedLabel *typeLabelView() const { return m_typeLabel; }
    DesktopElidedLabel *timeLabelView() const { return m_time; }
    DesktopWorkNoticeStamp *stamp() const { return m_stamp; }
    DesktopElidedLabel *titleView() const { return m_title; }
    QList<DesktopElidedLabel *> rowLabels() const { return m_rowLabels; }
    QList<DesktopElidedLabel *> rowValues() const { return m_rowValues; }
    DesktopElidedLabel *fallbackView() const { return m_fallback; }
    QLabel *banner() const { return m_banner; }
    QColor bannerColor() const;
    QProgressBar *progressBar() const { return m_progress; }
    DesktopPlainButton *rejectButton() const { return m_reject; }
    DesktopButton *approveButton() const { return m_approve; }

    // Opens the notice as a click on the card does; nothing while submitting.
    void open();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildFooter();
    void runAction(const QString &action);

    WorkNoticeItem m_item;
    WorkNoticeCardPresentation m_presentation;
    std::function<void()> m_onOpen;
    ActionHandler m_onAction;
    Flags m_flags;
    ApprovalStatusTone m_tone;
    bool m_settled;
    bool m_pressed = false;
    bool m_hovered = false;

    DesktopIconView *m_icon = nullptr;
    QWidget *m_unreadDot = nullptr;
    DesktopElidedLabel *m_typeLabel = nullptr;
    DesktopElidedLabel *m_time = nullptr;
    DesktopWorkNoticeStamp *m_stamp = nullptr;
    DesktopElidedLabel *m_title = nullptr;
    QList<DesktopElidedLabel *> m_rowLabels;
    QList<DesktopElidedLabel *> m_rowValues;
    DesktopElidedLabel *m_fallback = nullptr;
    QLabel *m_banner = nullptr;
    QProgressBar *m_progress = nullptr;
    DesktopPlainButton *m_reject = nullptr;
    DesktopButton *m_approve = nullptr;
};
