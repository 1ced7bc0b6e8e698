/*
 * Checks the form kit from single inputs up to the whole form page: grid and field layout at their
 * switching widths, text, number, switch, choice and attachment controls, and the menus they open.
 * Each test builds its own widgets, and many of them run from a table of rows whose numbers sit
 * right at a limit. Two rules run through the controls: text or values set by the program are not
 * reported as user edits, and an edit marks the surrounding edit scope as changed before the
 * page's own handler hears of it. Layout tests go through layoutAt() or a shown window, because
 * positions are known only after a layout pass.
 */
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_choice_input.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_grid.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_form_presentation.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_form_workspace.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_section_header.h"
#include "kit/select/desktop_paged_option_select.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QCoro/QCoroTimer>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// Brings a widget to an exact width and lays it out. The height follows from the width where the
// widget can tell it; heightForWidth() gives -1 where it cannot, and 400 is used instead.
void layoutAt(QWidget &widget, int width)
{
    widget.resize(width, widget.heightForWidth(width) > 0 ? widget.heightForWidth(width) : 400);
    widget.show();
    QApplication::processEvents();
    if (widget.layout()) {
        // Lays the children out once more for the current rect, so that the positions a test reads
        // belong to this size.
        widget.layout()->setGeometry(widget.rect());
    }
    QApplication::processEvents();
}

// A field with default options around a one-line input. Without a parent the caller has to hand it
// on, as the tests do with addChild().
DesktopFormField *plainField(const QString &label, QWidget *parent = nullptr)
{
    return new DesktopFormField(label, new DesktopTextInput(1), parent);
}

} // namespace

class TestDesktopForms final : public QObject
{
    Q_OBJECT

private slots:
    void menuRowsHoldEveryLineOfTheirLabel();
    void gridColumnsFollowTheBreakpoint_data();
    void gridColumnsFollowTheBreakpoint();
    void fullWidthFieldStartsANewLine();
    void multiLineInputIsABlockWithTheLabelOnTop();
    void sideFieldFallsBackToTopPlacement_data();
    void sideFieldFallsBackToTopPlacement();
    void errorReplacesTipAndMarksTheControl();
    void sectionHeaderMovesActionsBelowTheHeading();
    void workspaceMovesTheAsideAcross1000();
    void workspaceCentresAWidthCappedEditorAtFullHeight_data();
    void workspaceCentresAWidthCappedEditorAtFullHeight();
    void dialogSideLabelStaysOnOneLine();
    void textInputMarksOnlyUserEdits();
    void textInputWithoutMarksChangedMarksNothing();
    void refusedEditIsTold_data();
    void refusedEditIsTold();
    void textAreaAtItsLimit_data();
    void textAreaAtItsLimit();
    void disabledAndReadOnlyInputs();
    void stepperIntegerFilter();
    void stepperSteps_data();
    void stepperSteps();
    void stepperReadonlyValueDisablesSideButtons();
    void switchReportsTheOppositeValue();
    void switchWords();
    void pagedOptionSelectKeepsTheLatestSearch();
    void choiceInputRules();
    void choiceInputUnderADialogIgnoresKeys();
    void readonlyInputShowsPlaceholderAndTooltip();
    void attachmentQueueStates();
    void attachmentRemoveMarksBeforeThePageAction();
};

void TestDesktopForms::gridColumnsFollowTheBreakpoint_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("cellWidth");
    // With two columns the gap of 24 is taken off first: (600 - 24) / 2 = 288 and (1000 - 24) / 2
    // = 488. One pixel below 600 a single column takes the full 599.
    QTest::newRow("below the breakpoint") << 599 << 1 << 599;
    QTest::newRow("at the breakpoint") << 600 << 2 << 288;
    QTest::newRow("wide") << 1000 << 2 << 488;
}

void TestDesktopForms::gridColumnsFollowTheBreakpoint()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(int, cellWidth);
    // The numbers are the breakpoint, the column count above it, the gap between columns and the
    // gap between rows.
    DesktopFormGrid grid({600, 2, 24, 18});
    auto *first = plainField(QStringLiteral("项目名称"));
    auto *second = plainField(QStringLiteral("项目编号"));
    grid.addChild(first);
    grid.addChild(second);
    layoutAt(grid, width);
    QCOMPARE(grid.columnsAt(width), columns);
    QCOMPARE(first->width(), cellWidth);
    if (columns == 2) {
        // The second cell starts after the first one and the gap, for instance at 288 + 24 = 312
        // for a width of 600.
        QCOMPARE(second->x(), cellWidth + 24);
        QCOMPARE(second->y(), first->y());
    } else {
        QVERIFY(second->y() > first->y());
    }
}

// At 800 there is room for two columns, yet the wide field does not slip in beside the first one:
// the rest of that line stays empty. An action row takes the full width without being given an
// option for it.
void TestDesktopForms::fullWidthFieldStartsANewLine()
{
    DesktopFormGrid grid({600, 2, 24, 18});
    auto *single = plainField(QStringLiteral("名称"));
    DesktopFormField::Options wide;
    wide.fullWidth = true;
    auto *full = new DesktopFormField(QStringLiteral("备注"), new DesktopTextInput(1), wide);
    auto *row = new DesktopFormActionRow(new QLabel(QStringLiteral("操作")));
    grid.addChild(single);
    grid.addChild(full);
    grid.addChild(row);
    layoutAt(grid, 800);
    QVERIFY(full->y() > single->y());
    QCOMPARE(full->width(), 800);
    QCOMPARE(row->width(), 800);
}

