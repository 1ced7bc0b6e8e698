/*
 * Opens the tools page over its controller and the local service, acts on it through buttons,
 * fields, row actions and the page's own calls, and checks the texts shown, the requests sent and
 * the state left behind. SystemToolsWorld finds dialogs and widgets by object name and stands in
 * for the file picker, the save path and the user's rights. Replies are changed through faults,
 * seeded replies or a route handler, mostly after the page has opened so that its first load
 * succeeds. Page and service work asynchronously, so a click is usually followed by waitUntil or
 * idle() before the result is read.
 */
#include "core/state/write_outcome.h"
#include "features/system_config/tools/pages/desktop_system_tools_display.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_multi_option_select.h"
#include "system_tools_world.h"

#include "support/row_actions.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtCore/QFile>
#include <QtWidgets/QAbstractButton>

#include <algorithm>

namespace {

// Writes a real file into the temporary folder and returns its full path. The folder deletes its
// contents when it is destroyed, so it has to outlive the use of the path.
QString writeToolsFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Whether any text the widget shows holds the text.
bool toolsShows(QWidget *widget, const QString &text)
{
    // The texts are joined with line breaks, so a phrase split over two labels is not found; it
    // has to stand within one text.
    return shownTexts(widget).join(QLatin1Char('\n')).contains(text);
}

// A change one of the tools questions confirms: where it is pressed (a tool-bar button's name, or a
// row action's labels), what it sends, the list it reloads and the words that tell of it.
struct ToolsChange
{
    SystemToolsKind kind;
    // A value that starts with "system-" is taken as a button's object name; anything else is
    // split at "|" into row action labels that are tried in turn.
    QString press;
    std::string method;
    std::string path;
    // Compared with the whole request path, so it must be written exactly as the service sees it.
    std::string listPath;
    WriteOutcome::Act act;
    // Written out in the test data instead of being taken from WriteOutcome, so that a wrong act
    // or a changed wording is noticed.
    QString mayAlready;
};

} // namespace

Q_DECLARE_METATYPE(ToolsChange)

// The pages of the five kinds with their dialogs, as users meet them, over the local service.
class TestDesktopSystemToolsPage final : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
    void noAccess();
    void display_data();
    void display();
    void details_data();
    void details();
    void confirmations();
    void aRowDeleteClosesItsQuestion_data();
    void aRowDeleteClosesItsQuestion();
    void aConfirmedChangeWhoseAnswerIsLostSaysSoReloadsAndAsksFirst_data();
    void aConfirmedChangeWhoseAnswerIsLostSaysSoReloadsAndAsksFirst();
    void clientEditor();
    void upload();
    void uploadLimitAndDiscard();
    void context();
    void readRightLost();
    void failedSave();
};

void TestDesktopSystemToolsPage::pages_data()
{
    QTest::addColumn<SystemToolsKind>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("shot");
    // The row counts are those of the sample seed; adding or removing a sample record means
    // changing them here and in the tests that expect a fixed number of records.
    QTest::newRow("operation logs") << SystemToolsKind::operationLogs << 3 << "system-tools-operlog";
    QTest::newRow("login logs") << SystemToolsKind::loginLogs << 3 << "system-tools-logininfor";
    QTest::newRow("files") << SystemToolsKind::files << 2 << "system-tools-oss";
    QTest::newRow("clients") << SystemToolsKind::clients << 2 << "system-tools-client";
    QTest::newRow("push records") << SystemToolsKind::pushRecords << 4 << "system-tools-push";
}

void TestDesktopSystemToolsPage::pages()
{
    QFETCH(SystemToolsKind, kind);
    QFETCH(int, rows);
    QFETCH(QString, shot);
    SystemToolsWorld world(kind);
    QVERIFY(world.open());
    // Checks the controller's records first, so a wrong seed or a failed load shows up before the
    // page's state and the screenshot are looked at.
    QCOMPARE(world.controller->records().size(), rows);
    QVERIFY(world.page->isReady());
    QVERIFY(world.screenshot(shot));
}

void TestDesktopSystemToolsPage::noAccess()
{
    SystemToolsWorld world(SystemToolsKind::loginLogs);
    // The right is taken away before the page opens, so the very first load has to respect it.
    world.denied->insert(SystemToolsAction::read);
    QVERIFY(world.open());
    QVERIFY(toolsShows(world.root(), DesktopSystemToolsPage::noAccess));
    // Zero requests shows that the page does not ask for the list at all, rather than fetching it
    // and hiding the result.
    QCOMPARE(world.requests("GET", "/monitor/logininfor/list"), std::size_t(0));
    QVERIFY(world.screenshot(QStringLiteral("system-tools-no-access")));
}

