/*
 * Checks how ApprovalStatusVocabulary turns a status code and a label, either of which may be
 * absent or blank, into a code, a display label, a tone and end-state flags. Most tests are
 * tables: a _data slot adds the columns and rows, and the slot of the same name runs once per row.
 * Text cells pass through nullableText on their way to the vocabulary, so a null cell and an empty
 * one are different inputs. The tables for flow, task and result status share their descriptor
 * columns, which makes it easy to compare how the same word is read in each.
 */
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"

#include <QtTest/QtTest>

namespace {

using Tone = ApprovalStatusTone;

// A null text in a table stands for an absent value.
std::optional<QString> nullableText(const QString &value)
{
    // Tests for null, not for empty: QString() becomes nullopt, while "" is passed on as a present
    // but empty text. Rows use both on purpose.
    return value.isNull() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

// Lets QCOMPARE print both descriptors when they differ. It stands outside the unnamed namespace
// so that argument-dependent lookup finds it beside the descriptor type.
char *toString(const ApprovalStatusDescriptor &descriptor)
{
    // Code and label go in through one arg call, so a %2 inside a code is not mistaken for the
    // place of the label.
    const QString text = QStringLiteral("{code: %1, label: %2, tone: %3, final: %4, returned: %5}")
                             .arg(descriptor.code, descriptor.label)
                             .arg(int(descriptor.tone))
                             .arg(descriptor.isFinal)
                             .arg(descriptor.isReturned);
    // QtTest frees the returned text with delete[], which is what qstrdup allocates for.
    return qstrdup(text.toUtf8().constData());
}

class TestApprovalStatusVocabulary final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a test with its table by name, so a slot and its _data slot have to be renamed
    // together.
    void flowStatus_data();
    void flowStatus();
    void taskStatus_data();
    void taskStatus();
    void approvalResult_data();
    void approvalResult();
    void unfinishedLabelIsNoHit();
    void maybeVariants_data();
    void maybeVariants();
    void primaryStatus_data();
    void primaryStatus();
    void toneOfLabel_data();
    void toneOfLabel();
    void filterOptions_data();
    void filterOptions();

private:
    // Kept out of the private slots, or QtTest would try to run them as tests.
    static void addDescriptorColumns();
    static ApprovalStatusDescriptor expectedDescriptor();
};

// Has to run before the first newRow. Rows fill the columns by position, so changing the order
// here means changing every row in the three tables that use it.
void TestApprovalStatusVocabulary::addDescriptorColumns()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<QString>("expectedLabel");
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<bool>("isFinal");
    QTest::addColumn<bool>("isReturned");
}

// Works only while a row is running, since QFETCH reads the current row by column name. The names
// must match those in addDescriptorColumns, and the order in the braces must match the
// descriptor's fields.
ApprovalStatusDescriptor TestApprovalStatusVocabulary::expectedDescriptor()
{
    QFETCH(QString, expectedCode);
    QFETCH(QString, expectedLabel);
    QFETCH(Tone, tone);
    QFETCH(bool, isFinal);
    QFETCH(bool, isReturned);
    return {expectedCode, expectedLabel, tone, isFinal, isReturned};
}

