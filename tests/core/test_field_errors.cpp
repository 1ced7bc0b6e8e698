/*
 * Tests FieldErrors, an ordered set of messages with at most one per form field. put and without
 * return a new value, and the order in which fields were first put decides which error comes
 * first. A small text notation drives the tests: apply builds a value from steps, and shape writes
 * a value back as text, so order and content can be compared in one string.
 */
#include "core/forms/field_errors.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// The fields of a small sign-up form.
enum class SampleField
{
    // The order matters to the helpers: shape uses the enumerator's number as an index into
    // "nepa", and apply casts that index back. A new field needs its letter at the same place in
    // both strings.
    name,
    email,
    phone,
    agreement
};

// The same form as another layer names it.
enum class MirrorField
{
    name,
    contact,
    agreement
};

using SampleErrors = FieldErrors<SampleField>;

// One letter per entry in order: n(ame), e(mail), p(hone), a(greement), "=" and the message.
QString shape(const SampleErrors &errors)
{
    static const QString letters = QStringLiteral("nepa");
    QStringList parts;
    for (const auto &entry : errors.errors()) {
        // Example: an email entry has the number 1, letter 'e', so with the message x it becomes
        // "e=x".
        parts.append(letters.at(int(entry.first)) + QLatin1Char('=') + entry.second);
    }
    return parts.join(QLatin1Char(' '));
}

SampleErrors apply(const QString &steps)
{
    // "+e:x" puts x on email, "-e" drops email.
    static const QString letters = QStringLiteral("nepa");
    SampleErrors errors;
    // Steps are separated by spaces, so a message can't contain one. Empty input gives no steps
    // and leaves the errors empty.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const SampleField field = SampleField(letters.indexOf(step.at(1)));
        // The field letter is at index 1 and the message starts at index 3, after the colon:
        // "+e:x" gives 'e' and "x". The result has to be assigned, because put and without don't
        // change the value they are called on.
        errors = step.startsWith(QLatin1Char('+')) ? errors.put(field, step.mid(3)) : errors.without(field);
    }
    return errors;
}

} // namespace

class TestFieldErrors final : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void putAndWithoutLeaveTheOriginal();
    void lookups();
    void fromListKeepsOneMessagePerField();
    void mappedToAnotherForm();
};

void TestFieldErrors::steps_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("valid");
    QTest::newRow("none") << ""
                          << "" << true;
    // Email was put first and stays first, though name comes earlier in the enum.
    QTest::newRow("in order put") << "+e:邮箱 +n:姓名"
                                  << "e=邮箱 n=姓名" << false;
    // The second message for name replaces "a" where it stood, so name doesn't move behind email.
    QTest::newRow("later replaces in place") << "+n:a +e:b +n:c"
                                             << "n=c e=b" << false;
    QTest::newRow("without one") << "+n:a +e:b +p:c -e"
                                 << "n=a p=c" << false;
    QTest::newRow("without a missing field") << "+n:a -a"
                                             << "n=a" << false;
    // Removing name gives up its place. Putting it again appends it, so the order goes from n, e
    // to e, n.
    QTest::newRow("put again after without goes last") << "+n:a +e:b -n +n:d"
                                                       << "e=b n=d" << false;
    QTest::newRow("all removed") << "+n:a -n"
                                 << "" << true;
}

void TestFieldErrors::steps()
{
    QFETCH(QString, steps);
    const SampleErrors errors = apply(steps);
    QTEST(shape(errors), "shape");
    QTEST(errors.isValid(), "valid");
    // Valid and empty mean the same thing, so both are compared with the one column.
    QTEST(errors.isEmpty(), "valid");
}

// Each step starts from an earlier value, and all three are checked only at the end, so a change
// leaking back into original or more would show.
void TestFieldErrors::putAndWithoutLeaveTheOriginal()
{
    const SampleErrors original = SampleErrors().put(SampleField::name, QStringLiteral("请填写姓名"));
    const SampleErrors more = original.put(SampleField::email, QStringLiteral("请填写邮箱"));
    const SampleErrors less = more.without(SampleField::name);
    QCOMPARE(shape(original), QStringLiteral("n=请填写姓名"));
    QCOMPARE(shape(more), QStringLiteral("n=请填写姓名 e=请填写邮箱"));
    QCOMPARE(shape(less), QStringLiteral("e=请填写邮箱"));
    QVERIFY(more == apply(QStringLiteral("+n:请填写姓名 +e:请填写邮箱")));
    QVERIFY(!(more == less));
}

// A field without an error gives nullopt, and so do first and firstMessage on an empty set.
// Otherwise first is the entry put earliest, here phone.
void TestFieldErrors::lookups()
{
    const SampleErrors errors = apply(QStringLiteral("+p:号码格式不正确 +a:请同意协议"));
    QCOMPARE(errors.messageOf(SampleField::phone), std::optional<QString>(QStringLiteral("号码格式不正确")));
    QCOMPARE(errors.messageOf(SampleField::name), std::nullopt);
    QVERIFY(errors.contains(SampleField::agreement));
    QVERIFY(!errors.contains(SampleField::email));
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.first()->first, SampleField::phone);
    QCOMPARE(errors.first()->second, QStringLiteral("号码格式不正确"));
    QCOMPARE(errors.firstMessage(), std::optional<QString>(QStringLiteral("号码格式不正确")));
    QVERIFY(!SampleErrors().first());
    QVERIFY(!SampleErrors().firstMessage());
}

void TestFieldErrors::fromListKeepsOneMessagePerField()
{
    const SampleErrors errors({{SampleField::email, QStringLiteral("a")},
                               {SampleField::name, QStringLiteral("b")},
                               {SampleField::email, QStringLiteral("c")}});
    // "c" replaces "a" in the first place, the same rule that put follows.
    QCOMPARE(shape(errors), QStringLiteral("e=c n=b"));
}

void TestFieldErrors::mappedToAnotherForm()
{
    // Email and phone both land on the contact field: the later message wins in the earlier place.
    const SampleErrors errors = apply(QStringLiteral("+e:邮箱 +n:姓名 +p:电话 +a:协议"));
    const auto mirrored = FieldErrors<MirrorField>::from(errors, [](SampleField field) {
        switch (field) {
        case SampleField::name:
            return MirrorField::name;
        case SampleField::email:
        case SampleField::phone:
            return MirrorField::contact;
        case SampleField::agreement:
            break;
        }
        // Reached for agreement only, as the other fields return inside the switch. It also gives
        // the lambda a return value on every path.
        return MirrorField::agreement;
    });
    // Four source fields make three entries, because email and phone share contact.
    QCOMPARE(mirrored.size(), 3);
    // Contact stands first because email was put first, but holds the message of phone. The extra
    // parentheses keep the comma in QPair from splitting the macro's arguments.
    QCOMPARE(mirrored.errors().at(0),
             (QPair<MirrorField, QString>(MirrorField::contact, QStringLiteral("电话"))));
    QCOMPARE(mirrored.errors().at(1),
             (QPair<MirrorField, QString>(MirrorField::name, QStringLiteral("姓名"))));
    QCOMPARE(mirrored.messageOf(MirrorField::agreement), std::optional<QString>(QStringLiteral("协议")));
}

APP_TEST_MAIN(TestFieldErrors)
#include "test_field_errors.moc"