void TestDesktopSystemToolsPage::display_data()
{
    QTest::addColumn<SystemToolsKind>("kind");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    // Each case gives a raw JSON record, the field to show and the exact cell text. An empty value
    // becomes a dash, so the cell does not look as if it failed to load.
    QTest::newRow("empty") << SystemToolsKind::operationLogs << QByteArray(R"({"operId":1,"title":""})")
                           << "title"
                           << "—";
    // The three characters of the secret become a longer run of dots, so the cell gives away
    // neither the text nor its length.
    QTest::newRow("secret") << SystemToolsKind::clients << QByteArray(R"({"id":"1","clientSecret":"abc"})")
                            << "clientSecret"
                            << "••••••••";
    // Each grant is looked up on its own and the labels are joined: "password" is in the
    // dictionary, "face" is not and takes the unknown label without spoiling the first.
    QTest::newRow("grants") << SystemToolsKind::clients
                            << QByteArray(R"({"id":"1","grantTypeList":["password","face"]})")
                            << "grantTypeList"
                            << "密码认证、未知授权类型";
    // The field is a plain string here instead of a list. Although "password" is a known grant, a
    // value of the wrong shape is shown as unknown.
    QTest::newRow("no grant list") << SystemToolsKind::clients
                                   << QByteArray(R"({"id":"1","grantTypeList":"password"})")
                                   << "grantTypeList"
                                   << "未知授权类型";
    QTest::newRow("device") << SystemToolsKind::clients << QByteArray(R"({"id":"1","deviceType":"tv"})")
                            << "deviceType"
                            << "未知设备类型";
    // The choices built in display() hold no platform entry, so this label has to come from the
    // display code itself; the same goes for the send status below.
    QTest::newRow("platform") << SystemToolsKind::pushRecords
                              << QByteArray(R"({"pushId":"1","devicePlatform":"IOS"})") << "devicePlatform"
                              << "iOS";
    QTest::newRow("unknown platform")
        << SystemToolsKind::pushRecords << QByteArray(R"({"pushId":"1","devicePlatform":"wp"})")
        << "devicePlatform"
        << "未知平台";
    QTest::newRow("send status") << SystemToolsKind::pushRecords
                                 << QByteArray(R"({"pushId":"1","sendStatus":"success"})") << "sendStatus"
                                 << "受理成功";
    // "7" is missing from the status dictionary, so the cell says unknown instead of showing the
    // raw code.
    QTest::newRow("unknown status") << SystemToolsKind::operationLogs
                                    << QByteArray(R"({"operId":1,"status":"7"})") << "status"
                                    << "未知状态";
    QTest::newRow("status") << SystemToolsKind::operationLogs << QByteArray(R"({"operId":1,"status":"1"})")
                            << "status"
                            << "失败";
    // The cost is a JSON number, not a string, and still has to come out as plain text.
    QTest::newRow("number") << SystemToolsKind::operationLogs << QByteArray(R"({"operId":1,"costTime":35})")
                            << "costTime"
                            << "35";
}

void TestDesktopSystemToolsPage::display()
{
    QFETCH(SystemToolsKind, kind);
    QFETCH(QByteArray, row);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    SystemToolsChoices choices;
    // Each dictionary holds just the entries the cases need, so "face", "tv" and status "7" stay
    // unknown on purpose.
    choices[QStringLiteral("sys_grant_type")] = {{QStringLiteral("password"), QStringLiteral("密码认证")}};
    choices[QStringLiteral("sys_device_type")] = {{QStringLiteral("pc"), QStringLiteral("PC")}};
    choices[QStringLiteral("sys_common_status")] = {{QStringLiteral("0"), QStringLiteral("成功")},
                                                    {QStringLiteral("1"), QStringLiteral("失败")}};
    const SystemToolsRecord record(kind, Json::parse(row.toStdString()));
    // The cell text depends on the record, the field and the choices alone, so no page or service
    // is needed here.
    QCOMPARE(SystemToolsDisplay::cell(record, key, choices), shown);
}

void TestDesktopSystemToolsPage::details_data()
{
    QTest::addColumn<SystemToolsKind>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("shot");
    // The expected text is the failure reason of log 2, which shows that the dialog reaches the
    // long fields of the row and not just its title.
    QTest::newRow("operation log") << SystemToolsKind::operationLogs << "2"
                                   << "操作日志详情"
                                   << "项目已归档，不能修改"
                                   << "system-tools-operlog-detail";
    QTest::newRow("push record") << SystemToolsKind::pushRecords << "3"
                                 << "推送发送记录详情" << SystemToolsDisplay::pushNote
                                 << "system-tools-push-detail";
}