// An input of three lines turns its field into a block by itself, with no option set: it spans
// both columns and puts the label on top, although 800 would be wide enough for a label at the
// side.
void TestDesktopForms::multiLineInputIsABlockWithTheLabelOnTop()
{
    DesktopFormGrid grid({600, 2, 24, 18});
    auto *input = new DesktopTextInput(3);
    auto *field = new DesktopFormField(QStringLiteral("备注"), input);
    grid.addChild(field);
    layoutAt(grid, 800);
    QVERIFY(field->isBlock());
    QCOMPARE(field->width(), 800);
    QVERIFY(field->labelOnTop(800));
    auto *label = field->findChild<QWidget *>(QStringLiteral("desktop-form-field-label"));
    QCOMPARE(label->y(), 12);
    QVERIFY(input->y() > label->geometry().bottom());
    // bottom() is the last pixel inside the rect, one less than y + height, hence the extra 1. The
    // space below the input equals the 12 above the label.
    QCOMPARE(field->height() - input->geometry().bottom() - 1, 12);
}

void TestDesktopForms::sideFieldFallsBackToTopPlacement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("top");
    // The label takes 104 and the gap 12, so a width of 236 leaves 120 for the control, and 235 is
    // one too few. At scale 1.5 even 300 is not enough, which shows that the limit grows with the
    // text.
    QTest::newRow("235") << 235 << 1.0 << true;
    QTest::newRow("236") << 236 << 1.0 << false;
    QTest::newRow("300 at scale 1.5") << 300 << 1.5 << true;
}

void TestDesktopForms::sideFieldFallsBackToTopPlacement()
{
    QFETCH(int, width);
    QFETCH(qreal, scale);
    QFETCH(bool, top);
    // The scale is shared by the whole application, so it is set before the field is built and put
    // back to 1.0 at the end; later tests would otherwise measure larger text.
    DesktopThemeFonts::setTextScaleFactor(scale);
    DesktopFormField field(QStringLiteral("项目名称"), new DesktopTextInput(1));
    QCOMPARE(field.labelOnTop(width), top);
    layoutAt(field, width);
    if (!top) {
        QCOMPARE(field.control()->x(), 104 + 12);
    } else {
        QCOMPARE(field.control()->x(), 0);
    }
    DesktopThemeFonts::setTextScaleFactor(1.0);
}

// One message line serves both texts. An error takes the place of the tip and colours the border,
// and an empty error brings the tip back with its own colour.
void TestDesktopForms::errorReplacesTipAndMarksTheControl()
{
    auto *input = new DesktopTextInput(1);
    DesktopFormField field(QStringLiteral("金额"), input);
    field.setTip(QStringLiteral("保留两位小数"));
    layoutAt(field, 400);
    QCOMPARE(field.message(), QStringLiteral("保留两位小数"));
    QVERIFY(input->currentBorderColor() != DesktopPalette::error);
    field.setError(QStringLiteral("请输入金额"));
    QCOMPARE(field.message(), QStringLiteral("请输入金额"));
    // The mark has to reach the editor inside the box, not just the frame that is painted around
    // it.
    QVERIFY(DesktopFieldFeedback::invalidOf(input->editor()));
    QCOMPARE(input->currentBorderColor(), DesktopPalette::error);
    auto *message = field.findChild<QLabel *>(QStringLiteral("desktop-form-field-message"));
    QCOMPARE(message->palette().color(QPalette::WindowText), DesktopPalette::error);
    // Plain text keeps a message that contains markup from being rendered.
    QCOMPARE(message->textFormat(), Qt::PlainText);
    field.setError(QString());
    QCOMPARE(field.message(), QStringLiteral("保留两位小数"));
    QCOMPARE(message->palette().color(QPalette::WindowText), DesktopPalette::secondaryText);
    QVERIFY(!DesktopFieldFeedback::invalidOf(input));
}

// The actions stand beside the heading from 560 on and move below it, to the left edge, at 559.
void TestDesktopForms::sectionHeaderMovesActionsBelowTheHeading()
{
    DesktopSectionHeader header(
        QStringLiteral("结算明细"), QStringLiteral("   "),
        {new DesktopButton(QStringLiteral("新增"), DesktopButton::Variant::Outlined)});
    // A subtitle of nothing but spaces counts as none, so no widget is built for it.
    QVERIFY(!header.findChild<QWidget *>(QStringLiteral("desktop-section-subtitle")));
    header.resize(559, 200);
    header.show();
    QApplication::processEvents();
    QVERIFY(!header.actionsBesideHeading());
    auto *actions = header.findChild<QWidget *>(QStringLiteral("desktop-section-actions"));
    QCOMPARE(actions->x(), 0);
    header.resize(560, 200);
    QApplication::processEvents();
    QVERIFY(header.actionsBesideHeading());
}

