/*
 * Takes an AV project draft through its whole life without a service: built empty or from a stored
 * record, given a branch, a company and fields, then validated and turned into a create or update
 * command. Each step returns a draft that the next one builds on, and the branch has to be set
 * before a company is selected, because an option of the other kind is refused. The helpers supply
 * values that pass, so a test can break a single thing and know what caused the message. The data
 * tables pin the rules for identities, amounts, date-times and single fields.
 */
#include "core/errors.h"
#include "features/av/av_amount.h"
#include "features/projects/establish/av_project_draft.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// The customer side has both an ID and a name, while the peer side has a name without an ID.
// commands() uses it as a draft that has a stored project behind it.
AvProjectRecord storedCustomerProject()
{
    return AvProjectRecord::fromJson(
        JsonText::parse(R"({"projectId":"700","clientProfileId":"18","clientName":"甲方一",
        "peerName":"旧同行"})"));
}

// Passes validation once a company is chosen, even when the attachment is required. Establish and
// entry share the same instant, so the entry date sits exactly on its lower limit. The final
// payment time is left unset, which the update payload test relies on.
AvProjectDraftFields validFields()
{
    AvProjectDraftFields fields;
    fields.projectName = QStringLiteral("AV 项目");
    fields.projectManagerId = QStringLiteral("7");
    fields.projectManagerName = QStringLiteral("李工");
    fields.clientPrincipal = QStringLiteral("赵");
    fields.establishDate = QStringLiteral("2025-01-05 00:00:00");
    fields.entryDate = QStringLiteral("2025-01-05 00:00:00");
    fields.exitDate = QStringLiteral("2025-06-30 00:00:00");
    fields.initialProjectAmount = QStringLiteral("12.345");
    fields.attachmentUrl = QStringLiteral("f1");
    fields.remark = QString();
    return fields;
}

// Gives an option that selectCompany accepts as long as the draft is on the branch of the same
// kind. The ID goes through fromLatin1, so pass plain ASCII.
AvProjectCompanyOption option(AvProjectCompanyKind kind, const char *id)
{
    AvProjectCompanyOption result;
    result.kind = kind;
    result.profileId = QString::fromLatin1(id);
    result.customerShortName = QStringLiteral("公司");
    // Derived from the kind so that the two cannot disagree; a mismatch here would get in the way
    // of the tests that vary just the kind or the status.
    result.companyType = avProjectCompanyKindName(kind);
    result.status = QStringLiteral("enabled");
    return result;
}

// Flattens the (key, message) pairs so a test can compare the whole list. An extra error or a
// different order then fails the comparison, which checking the first message alone would miss.
QStringList messagesOf(const AvProjectDraftValidation &validation)
{
    QStringList messages;
    for (const auto &entry : validation.errors()) {
        messages.append(entry.second);
    }
    return messages;
}

} // namespace

class TestAvProjectDraft final : public QObject
{
    Q_OBJECT

private slots:
    void keptCustomerSendsStoredReference();
    void conflictingNeedsABranch();
    void unresolvedIdentity();
    void identities_data();
    void identities();
    void amounts_data();
    void amounts();
    void strictDateTimes_data();
    void strictDateTimes();
    void fieldRules_data();
    void fieldRules();
    void selectCompanyRefusals();
    void commands();
    void optionReading();
};

void TestAvProjectDraft::keptCustomerSendsStoredReference()
{
    // A stored project naming both companies: choosing the customer branch clears the peer one.
    const AvProjectRecord record = AvProjectRecord::fromJson(JsonText::parse(
        R"({"projectId":"700","clientProfileId":"18","clientName":"甲方一","peerProfileId":"28","peerName":"旧同行"})"));
    // No selectCompany call here: the customer reference sent later has to come from the stored
    // record, since validFields() carries no company.
    const AvProjectDraft draft = AvProjectDraft::fromProject(record)
                                     .changeParty(AvProjectCompanyKind::customer)
                                     .withFields(validFields());
    QVERIFY(AvProjectDraftValidator::validate(draft, false).isValid());
    const AvProjectUpdateCommand command =
        AvProjectUpdateCommand::fromDraft(draft, false, QStringLiteral("700"));
    const Json web = command.toWebPayload();
    // The payload must start with projectId. As clientProfileId is also present and sorts before
    // it, this holds only while the JSON type keeps insertion order instead of sorting its keys.
    QCOMPARE(web.begin().key(), std::string("projectId"));
    QCOMPARE(web.at("clientProfileId").get<std::string>(), std::string("18"));
    QCOMPARE(web.at("clientName").get<std::string>(), std::string("甲方一"));
    // The branch that was cleared is sent as an empty name, while its ID key is left out
    // altogether, so the two need different checks.
    QCOMPARE(web.at("peerName").get<std::string>(), std::string(""));
    QVERIFY(!web.contains("peerProfileId"));
    // The typed text "12.345" leaves as the number 12.35, rounded to cents.
    QCOMPARE(web.at("initialProjectAmount").get<double>(), 12.35);
    // A final payment time that was never set produces no key. An empty one is a different case:
    // commands() expects it to be sent as an empty string.
    QVERIFY(!web.contains("contractFinalPaymentTime"));
}