void TestDesktopSystemToolsPage::details()
{
    QFETCH(SystemToolsKind, kind);
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QFETCH(QString, shot);
    SystemToolsWorld world(kind);
    QVERIFY(world.open());
    // Calls the page directly instead of pressing the row, so the test covers the dialog and not
    // the way to it.
    world.page->detail(world.record(id));
    DesktopDetailDialog *dialog = world.detail();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), title);
    // A push record is fetched first, so the dialog may open before it has anything to show; its
    // texts are read once the content state is reached.
    QVERIFY(waitUntil([&] { return dialog->state() == DesktopDetailDialogState::Content; }));
    QVERIFY2(toolsShows(dialog, shown), qPrintable(shownTexts(dialog).join('|')));
    // Push records are fetched, operation logs shown from their row.
    QCOMPARE(world.requests("GET", "/system/app-push/send/3"),
             std::size_t(kind == SystemToolsKind::pushRecords ? 1 : 0));
    QVERIFY(world.screenshot(shot));
    dialog->closeAction()->click();
    // Closing has to do both: remove the dialog and close the controller's form, or the form would
    // stay open behind the page.
    QVERIFY(waitUntil([&] { return !world.detail(0) && !world.controller->isFormOpen(); }));
}

void TestDesktopSystemToolsPage::confirmations()
{
    SystemToolsWorld world(SystemToolsKind::loginLogs);
    QVERIFY(world.open());
    auto *clean = world.find<QAbstractButton>(QStringLiteral("system-logininfor-page-clean"));
    QVERIFY(clean && clean->isEnabled());
    clean->click();
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("system-logininfor-page-confirm"));
    QVERIFY(dialog);
    QVERIFY(toolsShows(dialog, QStringLiteral("清空登录日志？")));
    QVERIFY(toolsShows(dialog, QStringLiteral("此操作清空全部日志，并非仅当前筛选结果。")));
    QVERIFY(world.screenshot(QStringLiteral("system-tools-confirm")));
    dialog->confirmButton()->click();
    // The service's own data is watched first, which proves that the clean arrived there; idle()
    // then lets the page finish its reload before the records are read.
    QVERIFY(waitUntil([&] { return world.routes->seed().loginLogs.empty(); }));
    QVERIFY(world.idle());
    QVERIFY(world.controller->records().isEmpty());
}

void TestDesktopSystemToolsPage::aRowDeleteClosesItsQuestion_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("reloadFails");
    QTest::addColumn<QString>("refusal");
    // An empty refusal means that the delete goes through. The three cases are a clean run, a
    // delete whose reload fails and a delete that the service turns down.
    QTest::newRow("deleted") << QStringLiteral("2") << false << QString();
    QTest::newRow("deleted, the reload failed") << QStringLiteral("2") << true << QString();
    QTest::newRow("refused") << QStringLiteral("2") << false << QStringLiteral("日志已归档");
}

// A row's delete asks, and once the delete went through the question closes and the list reloads, also
// when that reload failed; a refused delete keeps the question with its reason, to be cancelled.
void TestDesktopSystemToolsPage::aRowDeleteClosesItsQuestion()
{
    QFETCH(QString, id);
    QFETCH(bool, reloadFails);
    QFETCH(QString, refusal);
    SystemToolsWorld world(SystemToolsKind::operationLogs);
    QVERIFY(world.open());
    QVERIFY(pressRowAction(world.page->table(), id, QStringLiteral("删除")));
    // Held in a QPointer because the dialog may be destroyed while the waits below are still
    // looking at it.
    QPointer<DesktopModalDialog> question = world.dialog(QStringLiteral("system-operlog-page-confirm"));
    QVERIFY(question);
    QVERIFY(toolsShows(question, QStringLiteral("确认删除这条")));
    // The replies are changed after the page has loaded and the question is open, so the failures
    // hit the delete or the reload and not the first list read.
    world.routes->change([&](SystemToolsRoutesSeed &seed) {
        if (reloadFails) {
            seed.replies["GET /monitor/operlog/list"] = {{"code", 500}, {"msg", "列表暂不可用"}};
        }
        if (!refusal.isEmpty()) {
            // Replies are keyed by method and path, so for id 2 the key is "DELETE
            // /monitor/operlog/2".
            seed.replies["DELETE /monitor/operlog/" + id.toStdString()] = {{"code", 500},
                                                                           {"msg", refusal.toStdString()}};
        }
    });
    question->confirmButton()->click();
    if (!refusal.isEmpty()) {
        // The question must still exist and have stopped being busy, as the user needs its cancel
        // button to get out.
        QVERIFY(waitUntil([&] { return question && !question->isBusy(); }));
        QVERIFY(toolsShows(question, refusal));
        QVERIFY(world.record(id));
        question->cancelButton()->click();
        // A closed dialog may be gone or merely hidden, and both count as closed.
        QVERIFY(waitUntil([&] { return !question || !question->isVisible(); }));
        QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
        return;
    }
    QVERIFY(waitUntil([&] { return !question || !question->isVisible(); }));
    QVERIFY(world.idle());
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    if (reloadFails) {
        // The question is closed by now, so the reload's failure has to appear on the page itself.
        QVERIFY(waitUntil([&] { return toolsShows(world.page.get(), QStringLiteral("列表暂不可用")); }));
    } else {
        QVERIFY(!world.record(id));
        QCOMPARE(world.controller->records().size(), 2);
    }
}