// From 1000 on the aside is a column of its own, 320 wide; at 999 it moves into the scrolled area
// below the editor. The same widgets have to make the trip both ways, since what the user typed
// lives in them.
void TestDesktopForms::workspaceMovesTheAsideAcross1000()
{
    auto *editor = new QWidget;
    auto *editorLayout = new QVBoxLayout(editor);
    auto *editorInput = new DesktopTextInput(1);
    editorLayout->addWidget(editorInput);
    auto *aside = new QWidget;
    auto *asideLayout = new QVBoxLayout(aside);
    auto *asideInput = new DesktopTextInput(1);
    asideLayout->addWidget(asideInput);
    auto *bar = new DesktopFormActionBar(QStringLiteral("保存"));
    DesktopFormWorkspace workspace(new QLabel(QStringLiteral("标题")), editor, aside, bar, 960);
    workspace.resize(1000, 700);
    workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));
    QVERIFY(workspace.asideBesideEditor());
    QCOMPARE(workspace.findChild<QWidget *>(QStringLiteral("desktop-form-workspace-aside"))->width(), 320);
    asideInput->setText(QStringLiteral("附注"));
    asideInput->editor()->setFocus();
    // The focus is set before the window narrows. Moving a widget to another parent can drop the
    // focus, so the workspace has to make sure that it is still there afterwards.
    QVERIFY(waitUntil([&] { return asideInput->editor()->hasFocus(); }));
    workspace.resize(999, 700);
    QApplication::processEvents();
    QVERIFY(!workspace.asideBesideEditor());
    // The aside now scrolls together with the editor.
    QVERIFY(workspace.editorScrollArea()->widget()->isAncestorOf(aside));
    QCOMPARE(asideInput->text(), QStringLiteral("附注"));
    QVERIFY(asideInput->editor()->hasFocus());
    QVERIFY(aside->y() > editor->y());
    workspace.resize(1200, 700);
    QApplication::processEvents();
    QVERIFY(workspace.asideBesideEditor());
    QCOMPARE(asideInput->text(), QStringLiteral("附注"));
}

void TestDesktopForms::workspaceCentresAWidthCappedEditorAtFullHeight_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("capped");
    QTest::newRow("wider than the cap") << 1600 << true;
    // At 1000 the margins leave at most 952, which is below the cap of 1200 but still above the
    // grid's breakpoint of 900, so both rows get three columns.
    QTest::newRow("narrower than the cap") << 1000 << false;
}

void TestDesktopForms::workspaceCentresAWidthCappedEditorAtFullHeight()
{
    QFETCH(int, width);
    QFETCH(bool, capped);
    auto *editor = new QWidget;
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new DesktopFormGrid({900, 3, 24, 18});
    QList<DesktopFormField *> fields;
    // Nine fields in three columns make three rows, more than a window 300 high can show.
    for (int i = 0; i < 9; ++i) {
        fields.append(plainField(QStringLiteral("字段 %1").arg(i + 1)));
        grid->addChild(fields.last());
    }
    editorLayout->addWidget(grid);
    DesktopFormWorkspace workspace(new QLabel(QStringLiteral("标题")), editor, nullptr,
                                   new DesktopFormActionBar(QStringLiteral("保存")), 1200);
    // Short enough for the fields to scroll.
    workspace.resize(width, 300);
    workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));
    QApplication::processEvents();
    QWidget *column = workspace.editorScrollArea()->widget();
    // Below the cap the editor fills the column between its margins (the scroll bar takes its share).
    const int editorWidth = capped ? 1200 : column->width() - 48;
    QCOMPARE(editor->width(), editorWidth);
    // Makes sure that the narrow row really tests a width below the cap.
    QVERIFY(editorWidth < 1200 || capped);
    const QRect placed(editor->mapTo(column, QPoint(0, 0)), editor->size());
    // The space left over is split evenly. In the narrow row that is 48 / 2 = 24 on each side; in
    // the wide one it is half of what the column has beyond 1200.
    QCOMPARE(placed.left(), (column->width() - editorWidth) / 2);
    QCOMPARE(grid->columnsAt(grid->width()), 3);
    // Every row of fields lies inside the scrolled column: the third row is not cut off.
    const QRect last(fields.last()->mapTo(column, QPoint(0, 0)), fields.last()->size());
    // The third row lies two rows further down, each of them one field height plus the row gap of
    // 18.
    QCOMPARE(last.y(), fields.first()->mapTo(column, QPoint(0, 0)).y() + 2 * (last.height() + 18));
    QVERIFY(last.bottom() < column->height());
    QVERIFY(placed.bottom() < column->height());
}

// Both fields are built for a dialog. The short label keeps the standard width of 84, while the
// long one gets more room; equal label heights show that it did not wrap onto a second line.
void TestDesktopForms::dialogSideLabelStaysOnOneLine()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *shortField =
        desktopPresentedFormField(true, QStringLiteral("备注"), new DesktopTextInput(1), false);
    auto *longField =
        desktopPresentedFormField(true, QStringLiteral("项目应收总金额"), new DesktopTextInput(1), true);
    layout->addWidget(shortField);
    layout->addWidget(longField);
    layoutAt(form, 480);
    const auto labelOf = [](DesktopFormField *field) {
        return field->findChild<QWidget *>(QStringLiteral("desktop-form-field-label"));
    };
    QCOMPARE(shortField->options().labelWidth, 84);
    QVERIFY(longField->options().labelWidth > 84);
    QCOMPARE(labelOf(longField)->height(), labelOf(shortField)->height());
}

// Compares text set by the program with text typed by the user, for the one-line and the
// multi-line editor. The scope and the inputs share the tab as parent, which is how an edit finds
// the scope to mark.
void TestDesktopForms::textInputMarksOnlyUserEdits()
{
    QWidget tab;
    int marks = 0;
    new DesktopWorkspaceEditScope(
        &tab, [&] { ++marks; }, [] {}, [](bool) {});
    auto *input = new DesktopTextInput(1, &tab);
    input->setMarksChanged(true);
    QStringList edits;
    connect(input, &DesktopTextInput::textEdited, this, [&](const QString &text) {
        // The mark comes before the page hears of the edit.
        QVERIFY(marks > 0);
        edits.append(text);
    });
    // Setting the text is not an edit: there is neither a mark nor a signal, so loading a record
    // does not make the page look changed.
    input->setText(QStringLiteral("程序设置"));
    QCOMPARE(marks, 0);
    QVERIFY(edits.isEmpty());
    // The key lands behind the text that was set, so the report carries the whole new text and not
    // just the "a".
    QTest::keyClicks(input->lineEdit(), QStringLiteral("a"));
    QCOMPARE(marks, 1);
    QCOMPARE(edits, QStringList{QStringLiteral("程序设置a")});

    auto *notes = new DesktopTextInput(3, &tab);
    notes->setMarksChanged(true);
    notes->setText(QStringLiteral("第一行"));
    QCOMPARE(marks, 1);
    QTest::keyClicks(notes->editor(), QStringLiteral("x"));
    QCOMPARE(marks, 2);
}