void TestAvProjectDraft::conflictingNeedsABranch()
{
    // With an ID on both sides the record gives no basis for a branch, so kind() stays empty and
    // validation reports that one problem until the user decides.
    const AvProjectRecord record = AvProjectRecord::fromJson(
        JsonText::parse(R"({"projectId":"1","clientProfileId":"18","peerProfileId":"28"})"));
    AvProjectDraft draft = AvProjectDraft::fromProject(record).withFields(validFields());
    QVERIFY(!draft.kind());
    QCOMPARE(messagesOf(AvProjectDraftValidator::validate(draft, false)),
             QStringList({"请选择客户或同行，且只能选择一类公司"}));
    draft = draft.changeParty(AvProjectCompanyKind::peer);
    // Choosing the peer marks the customer side for clearing. The stored peer ID 28 then serves as
    // the company, so the draft is valid without selecting an option.
    QCOMPARE(draft.customer().intent, AvProjectCompanyEditIntent::clear);
    QVERIFY(AvProjectDraftValidator::validate(draft, false).isValid());
}

void TestAvProjectDraft::unresolvedIdentity()
{
    // A stored name without a profile ID cannot be kept as a reference. Choosing the customer
    // branch is therefore not enough, and the message stays the same as when no branch is chosen.
    const AvProjectRecord record =
        AvProjectRecord::fromJson(JsonText::parse(R"({"projectId":"1","clientName":"甲方"})"));
    AvProjectDraft draft = AvProjectDraft::fromProject(record)
                               .changeParty(AvProjectCompanyKind::customer)
                               .withFields(validFields());
    QVERIFY(draft.hasUnresolvedIdentity());
    QCOMPARE(messagesOf(AvProjectDraftValidator::validate(draft, false)),
             QStringList({"请选择客户或同行，且只能选择一类公司"}));
    // The picked option brings the ID 18 that the record lacked, which settles the identity.
    draft = draft.selectCompany(option(AvProjectCompanyKind::customer, "18"));
    QVERIFY(AvProjectDraftValidator::validate(draft, false).isValid());
}

void TestAvProjectDraft::identities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("identity");
    QTest::newRow("plain") << "A-7_x" << true;
    QTest::newRow("blank inside") << "a b" << false;
    // One trailing blank is enough to refuse the text, so the check does not trim first, unlike
    // amount reading, which takes " 8 " as 8.
    QTest::newRow("blank at end") << "7 " << false;
    QTest::newRow("comma") << "7,8" << false;
    QTest::newRow("colon") << "x:1" << false;
    QTest::newRow("slash") << "p/q" << false;
    QTest::newRow("backslash") << "p\\q" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAvProjectDraft::identities()
{
    QFETCH(QString, text);
    QFETCH(bool, identity);
    QCOMPARE(AvProjectDraftValidator::isIdentity(text), identity);
}

void TestAvProjectDraft::amounts_data()
{
    // In the value column -1.0 stands for text that yields no amount.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("rounded half up") << "12.345" << 12.35;
    QTest::newRow("trimmed") << " 8 " << 8.0;
    // 0.004 becomes 0.00 when rounded to cents, so it is refused although the typed number is
    // positive.
    QTest::newRow("rounds to zero") << "0.004" << -1.0;
    QTest::newRow("negative") << "-1" << -1.0;
    QTest::newRow("nan") << "nan" << -1.0;
    QTest::newRow("infinity") << "inf" << -1.0;
    QTest::newRow("not a number") << "abc" << -1.0;
    // The largest double is about 1.8e308, so this has no finite value.
    QTest::newRow("beyond a double") << "1e400" << -1.0;
    QTest::newRow("more digits than a double holds") << "12345678901234567.89" << -1.0;
    // 14 digits before the point and 2 after make 16, one more than the limit. The next row has 13
    // and 2, so 15, and must come through; a double can carry any 15 significant decimal digits
    // and give them back.
    QTest::newRow("sixteen digits") << "12345678901234.56" << -1.0;
    QTest::newRow("fifteen digits") << "1234567890123.45" << 1234567890123.45;
}