void TestDesktopSystemToolsPage::aConfirmedChangeWhoseAnswerIsLostSaysSoReloadsAndAsksFirst_data()
{
    QTest::addColumn<ToolsChange>("change");
    QTest::newRow("清空登录日志") << ToolsChange{SystemToolsKind::loginLogs,
                                                 QStringLiteral("system-logininfor-page-clean"),
                                                 "DELETE",
                                                 "/monitor/logininfor/clean",
                                                 "/monitor/logininfor/list",
                                                 WriteOutcome::Act::remove,
                                                 QStringLiteral("记录可能已经删除")};
    // Both labels are given because the action's name depends on the status of the row that
    // happens to come first.
    QTest::newRow("切换客户端状态") << ToolsChange{
        SystemToolsKind::clients,          QStringLiteral("停用|启用"), "PUT",
        "/system/client/changeStatus",     "/system/client/list",       WriteOutcome::Act::save,
        QStringLiteral("记录可能已经保存")};
}

// A confirmed change whose answer is lost after the service did it says so in its question in the
// words of what it does, the list reads again, and one more press asks before anything is sent again
// (switching a status twice would undo it).
void TestDesktopSystemToolsPage::aConfirmedChangeWhoseAnswerIsLostSaysSoReloadsAndAsksFirst()
{
    QFETCH(ToolsChange, change);
    const SystemToolsKind kind = change.kind;
    const QString &press = change.press;
    const QString &mayAlready = change.mayAlready;
    SystemToolsWorld world(kind);
    QVERIFY(world.open());
    if (press.startsWith(QStringLiteral("system-"))) {
        auto *button = world.find<QAbstractButton>(press);
        QVERIFY(button && button->isEnabled());
        button->click();
    } else {
        QVERIFY(!world.page->table()->rows().isEmpty());
        // The status action is named by the status it switches to.
        const QString id = world.page->table()->rows().front().id;
        bool pressed = false;
        for (const QString &label : press.split(QLatin1Char('|'))) {
            // Once a label has worked, the || skips the remaining ones. Pressing a second action
            // would start another question on the same row.
            pressed = pressed || pressRowAction(world.page->table(), id, label);
        }
        QVERIFY(pressed);
    }
    // The question's name is built from the kind, so one test body serves both cases; for login
    // logs it is "system-logininfor-page-confirm".
    QPointer<DesktopModalDialog> question =
        world.dialog(DesktopSystemToolsPage::nameOf(kind) + QStringLiteral("-confirm"));
    QVERIFY(question);
    const std::string &verb = change.method;
    const std::string &route = change.path;
    // Armed after the question has opened and for this one route, so the list reads before and
    // after the change are answered normally.
    world.f.service.fault(verb, route, Fault::commitThenDrop());
    // Marks how many requests had been sent before the press, so that the page's first list read
    // is not taken for the reload.
    const std::size_t mark = world.f.service.requestCount();
    question->confirmButton()->click();
    const QString maybeDone = WriteOutcome::maybeDoneText(QString(), change.act);
    // Ties the computed ending to the words in the test data: a delete must speak of deleted
    // records and a status change of saved ones.
    QVERIFY(maybeDone.contains(mayAlready));
    QVERIFY2(waitUntil([&] {
                 // Checked on each poll, since the dialog could vanish while waiting; reading its
                 // texts through a null pointer would crash the test instead of failing it.
                 if (!question || question->isBusy()) {
                     return false;
                 }
                 const QStringList texts = shownTexts(question);
                 // The network failure and the ending have to be in the same text, so that the
                 // user reads the cause and the doubt about the result together.
                 return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &text) {
                     return text.contains(QStringLiteral("网络连接失败，请检查网络后重试")) &&
                            text.endsWith(maybeDone);
                 });
             }),
             qPrintable(question ? shownTexts(question).join('|') : QStringLiteral("closed")));
    // One request means that nothing was resent automatically after the connection was lost.
    QCOMPARE(world.f.service.requestCount(verb, route), std::size_t(1));
    QVERIFY2(waitUntil([&] {
                 const std::vector<ServiceRequest> sent = world.f.service.requests();
                 return std::any_of(
                     sent.begin() + std::ptrdiff_t(mark), sent.end(),
                     [&](const ServiceRequest &request) { return request.path == change.listPath; });
             }),
             "the list was not read again");

    // One more press asks first; declined, nothing goes and the question keeps its words.
    question->confirmButton()->click();
    // The resend question is a dialog of its own, and the first question stays open beneath it
    // with its message.
    DesktopModalDialog *resend = world.dialog(QStringLiteral("desktop-resend-question"));
    QVERIFY(resend);
    const WriteOutcome::Words &words = WriteOutcome::wordsOf(change.act);
    QVERIFY(words.resendMessage.contains(mayAlready));
    QVERIFY(toolsShows(resend, words.resendMessage));
    QCOMPARE(resend->confirmButton()->text(), words.resendConfirm);
    resend->cancelButton()->click();
    QVERIFY(waitUntil([&] { return question && !question->isBusy(); }));
    // Still one after declining, so the second press alone sends nothing.
    QCOMPARE(world.f.service.requestCount(verb, route), std::size_t(1));
    QVERIFY(toolsShows(question, maybeDone));
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
}