// The text is typed key by key, so each refused key is judged on its own and the rest goes on: in
// "1,280.50" the comma is refused with one message and the remaining keys still make "1280.50". In
// "1.234" the 4 is the one refused. An empty list means that nothing may be said.
void TestDesktopForms::refusedEditIsTold_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QStringList>("told");
    const QString sign = QStringLiteral("数量必须大于 0");
    QTest::newRow("filtered line: a minus") << "line"
                                            << "-1"
                                            << "1" << QStringList{sign};
    QTest::newRow("filtered line: a third decimal")
        << "line"
        << "1.234"
        << "1.23" << QStringList{QStringLiteral("数量最多保留 2 位小数")};
    QTest::newRow("filtered line: taken") << "line"
                                          << "12.5"
                                          << "12.5" << QStringList{};
    QTest::newRow("filtered area: a minus") << "area"
                                            << "-1"
                                            << "1" << QStringList{sign};
    QTest::newRow("amount: a minus") << "amount"
                                     << "-5"
                                     << "5" << QStringList{QStringLiteral("付款金额必须大于 0")};
    QTest::newRow("amount: a third decimal")
        << "amount"
        << "1.005"
        << "1.00" << QStringList{QStringLiteral("付款金额最多保留 2 位小数")};
    QTest::newRow("amount: a comma") << "amount"
                                     << "1,280.50"
                                     << "1280.50" << QStringList{QStringLiteral("付款金额须为数字")};
    QTest::newRow("amount: taken") << "amount"
                                   << "1280.50"
                                   << "1280.50" << QStringList{};
}

// An input that does not take what was typed says why, under the field, and keeps the rest.
void TestDesktopForms::refusedEditIsTold()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    QFETCH(QStringList, told);
    QWidget tab;
    auto *layout = new QVBoxLayout(&tab);
    const NumberRule::Rule quantity = NumberRule::quantity(QStringLiteral("数量"));
    DesktopTextInput *input = nullptr;
    // The amount input comes with its filter built in. The two plain inputs get theirs below, with
    // three lines for the area and one for the line.
    if (kind == QLatin1String("amount")) {
        input = desktopAmountInput(
            QStringLiteral("amount"), QStringLiteral("请输入付款金额"), [](const QString &) {},
            NumberRule::money(QStringLiteral("付款金额")));
    } else {
        input = new DesktopTextInput(kind == QLatin1String("area") ? 3 : 1);
        // The first function decides: a text is taken if typedPrefix() gives it back unchanged.
        // The second one words the reason for a text that is not.
        input->setInputFilter(
            [quantity](const QString &text) { return NumberRule::typedPrefix(text, quantity) == text; },
            [quantity](const QString &text) { return NumberRule::typedRefusal(text, quantity); });
    }
    layout->addWidget(input);
    tab.resize(400, 200);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    tab.activateWindow();
    input->editor()->setFocus();
    QVERIFY(waitUntil([input] { return input->editor()->hasFocus(); }));
    QStringList heard;
    connect(input, &DesktopTextInput::inputRefused, this,
            [&heard](const QString &why) { heard.append(why); });
    // A text the program sets is never told about.
    input->setText(QStringLiteral("x"));
    // Empties the input again, so that typing starts from nothing.
    input->setText(QString());
    QVERIFY(heard.isEmpty());
    // Typed into the editor itself, so that the keys take the same way as a user's.
    QTest::keyClicks(input->editor(), typed);
    QCOMPARE(input->text(), held);
    QCOMPARE(heard, told);
    if (!told.isEmpty()) {
        // With several refusals the tool tip shows the latest one.
        QCOMPARE(QToolTip::text(), told.last());
    }
    // The tool tip is shared by the whole application; hidden here, it cannot be mistaken for one
    // that belongs to the next row.
    QToolTip::hideText();
}

// Marking has to be switched on for each input: three keys typed without it leave the scope
// untouched. An input with marking on but no scope around it simply takes the text.
void TestDesktopForms::textInputWithoutMarksChangedMarksNothing()
{
    QWidget tab;
    int marks = 0;
    new DesktopWorkspaceEditScope(
        &tab, [&] { ++marks; }, [] {}, [](bool) {});
    auto *input = new DesktopTextInput(1, &tab);
    QTest::keyClicks(input->lineEdit(), QStringLiteral("abc"));
    QCOMPARE(marks, 0);
    DesktopTextInput outside;
    outside.setMarksChanged(true);
    QTest::keyClicks(outside.lineEdit(), QStringLiteral("abc"));
    QCOMPARE(outside.text(), QStringLiteral("abc"));
}

