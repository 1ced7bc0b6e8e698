#pragma once

#include "core/change_notifier.h"
#include "core/state/write_outcome.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list_page/desktop_list_page.h"
#include "kit/list_page/desktop_list_page_definition.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <functional>

// The payable rows of a finance detail list ticked across its pages: "发起付款" of the selection
// through the list's payment dialog, "一键全选" of every payable row of the filter and "清空", and the
// note of what is ticked ("已选 N 条", and "当前页已选 a 条 · 跨页共已选 b 条" while any is). The
// controller is a finance detail list controller (its selection, select-all walk and payment hand-off).
// The actions show only with the pay right and wait while the list loads, pays or selects all, or the
// page exports; nothing starts while the page exports.
template <typename Controller>
struct DesktopListPayableSelection
{
    using Open = std::function<QCoro::Task<bool>(QPointer<DesktopListPage> page, QStringList ids)>;

    QPointer<Controller> controller;
    // The page once built.
    std::function<QPointer<DesktopListPage>()> page;
    std::function<bool()> mayPay;
    // Shows the payment of the ids over the page and answers whether a payment was made.
    Open open;
    // Names the actions and the note ("<name>-pay", "<name>-select-all", "<name>-clear",
    // "<name>-selection").
    QString name;
    // What the toast counts ("工资明细" in "已全选 N 条可付款工资明细").
    QString noun;
    // Keeps the page state in its context (after a payment).
    std::function<void(DesktopListPage *page)> saveState = {};
    // Marks the page's tab busy while the payment runs; nothing without it.
    std::function<void(QWidget *page, bool busy)> markBusy = {};

    bool idle() const
    {
        const QPointer<DesktopListPage> shown = page ? page() : nullptr;
        return controller && !controller->isBusy() && !controller->isSelectingAll() && shown &&
               !shown->isExporting();
    }

    QList<DesktopListPageDefinition::ToolbarAction> actions() const
    {
        const DesktopListPayableSelection self = *this;
        DesktopListPageDefinition::ToolbarAction pay;
        pay.label = QStringLiteral("发起付款");
        pay.objectName = name + QStringLiteral("-pay");
        pay.icon = QStringLiteral("account_balance_wallet");
        pay.filled = true;
        pay.allowed = mayPay;
        pay.enabled = [self] { return self.idle() && !self.controller->selection().isEmpty(); };
        pay.run = [self] { return paySelection(self); };
        DesktopListPageDefinition::ToolbarAction selectAll;
        selectAll.label = QStringLiteral("一键全选");
        selectAll.objectName = name + QStringLiteral("-select-all");
        selectAll.allowed = mayPay;
        selectAll.enabled = [self] { return self.idle(); };
        selectAll.labelNow = [self] {
            return self.controller && self.controller->isSelectingAll() ? QStringLiteral("正在全选")
                                                                        : QStringLiteral("一键全选");
        };
        selectAll.run = [self] { return selectEligible(self); };
        DesktopListPageDefinition::ToolbarAction clear;
        clear.label = QStringLiteral("清空");
        clear.objectName = name + QStringLiteral("-clear");
        clear.allowed = [self] {
            return self.mayPay() && self.controller && !self.controller->selection().isEmpty();
        };
        clear.enabled = [self] {
            return self.controller && !self.controller->isChanging() && !self.controller->isSelectingAll();
        };
        clear.run = [self] { return clearSelection(self.controller); };
        return {pay, selectAll, clear};
    }

    // The note in the tool bar; it follows the controller.
    QWidget *note(std::function<int()> tickedOnPage) const
    {
        auto *box = new QWidget;
        box->setObjectName(name + QStringLiteral("-selection"));
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(8, 0, 0, 0);
        layout->setSpacing(2);
        auto *count = new QLabel;
        count->setObjectName(name + QStringLiteral("-selection-count"));
        count->setTextFormat(Qt::PlainText);
        count->setFont(DesktopThemeFonts::font(13));
        auto *pages = new QLabel;
        pages->setObjectName(name + QStringLiteral("-selection-pages"));
        pages->setTextFormat(Qt::PlainText);
        pages->setFont(DesktopThemeFonts::font(12));
        pages->setStyleSheet(QStringLiteral("color: #8c8c8c;"));
        layout->addWidget(count);
        layout->addWidget(pages);
        const DesktopListPayableSelection self = *this;
        const std::function<void()> sync = [self, box, count, pages, tickedOnPage] {
            const qsizetype selected = self.controller ? self.controller->selection().size() : 0;
            box->setVisible(self.mayPay());
            count->setText(QStringLiteral("已选 %1 条").arg(selected));
            pages->setVisible(selected > 0);
            pages->setText(QStringLiteral("当前页已选 %1 条 · 跨页共已选 %2 条")
                               .arg(tickedOnPage ? tickedOnPage() : 0)
                               .arg(selected));
        };
        if (controller) {
            QObject::connect(controller, &ChangeNotifier::changed, box, sync);
        }
        sync();
        return box;
    }

private:
    static QCoro::Task<void> paySelection(DesktopListPayableSelection self)
    {
        QPointer<DesktopListPage> shown = self.page ? self.page() : nullptr;
        QPointer<Controller> controller = self.controller;
        if (!shown || !controller || !self.mayPay() || shown->isExporting()) {
            co_return;
        }
        const Open open = self.open;
        typename Controller::Pay hand = [shown, open](QStringList ids) {
            return open(shown, std::move(ids));
        };
        if (self.markBusy) {
            self.markBusy(shown, true);
        }
        bool paid = false;
        std::exception_ptr failure;
        try {
            QCoro::Task<bool> paying = controller->paySelected(std::move(hand));
            paid = co_await std::move(paying);
        } catch (...) {
            failure = std::current_exception();
        }
        if (shown && self.markBusy) {
            self.markBusy(shown, false);
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        if (paid && shown) {
            if (self.saveState) {
                self.saveState(shown);
            }
            // A payment whose outcome could not be confirmed was said in its dialog; the list
            // reloads, and no success is claimed for it.
            if (WriteOutcome::isUnknown(shown)) {
                WriteOutcome::forget(shown);
            } else {
                DesktopToast::showSuccess(shown, QStringLiteral("发起付款成功"));
            }
        }
    }

    static QCoro::Task<void> selectEligible(DesktopListPayableSelection self)
    {
        QPointer<DesktopListPage> shown = self.page ? self.page() : nullptr;
        QPointer<Controller> controller = self.controller;
        if (!shown || !controller || !self.mayPay()) {
            co_return;
        }
        QCoro::Task<bool> walking = controller->selectAllEligible();
        const bool replaced = co_await std::move(walking);
        // Only a walk that replaced the selection says so; one a clearing stopped says nothing.
        if (replaced && shown && controller && self.mayPay()) {
            DesktopToast::showSuccess(
                shown, QStringLiteral("已全选 %1 条可付款").arg(controller->selection().size()) + self.noun);
        }
    }

    static QCoro::Task<void> clearSelection(QPointer<Controller> controller)
    {
        if (controller) {
            controller->clearSelection();
        }
        co_return;
    }
};