void TestDesktopSystemToolsPage::clientEditor()
{
    SystemToolsWorld world(SystemToolsKind::clients);
    QVERIFY(world.open());
    // A null record asks for a new client; passing a record, as further down, edits that one.
    world.page->edit(nullptr);
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("client-editor-dialog"));
    QVERIFY(dialog);
    QVERIFY(toolsShows(dialog, QStringLiteral("新增客户端")));
    QVERIFY(world.screenshot(QStringLiteral("system-tools-client-new")));
    // Incomplete: refused where the user acted, nothing sent, what was typed kept.
    auto *key = world.find<DesktopTextInput>(QStringLiteral("client-clientKey-input"));
    QVERIFY(key);
    // One of the required fields is filled, which makes the form both changed and incomplete:
    // enough for the refusal and later for the discard question.
    QTest::keyClicks(key->lineEdit(), QStringLiteral("kiosk"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil(
        [&] { return toolsShows(dialog, QStringLiteral("请填写客户端 Key、密钥、授权类型和设备类型")); }));
    QCOMPARE(world.requests("POST", "/system/client"), std::size_t(0));
    QCOMPARE(key->text(), QStringLiteral("kiosk"));
    QVERIFY(world.screenshot(QStringLiteral("system-tools-client-refused")));
    // Cancelling with changes asks first; going back keeps what was typed.
    dialog->cancelButton()->click();
    // The discard question takes over the same dialog instead of opening another. From here its
    // cancel button means going back and its confirm button means discarding.
    QVERIFY(waitUntil([&] { return dialog->title() == QStringLiteral("放弃未保存修改？"); }));
    QVERIFY(toolsShows(dialog, QStringLiteral("关闭后将丢失当前修改。")));
    QVERIFY(world.screenshot(QStringLiteral("system-tools-client-discard")));
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return dialog->title() == QStringLiteral("新增客户端"); }));
    QCOMPARE(key->text(), QStringLiteral("kiosk"));
    dialog->cancelButton()->click();
    // Clicked without a wait, so the discard question must already be in place when the cancel
    // click returns; otherwise this click would submit the incomplete form.
    dialog->confirmButton()->click();
    QVERIFY(
        waitUntil([&] { return !world.find<DesktopModalDialog>(QStringLiteral("client-editor-dialog")); }));
    QCOMPARE(world.requests("POST", "/system/client"), std::size_t(0));

    // An existing client: key and secret fixed (its unknown grant shows as a chip of its own).
    SystemToolsWorld editing(SystemToolsKind::clients);
    QVERIFY(editing.open());
    editing.page->edit(editing.record(QStringLiteral("2")));
    DesktopModalDialog *edit = editing.dialog(QStringLiteral("client-editor-dialog"));
    QVERIFY(edit);
    QVERIFY(waitUntil([&] { return toolsShows(edit, QStringLiteral("修改客户端")); }));
    DesktopTextInput *fixedKey = nullptr;
    // The title may appear before the fields are built, so the field is looked up again on each
    // poll until it exists.
    QVERIFY(waitUntil([&] {
        fixedKey = editing.find<DesktopTextInput>(QStringLiteral("client-clientKey-input"));
        return fixedKey != nullptr;
    }));
    // The key and the secret are fixed once a client exists, so both inputs have to be disabled
    // while the rest can be edited.
    QVERIFY(!fixedKey->isEnabled());
    auto *fixedSecret = editing.find<DesktopTextInput>(QStringLiteral("client-clientSecret-input"));
    QVERIFY(fixedSecret && !fixedSecret->isEnabled());
    QStringList chips;
    DesktopSelectChip *unknown = nullptr;
    for (DesktopSelectChip *chip : edit->findChildren<DesktopSelectChip *>()) {
        chips.append(chip->label());
        if (chip->label() == QStringLiteral("未知授权类型")) {
            unknown = chip;
        }
    }
    // Exactly two chips are expected, one for the known grant and one for the unknown. A missing
    // unknown chip would mean that saving could drop a grant the user never saw.
    QVERIFY2(unknown && chips.size() == 2, qPrintable(chips.join('|')));
    // The unknown grant can be taken off like any other, although it could not be chosen from the
    // dictionary.
    QVERIFY(unknown->removeButton() && unknown->removeButton()->isEnabled());
    QVERIFY(editing.screenshot(QStringLiteral("system-tools-client-edit")));
}