// A disabled input takes no focus. A read-only one does, so that its text can be selected, but it
// ignores keys; it shares the disabled fill colour all the same.
void TestDesktopForms::disabledAndReadOnlyInputs()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *disabled = new DesktopTextInput(1);
    auto *readOnly = new DesktopTextInput(1);
    layout->addWidget(disabled);
    layout->addWidget(readOnly);
    disabled->setEnabled(false);
    readOnly->setReadOnly(true);
    // Read-only stops the user, not the program: the text is set after setReadOnly() and still
    // arrives.
    readOnly->setText(QStringLiteral("只读值"));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(disabled->currentBorderColor(), DesktopPalette::disabledBorder);
    QCOMPARE(disabled->currentFillColor(), DesktopPalette::disabledFill);
    QTest::mouseClick(disabled, Qt::LeftButton);
    QVERIFY(!disabled->editor()->hasFocus());
    // The point lies at the corner of the box, outside the text, and the box has to pass the focus
    // on to its editor.
    QTest::mouseClick(readOnly, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(readOnly->editor()->hasFocus());
    QTest::keyClicks(readOnly->lineEdit(), QStringLiteral("x"));
    QCOMPARE(readOnly->text(), QStringLiteral("只读值"));
    QCOMPARE(readOnly->currentFillColor(), DesktopPalette::disabledFill);
}

// The options give the label, the number of decimals, the upper bound, the step and, last, the
// width. With no decimals the "a" is refused and "12" stays. The button tips are made from the
// label, "增加" or "减少" followed by "数量".
void TestDesktopForms::stepperIntegerFilter()
{
    DesktopNumberStepper stepper({QStringLiteral("数量"), 0, 999, QStringLiteral("1"), true, 160});
    QTest::keyClicks(stepper.input()->lineEdit(), QStringLiteral("12a"));
    QCOMPARE(stepper.text(), QStringLiteral("12"));
    QCOMPARE(stepper.increaseButton()->toolTip(), QStringLiteral("增加数量"));
    QCOMPARE(stepper.decreaseButton()->toolTip(), QStringLiteral("减少数量"));
    QCOMPARE(stepper.width(), 160);
}

void TestDesktopForms::stepperSteps_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("step");
    // A negative maximum stands for no upper bound, since the column cannot hold an empty
    // optional.
    QTest::addColumn<qint64>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("expected");
    QTest::newRow("from empty") << 0 << QStringLiteral("30") << qint64(-1) << QString() << 1
                                << QStringLiteral("30");
    // 10 - 30 would give -20; the result stops at 0.
    QTest::newRow("not below zero") << 0 << QStringLiteral("30") << qint64(-1) << QStringLiteral("10") << -1
                                    << QStringLiteral("0");
    QTest::newRow("two decimals") << 2 << QStringLiteral("1") << qint64(-1) << QStringLiteral("5.5") << 1
                                  << QStringLiteral("6.50");
    // 1430 + 30 = 1460 lies above the bound, so the step ends at 1440.
    QTest::newRow("up to max") << 0 << QStringLiteral("30") << qint64(1440) << QStringLiteral("1430") << 1
                               << QStringLiteral("1440");
    QTest::newRow("unparsable counts as zero")
        << 2 << QStringLiteral("1") << qint64(-1) << QStringLiteral("abc") << 1 << QStringLiteral("1.00");
    // 2.345 is first rounded to two decimals, 2.35, and then raised by 1 to 3.35. Rounding halves
    // to the even digit would give 2.34 and so 3.34.
    QTest::newRow("longer text rounds half away from zero")
        << 2 << QStringLiteral("1") << qint64(-1) << QStringLiteral("2.345") << 1 << QStringLiteral("3.35");
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3, so steps have to be counted in
    // exact decimals.
    QTest::newRow("exact decimals") << 1 << QStringLiteral("0.1") << qint64(-1) << QStringLiteral("0.2") << 1
                                    << QStringLiteral("0.3");
}

void TestDesktopForms::stepperSteps()
{
    QFETCH(int, decimals);
    QFETCH(QString, step);
    QFETCH(qint64, max);
    QFETCH(QString, text);
    QFETCH(int, direction);
    QFETCH(QString, expected);
    DesktopNumberStepper::Options options{QStringLiteral("分钟"), decimals, std::nullopt, step, false, 200};
    if (max >= 0) {
        options.max = max;
    }
    DesktopNumberStepper stepper(options);
    // Set before the signal is connected, so that the list below holds just what the click caused.
    stepper.setText(text);
    QStringList changes;
    connect(&stepper, &DesktopNumberStepper::changed, this,
            [&](const QString &value) { changes.append(value); });
    QTest::mouseClick(direction > 0 ? stepper.increaseButton() : stepper.decreaseButton(), Qt::LeftButton);
    QCOMPARE(stepper.text(), expected);
    // One click gives one signal, and it carries the same text that the field shows, such as
    // "6.50" with its padded zero.
    QCOMPARE(changes, QStringList{expected});
}

// Covers two states in which value and buttons part ways: a fixed value that turns both buttons
// off, and a typed value above the bound.
void TestDesktopForms::stepperReadonlyValueDisablesSideButtons()
{
    DesktopNumberStepper stepper({QStringLiteral("数量"), 0, std::nullopt, QStringLiteral("1"), true, 160});
    stepper.setReadonlyValue(QStringLiteral("8"));
    QVERIFY(!stepper.increaseButton()->isEnabled());
    QVERIFY(!stepper.decreaseButton()->isEnabled());
    // The user may type beyond the bound; only steps clamp.
    DesktopNumberStepper minutes({QStringLiteral("分钟"), 0, 1440, QStringLiteral("30"), true, 160});
    QTest::keyClicks(minutes.input()->lineEdit(), QStringLiteral("2000"));
    QCOMPARE(minutes.text(), QStringLiteral("2000"));
}