void TestApprovalStatusVocabulary::flowStatus_data()
{
    addDescriptorColumns();
    // Codes are trimmed and compared without regard to case. As a flow code, reject means sent
    // back (back, returned); approvalResult reads the same code as rejected.
    QTest::newRow("reject is sent back") << " REJECT " << QString() << "back"
                                         << "已退回" << Tone::danger << true << true;
    QTest::newRow("approve_pass") << "approve_pass" << QString() << "pass"
                                  << "已通过" << Tone::success << true << false;
    // The code does not come back as given: approve turns into approved, unlike an unknown code,
    // which is kept.
    QTest::newRow("approve goes the label path") << "approve" << QString() << "approved"
                                                 << "已通过" << Tone::success << true << false;
    // Hyphens count as underscores, so Not-Submitted becomes not_submitted.
    QTest::newRow("hyphenated not submitted") << "Not-Submitted" << QString() << "not_submitted"
                                              << "未提交" << Tone::muted << false << false;
    // With a blank label the code serves as both: trimmed and in lower case as the code, trimmed
    // but with its capitals as the label.
    QTest::newRow("unknown code comes back as itself") << "  Custom_State "
                                                       << "  "
                                                       << "custom_state"
                                                       << "Custom_State" << Tone::neutral << false << false;
    // Without a code, the label supplies the code as well as the shown text. The shown text can
    // differ from the input: 待审批 comes out as 审批中.
    QTest::newRow("label 待审批") << ""
                                  << "待审批"
                                  << "pending"
                                  << "审批中" << Tone::active << false << false;
    QTest::newRow("label 待处理") << QString() << " 待处理 "
                                  << "waiting"
                                  << "待审批" << Tone::active << false << false;
    // A given code is kept in lower case, while the label still decides the text and tone: 已超时 is
    // shortened to 超时.
    QTest::newRow("unknown code keeps code, label 超时") << "Late"
                                                         << "已超时"
                                                         << "late"
                                                         << "超时" << Tone::danger << false << false;
    // A label outside the known wording is only trimmed, yet it still gets a tone: 流转中 reads as
    // active.
    QTest::newRow("unknown code, label without a word") << "x1"
                                                        << " 流转中 "
                                                        << "x1"
                                                        << "流转中" << Tone::active << false << false;
    // 审批未通过 contains 通过, so the negation has to be looked for first, or a refusal would read as
    // approved.
    QTest::newRow("negation 未通过") << ""
                                     << "审批未通过"
                                     << "rejected"
                                     << "已驳回" << Tone::danger << true << false;
    // The same trap with 同意 inside 不同意. The given code n1 stays, though the label makes it a final
    // refusal.
    QTest::newRow("negation 不同意 keeps given code") << "n1"
                                                      << "不同意"
                                                      << "n1"
                                                      << "已驳回" << Tone::danger << true << false;
    // Both 超时 and 不通过 occur here, and the refusal wins. The other order would give a timeout,
    // which is not an end state.
    QTest::newRow("negation before 超时") << ""
                                          << "超时不通过"
                                          << "rejected"
                                          << "已驳回" << Tone::danger << true << false;
    QTest::newRow("label 已处理") << ""
                                  << "已处理"
                                  << "finish"
                                  << "已完成" << Tone::success << true << false;
    // Being returned is also an end state, so both flags are set. The refusal in the next row sets
    // only the first.
    QTest::newRow("label 退回") << ""
                                << "被退回"
                                << "back"
                                << "已退回" << Tone::danger << true << true;
    QTest::newRow("label 拒绝") << ""
                                << "已拒绝"
                                << "rejected"
                                << "已驳回" << Tone::danger << true << false;
    // Cancelled and withdrawn share one state: 取消 yields the code withdrawn and the label 已撤回.
    QTest::newRow("label 取消") << ""
                                << "已取消"
                                << "withdrawn"
                                << "已撤回" << Tone::muted << true << false;
    // With nothing to go on, a flow counts as under way: empty code, 审批中, active. Blank text in
    // the next row must give the same as absent text.
    QTest::newRow("absent code and label") << QString() << QString() << ""
                                           << "审批中" << Tone::active << false << false;
    QTest::newRow("blank code and label") << "  "
                                          << ""
                                          << ""
                                          << "审批中" << Tone::active << false << false;
}

void TestApprovalStatusVocabulary::flowStatus()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QCOMPARE(ApprovalStatusVocabulary::flowStatus(nullableText(code), nullableText(label)),
             expectedDescriptor());
}

