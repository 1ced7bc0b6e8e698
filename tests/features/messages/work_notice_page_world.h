/*
 * Sets up a work notice page that can be clicked like the real one and records what it calls back.
 * The controller reads from the seeded test service, the page sits in a shown window, and its
 * callbacks note each call before passing opening and closing on to the controller. A test usually
 * calls load(), acts, waits with settled() and then reads the cards or the records.
 */
#pragma once

#include "core/async/ignoring_failure.h"
#include "features/messages/desktop_message_controller.h"
#include "features/messages/pages/desktop_message_list.h"
#include "features/messages/pages/desktop_work_notice_card.h"
#include "features/messages/pages/desktop_work_notice_page.h"
#include "features/messages/pages/notice_action_dialog.h"

#include "message_test_world.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <memory>

// The page over a message controller on the local service, in a window, with the shell's callbacks
// played by the test: opening and closing go to the controller, the detail is a stand-in.
struct WorkNoticePageWorld
{
    // The callbacks capture this, so the object has to stay where it was built.
    explicit WorkNoticePageWorld(MessageSeed seed, QSize size = QSize(1280, 860))
        : world(std::move(seed))
        , messages(std::make_unique<DesktopMessageController>(world.repository))
        , window(std::make_unique<QWidget>())
    {
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        DesktopMessageController *controller = messages.get();
        page = new DesktopWorkNoticePage(
            controller,
            [this, controller](const QString &id) {
                opened.append(id);
                ignoringFailure(controller->openNotice(id));
            },
            [this, controller] {
                ++closed;
                controller->closeNotice();
            },
            [this, controller]() -> QWidget * {
                ++built;
                // Looked up at each build, so a test may set it after the page exists.
                if (detail) {
                    return detail();
                }
                const std::optional<WorkNoticeItem> &open = controller->openNotice();
                auto *label = new QLabel(QStringLiteral("详情：") + (open ? open->title : QString()));
                label->setObjectName(QStringLiteral("stand-in-detail"));
                label->setTextFormat(Qt::PlainText);
                return label;
            },
            [this](bool refreshPending) { completed.append(refreshPending); });
        layout->addWidget(page);
        window->resize(size);
        window->show();
    }

    // True once the load has ended, also when the read failed.
    bool load() { return awaitOutcome(messages->load()).done; }
    bool settled()
    {
        // Also true before any work has begun, so start the action first.
        return waitUntil([this] { return !messages->isLoading() && !messages->isRefreshing(); });
    }
    DesktopWorkNoticeCard *card(const QString &id) const
    {
        for (DesktopWorkNoticeCard *card : page->cards()) {
            if (card->item().noticeId == id) {
                return card;
            }
        }
        return nullptr;
    }
    QStringList cardIds() const
    {
        QStringList ids;
        for (DesktopWorkNoticeCard *card : page->cards()) {
            ids.append(card->item().noticeId);
        }
        return ids;
    }
    // Clicks near the top edge, halfway across. If the card is missing, QVERIFY leaves this helper
    // but not the calling test.
    void clickCard(const QString &id)
    {
        DesktopWorkNoticeCard *shown = card(id);
        QVERIFY(shown);
        QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(shown->width() / 2, 12));
    }
    // The dialog on screen; a closed one may wait for its deletion a while.
    NoticeActionDialog *dialog() const
    {
        for (NoticeActionDialog *dialog : window->findChildren<NoticeActionDialog *>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // The order matters: members go in reverse, so the window deletes the page while the
    // controller still lives, and the controller goes before the world whose repository it uses.
    MessageTestWorld world;
    std::unique_ptr<DesktopMessageController> messages;
    std::unique_ptr<QWidget> window;
    DesktopWorkNoticePage *page = nullptr;
    QStringList opened;
    int closed = 0;
    int built = 0;
    QList<bool> completed;
    // Builds the stand-in detail instead of the plain label when set.
    std::function<QWidget *()> detail;
};