// The switch is a display of its owner's value. Without a handler it is disabled; with one, a
// click reports the opposite of the current value and changes nothing itself.
void TestDesktopForms::switchReportsTheOppositeValue()
{
    DesktopSwitch toggle(QStringLiteral("启用"), false);
    QVERIFY(!toggle.isEnabled());
    QList<bool> reports;
    toggle.setOnChanged([&](bool value) { reports.append(value); });
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QCOMPARE(reports, QList<bool>{true});
    // The switch shows what the owner passes, not what was clicked.
    QCOMPARE(toggle.value(), false);
    // Taking the handler away disables the switch again, so the second click adds no report.
    toggle.setOnChanged(nullptr);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QCOMPARE(reports.size(), 1);
}

void TestDesktopForms::switchWords()
{
    DesktopSwitch toggle(QStringLiteral("进厂审核"), true);
    // Width of the track alone, taken before the words are added, to compare with below.
    const int bare = toggle.width();
    toggle.setWords(QStringLiteral("免审"), QStringLiteral("需要"));
    // The words stand beside the track, which keeps its size.
    QVERIFY(toggle.width() > bare + toggle.fontMetrics().horizontalAdvance(QStringLiteral("免审需要")));
    // Assistive tools read a check box named by the label, with the owner's value.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&toggle);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::CheckBox);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("进厂审核"));
    QVERIFY(accessible->state().checked);
    QList<bool> reports;
    toggle.setOnChanged([&](bool value) { reports.append(value); });
    // A click in the middle of the whole widget counts as well, not just one on the track. The
    // value is true, so false is reported while the switch still shows true.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() / 2, toggle.height() / 2));
    QCOMPARE(reports, QList<bool>{false});
    QVERIFY(toggle.isChecked());
    // The accessible interface fetched earlier follows the owner's change without being asked for
    // anew.
    toggle.setValue(false);
    QVERIFY(!accessible->state().checked);
}

namespace {

// Answers with one option after a delay, for instance the pair "东1" and "东-1" for page 1. The
// keyword is taken by value because the coroutine is suspended during the sleep, and a reference
// to the caller's string could be gone by the time it goes on.
QCoro::Task<QList<DesktopPagedOptionSelect::Option>> pagedOptionsAfter(int milliseconds, QString keyword,
                                                                       int page)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(milliseconds));
    co_return QList<DesktopPagedOptionSelect::Option>{
        {keyword + QString::number(page), keyword + QStringLiteral("-") + QString::number(page)}};
}

} // namespace

void TestDesktopForms::pagedOptionSelectKeepsTheLatestSearch()
{
    // The first request answers after 80 ms and the second after 5, so the answers arrive in the
    // wrong order; further requests take 1 ms. The list is shared so that the loader can use it up
    // from call to call.
    auto delays = std::make_shared<QList<int>>(QList<int>{80, 5});
    DesktopPagedOptionSelectTexts texts;
    texts.loading = QStringLiteral("读取中");
    DesktopPagedOptionSelect select(
        [delays](QString keyword, int page) {
            const int delay = delays->isEmpty() ? 1 : delays->takeFirst();
            return pagedOptionsAfter(delay, keyword.isEmpty() ? QStringLiteral("all") : keyword, page);
        },
        1, [](const QString &) { return std::nullopt; }, texts);
    QCOMPARE(select.entryLabels(), QStringList{QStringLiteral("读取中")});
    // A fresh search while the first page is on its way: only the newer answer counts.
    select.keywordField()->setText(QStringLiteral("东"));
    select.search();
    QVERIFY(waitUntil([&select] { return !select.isLoading(); }));
    // Waits past the 80 ms of the first request. Its late answer has to be dropped; if it were
    // taken, the list would show "all-1" in place of "东-1".
    QTest::qWait(120);
    QCOMPARE(select.options().size(), 1);
    QCOMPARE(select.options().first().second, QStringLiteral("东-1"));
    // A full page offers the next one, which keeps the keyword.
    QCOMPARE(select.entryLabels().last(), QStringLiteral("加载更多"));
    select.loadMore();
    QVERIFY(waitUntil([&select] { return !select.isLoading(); }));
    // The second page is added behind the first and does not replace it.
    QCOMPARE(select.options().size(), 2);
    QCOMPARE(select.options().last().second, QStringLiteral("东-2"));
}

// Goes through the states of one input in turn: without a value, with one, cleared and disabled.
// The two counters keep opening and clearing apart.
void TestDesktopForms::choiceInputRules()
{
    QWidget window;
    auto *choice =
        new DesktopChoiceInput(QStringLiteral("keyboard_arrow_down"), QStringLiteral("请选择"), &window);
    choice->setGeometry(10, 10, 200, 32);
    int taps = 0;
    int clears = 0;
    choice->setOnTap([&] { ++taps; });
    choice->setOnClear([&] { ++clears; });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A value of nothing but spaces counts as empty: the placeholder is shown, there is no clear
    // button, and Delete has nothing to clear.
    choice->setValue(QStringLiteral("  "));
    QCOMPARE(choice->displayText(), QStringLiteral("请选择"));
    choice->setFocus();
    QTest::keyClick(choice, Qt::Key_Delete);
    QCOMPARE(clears, 0);
    QVERIFY(!choice->clearButtonShown());
    choice->setValue(QStringLiteral("已完成"));
    QVERIFY(choice->clearButtonShown());
    // The Down key opens the choice just as a click would.
    QTest::keyClick(choice, Qt::Key_Down);
    QCOMPARE(taps, 1);
    auto *clear = choice->findChild<QAbstractButton *>(QStringLiteral("desktop-choice-clear"));
    // The clear button lies inside the input, so its click must not reach the input as a tap as
    // well. The focus stays with the input.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(clears, 1);
    QCOMPARE(taps, 1);
    QVERIFY(choice->hasFocus());
    choice->setChoiceEnabled(false);
    QCOMPARE(choice->currentBorderColor(), DesktopPalette::disabledBorder);
    QTest::mouseClick(choice, Qt::LeftButton);
    QCOMPARE(taps, 1);
}