void TestApprovalStatusVocabulary::taskStatus_data()
{
    addDescriptorColumns();
    // The same word is read differently by where it stands: as a code, reject is sent back; as a
    // label in the next row, it is a refusal without the returned flag.
    QTest::newRow("reject is sent back") << "Reject" << QString() << "back"
                                         << "已退回" << Tone::danger << true << true;
    QTest::newRow("label reject is refused") << ""
                                             << "reject"
                                             << "rejected"
                                             << "已驳回" << Tone::danger << true << false;
    // A code such as approve_pass gives the same result here as in the flow table.
    QTest::newRow("flow table behind it") << "approve_pass" << QString() << "pass"
                                          << "已通过" << Tone::success << true << false;
    QTest::newRow("timeout") << "timeout" << QString() << "timeout"
                             << "超时" << Tone::danger << false << false;
    // The fallback differs from the flow's: a task without any status reads as 已处理 in a neutral
    // tone, not as 审批中.
    QTest::newRow("blank code and label") << QString() << " "
                                          << ""
                                          << "已处理" << Tone::neutral << false << false;
}

void TestApprovalStatusVocabulary::taskStatus()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QCOMPARE(ApprovalStatusVocabulary::taskStatus(nullableText(code), nullableText(label)),
             expectedDescriptor());
}

void TestApprovalStatusVocabulary::approvalResult_data()
{
    addDescriptorColumns();
    // Here the code reject means rejected and not returned, where flowStatus and taskStatus both
    // answer back.
    QTest::newRow("reject is refused") << "reject"
                                       << "reject"
                                       << "rejected"
                                       << "已驳回" << Tone::danger << true << false;
    QTest::newRow("approve") << " Approve " << QString() << "approved"
                             << "已通过" << Tone::success << true << false;
    // The result's own reading of waiting comes before the flow table. It gives pending, whereas
    // the flow keeps the code waiting, as the primaryStatus rows show.
    QTest::newRow("waiting before the flow table") << "waiting" << QString() << "pending"
                                                   << "审批中" << Tone::active << false << false;
    QTest::newRow("flow table behind it") << "withdraw" << QString() << "withdrawn"
                                          << "已撤回" << Tone::muted << true << false;
    // The number says nothing by itself, so it is kept as the code while the label 已通过 decides the
    // tone and the end state.
    QTest::newRow("dictionary label of a number code") << "2"
                                                       << "已通过"
                                                       << "2"
                                                       << "已通过" << Tone::success << true << false;
    QTest::newRow("blank code and label") << "" << QString() << ""
                                          << "审批中" << Tone::active << false << false;
}

void TestApprovalStatusVocabulary::approvalResult()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QCOMPARE(ApprovalStatusVocabulary::approvalResult(nullableText(code), nullableText(label)),
             expectedDescriptor());
}

void TestApprovalStatusVocabulary::unfinishedLabelIsNoHit()
{
    // "未完成" must not read as finished: the label stays as it is, with no end state.
    const ApprovalStatusDescriptor status =
        ApprovalStatusVocabulary::flowStatus(QString(), QStringLiteral(" 未完成 "));
    // A null and an empty QString compare equal, so this holds for either form of an empty code.
    QCOMPARE(status.code, QString());
    QCOMPARE(status.label, QStringLiteral("未完成"));
    // Tied to toneOfLabel instead of a fixed tone, so the two functions cannot drift apart; the
    // toneOfLabel table pins the value as neutral.
    QCOMPARE(status.tone, ApprovalStatusVocabulary::toneOfLabel(QStringLiteral("未完成")));
    QVERIFY(!status.isFinal);
    QVERIFY(!status.isReturned);

    // The same rule must hold through taskStatus and with a code given: X comes back as x, and the
    // label is left alone.
    const ApprovalStatusDescriptor coded =
        ApprovalStatusVocabulary::taskStatus(QStringLiteral("X"), QStringLiteral("未完成"));
    QCOMPARE(coded.code, QStringLiteral("x"));
    QCOMPARE(coded.label, QStringLiteral("未完成"));
    QVERIFY(!coded.isFinal);
}

// The maybe variants give no value where the plain ones would fall back to a default. Whitespace
// such as a tab counts as blank, and one usable text out of the two is enough.
void TestApprovalStatusVocabulary::maybeVariants_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("present");
    QTest::newRow("absent") << QString() << QString() << false;
    QTest::newRow("blank") << " "
                           << "\t" << false;
    QTest::newRow("code only") << "pass" << QString() << true;
    QTest::newRow("label only") << ""
                                << "已通过" << true;
}

