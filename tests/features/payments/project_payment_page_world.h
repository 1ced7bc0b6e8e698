/*
 * Builds the project payment form on a local service seeded with one consistent set of data, and
 * opens it either as a tab page or through its dialog. A test makes a controller here, passes it
 * to `openTab` by way of `options`, or to `openDialog`, and then fills the form through the inputs
 * found in the window. The world remembers the controllers it made and tears down in a fixed
 * order: window, deferred deletions, controllers. The open helpers wait but do not report a
 * timeout, so callers check what they get back.
 */
#pragma once

#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/pages/desktop_payment_form_dialog.h"
#include "features/payments/pages/desktop_project_payment_page.h"
#include "features/payments/pages/project_picker_dialog.h"
#include "features/payments/project_payment_controller.h"
#include "features/payments/project_payment_repository.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "payment_form_page_world.h"
#include "service/project_payment_routes.h"
#include "support/held_replies.h"

#include <QtCore/QPointer>

// The four payment dictionaries, the departments, projects and suppliers the project payment form
// offers, and one stored payment ("42") to edit.
inline ProjectPaymentRoutesSeed projectPaymentPageSeed()
{
    // The records refer to one another: the stored payment uses codes and a department found in
    // these lists, and its project is the first one below. A changed value has to be changed in
    // its counterparts too.
    ProjectPaymentRoutesSeed seed;
    seed.dictionaries["erp_payment_method"] = {{{"dictValue", "bank_transfer"}, {"dictLabel", "银行转账"}},
                                               {{"dictValue", "cash"}, {"dictLabel", "现金"}},
                                               {{"dictValue", "credit"}, {"dictLabel", "供应商挂账"}}};
    seed.dictionaries["erp_project_payment_stage"] = {{{"dictValue", "advance"}, {"dictLabel", "预付款"}},
                                                      {{"dictValue", "progress"}, {"dictLabel", "进度款"}},
                                                      {{"dictValue", "all_issued"}, {"dictLabel", "全款"}}};
    seed.dictionaries["erp_invoice_type"] = {{{"dictValue", "normal"}, {"dictLabel", "普通发票"}},
                                             {{"dictValue", "special"}, {"dictLabel", "增值税专用发票"}},
                                             {{"dictValue", "not_required"}, {"dictLabel", "无需"}}};
    seed.dictionaries["erp_tax_rate"] = {{{"dictValue", "none"}, {"dictLabel", "无"}},
                                         {{"dictValue", "6"}, {"dictLabel", "6%"}}};
    // A tree with one root and two children. The stored payment's department "总部 / 工程部" is the
    // path of labels from the root to id 13.
    seed.departments = nlohmann::ordered_json::parse(
        R"([{"id":1,"label":"总部","children":[{"id":12,"label":"财务部"},{"id":13,"label":"工程部"}]}])");
    seed.projects = {{{"projectId", "1001"},
                      {"projectName", "滨江花园改造"},
                      {"projectNo", "XM1001"},
                      {"clientName", "滨江置业"},
                      {"clientPrincipal", "王经理"},
                      {"projectManagerId", "7"},
                      {"projectManagerName", "李工"}},
                     {{"projectId", "1002"},
                      {"projectName", "城西学校扩建"},
                      {"projectNo", "XM1002"},
                      {"clientName", "城西教育局"},
                      {"clientPrincipal", "赵主任"},
                      {"projectManagerId", "8"},
                      {"projectManagerName", "周工"}}};
    // The supplier's id is a JSON number while the project ids are strings, so the form's data is
    // read from both shapes.
    seed.suppliers = {{{"partnerId", 301},
                       {"partnerName", "华东建材"},
                       {"bankName", "招商银行杭州分行"},
                       {"bankAccount", "6225880012345678"}}};
    // Approval status "back" makes this a returned payment, the kind that is edited and sent
    // again. Its number 42 is the id that `paymentResubmission` gives as text.
    seed.payments = {{{"paymentId", 42},
                      {"projectId", "1001"},
                      {"projectNo", "XM1001"},
                      {"projectNameSnapshot", "滨江花园改造"},
                      {"clientNameSnapshot", "滨江置业"},
                      {"clientPrincipalSnapshot", "王经理"},
                      {"projectManagerNameSnapshot", "李工"},
                      {"paymentAmount", 1200.5},
                      {"paymentMethod", "bank_transfer"},
                      {"paymentStage", "progress"},
                      {"deptName", "总部 / 工程部"},
                      {"payeeName", "张三"},
                      {"bankName", "工商银行"},
                      {"bankAccount", "6222020000000001"},
                      {"invoiceStatus", "issued"},
                      {"invoiceType", "special"},
                      {"taxRate", "6"},
                      {"remark", "二期进度款"},
                      {"submitDate", "2026-03-01 09:30:00"},
                      {"status", "draft"},
                      {"approveStatus", "back"}}};
    return seed;
}

// The picked form of project 1001, with the same values as its seed record, so a test can choose
// it without going through the picker. The fields are set by position, so their order must follow
// the struct's.
inline DesktopProjectPaymentProject projectPaymentPageProject()
{
    return DesktopProjectPaymentProject{QStringLiteral("1001"),         QStringLiteral("XM1001"),
                                        QStringLiteral("滨江花园改造"), QStringLiteral("滨江置业"),
                                        QStringLiteral("王经理"),       QStringLiteral("7"),
                                        QStringLiteral("李工")};
}

// The project payment form page over the factory repository of a signed-in client of the local
// service. Controllers it makes are disposed after the window and its pages are gone.
struct ProjectPaymentPageWorld : PaymentFormPageWorld
{
    std::shared_ptr<ProjectPaymentRoutesState> routes;
    // Guarded pointers, because a controller may be deleted before the world ends; the entry then
    // reads as null and is skipped in the destructor.
    QList<QPointer<DesktopProjectPaymentController>> controllers;