void TestDesktopSystemToolsPage::upload()
{
    SystemToolsWorld world(SystemToolsKind::files);
    QTemporaryDir folder;
    // Each entry is path, shown name and size in bytes. The sizes match the contents: "%PDF-1.4 a"
    // is 10 bytes and "text" is 4.
    world.picked = {
        {writeToolsFile(folder, QStringLiteral("合同.pdf"), "%PDF-1.4 a"), QStringLiteral("合同.pdf"), 10},
        {writeToolsFile(folder, QStringLiteral("说明.TXT"), "text"), QStringLiteral("说明.TXT"), 4},
    };
    QVERIFY(world.open());
    world.page->upload(false);
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("system-upload-dialog"));
    QVERIFY(dialog);
    QVERIFY(toolsShows(dialog, QStringLiteral("上传文件")));
    auto *pick = world.find<DesktopButton>(QStringLiteral("system-upload-queue-pick"));
    // Falls back to the button's text when no widget has that object name, so the test still finds
    // the picker button.
    if (!pick) {
        const QList<DesktopButton *> buttons = dialog->findChildren<DesktopButton *>();
        for (DesktopButton *button : buttons) {
            if (button->text() == QStringLiteral("选择文件")) {
                pick = button;
            }
        }
    }
    QVERIFY(pick);
    pick->click();
    // Both files have to be waiting before the upload starts, as the counting below relies on two.
    QVERIFY(waitUntil([&] { return shownTexts(dialog).count(QStringLiteral("待上传")) == 2; }));
    QVERIFY(world.screenshot(QStringLiteral("system-tools-upload-picked")));
    // The second file is refused by the service: the first stays uploaded, a retry sends only the rest.
    world.files->change([](FileSeed &seed) { seed.uploadReply = FileSeed::UploadReply::Object; });
    int uploads = 0;
    world.f.service.on("POST", "/resource/oss/upload", [&world, &uploads](const ServiceRequest &request) {
        // The counter tells the attempts apart: the first is stored, the second is refused and the
        // third is the retry. Attempts other than the second go on to the normal route, so they
        // really add a file.
        if (++uploads == 2) {
            return ServiceReply(ServiceBody::envelope(500, "存储空间不足"));
        }
        return *world.routes->handle(request, "/resource/oss/upload");
    });
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return toolsShows(dialog, QStringLiteral("存储空间不足")); }));
    QVERIFY(toolsShows(dialog, QStringLiteral("上传成功")));
    QVERIFY(world.screenshot(QStringLiteral("system-tools-upload-failed")));
    // The same button now retries. Sending both files again would bring the counter to 4; with the
    // finished one left out it stops at 3.
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return uploads == 3; }));
    QVERIFY(
        waitUntil([&] { return !world.find<DesktopModalDialog>(QStringLiteral("system-upload-dialog")); }));
    QVERIFY(world.idle());
    // Two sample files and two uploaded ones make four, so the retried file was stored once and
    // the first was not stored twice.
    QCOMPARE(world.controller->records().size(), 4);
}