void TestApprovalStatusVocabulary::maybeVariants()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(bool, present);

    const auto flow = ApprovalStatusVocabulary::maybeFlowStatus(nullableText(code), nullableText(label));
    const auto task = ApprovalStatusVocabulary::maybeTaskStatus(nullableText(code), nullableText(label));
    QCOMPARE(flow.has_value(), present);
    QCOMPARE(task.has_value(), present);
    // A mismatch in the checks above already left the test, so both results hold a value here.
    // They must then equal the plain variants for the same input.
    if (present) {
        QCOMPARE(*flow, ApprovalStatusVocabulary::flowStatus(nullableText(code), nullableText(label)));
        QCOMPARE(*task, ApprovalStatusVocabulary::taskStatus(nullableText(code), nullableText(label)));
    }
}

// The list key decides which status counts: wait looks only at the task, done takes the task first
// and the flow behind it, and other keys take the flow first and the task behind it.
void TestApprovalStatusVocabulary::primaryStatus_data()
{
    QTest::addColumn<QString>("flowCode");
    QTest::addColumn<QString>("flowLabel");
    QTest::addColumn<QString>("taskCode");
    QTest::addColumn<QString>("taskLabel");
    QTest::addColumn<QString>("listKey");
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<QString>("expectedLabel");
    QTest::addColumn<Tone>("tone");

    // The key is trimmed and compared without regard to case. An overdue task on this list gets
    // its own label, 超时待办, instead of the plain 超时.
    QTest::newRow("wait, overdue by code") << "waiting" << QString() << "timeout" << QString() << " WAIT "
                                           << "timeout"
                                           << "超时待办" << Tone::danger;
    // The task code x is not kept here, unlike in taskStatus: overdue on this list has the fixed
    // code timeout.
    QTest::newRow("wait, overdue by label") << QString() << QString() << "x"
                                            << "已超时"
                                            << "wait"
                                            << "timeout"
                                            << "超时待办" << Tone::danger;
    // Any task here that is not overdue reads as waiting_task, even one whose code says pass.
    QTest::newRow("wait, passed task") << "waiting" << QString() << "pass" << QString() << "wait"
                                       << "waiting_task"
                                       << "待审批" << Tone::active;
    // The flow's timeout must not make the task look overdue.
    QTest::newRow("wait ignores the flow") << "timeout" << QString() << QString() << QString() << "wait"
                                           << "waiting_task"
                                           << "待审批" << Tone::active;
    QTest::newRow("done, task first") << "waiting" << QString() << "pass" << QString() << "done"
                                      << "pass"
                                      << "已通过" << Tone::success;
    // An empty code with a blank label counts as no task status, so the flow steps in. The flow
    // code waiting shows as 审批中, not 待审批.
    QTest::newRow("done, flow behind") << "waiting" << QString() << ""
                                       << " "
                                       << "Done"
                                       << "waiting"
                                       << "审批中" << Tone::active;
    // When both sides are empty, the fallback is the one of the side asked first: the task's 已处理
    // here, the flow's 审批中 for the key mine in the last row.
    QTest::newRow("done, nothing") << QString() << QString() << QString() << QString() << "done"
                                   << ""
                                   << "已处理" << Tone::neutral;
    QTest::newRow("other, flow first") << "waiting" << QString() << "pass" << QString() << "copy"
                                       << "waiting"
                                       << "审批中" << Tone::active;
    QTest::newRow("other, task behind") << QString() << QString() << "pass" << QString() << "mine"
                                        << "pass"
                                        << "已通过" << Tone::success;
    // A flow label alone is enough to keep the task out: 已退回 gives back although the task says
    // pass.
    QTest::newRow("other, flow label") << ""
                                       << "已退回"
                                       << "pass" << QString() << ""
                                       << "back"
                                       << "已退回" << Tone::danger;
    QTest::newRow("other, nothing") << QString() << QString() << QString() << QString() << "mine"
                                    << ""
                                    << "审批中" << Tone::active;
}