// Keys are sent straight to the input although a dialog covers the window. It has to refuse them
// by itself, or the user could open a menu behind the dialog; once the dialog is gone, the same
// key works again.
void TestDesktopForms::choiceInputUnderADialogIgnoresKeys()
{
    QWidget window;
    window.resize(800, 600);
    auto *choice =
        new DesktopChoiceInput(QStringLiteral("keyboard_arrow_down"), QStringLiteral("请选择"), &window);
    choice->setGeometry(10, 10, 200, 32);
    int taps = 0;
    choice->setOnTap([&] { ++taps; });
    window.show();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    // Filled by the content builder below, so that the test can close the dialog from outside. The
    // guarded pointer turns null once the route is destroyed.
    QPointer<DesktopModalRoute> route;
    // The dialog call is a coroutine that ends when the dialog closes. The task is kept in a
    // variable while outcome records the end.
    auto task = recordOutcome(showDesktopModalDialog<bool>(&window,
                                                           [&](DesktopModalRoute *opened) {
                                                               route = opened;
                                                               auto *content = new QWidget;
                                                               content->resize(200, 100);
                                                               return content;
                                                           }),
                              outcome);
    QTest::keyClick(choice, Qt::Key_Return);
    QTest::keyClick(choice, Qt::Key_Space);
    QCOMPARE(taps, 0);
    route->close();
    // Closing may take further turns of the event loop, so the next key waits until the dialog
    // call has ended.
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QTest::keyClick(choice, Qt::Key_Return);
    QCOMPARE(taps, 1);
}