void TestDesktopSystemToolsPage::uploadLimitAndDiscard()
{
    SystemToolsWorld world(SystemToolsKind::files);
    QTemporaryDir folder;
    // Makes numbered files on disk: files(1, 2) gives numbers 1 and 2, files(3, 4) gives 3 to 6.
    // The names never overlap, so the second pick cannot be taken for a repeat of the first.
    const auto files = [&folder](int first, int count) {
        QList<DesktopSystemFile> picked;
        for (int n = first; n < first + count; ++n) {
            const QString name = QStringLiteral("附件%1.txt").arg(n);
            picked.append({writeToolsFile(folder, name, "text"), name, 4});
        }
        return picked;
    };
    world.picked = files(1, 2);
    QVERIFY(world.open());
    // Taken after the page has opened, so that its first list read is not counted as the reload on
    // closing.
    const std::size_t lists = world.requests("GET", "/resource/oss/list");
    world.page->upload(false);
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("system-upload-dialog"));
    QVERIFY(dialog);
    auto *pick = world.find<DesktopButton>(QStringLiteral("desktop-attachment-pick"));
    QVERIFY(pick);
    pick->click();
    QVERIFY(waitUntil([&] { return shownTexts(dialog).count(QStringLiteral("待上传")) == 2; }));
    // Four more would make six: refused, the earlier picks kept.
    world.picked = files(3, 4);
    pick->click();
    QVERIFY(waitUntil([&] { return toolsShows(dialog, QStringLiteral("每次最多选择 5 个文件")); }));
    // The pick is refused as a whole. Filling up to the limit would have taken three of the four
    // files and shown five waiting.
    QCOMPARE(shownTexts(dialog).count(QStringLiteral("待上传")), 2);
    QVERIFY(world.screenshot(QStringLiteral("system-tools-upload-limit")));
    // Closing with files still waiting asks first; cancelling the question goes back to them.
    dialog->cancelButton()->click();
    // As in the client editor, the question takes over the same dialog, so the next cancel leads
    // back to the files and confirm throws them away.
    QVERIFY(waitUntil([&] { return dialog->title() == QStringLiteral("放弃待上传文件？"); }));
    QVERIFY(toolsShows(dialog, QStringLiteral("已成功上传的文件会保留在文件列表中。")));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("放弃"));
    QVERIFY(world.screenshot(QStringLiteral("system-tools-upload-discard")));
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return dialog->title() == QStringLiteral("上传文件"); }));
    QCOMPARE(shownTexts(dialog).count(QStringLiteral("待上传")), 2);
    dialog->cancelButton()->click();
    // Follows the cancel without a wait, so the question must already be showing; otherwise this
    // click would start the upload.
    dialog->confirmButton()->click();
    QVERIFY(
        waitUntil([&] { return !world.find<DesktopModalDialog>(QStringLiteral("system-upload-dialog")); }));
    // Nothing sent; the list is read again after any close.
    QVERIFY(waitUntil([&] { return world.requests("GET", "/resource/oss/list") == lists + 1; }));
    QCOMPARE(world.requests("POST", "/resource/oss/upload"), std::size_t(0));
}

void TestDesktopSystemToolsPage::context()
{
    SystemToolsWorld world(SystemToolsKind::operationLogs);
    // Applied filters and typed text are saved under separate prefixes, because text that was
    // typed but not applied must come back in its field without filtering the list.
    const DesktopWorkspaceContextSnapshot::Filters kept{
        {QStringLiteral("applied:title"), QStringLiteral("用户管理")},
        {QStringLiteral("draft:operName"), QStringLiteral("zhang")},
        {QStringLiteral("size"), QStringLiteral("20")}};
    // Set before the page opens, since the saved state is what the opening page restores from.
    world.context->update(DesktopWorkspaceContextSnapshot().copyWith({.filters = kept}));
    QVERIFY(world.open());
    // The applied filter and the page size come back as the query, the typed text in its field.
    QVERIFY(waitUntil([&] { return world.controller->query().size() == 20; }));
    QVERIFY(world.idle());
    QCOMPARE(SystemAccessFilterMap::valueOf(world.controller->query().filters(), QStringLiteral("title")),
             QStringLiteral("用户管理"));
    // One row of three matches the applied title. The draft name is not part of the query, or it
    // would have narrowed the list further.
    QCOMPARE(world.controller->records().size(), 1);
    auto *operName = world.filterInput(QStringLiteral("operName"));
    QVERIFY(operName);
    QCOMPARE(operName->text(), QStringLiteral("zhang"));
    // The keys are added to the restored text, so "zhang" becomes "zhangsan" and the new draft can
    // be told from the old one.
    QTest::keyClicks(operName->lineEdit(), QStringLiteral("san"));
    // Destroying the page has to leave its latest state in the context, so this comes before the
    // snapshot is read.
    world.page.reset();
    const DesktopWorkspaceContextSnapshot::Filters saved = world.context->snapshot().filters();
    QCOMPARE(saved.value(QStringLiteral("applied:title")), QStringLiteral("用户管理"));
    QCOMPARE(saved.value(QStringLiteral("draft:operName")), QStringLiteral("zhangsan"));
    QCOMPARE(saved.value(QStringLiteral("size")), QStringLiteral("20"));
    // A fresh controller query (a suspension) still reopens as it was left.
    world.controller->suspend();
    QVERIFY(world.open());
    QVERIFY(waitUntil([&] { return world.controller->query().size() == 20; }));
    QVERIFY(world.idle());
    QCOMPARE(world.controller->records().size(), 1);
    // The earlier pointer belonged to the destroyed page, so the field has to be looked up again.
    operName = world.filterInput(QStringLiteral("operName"));
    QVERIFY(operName && operName->text() == QStringLiteral("zhangsan"));
}