void TestApprovalStatusVocabulary::primaryStatus()
{
    QFETCH(QString, flowCode);
    QFETCH(QString, flowLabel);
    QFETCH(QString, taskCode);
    QFETCH(QString, taskLabel);
    QFETCH(QString, listKey);
    QFETCH(QString, expectedCode);
    QFETCH(QString, expectedLabel);
    QFETCH(Tone, tone);

    // The flow pair goes before the task pair. All four are texts of one type, so swapping them
    // would still compile. The end-state flags are not compared in this table.
    const ApprovalStatusDescriptor status =
        ApprovalStatusVocabulary::primaryStatus(nullableText(flowCode), nullableText(flowLabel),
                                                nullableText(taskCode), nullableText(taskLabel), listKey);
    QCOMPARE(status.code, expectedCode);
    QCOMPARE(status.label, expectedLabel);
    QCOMPARE(status.tone, tone);
}

void TestApprovalStatusVocabulary::toneOfLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<Tone>("tone");
    QTest::newRow("copied") << "已抄送" << Tone::neutral;
    // 未完成, 未支付 and 未提交 each contain a word that has a tone of its own without the 未, so the
    // negated forms need their own rows.
    QTest::newRow("not finished is no success") << "未完成" << Tone::neutral;
    QTest::newRow("urge") << "请催办" << Tone::warning;
    QTest::newRow("blank") << "  " << Tone::neutral;
    QTest::newRow("absent") << QString() << Tone::neutral;
    // 支付 also occurs in 已支付, which is a success, so the failure has to outweigh it.
    QTest::newRow("payment failed") << "支付失败" << Tone::danger;
    QTest::newRow("paid") << "已支付" << Tone::success;
    QTest::newRow("not paid is no success") << "未支付" << Tone::neutral;
    // Muted, while 已提交 in the next row is active: the negated form has to be recognised before 提交.
    QTest::newRow("not submitted before submitted") << "未提交" << Tone::muted;
    QTest::newRow("submitted") << "已提交" << Tone::active;
    QTest::newRow("negation 未通过") << "审批未通过" << Tone::danger;
    QTest::newRow("negation 不通过") << "不通过" << Tone::danger;
    QTest::newRow("negation 不同意") << "不同意" << Tone::danger;
    QTest::newRow("exception") << "数据异常" << Tone::danger;
    QTest::newRow("in flow") << "流程中" << Tone::active;
    QTest::newRow("voided") << "已作废" << Tone::muted;
}

void TestApprovalStatusVocabulary::toneOfLabel()
{
    QFETCH(QString, label);
    QFETCH(Tone, tone);
    QCOMPARE(ApprovalStatusVocabulary::toneOfLabel(nullableText(label)), tone);
}

void TestApprovalStatusVocabulary::filterOptions_data()
{
    QTest::addColumn<QString>("inApproval");
    QTest::newRow("factory") << "approving";
    QTest::newRow("av") << "pending";
}

// The states a business list filters by, the domain's own code for the one under way.
void TestApprovalStatusVocabulary::filterOptions()
{
    QFETCH(QString, inApproval);
    // The given code goes unchanged into the second pair, so approving yields approving with 审批中
    // and pending yields pending with the same label. The list comparison also fixes the order of
    // the options.
    const QList<QPair<QString, QString>> expected{{QStringLiteral("not_submitted"), QStringLiteral("未提交")},
                                                  {inApproval, QStringLiteral("审批中")},
                                                  {QStringLiteral("approved"), QStringLiteral("已通过")},
                                                  {QStringLiteral("rejected"), QStringLiteral("已驳回")}};
    QCOMPARE(ApprovalStatusVocabulary::filterOptions(inApproval), expected);
}

// The tests handle only text and values and create no widget, so a main without a GUI is enough.
APP_TEST_GUILESS_MAIN(TestApprovalStatusVocabulary)
#include "test_approval_status_vocabulary.moc"