// An empty value shows the given "-". A real value stays plain text both in the label and in the
// tool tip, so markup in it appears as typed, and it can be selected with the mouse.
void TestDesktopForms::readonlyInputShowsPlaceholderAndTooltip()
{
    DesktopReadonlyInput empty(QString(), QStringLiteral("-"));
    QCOMPARE(empty.shownText(), QStringLiteral("-"));
    const QString hostile = QStringLiteral("<b>加粗</b>");
    DesktopReadonlyInput value(hostile, QStringLiteral("-"));
    auto *label = value.findChild<QLabel *>(QStringLiteral("desktop-readonly-input-text"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), hostile);
    // The tooltip shows the markup as written, never rendered.
    QCOMPARE(shownToolTip(&value), hostile);
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// Follows the queue through its states: without items, with failed uploads, with a retry action
// and disabled, and at the end the compact form, which has a pick button and a line for the empty
// state instead of the drop area.
void TestDesktopForms::attachmentQueueStates()
{
    DesktopAttachmentQueue queue(false);
    QVERIFY(queue.findChild<QWidget *>(QStringLiteral("desktop-attachment-drop-area")));
    QVERIFY(!queue.findChild<QWidget *>(QStringLiteral("desktop-attachment-empty")));
    int retries = 0;
    queue.setOnPick([] {});
    queue.setOnRemove([](const DesktopAttachmentItem &) {});
    queue.setItems({{1, QStringLiteral("合同.pdf"), QStringLiteral("上传失败")},
                    {2, QStringLiteral("大文件.zip"), QStringLiteral("文件超过 20MB 限制")}});
    // Carries out pending deleteLater() calls, so that findChild() cannot return a row that is
    // already on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *failed = queue.findChild<QWidget *>(QStringLiteral("desktop-attachment-row-0"));
    auto *overLimit = queue.findChild<QWidget *>(QStringLiteral("desktop-attachment-row-1"));
    QVERIFY(failed && overLimit);
    // Without a retry action nothing offers a retry.
    QVERIFY(!failed->findChild<QWidget *>(QStringLiteral("desktop-attachment-retry")));
    queue.setOnRetry([&](const DesktopAttachmentItem &) { ++retries; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The rows are looked up again after the new action is set, because the earlier pointers may
    // belong to rows that have been replaced.
    failed = queue.findChild<QWidget *>(QStringLiteral("desktop-attachment-row-0"));
    overLimit = queue.findChild<QWidget *>(QStringLiteral("desktop-attachment-row-1"));
    auto *retry = failed->findChild<DesktopIconButton *>(QStringLiteral("desktop-attachment-retry"));
    QVERIFY(retry);
    QCOMPARE(retry->toolTipText(), QStringLiteral("重试上传"));
    // Both rows carry a message, but a file over the size limit gets no retry button.
    QVERIFY(!overLimit->findChild<QWidget *>(QStringLiteral("desktop-attachment-retry")));
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(retries, 1);

    queue.setQueueEnabled(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Disabling reaches the buttons inside the rows as well as the drop area.
    for (auto *button : queue.findChildren<DesktopIconButton *>()) {
        QVERIFY(!button->isEnabled());
    }
    QVERIFY(!queue.findChild<QWidget *>(QStringLiteral("desktop-attachment-drop-area"))->isEnabled());

    DesktopAttachmentQueue compact(true);
    compact.setOnPick([] {});
    QVERIFY(compact.findChild<QWidget *>(QStringLiteral("desktop-attachment-pick")));
    QCOMPARE(compact.findChild<QLabel *>(QStringLiteral("desktop-attachment-empty"))->text(),
             QStringLiteral("暂无附件"));
}

// Both actions write into one list, which makes their order visible. Retrying an upload is no
// change to the form and leaves no mark; removing an item marks the scope first, then calls the
// page.
void TestDesktopForms::attachmentRemoveMarksBeforeThePageAction()
{
    QWidget tab;
    QStringList events;
    new DesktopWorkspaceEditScope(
        &tab, [&] { events.append(QStringLiteral("marked")); }, [] {}, [](bool) {});
    auto *queue = new DesktopAttachmentQueue(true, &tab);
    queue->setOnRemove(
        [&](const DesktopAttachmentItem &item) { events.append(QStringLiteral("removed ") + item.name); });
    queue->setOnRetry([&](const DesktopAttachmentItem &) { events.append(QStringLiteral("retried")); });
    queue->setItems({{7, QStringLiteral("发票.png"), QStringLiteral("上传失败")}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(queue->findChild<QAbstractButton *>(QStringLiteral("desktop-attachment-retry")),
                      Qt::LeftButton);
    QTest::mouseClick(queue->findChild<QAbstractButton *>(QStringLiteral("desktop-attachment-remove")),
                      Qt::LeftButton);
    QCOMPARE(events, (QStringList{QStringLiteral("retried"), QStringLiteral("marked"),
                                  QStringLiteral("removed 发票.png")}));
}

// Opens a menu with two rows of two lines and one of a single line, and checks the height and
// position of the rows and where a click on the second line goes.
void TestDesktopForms::menuRowsHoldEveryLineOfTheirLabel()
{
    QWidget window;
    window.resize(800, 600);
    auto *menu = new DesktopSelectMenu(&window);
    menu->setGeometry(40, 40, 300, 32);
    QList<QWidget *> items;
    int chosen = -1;
    const QStringList labels{QStringLiteral("上海建设集团有限公司\n上海建设"),
                             QStringLiteral("深圳视听工程有限公司\n深圳视听"), QStringLiteral("单行客户")};
    for (int index = 0; index < labels.size(); ++index) {
        auto *item = new DesktopMenuItemButton(labels.at(index));
        // The index is captured by value, since each row has to keep its own number after the loop
        // has moved on.
        item->setOnPressed([&chosen, index] { chosen = index; });
        items.append(item);
    }
    menu->setItems(items);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    menu->open();
    QVERIFY(menu->isOpen());
    QApplication::processEvents();
    const int lineSpacing = QFontMetrics(items.first()->font()).lineSpacing();
    // A two-line row is tall enough for both lines, and no row reaches into the next.
    QVERIFY(items.at(0)->height() >= 2 * lineSpacing);
    // The short row keeps its own height and is not stretched to match the tall ones.
    QVERIFY(items.at(2)->height() < 2 * lineSpacing);
    for (int index = 1; index < items.size(); ++index) {
        QVERIFY(items.at(index)->geometry().top() >= items.at(index - 1)->geometry().bottom());
    }
    QVERIFY(saveScreenArtifact(&window, QStringLiteral("select-menu-two-line-rows.png")));
    // A click on the second line picks its own row.
    QTest::mouseClick(items.at(0), Qt::LeftButton, {},
                      QPoint(30, items.at(0)->height() / 2 + lineSpacing / 2));
    QCOMPARE(chosen, 0);
}

// The limit is 5 in each row. The first column tells whether a longer text is cut to fit or
// refused as a whole, and the last one how many edits may be reported.
void TestDesktopForms::textAreaAtItsLimit_data()
{
    QTest::addColumn<bool>("cuts");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("edits");
    QTest::newRow("a paste past the limit is cut") << true << ""
                                                   << "abcdefgh"
                                                   << "abcde" << 1;
    QTest::newRow("within the limit as typed") << true << ""
                                               << "abc"
                                               << "abc" << 1;
    // Cutting "abcdefg" gives back the "abcde" that was there before. Nothing has changed, so
    // nothing is reported.
    QTest::newRow("cut to what was there is no edit") << true << "abcde"
                                                      << "abcdefg"
                                                      << "abcde" << 0;
    // Without cutting, a text that is too long is dropped as a whole and the old "ab" comes back.
    QTest::newRow("without cutting the edit is refused") << false << "ab"
                                                         << "abcdefgh"
                                                         << "ab" << 0;
    // UTF-16 units, as the service counts: "𠀀" is two.
    QTest::newRow("never half a character") << true << "" << QString::fromUtf8("abcd𠀀") << "abcd" << 1;
    // 2 + 2 + 1 = 5 units: the "c" still fits and the "d" does not, although the kept text has
    // just four characters.
    QTest::newRow("units, not characters")
        << true << "" << QString::fromUtf8("ab𠀀cd") << QString::fromUtf8("ab𠀀c") << 1;
}

void TestDesktopForms::textAreaAtItsLimit()
{
    QFETCH(bool, cuts);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, edits);
    DesktopTextInput input(3);
    input.setMaxLength(5);
    input.setCutsAtMaxLength(cuts);
    // Set before the signal is connected, so that the starting text is not counted as an edit.
    input.setText(before);
    int heard = 0;
    QString last;
    connect(&input, &DesktopTextInput::textEdited, this, [&](const QString &text) {
        ++heard;
        last = text;
    });
    auto *plain = input.findChild<QPlainTextEdit *>();
    QVERIFY(plain);
    // Replaces the whole text in the inner editor, past the input's own setText(), so it counts as
    // an edit by the user, like a paste over everything.
    plain->setPlainText(typed);
    QCOMPARE(input.text(), kept);
    // When the input cuts the text, it changes the editor a second time. That correction must not
    // be reported as another edit, and the one report has to carry the text after the cut.
    QCOMPARE(heard, edits);
    if (edits > 0) {
        QCOMPARE(last, kept);
    }
}

APP_TEST_MAIN(TestDesktopForms)
#include "test_desktop_forms.moc"
