/*
 * Drives the invoice application form against a local service, either as a page in a host widget
 * or as a dialog. A test takes a controller from controller(), passes it to openTab() or
 * openDialog(), and then works the returned page through type(), searched() and fill(). The world
 * keeps track of each controller it made and each dialog run it started. Its destructor removes
 * the widgets first and the controllers after them, since the pages use the controllers.
 */
#pragma once

#include "features/invoices/desktop_invoice_apply_controller.h"
#include "features/invoices/invoice_apply_controller.h"
#include "features/invoices/invoice_apply_repository.h"
#include "features/invoices/pages/desktop_invoice_apply_dialog.h"
#include "features/invoices/pages/desktop_invoice_apply_page.h"
#include "features/invoices/pages/invoice_project_select.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "service/invoice_apply_routes.h"
#include "support/api_fixture.h"
#include "support/fake_form_resubmission.h"
#include "support/form_page_actions.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

// The dictionaries, two profiles (P1 with projects 101 and 102, P2 with 201), two invoice items, one
// issuer and two stored applications: "7001" of P1 relating both projects of P1 with a retired tax
// rate, and "7002" of a profile no longer offered, relating a project of no offered profile whose
// snapshot lacks its name.
inline InvoiceApplyRoutesSeed invoiceApplyPageSeed()
{
    using OrderedJson = nlohmann::ordered_json;
    // Turns value and label pairs into dictionary rows: {"6", "6%"} becomes {"dictValue": "6",
    // "dictLabel": "6%"}.
    const auto rows = [](std::initializer_list<std::pair<const char *, const char *>> entries) {
        OrderedJson list = OrderedJson::array();
        for (const auto &[value, label] : entries) {
            list.push_back({{"dictValue", value}, {"dictLabel", label}});
        }
        return list;
    };
    InvoiceApplyRoutesSeed seed;
    seed.dictionaries["erp_invoice_apply_type"] =
        rows({{"no_project", "无项目开票"}, {"project", "项目开票"}});
    seed.dictionaries["erp_invoice_type"] =
        rows({{"normal", "普票"}, {"special", "专票"}, {"not_required", "无需发票"}});
    // "retired_stage", stored in application 7002, is deliberately not among these codes, so the
    // form meets a stage it cannot find in its options.
    seed.dictionaries["erp_invoice_stage"] = rows({{"unissued", "未开票"},
                                                   {"advance", "预付款"},
                                                   {"middle", "中期款"},
                                                   {"final", "尾款"},
                                                   {"all_issued", "全款"}});
    // There is no row for "9", the rate stored in application 7001. Adding one would turn that
    // application into an ordinary case.
    seed.dictionaries["erp_tax_rate"] = rows({{"6", "6%"}, {"13", "13%"}, {"none", "无"}});
    InvoiceApplyDomainSeed &factory = seed.factory;
    // P1 has spaces around its short name and P2 has nothing but an id and a title, so the form
    // meets both untrimmed text and absent fields.
    factory.profiles = {{{"profileId", "P1"},
                         {"invoiceTitle", "上海宏建建材有限公司"},
                         {"customerShortName", " 宏建 "},
                         {"taxNo", "91310000MA1FL0001X"},
                         {"bankName", "工商银行上海分行"},
                         {"bankAccount", "6222020000000001"},
                         {"phone", "021-55550001"}},
                        {{"profileId", "P2"}, {"invoiceTitle", "杭州云栖科技有限公司"}}};
    factory.invoiceItems = {{{"itemId", "M1"}, {"itemName", "技术服务费"}},
                            {{"itemId", "M2"}, {"itemName", "工程款"}}};
    factory.issuers = {{{"issuerId", "I1"}, {"issuerName", "科瓦恩建设集团"}}};
    // Only 101 carries a receivable amount, and as the text "2.50"; 102 and 201 leave the field
    // out. The order matters too: fill() takes the first project found and expects 101.
    factory.projects = {{{"projectId", "101"},
                         {"projectNo", "XM-101"},
                         {"projectName", "园区改造"},
                         {"clientName", "宏建集团"},
                         {"clientPrincipal", "王经理"},
                         {"projectManagerName", "李工"},
                         {"finalReceivableAmount", "2.50"},
                         {"clientProfileId", "P1"}},
                        {{"projectId", "102"},
                         {"projectNo", "XM-102"},
                         {"projectName", "仓库扩建"},
                         {"clientName", "宏建集团"},
                         {"clientProfileId", "P1"}},
                        {{"projectId", "201"},
                         {"projectNo", "XM-201"},
                         {"projectName", "云栖机房"},
                         {"clientProfileId", "P2"}}};
    // The first application's id is a number and the second's a string, so both JSON forms have to
    // be read. In 7001, relation R1 holds an older project name than the seeded 101, while R2
    // holds no name. In 7002, profile P9, item M9 and project 999 have no seeded counterpart, and
    // neither its item nor its relation has an id of its own.
    factory.applications = {
        OrderedJson::parse(
            R"({"invoiceApplyId":7001,"billNo":"FP-7001","applyType":"project","profileId":"P1",
            "invoiceTitle":"上海宏建建材有限公司","invoiceIssuerId":"I1","invoiceIssuerName":"科瓦恩建设集团",
            "taxNo":"91310000MA1FL0001X","bankName":"工商银行上海分行","bankAccount":"6222020000000001",
            "invoiceItem":"技术服务费","invoiceAmount":"1200.50","invoiceType":"special","invoiceStage":"advance",
            "taxRate":"9","remark":"三月进度款","status":"submitted","approveStatus":"back",
            "items":[{"invoiceItemId":"L1","invoiceItemMasterId":"M1","invoiceItem":"技术服务费",
                "invoiceAmount":"1200.50","invoiceType":"special","invoiceStage":"advance","taxRate":"9",
                "remark":"首期"}],
            "relationItems":[{"relationId":"R1","projectId":"101","invoiceStatus":"advance",
                "projectNameSnapshot":"园区改造（旧名）"},
              {"relationId":"R2","projectId":"102","invoiceStatus":"final","receiptStatus":"partial"}]})"),
        OrderedJson::parse(R"({"invoiceApplyId":"7002","applyType":"project","profileId":"P9",
            "invoiceTitle":"已停用客户有限公司","taxNo":"91330000OLD0009","bankName":"农业银行","bankAccount":"6228480000009",
            "invoiceItem":"咨询费","invoiceAmount":"88","invoiceType":"special","invoiceStage":"retired_stage","taxRate":"",
            "items":[{"invoiceItemMasterId":"M9","invoiceItem":"咨询费","invoiceAmount":"88","invoiceType":"special",
                "invoiceStage":"retired_stage","taxRate":""}],
            "relationItems":[{"projectId":"999","invoiceStatus":"advance","clientNameSnapshot":"旧客户",
                "finalReceivableAmount":"300"}]})")};
    return seed;
}

