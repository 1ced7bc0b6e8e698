/*
 * Runs the general payment form page in a test window, over a repository and client that talk to
 * the local service. A test seeds the routes, takes a controller from the world, opens the page
 * with it as a tab or a dialog, and fills in the inputs by name. The world remembers the
 * controllers it made and removes them only after the window and its pages, which still use them,
 * are gone.
 */
#pragma once

#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/general_payment_controller.h"
#include "features/payments/general_payment_repository.h"
#include "features/payments/pages/desktop_general_payment_page.h"
#include "features/payments/pages/desktop_payment_form_dialog.h"
#include "payment_form_page_world.h"
#include "service/general_payment_routes.h"

#include <QtCore/QPointer>

// The four general payment dictionaries, a supplier and one stored payment ("42") to edit.
inline GeneralPaymentRoutesSeed generalPaymentPageSeed()
{
    // Builds one dictionary in the form the route serves, with the entries in the order given.
    const auto rows = [](std::initializer_list<std::pair<const char *, const char *>> entries) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto &[value, label] : entries) {
            list.push_back({{"dictValue", value}, {"dictLabel", label}});
        }
        return list;
    };
    GeneralPaymentRoutesSeed seed;
    seed.dictionaries["erp_admin_fee_type"] = rows({{"office", "办公费"}, {"travel", "差旅费"}});
    seed.dictionaries["erp_payment_method"] = rows({{"bank_transfer", "银行转账"}, {"credit", "供应商挂账"}});
    seed.dictionaries["erp_invoice_type"] = rows({{"normal", "普通发票"}, {"special", "增值税专用发票"}});
    seed.dictionaries["erp_tax_rate"] = rows({{"none", "无"}, {"6", "6%"}});
    // The supplier's bank details differ from those of the stored payment, so a test can tell
    // which of the two filled the form.
    seed.suppliers = {{{"partnerId", 301},
                       {"partnerName", "上海宏建建材"},
                       {"bankName", "工商银行"},
                       {"bankAccount", "6222020000000002"}}};
    // The stored "legacy_fee" is missing from the fee types above, so editing this payment meets a
    // value without a dictionary entry. Its payment method, invoice type and tax rate do have
    // entries.
    seed.payments = {{{"paymentId", 42},
                      {"feeType", "legacy_fee"},
                      {"paymentAmount", 860},
                      {"paymentMethod", "bank_transfer"},
                      {"payeeName", "李四"},
                      {"bankName", "建设银行"},
                      {"bankAccount", "6217000000000003"},
                      {"invoiceStatus", "issued"},
                      {"invoiceType", "normal"},
                      {"taxRate", "6"},
                      {"remark", "三月办公用品"},
                      {"status", "draft"},
                      {"approveStatus", "back"}}};
    return seed;
}

// The general payment form page over the factory repository of a signed-in client of the local
// service. Controllers it makes are disposed after the window and its pages are gone.
struct GeneralPaymentPageWorld : PaymentFormPageWorld
{
    std::shared_ptr<GeneralPaymentRoutesState> routes;
    // Guarded pointers turn null when a controller is deleted elsewhere, so the destructor does
    // not delete it a second time.
    QList<QPointer<DesktopGeneralPaymentController>> controllers;

    explicit GeneralPaymentPageWorld(GeneralPaymentRoutesSeed seed = generalPaymentPageSeed(),
                                     QSize size = QSize(1280, 900))
        : PaymentFormPageWorld(size)
    {
        routes = installGeneralPaymentRoutes(fixture.service, std::move(seed));
        fixture.signIn();
    }

    ~GeneralPaymentPageWorld()
    {
        // The window goes first and takes its child pages along; the pages must not outlive the
        // controllers deleted below.
        window.reset();
        // Pages released with deleteLater wait for an event loop that no longer runs here, so
        // their deletion is forced before the controllers go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<DesktopGeneralPaymentController> &made : std::as_const(controllers)) {
            if (made) {
                made->dispose();
                delete made.data();
            }
        }
    }

    // `attachmentsOptional` answers the domain setting; none leaves attachments optional.
    DesktopGeneralPaymentController *controller(std::optional<bool> attachmentsOptional = std::nullopt)
    {
        // Shared between the form controller and the upload callback, so it lives as long as
        // either of them needs it.
        auto repository = std::make_shared<GeneralPaymentRepository>(*fixture.client);
        DesktopGeneralPaymentControllerOptions options;
        if (attachmentsOptional) {
            // Copied into the callback, which is called after this function and its parameter are
            // gone.
            const bool answer = *attachmentsOptional;
            options.attachmentOptional = [answer] { return answer; };
        }
        // The local path is trimmed before the upload, while the name is passed on as it is.
        options.attachmentUploader = [repository](UploadResult entry) {
            return repository->uploadAttachment(entry.localPath.trimmed(), entry.name);
        };
        auto *made = new DesktopGeneralPaymentController(new GeneralPaymentController(repository), options);
        controllers.append(made);
        return made;
    }

    DesktopGeneralPaymentPageOptions options(DesktopGeneralPaymentController *given) const
    {
        DesktopGeneralPaymentPageOptions options;
        options.controller = given;
        options.fileChooser = chooser();
        return options;
    }

    DesktopGeneralPaymentPage *openTab(DesktopGeneralPaymentPageOptions options) const
    {
        auto *page = new DesktopGeneralPaymentPage(std::move(options), window.get());
        page->resize(window->size());
        page->show();
        // An error notice ends the wait as well, so a page that failed to load is returned too; a
        // test that needs the form should check isOpened.
        waitUntil([page] { return page->isOpened() || page->errorNotice().has_value(); });
        return page;
    }

    DesktopGeneralPaymentPage *openDialog(DesktopGeneralPaymentController *given,
                                          std::shared_ptr<Outcome<bool>> outcome)
    {
        // The dialog's task lasts until the dialog closes, so it is stored instead of awaited; the
        // outcome is filled in only then.
        dialogs.push_back(
            recordOutcome(showDesktopGeneralPaymentDialog({}, window.get(), given), std::move(outcome)));
        // Pages of closed dialogs go away with deleteLater; the search must not meet them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // findChild returns the first match, so a page left over from a closed dialog could be
        // taken for the new one. Deferred deletions are therefore flushed on each pass. An error
        // notice does not end this wait, unlike in openTab.
        DesktopGeneralPaymentPage *opened = nullptr;
        waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            opened = window->findChild<DesktopGeneralPaymentPage *>();
            return opened && opened->isOpened();
        });
        return opened;
    }

    // What a bank transfer needs beyond the presets: the amount and the payee.
    void fill() const
    {
        // The input is looked up by its name, so a page must be open before this is called.
        type(QStringLiteral("desktop-general-payment-amount-input"), QStringLiteral("320.00"));
        type(QStringLiteral("desktop-general-payment-payee-input"), QStringLiteral("王五"));
    }
};