void TestAvProjectDraft::amounts()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    const auto amount = avAmountNumber(text);
    QCOMPARE(amount ? amount->get<double>() : -1.0, value);
}

void TestAvProjectDraft::strictDateTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("strict");
    QTest::newRow("midnight") << "2025-01-05 00:00:00" << true;
    QTest::newRow("short parts") << "2025-1-5 00:00:00" << false;
    QTest::newRow("date only") << "2025-01-05" << false;
    // The shape is right but February has no 30th, so the check needs the calendar and not just a
    // pattern.
    QTest::newRow("no such day") << "2025-02-30 00:00:00" << false;
    QTest::newRow("hour 24") << "2025-01-05 24:00:00" << false;
    QTest::newRow("no seconds") << "2025-03-01 08:00" << false;
}

void TestAvProjectDraft::strictDateTimes()
{
    QFETCH(QString, text);
    QFETCH(bool, strict);
    QCOMPARE(AvProjectDraftValidator::isStrictDateTime(text), strict);
}

// Each row replaces one field of validFields(). An empty message means the draft must stay valid.
void TestAvProjectDraft::fieldRules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("attachmentOptional");
    QTest::addColumn<QString>("message");
    // One second before the baseline establish date of 2025-01-05 00:00:00, which shows that the
    // time of day counts and not just the date.
    QTest::newRow("entry one second early") << "entryDate"
                                            << "2025-01-04 23:59:59" << false << "进场时间不能早于立项日期";
    QTest::newRow("exit before entry") << "exitDate"
                                       << "2025-01-04 00:00:00" << false << "撤场时间不能早于进场时间";
    // Without a valid establish date the entry date has nothing to be compared with; the format
    // message must come alone, with no order message beside it.
    QTest::newRow("bad establish") << "establishDate"
                                   << "2025-01-05" << false << "请填写有效日期时间";
    // A single space counts as a badly filled time, whereas the empty text in the next row is
    // accepted as no time.
    QTest::newRow("blank final payment") << "contractFinalPaymentTime"
                                         << " " << false << "请填写有效的合同尾款时间";
    QTest::newRow("empty final payment") << "contractFinalPaymentTime"
                                         << "" << false << "";
    QTest::newRow("no attachment") << "attachmentUrl"
                                   << "" << false << "请提供上传成功的附件文件标识";
    QTest::newRow("no attachment allowed") << "attachmentUrl"
                                           << "" << true << "";
    // The optional flag excuses an empty value, not a malformed list: "12,,13" has an empty part
    // between its commas and is refused even though the flag is true.
    QTest::newRow("empty id part") << "attachmentUrl"
                                   << "12,,13" << true << "请提供上传成功的附件文件标识";
    QTest::newRow("zero amount") << "initialProjectAmount"
                                 << "0.004" << false << "初始立项金额须为有效正数，保留两位小数";
    // The manager ID is still "7" here, so a blank name alone makes the manager count as missing.
    QTest::newRow("manager blank name") << "projectManagerName"
                                        << " " << false << "请选择项目负责人";
}

void TestAvProjectDraft::fieldRules()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, attachmentOptional);
    QFETCH(QString, message);
    AvProjectDraftFields fields = validFields();
    // Maps the key column to a field. A key without a branch would leave the baseline unchanged,
    // so a row for another field needs its own branch here.
    if (key == QStringLiteral("entryDate")) {
        fields.entryDate = value;
    } else if (key == QStringLiteral("exitDate")) {
        fields.exitDate = value;
    } else if (key == QStringLiteral("establishDate")) {
        fields.establishDate = value;
    } else if (key == QStringLiteral("contractFinalPaymentTime")) {
        fields.contractFinalPaymentTime = value;
    } else if (key == QStringLiteral("attachmentUrl")) {
        fields.attachmentUrl = value;
    } else if (key == QStringLiteral("initialProjectAmount")) {
        fields.initialProjectAmount = value;
    } else if (key == QStringLiteral("projectManagerName")) {
        fields.projectManagerName = value;
    }
    const AvProjectDraft draft = AvProjectDraft()
                                     .changeParty(AvProjectCompanyKind::customer)
                                     .selectCompany(option(AvProjectCompanyKind::customer, "18"))
                                     .withFields(fields);
    const AvProjectDraftValidation validation = AvProjectDraftValidator::validate(draft, attachmentOptional);
    // A draft without errors gives no first message; the null string used instead compares equal
    // to the empty text in the table.
    QCOMPARE(validation.firstMessage().value_or(QString()), message);
    // One bad value must not set off follow-on errors for related fields.
    QVERIFY(validation.errors().size() <= 1);
}

