/*
 * Checks that tooltips show a text literally, first for the helper desktopPlainToolTip and then
 * for kit widgets that carry a tooltip. The widget test is driven by data: each row supplies a
 * function that builds one widget around a given text and tells which widget holds the tooltip.
 * The test then shows that widget, reads the tooltip as a user would see it and compares it with
 * the text.
 */
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_choice_input.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/table/desktop_column_settings.h"
#include "kit/time/desktop_date_range_filter.h"

#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace {

// A widget of the kit showing the text, and the widget whose tooltip carries it.
struct ToolTipHolder
{
    // Deletes the whole widget when the holder goes; tipped may point to a child of it and must
    // not be used after that.
    std::unique_ptr<QWidget> owner;
    QWidget *tipped = nullptr;
};

using HolderMaker = std::function<ToolTipHolder(const QString &text)>;

// Takes ownership of the widget. Without a second argument the widget carries its own tooltip.
ToolTipHolder held(QWidget *widget, QWidget *tipped = nullptr)
{
    return {std::unique_ptr<QWidget>(widget), tipped ? tipped : widget};
}

} // namespace

// Lets the function type travel through QVariant, which QTest needs to store it in a data column
// and fetch it again.
Q_DECLARE_METATYPE(HolderMaker)

// Service texts in tooltips show as written: entities are not shown escaped a second time, and
// markup is never rendered.
class TestDesktopPlainToolTips final : public QObject
{
    Q_OBJECT

private slots:
    void helperShowsTheTextAsWritten_data();
    void helperShowsTheTextAsWritten();
    void kitWidgetsShowTheTextAsWritten_data();
    void kitWidgetsShowTheTextAsWritten();
};

void TestDesktopPlainToolTips::helperShowsTheTextAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ampersand") << QStringLiteral("A&B 联合体");
    // This text is itself an entity, so it must appear as these five characters and not as a
    // single "&".
    QTest::newRow("entity") << QStringLiteral("&amp;");
    QTest::newRow("markup") << QStringLiteral("<b>加粗</b><img src='x'>");
    QTest::newRow("line break and blanks") << QStringLiteral("第一行\n  第二行");
    QTest::newRow("plain") << QStringLiteral("项目付款");
}

void TestDesktopPlainToolTips::helperShowsTheTextAsWritten()
{
    QFETCH(QString, text);
    QCOMPARE(shownToolTipText(desktopPlainToolTip(text)), text);
    // An empty text must stay empty, because Qt shows no tooltip for it, while wrapping it in
    // markup would bring up a blank one.
    QCOMPARE(desktopPlainToolTip(QString()), QString());
}

void TestDesktopPlainToolTips::kitWidgetsShowTheTextAsWritten_data()
{
    QTest::addColumn<HolderMaker>("make");
    QTest::newRow("elided label") << HolderMaker([](const QString &text) {
        auto *label = new DesktopElidedLabel(text);
        label->setFullTextToolTip(true);
        return held(label);
    });
    QTest::newRow("read-only input") << HolderMaker(
        [](const QString &text) { return held(new DesktopReadonlyInput(text, QStringLiteral("-"))); });
    QTest::newRow("choice input") << HolderMaker([](const QString &text) {
        auto *choice = new DesktopChoiceInput(QStringLiteral("person"), QStringLiteral("请选择"));
        choice->setValue(text);
        return held(choice);
    });
    QTest::newRow("icon button") << HolderMaker(
        [](const QString &text) { return held(new DesktopIconButton(QStringLiteral("close"), text)); });
    QTest::newRow("select chip") << HolderMaker(
        [](const QString &text) { return held(new DesktopSelectChip(QStringLiteral("+2"), text, {})); });
    QTest::newRow("text filter") << HolderMaker([](const QString &text) {
        DesktopTextFilter::Options options;
        options.hint = text;
        auto *filter = new DesktopTextFilter(QStringLiteral("名称"), options);
        // The tooltip sits on the input inside the filter, while the filter as a whole remains the
        // owner.
        return held(filter, filter->input());
    });
    QTest::newRow("date range filter") << HolderMaker([](const QString &text) {
        auto *filter = new DesktopDateRangeFilter;
        filter->setLabel(text);
        return held(filter, filter->button());
    });
    QTest::newRow("column settings entry, elided") << HolderMaker([](const QString &text) {
        // The text stands 21 times in a row in a width of 80, so it is sure to be cut short, the
        // case this row is about.
        auto *entry = new DesktopColumnSettingsEntry(QStringLiteral("name"), text + text.repeated(20));
        entry->setFixedWidth(80);
        return held(entry);
    });
}

void TestDesktopPlainToolTips::kitWidgetsShowTheTextAsWritten()
{
    QFETCH(HolderMaker, make);
    for (const QString &text :
         {QStringLiteral("A&B 联合体"), QStringLiteral("&amp;"), QStringLiteral("<b>加粗</b>")}) {
        ToolTipHolder holder = make(text);
        holder.owner->resize(holder.owner->sizeHint());
        holder.owner->show();
        // Lets pending layout and resize events run, since a tooltip that depends on the text
        // being cut needs the final size.
        QApplication::processEvents();
        const QString shown = shownToolTip(holder.tipped);
        // Compares only the beginning, because the column settings entry shows the text repeated.
        // Escaped or rendered markup would already differ there.
        QVERIFY2(shown.startsWith(text), qPrintable(shown));
    }
}

APP_TEST_MAIN(TestDesktopPlainToolTips)
#include "test_desktop_plain_tool_tips.moc"