void TestDesktopSystemToolsPage::readRightLost()
{
    SystemToolsWorld world(SystemToolsKind::operationLogs);
    world.context->update(DesktopWorkspaceContextSnapshot().copyWith(
        {.filters = DesktopWorkspaceContextSnapshot::Filters{
             {QStringLiteral("applied:title"), QStringLiteral("用户管理")},
             {QStringLiteral("draft:operName"), QStringLiteral("zhang")}}}));
    QVERIFY(world.open());
    // The restored filter must be in effect first; otherwise the checks below could pass without
    // anything having been cleared.
    QVERIFY(waitUntil([&] { return world.controller->records().size() == 1; }));
    // The read right goes: the list, the typed and applied filters and the saved state go with it.
    world.deny({SystemToolsAction::read});
    QVERIFY(waitUntil([&] { return toolsShows(world.root(), DesktopSystemToolsPage::noAccess); }));
    QVERIFY(world.context->snapshot().filters().isEmpty());
    // Hiding the list is not enough: the records must leave the controller too, so that nothing
    // read earlier stays in memory behind the notice.
    QVERIFY(!world.controller->holdsAnything());
    QVERIFY(world.controller->query().filters().isEmpty());
    // Back again: the page starts over with nothing typed or applied.
    world.deny({});
    // Three rows instead of one show that the old filter is gone. The page reloads by itself, as
    // the test presses nothing here.
    QVERIFY(waitUntil([&] { return world.controller->records().size() == 3; }));
    auto *operName = world.filterInput(QStringLiteral("operName"));
    QVERIFY(operName && operName->text().isEmpty());
    // Closing the page saves its state again, which would bring the old filters back if the page
    // had kept them somewhere.
    world.page.reset();
    QVERIFY(world.context->snapshot().filters().value(QStringLiteral("applied:title")).isEmpty());
    QVERIFY(world.context->snapshot().filters().value(QStringLiteral("draft:operName")).isEmpty());
}

void TestDesktopSystemToolsPage::failedSave()
{
    SystemToolsWorld world(SystemToolsKind::files);
    QTemporaryDir folder;
    // The "missing" folder does not exist yet, so the download arrives but its file cannot be
    // written.
    world.savePath = folder.filePath(QStringLiteral("missing/合同.pdf"));
    QVERIFY(world.open());
    world.page->download(world.record(QStringLiteral("9001")));
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("system-oss-page-save-failed"));
    QVERIFY(dialog);
    // The wording may be found among the shown texts or on the confirm button; either is accepted.
    QVERIFY(toolsShows(dialog, QStringLiteral("重试保存")) ||
            dialog->confirmButton()->text() == QStringLiteral("重试保存"));
    QVERIFY(world.screenshot(QStringLiteral("system-tools-save-failed")));
    // The kept bytes are saved again without a second fetch.
    QDir().mkpath(folder.filePath(QStringLiteral("missing")));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return QFile::exists(*world.savePath); }));
    // Counted over the whole test: the one download request is the first, so the retry wrote the
    // bytes already held.
    QCOMPARE(world.requests("GET", "/resource/oss/download/9001"), std::size_t(1));
}

// As the Q_OBJECT class is defined in this .cpp, its generated moc code has to be included at the
// end.
APP_TEST_MAIN(TestDesktopSystemToolsPage)
#include "test_desktop_system_tools_page.moc"