// The invoice application form page over the factory routes of a signed-in client of the local
// service, inside a host with an edit scope that counts its marks. Controllers it makes are disposed
// after the window and its pages are gone.
struct InvoiceApplyPageWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InvoiceApplyRouteState> routes;
    std::unique_ptr<QWidget> window;
    QWidget *host = nullptr;
    int changes = 0;
    int saves = 0;
    // Guarded pointers turn null when a controller is deleted elsewhere, which lets the destructor
    // delete only those still alive.
    QList<QPointer<DesktopInvoiceApplyController>> controllers;
    // The open dialogs' runs, kept until the world ends.
    std::vector<QCoro::Task<void>> dialogs;

    explicit InvoiceApplyPageWorld(InvoiceApplyRoutesSeed seed = invoiceApplyPageSeed(),
                                   QSize size = QSize(1280, 900))
    {
        routes = installInvoiceApplyRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new QWidget(window.get());
        host->setObjectName(QStringLiteral("invoice-apply-test-host"));
        // openTab() adds its pages through host->layout(), so the host needs a layout before the
        // first page arrives.
        auto *hostLayout = new QVBoxLayout(host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        // The first callback counts into changes and the second into saves; the third is ignored.
        // Both counters are reached through this, so the world must not move while the scope
        // lives.
        new DesktopWorkspaceEditScope(
            host, [this] { ++changes; }, [this] { ++saves; }, [](bool) {});
        window->show();
    }

    // The order is fixed: window, pending deletions, controllers. Deleting a controller first
    // would leave a living page with a dangling pointer.
    ~InvoiceApplyPageWorld()
    {
        window.reset();
        // Objects released with deleteLater() die only when this event is delivered. Sending it by
        // hand makes sure such pages are gone before their controllers are disposed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<DesktopInvoiceApplyController> &made : std::as_const(controllers)) {
            if (made) {
                made->dispose();
                delete made.data();
            }
        }
    }

    // Each call makes a separate repository and controller over the signed-in client, so two pages
    // do not share form state. The world deletes what is still alive at its end, and callers need
    // not do so.
    DesktopInvoiceApplyController *controller()
    {
        auto repository = std::make_shared<InvoiceApplyRepository>(*fixture.client);
        auto *made = new DesktopInvoiceApplyController(new InvoiceApplyController(repository));
        controllers.append(made);
        return made;
    }

    // Sets the controller and leaves the rest at its defaults; a test changes further fields
    // before it passes the options to openTab().
    static DesktopInvoiceApplyPageOptions options(DesktopInvoiceApplyController *given)
    {
        DesktopInvoiceApplyPageOptions options;
        options.controller = given;
        return options;
    }

    // A tab page in the host, once it has read its options (and the stored application).
    DesktopInvoiceApplyPage *openTab(DesktopInvoiceApplyPageOptions options) const
    {
        // The host is the parent and so owns the page. The page is returned whether or not it
        // opened within the wait, unlike in openDialog(), which returns null in that case.
        auto *page = new DesktopInvoiceApplyPage(std::move(options), host);
        host->layout()->addWidget(page);
        page->show();
        waitUntil([page] { return page->isOpened(); });
        return page;
    }

    // Opens the dialog for a new application and waits until its page has read its options; the
    // outcome tells how the dialog closed. Null when no new page opened in time.
    DesktopInvoiceApplyPage *openDialog(DesktopInvoiceApplyController *given,
                                        std::shared_ptr<Outcome<bool>> outcome,
                                        std::function<bool()> canSubmit = {})
    {
        // A tab page or an earlier dialog's page may already be in the window and would match the
        // search below. Guarded pointers matter here: once an old page is deleted its entry turns
        // null, so a new page allocated at the same address still counts as new.
        QList<QPointer<DesktopInvoiceApplyPage>> before;
        for (DesktopInvoiceApplyPage *shown : window->findChildren<DesktopInvoiceApplyPage *>()) {
            before.append(shown);
        }
        // This call returns while the dialog is still open, so its running task is stored in the
        // world. When the dialog closes, its result goes to the outcome the caller shares.
        dialogs.push_back(recordOutcome(
            showDesktopInvoiceApplyDialog(std::move(canSubmit), window.get(), given), std::move(outcome)));
        DesktopInvoiceApplyPage *opened = nullptr;
        const bool loaded = waitUntil([&] {
            // Delivered on each poll so that pages already released drop out of the search instead
            // of lingering as children of the window.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (DesktopInvoiceApplyPage *shown : window->findChildren<DesktopInvoiceApplyPage *>()) {
                if (!before.contains(shown)) {
                    opened = shown;
                }
            }
            // Finding the page is not enough, as it appears before its options are read. The null
            // check covers the polls before the dialog has built it.
            return opened && opened->isOpened();
        });
        return loaded ? opened : nullptr;
    }

    // Gives null when no descendant of the window has both this object name and this type, so
    // check the result before use. Dialogs are found too, as they are opened with the window as
    // parent.
    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    // Types into the text input as a user does (the page hears textEdited, the tab is marked).
    void type(const QString &inputName, const QString &text, bool replace = true) const
    {
        typeIntoInput(*window, inputName, text, replace);
    }

    DesktopModalDialog *discardQuestion() const { return formDiscardQuestion(*window); }

    // The listed option of the code.
    static DesktopInvoiceApplyPage::Option option(const QList<DesktopInvoiceApplyPage::Option> &options,
                                                  const QString &code)
    {
        // An unknown code gives a default option and no failure, so a misspelt code shows up later
        // as an empty choice in the form.
        for (const DesktopInvoiceApplyPage::Option &listed : options) {
            if (listed.value == code) {
                return listed;
            }
        }
        return {};
    }

    // Looks in the profiles the controller holds at this moment, so its options must have been
    // loaded. An unknown id gives a default profile, as with option().
    static DesktopInvoiceApplyPage::Profile profile(const DesktopInvoiceApplyController &controller,
                                                    const QString &id)
    {
        for (const DesktopInvoiceApplyPage::Profile &listed : controller.profiles()) {
            if (listed.profileId == id) {
                return listed;
            }
        }
        return {};
    }

    // What the project searches of the first row's picker find for the keyword.
    static QList<DesktopInvoiceApplyPage::Project> searched(DesktopInvoiceApplyPage *page,
                                                            const QString &keyword, int row = 0)
    {
        // An empty list can therefore mean that the row has no picker as well as that nothing
        // matched.
        InvoiceProjectSelect *picker = page->projectSelect(row);
        if (!picker) {
            return {};
        }
        picker->search(keyword);
        // The wait ends at the first poll that finds the picker not loading, so it relies on
        // search() having marked it as loading before it returns. Otherwise the results read next
        // could be those of an earlier search.
        waitUntil([picker] { return !picker->isLoading(); });
        return picker->results();
    }

    // A complete project application of P1 for project 101 at the advance stage, 100 yuan.
    void fill(DesktopInvoiceApplyPage *page) const
    {
        // Goes from the profile down to the row: the empty keyword searched below is expected to
        // find the projects of the chosen P1, with 101 at the front.
        DesktopInvoiceApplyController &controller = *page->controller();
        page->chooseProfile(profile(controller, QStringLiteral("P1")));
        page->chooseInvoiceItem(controller.invoiceItems().front());
        // Typed into the input, while the other fields are set through the page's choose methods,
        // so the page also sees an edit by keyboard.
        type(QStringLiteral("invoice-amount"), QStringLiteral("100"));
        page->chooseInvoiceStage(option(controller.invoiceStages(), QStringLiteral("advance")));
        const QList<DesktopInvoiceApplyPage::Project> found = searched(page, {});
        // A failure returns from fill() only. The test is marked as failed but its body goes on
        // with a row that has no project. The check also guards the front() call below.
        QVERIFY(!found.isEmpty());
        page->chooseRowProject(page->rows().front().key, found.front());
        // The stage is given twice, once for the application above and once for this row, with
        // codes from the same list. The row is addressed by index here but by its key when the
        // project is chosen.
        page->chooseRowCategory(0, option(controller.invoiceStages(), QStringLiteral("advance")));
    }
};