void TestAvProjectDraft::selectCompanyRefusals()
{
    const AvProjectDraft draft = AvProjectDraft().changeParty(AvProjectCompanyKind::customer);
    QVERIFY_THROWS_EXCEPTION(ArgumentError, draft.selectCompany(option(AvProjectCompanyKind::peer, "28")));
    AvProjectCompanyOption disabled = option(AvProjectCompanyKind::customer, "19");
    disabled.status = QStringLiteral("disabled");
    // Written as try and catch because the message text is checked too. QFAIL ends the test if the
    // call returns normally.
    try {
        draft.selectCompany(disabled);
        QFAIL("a disabled option was taken");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("AV 立项公司选项与当前分支或来源不一致"));
    }
}

void TestAvProjectDraft::commands()
{
    AvProjectDraftFields fields = validFields();
    fields.projectName.reset();
    const AvProjectDraft draft = AvProjectDraft()
                                     .changeParty(AvProjectCompanyKind::peer)
                                     .selectCompany(option(AvProjectCompanyKind::peer, "28"))
                                     .withFields(fields);
    try {
        // The constructor validates, so a command object cannot come from an incomplete draft. Its
        // exception carries the message for the missing project name.
        AvProjectCreateCommand command(draft, false);
        QFAIL("an invalid draft became a command");
    } catch (const AvProjectCommandValidationException &error) {
        QCOMPARE(error.message(), QStringLiteral("请填写项目名称"));
    }
    fields.projectName = QStringLiteral("P");
    fields.contractFinalPaymentTime = QString();
    // withFields() replaces the fields and keeps the selected peer, so the same draft can be
    // reused with corrected values.
    const AvProjectCreateCommand create(draft.withFields(fields), false);
    QCOMPARE(create.payload().at("peerProfileId").get<std::string>(), std::string("28"));
    QCOMPARE(create.payload().at("clientName").get<std::string>(), std::string(""));
    QCOMPARE(create.payload().at("contractFinalPaymentTime").get<std::string>(), std::string(""));
    try {
        // The fields are valid at this point. The refusal comes from the origin: this draft was
        // started empty and was not read from project 700.
        AvProjectUpdateCommand::fromDraft(draft.withFields(fields), false, QStringLiteral("700"));
        QFAIL("a new draft became an update");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("修改项目必须与请求读取的原项目一致"));
    }
    // The reverse case: a draft read from stored project 700 must throw when given to the create
    // command.
    const AvProjectDraft stored =
        AvProjectDraft::fromProject(storedCustomerProject()).withFields(validFields());
    QVERIFY_THROWS_EXCEPTION(ArgumentError, AvProjectCreateCommand(stored, false));
}

void TestAvProjectDraft::optionReading()
{
    // Returns the error text, or an empty string when the option could be read.
    const auto read = [](const char *text) {
        try {
            AvProjectCompanyOption::fromJson(AvProjectCompanyKind::customer,
                                             JsonText::parse(QByteArray(text)));
            return QString();
        } catch (const FormatError &error) {
            return error.message();
        }
    };
    // A fractional number and an absent key both count as a wrong format; a blank string has the
    // right type and gets the separate message for a missing key.
    QCOMPARE(read(R"({"profileId":1.5})"), QStringLiteral("AV 公司选项主键格式异常"));
    QCOMPARE(read(R"({})"), QStringLiteral("AV 公司选项主键格式异常"));
    QCOMPARE(read(R"({"profileId":" "})"), QStringLiteral("AV 公司选项主键缺失"));
    // The ID 3 is acceptable, as the next line shows, so the numeric title is what fails here. A
    // null status is tolerated.
    QCOMPARE(read(R"({"profileId":3,"invoiceTitle":4})"), QStringLiteral("AV 公司选项文本格式异常"));
    QCOMPARE(read(R"({"profileId":3,"status":null})"), QString());
}

APP_TEST_MAIN(TestAvProjectDraft)
#include "test_av_project_draft.moc"