    explicit ProjectPaymentPageWorld(ProjectPaymentRoutesSeed seed = projectPaymentPageSeed(),
                                     QSize size = QSize(1280, 900))
        : PaymentFormPageWorld(size)
    {
        // The seed is moved into the routes before the client signs in, so the service can already
        // answer for payments when the session starts.
        routes = installProjectPaymentRoutes(fixture.service, std::move(seed));
        fixture.signIn();
    }

    ~ProjectPaymentPageWorld()
    {
        // The pages go first, since they work with the controllers deleted below. The base
        // destructor runs after this one, too late for that order; its own reset then finds an
        // empty pointer and does nothing.
        window.reset();
        // Runs pending deleteLater calls now, as no event loop turn is certain to follow, so pages
        // waiting for deletion are gone before their controllers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<DesktopProjectPaymentController> &made : std::as_const(controllers)) {
            // Disposes first and deletes second, so that the controller is still a whole object
            // while it shuts down.
            if (made) {
                made->dispose();
                delete made.data();
            }
        }
    }

    // `optional` answers both settings (attachments and remark optional); none leaves them required.
    DesktopProjectPaymentController *controller(std::optional<bool> optional = true)
    {
        auto repository = std::make_shared<ProjectPaymentRepository>(*fixture.client);
        DesktopProjectPaymentControllerOptions options;
        // False and none take different routes: false installs settings that answer no, none
        // leaves both settings unset. That lets a test cover a refused setting and a missing one.
        if (optional) {
            const bool answer = *optional;
            options.attachmentOptional = [answer] { return answer; };
            options.remarkOptional = [answer] { return answer; };
        }
        // The lambda holds the shared repository, which therefore lives as long as the
        // controller's options keep the uploader. Blanks around the local path are cut before the
        // upload.
        options.attachmentUploader = [repository](UploadResult entry) {
            return repository->uploadAttachment(entry.localPath.trimmed(), entry.name);
        };
        // The profile comes from here and not from the service: a reply that already has its
        // value, with the department "工程部" as the user's own.
        options.loadProfile = []() -> QCoro::Task<ProfileVo> {
            ProfileUserVo user;
            user.userId = QStringLiteral("u1");
            user.deptName = QStringLiteral("工程部");
            ProfileVo profile;
            profile.user = user;
            SharedResult<ProfileVo> reply;
            reply.setValue(profile);
            return awaitHeldReply(reply);
        };
        auto *made = new DesktopProjectPaymentController(new ProjectPaymentController(repository), options);
        controllers.append(made);
        return made;
    }

    DesktopProjectPaymentPageOptions options(DesktopProjectPaymentController *given) const
    {
        DesktopProjectPaymentPageOptions options;
        options.controller = given;
        options.fileChooser = chooser();
        return options;
    }

    // A tab page shown in the window, opened (options read, the stored payment too when editing).
    DesktopProjectPaymentPage *openTab(DesktopProjectPaymentPageOptions options) const
    {
        auto *page = new DesktopProjectPaymentPage(std::move(options), window.get());
        page->resize(window->size());
        page->show();
        // Ends on an error notice as well as on success, so a failed opening does not use up the
        // whole wait. The page comes back in either case; a test that needs it open checks
        // `isOpened`.
        waitUntil([page] { return page->isOpened() || page->errorNotice().has_value(); });
        return page;
    }

    // Opens the page's project picker and waits until its first page has loaded; none when it did not.
    DesktopPickerDialog *openProjectPicker(DesktopProjectPaymentPage *page) const
    {
        page->openProjects();
        DesktopPickerDialog *picker = nullptr;
        waitUntil([&] {
            // Looked up again on each turn, as the picker may not exist yet when the wait begins.
            picker = find<DesktopPickerDialog>(QStringLiteral("project-picker"));
            return picker && !picker->isSearching();
        });
        // Checked once more because the wait can also end by timing out, with a picker that is
        // still searching.
        return picker && !picker->isSearching() ? picker : nullptr;
    }

    // Opens the dialog for a new payment over the controller and waits until its page has opened.
    DesktopProjectPaymentPage *openDialog(DesktopProjectPaymentController *given,
                                          std::shared_ptr<Outcome<bool>> outcome,
                                          std::function<bool()> canSubmit = {})
    {
        // The task is kept in `dialogs` so that the dialog's coroutine outlives this call; its
        // result arrives later in `outcome`, when the dialog closes.
        dialogs.push_back(recordOutcome(
            showDesktopProjectPaymentDialog(std::move(canSubmit), window.get(), given), std::move(outcome)));
        // Pages of closed dialogs go away with deleteLater; the search must not meet them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DesktopProjectPaymentPage *opened = nullptr;
        waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Finds a page by type anywhere under the window, so a tab page opened earlier would
            // match too. Use a window without one. After a timeout the result is null or a page
            // that has not opened.
            opened = window->findChild<DesktopProjectPaymentPage *>();
            return opened && opened->isOpened();
        });
        return opened;
    }

    // Fills what a bank transfer needs: the project, the amount and the payee (the presets do the rest).
    void fill(DesktopProjectPaymentPage *page) const
    {
        // The texts are typed into inputs looked up by name in the world's window, so the page
        // must be inside it.
        page->chooseProject(projectPaymentPageProject());
        type(QStringLiteral("desktop-project-payment-amount-input"), QStringLiteral("1280.50"));
        type(QStringLiteral("desktop-project-payment-payee-input"), QStringLiteral("张三"));
    }
};
