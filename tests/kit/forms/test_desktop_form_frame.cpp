/*
 * Puts form frames, selects and fields on screen, drives them by clicks and state changes, and
 * checks what a user would then see. Two helper structs wrap a frame, as a dialog or a tab:
 * FrameWorld holds one input and counts submits and cancels, while TallFrameWorld holds a form
 * that must scroll and refuses its submit. A click goes through the frame's button to the callback
 * in its spec, and the answer comes back through notices and field errors. Tests that need no
 * frame place their fields in a plain holder widget. Events are processed between a step and its
 * check, so that layout, visibility and focus can settle.
 */
#include "core/forms/attachment_list_model.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_list.h"
#include "kit/style/desktop_palette.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

struct Option
{
    // The key an option is matched by: the select marks the chosen row by this and not by the
    // name.
    QString id;
    QString name;
};

// The tests bind and lay out these fields in the order they are declared here, so the first field
// is the same by any of the three orders.
enum class Key
{
    name,
    amount,
    remark,
};

// A frame around a form with a single input. The callbacks capture this, so an object has to stay
// where it was built; the tests keep it as a local variable.
struct FrameWorld
{
    explicit FrameWorld(bool asDialog)
    {
        // Made without a parent and never deleted here; it is handed over to the frame through the
        // spec.
        form = new QWidget;
        auto *layout = new QVBoxLayout(form);
        input = new DesktopTextInput(1);
        input->setObjectName(QStringLiteral("probe-input"));
        layout->addWidget(input);
        DesktopFormFrameSpec spec;
        spec.asDialog = asDialog;
        // The frame's parts take their object names from this stem, which is how find() reaches
        // them, as in "probe-notices".
        spec.names = DesktopFormFrameNames::of(QStringLiteral("probe"));
        spec.dialogTitle = QStringLiteral("新增样例");
        spec.headerTitle = QStringLiteral("样例");
        spec.submitLabel = QStringLiteral("提交样例");
        spec.form = form;
        spec.onSubmit = [this] { ++submits; };
        spec.onCancel = [this] { ++cancels; };
        // The spec is moved from here, so anything that has to be set in it must come before this
        // line.
        frame = std::make_unique<DesktopFormFrame>(std::move(spec));
        frame->resize(900, 700);
        frame->show();
        QApplication::processEvents();
    }

    template <typename T>
    T *find(const QString &name) const
    {
        // Searches all levels below the frame and gives null when no object has both the type and
        // the name. Hidden widgets are found as well, so a result says nothing about visibility.
        return frame->findChild<T *>(name);
    }

    std::unique_ptr<DesktopFormFrame> frame;
    QWidget *form = nullptr;
    DesktopTextInput *input = nullptr;
    int submits = 0;
    int cancels = 0;
};

// A frame around a form much taller than its place, whose submit is refused with the given notice and
// field error: the last field is invalid, so it is far below the notices.
struct TallFrameWorld
{
    TallFrameWorld(bool asDialog, bool focusField)
    {
        const DesktopFormLayout builder(asDialog);
        form = new QWidget;
        auto *layout = new QVBoxLayout(form);
        // Thirty fields are far taller than the 600 pixels the frame gets, so the form has to
        // scroll. After the loop "last" holds field 30, the one farthest from the top.
        for (int index = 0; index < 30; ++index) {
            auto made = builder.text(QStringLiteral("probe-line-%1").arg(index),
                                     QStringLiteral("第%1项").arg(index), QString(), false, {});
            layout->addWidget(made.field);
            last = made;
        }
        errors.bind(Key::remark, last.field);
        DesktopFormFrameSpec spec;
        spec.asDialog = asDialog;
        spec.names = DesktopFormFrameNames::of(QStringLiteral("tall"));
        spec.dialogTitle = QStringLiteral("新增样例");
        spec.headerTitle = QStringLiteral("样例");
        spec.submitLabel = QStringLiteral("提交样例");
        spec.form = form;
        // Uses the frame member, which is filled in only further down; that works because the
        // callback runs on a click, after the constructor has finished.
        spec.onSubmit = [this, focusField] {
            const FieldErrors<Key> refusal({{Key::remark, QStringLiteral("请输入备注信息")}});
            errors.show(refusal);
            frame->setNotices(QStringLiteral("请输入备注信息"), std::nullopt);
            if (focusField) {
                // Comes after the notice is set, so when a field is to take the focus, the view
                // should end at that field and not at the notice.
                errors.focusFirst(refusal);
            }
        };
        frame = std::make_unique<DesktopFormFrame>(std::move(spec));
        frame->resize(900, 600);
        frame->show();
        // Only a widget in an active window can hold the keyboard focus, which the rows with
        // focusField depend on.
        frame->activateWindow();
        QApplication::processEvents();
        notices = frame->findChild<QWidget *>(QStringLiteral("tall-notices"));
        // Climbs from the form to the nearest scroll area around it. If there is none the pointer
        // stays null, which the test checks before it uses it.
        for (QWidget *place = form->parentWidget(); place && !scroll; place = place->parentWidget()) {
            scroll = qobject_cast<QScrollArea *>(place);
        }
    }

    // Events are handled first so that maximum() reflects the current layout, with any notice that
    // has just appeared, and again afterwards so that the new position takes effect.
    void scrollToBottom() const
    {
        QApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }

    void submit() const
    {
        // A frame has either a dialog with a confirm button or a tab with an action bar, so both
        // kinds can be submitted through one call. click() does nothing on a disabled button.
        if (frame->dialog()) {
            frame->dialog()->confirmButton()->click();
        } else {
            frame->actionBar()->submitButton()->click();
        }
    }

    // Some of the widget shows in the scroll area's viewport.
    bool inView(const QWidget *widget) const
    {
        // mapTo() needs the viewport to be an ancestor of the widget, so this works only for
        // widgets inside the scroll area. One visible strip is enough: in a viewport 500 high, a
        // widget at y 490 counts, while one at y -50 with height 40 ends above the top and does
        // not.
        const QRect place(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && scroll->viewport()->rect().intersects(place);
    }

    std::unique_ptr<DesktopFormFrame> frame;
    QWidget *form = nullptr;
    QWidget *notices = nullptr;
    QScrollArea *scroll = nullptr;
    DesktopFormLayout::Field<DesktopTextInput> last;
    // Declared after the frame and so destroyed before it, while the fields it is bound to still
    // exist.
    DesktopFormFieldErrors<Key> errors;
};

} // namespace

// The frame every business form stands in, the select of its options and the field messages of a
// validation.
class TestDesktopFormFrame final : public QObject
{
    Q_OBJECT

private slots:
    void partsAreNamedFromTheStem_data();
    void partsAreNamedFromTheStem();
    void noticesShowOnceAndHideWhenNone();
    void busyDialogRefusesCancelAndLocksTheForm();
    void tabActionBarSubmitsAndCancels();
    void stateViewTakesTheFormsPlaceUntilShownAgain();
    void selectIsUsableOnlyWithChoicesAndNoSave();
    void emptySelectWithoutEmptyTextRunsItsAction();
    void fieldErrorsShowAndFocusTheFirst();
    void firstInvalidFieldIsFirstInFormOrder_data();
    void firstInvalidFieldIsFirstInFormOrder();
    void refusedSubmitBringsItsReasonIntoView_data();
    void refusedSubmitBringsItsReasonIntoView();
    void tipsAreGreyAndErrorsRed();
};

void TestDesktopFormFrame::partsAreNamedFromTheStem_data()
{
    QTest::addColumn<bool>("asDialog");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // The state view and the notices are expected from the start, before there is anything to show
    // in them; the tests below check separately when they are visible.
    QTest::newRow("dialog") << true
                            << QStringList{"probe-dialog", "probe-editor", "probe-notices", "probe-state"}
                            << QStringList{"probe-header", "probe-action-bar"};
    QTest::newRow("tab") << false
                         << QStringList{"probe-header", "probe-action-bar", "probe-editor", "probe-notices",
                                        "probe-state"}
                         << QStringList{"probe-dialog"};
}

void TestDesktopFormFrame::partsAreNamedFromTheStem()
{
    QFETCH(bool, asDialog);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    FrameWorld world(asDialog);
    for (const QString &name : present) {
        QVERIFY2(world.find<QWidget>(name), qPrintable(name));
    }
    for (const QString &name : absent) {
        QVERIFY2(!world.find<QWidget>(name), qPrintable(name));
    }
}

void TestDesktopFormFrame::noticesShowOnceAndHideWhenNone()
{
    FrameWorld world(false);
    QWidget *notices = world.find<QWidget>(QStringLiteral("probe-notices"));
    // The container exists but is hidden, so an empty strip takes no room above the form.
    QVERIFY(notices && !notices->isVisible());
    world.frame->setNotices(QStringLiteral("金额不能为空"), QStringLiteral("样例已提交"));
    auto *error = world.find<DesktopFormNotice>(QStringLiteral("probe-error-notice"));
    QVERIFY(error && error->isError());
    QCOMPARE(error->accessibleName(), QStringLiteral("金额不能为空"));
    QVERIFY(world.find<DesktopFormNotice>(QStringLiteral("probe-success-notice")));
    // The same texts again leave the very notices in place.
    world.frame->setNotices(QStringLiteral("金额不能为空"), QStringLiteral("样例已提交"));
    // Compares the pointers and not just the texts: a notice that was rebuilt would be another
    // object, and would be announced or animated afresh.
    QCOMPARE(world.find<DesktopFormNotice>(QStringLiteral("probe-error-notice")), error);
    world.frame->setNotices(std::nullopt, std::nullopt);
    QApplication::processEvents();
    QVERIFY(!notices->isVisible());
}

void TestDesktopFormFrame::busyDialogRefusesCancelAndLocksTheForm()
{
    FrameWorld world(true);
    DesktopModalDialog *dialog = world.frame->dialog();
    QVERIFY(dialog);
    // As the checks show, the first argument makes the frame busy, the second allows submitting
    // and the third locks the form. They are independent, so a frame can be idle and still refuse
    // to submit.
    world.frame->setBusy(true, true, true);
    QVERIFY(dialog->isBusy());
    QVERIFY(!world.form->isEnabled());
    dialog->cancelButton()->click();
    // The click on cancel must not reach onCancel while the dialog is busy; the same click counts
    // once it is idle.
    QCOMPARE(world.cancels, 0);
    world.frame->setBusy(false, false, false);
    QVERIFY(world.form->isEnabled());
    // Submitting is refused here by the second argument alone, and cancelling still works.
    QVERIFY(!dialog->confirmButton()->isEnabled());
    dialog->cancelButton()->click();
    QCOMPARE(world.cancels, 1);
    world.frame->setBusy(false, true, false);
    dialog->confirmButton()->click();
    QCOMPARE(world.submits, 1);
}

void TestDesktopFormFrame::tabActionBarSubmitsAndCancels()
{
    FrameWorld world(false);
    DesktopFormActionBar *bar = world.frame->actionBar();
    QVERIFY(bar);
    QCOMPARE(bar->submitButton()->text(), QStringLiteral("提交样例"));
    bar->submitButton()->click();
    bar->cancelButton()->click();
    QCOMPARE(world.submits, 1);
    QCOMPARE(world.cancels, 1);
    world.frame->setBusy(true, true, false);
    QVERIFY(bar->isBusy());
    // Busy does not lock the form by itself: the third argument is false here, so the fields stay
    // enabled, unlike in the dialog test above.
    QVERIFY(world.form->isEnabled());
}

void TestDesktopFormFrame::stateViewTakesTheFormsPlaceUntilShownAgain()
{
    FrameWorld world(false);
    QVERIFY(world.frame->isShowingForm());
    world.frame->showLoading();
    QApplication::processEvents();
    QVERIFY(!world.input->isVisible());
    QVERIFY(world.frame->stateView()->isLoading());
    int retries = 0;
    world.frame->showFailure(QStringLiteral("加载失败"), [&retries] { ++retries; });
    QApplication::processEvents();
    DesktopStateView *view = world.frame->stateView();
    QVERIFY(!view->isLoading());
    QCOMPARE(view->message(), QStringLiteral("加载失败"));
    QAbstractButton *retry = nullptr;
    // The view may keep hidden buttons as well, so the visible one is picked. It is found by being
    // shown and not by its name or text.
    for (QAbstractButton *button : view->findChildren<QAbstractButton *>()) {
        if (button->isVisible()) {
            retry = button;
        }
    }
    QVERIFY(retry);
    // Showing the same failure again keeps the button the user points at.
    world.frame->showFailure(QStringLiteral("加载失败"), [&retries] { retries += 10; });
    retry->click();
    // The two callbacks add different amounts to tell them apart: 1 means the first one is still
    // in place, 10 would mean it was replaced and 11 that both ran.
    QCOMPARE(retries, 1);
    world.frame->showForm();
    QApplication::processEvents();
    QVERIFY(world.frame->isShowingForm());
    QVERIFY(world.input->isVisible());
}

void TestDesktopFormFrame::selectIsUsableOnlyWithChoicesAndNoSave()
{
    QObject owner;
    const DesktopFormLayout layout(false);
    std::optional<QString> chosen;
    const auto made = layout.select<Option>(
        &owner, QStringLiteral("probe-kind"), QStringLiteral("类型"), true,
        [](const Option &option) { return option.name; }, [](const Option &option) { return option.id; },
        [&chosen](const Option &option) { chosen = option.id; });
    QCOMPARE(made.field->objectName(), QStringLiteral("probe-kind-field"));
    DesktopOptionSelect<Option> *select = made.control;
    QCOMPARE(select->input()->objectName(), QStringLiteral("probe-kind-input"));
    // The arguments are the options, the chosen one and two flags, the last being optional. An
    // empty list makes the select unusable, and so does either flag alone even with options, as
    // the calls below show.
    select->show({}, std::nullopt, false);
    QVERIFY(!select->isUsable());
    QCOMPARE(select->input()->placeholder(), QStringLiteral("暂无可选项"));
    const QList<Option> options{{QStringLiteral("a"), QStringLiteral("甲")},
                                {QStringLiteral("b"), QStringLiteral("乙")}};
    select->show(options, Option{QStringLiteral("z"), QStringLiteral("已停用")}, false);
    QVERIFY(select->isUsable());
    // A chosen option no longer listed keeps its label.
    QCOMPARE(select->input()->value(), QStringLiteral("已停用"));
    select->show(options, std::nullopt, true);
    QVERIFY(!select->isUsable());
    select->show(options, std::nullopt, false, true);
    QVERIFY(!select->isUsable());
    select->show(options, options.at(0), false);
    // The holder takes the field into its layout and owns it from then on, so deleting the holder
    // at the end frees the field and its select too.
    auto *holder = new QWidget;
    auto *box = new QVBoxLayout(holder);
    box->addWidget(made.field);
    holder->resize(400, 200);
    holder->show();
    // The click below needs a laid out widget, and the menu needs another round of events after it
    // to open.
    QApplication::processEvents();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QApplication::processEvents();
    QVERIFY(select->menu()->isOpen());
    // The chosen option is marked among the rows by its key.
    DesktopOptionListView *rows = select->listView();
    QCOMPARE(rows->optionModel()->rows().size(), 2);
    // Only the id "a" of the chosen option matches the first row, so the second one has to stay
    // unmarked.
    QVERIFY(rows->optionModel()->rows().at(0).selected);
    QVERIFY(!rows->optionModel()->rows().at(1).selected);
    // Item views take mouse events on their viewport, and visualRect() is given in the viewport's
    // coordinates, so the centre of row 1 can be clicked directly.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(rows->model()->index(1, 0)).center());
    QCOMPARE(chosen, std::optional<QString>(QStringLiteral("b")));
    delete holder;
}

void TestDesktopFormFrame::emptySelectWithoutEmptyTextRunsItsAction()
{
    DesktopOptionSelectTexts texts;
    texts.placeholder = QStringLiteral("请选择成本类型");
    // With no text for an empty list the select keeps its placeholder and stays usable, so a click
    // can run the action set by setOnEmpty(). The select in the test above has such a text and is
    // unusable when empty.
    texts.empty = std::nullopt;
    texts.loading = QStringLiteral("正在加载成本类型");
    auto *holder = new QWidget;
    auto *select = new DesktopOptionSelect<Option>(
        QStringLiteral("probe-type"), [](const Option &option) { return option.name; },
        [](const Option &option) { return option.id; }, texts);
    int emptyTaps = 0;
    select->setOnEmpty([&emptyTaps] { ++emptyTaps; });
    // Loading comes before the empty action: the list is empty here too, but the loading text
    // shows and the select can't be used until the flag is gone.
    select->show({}, std::nullopt, false, true);
    QCOMPARE(select->input()->placeholder(), QStringLiteral("正在加载成本类型"));
    QVERIFY(!select->isUsable());
    select->show({}, std::nullopt, false);
    QCOMPARE(select->input()->placeholder(), QStringLiteral("请选择成本类型"));
    QVERIFY(select->isUsable());
    auto *box = new QVBoxLayout(holder);
    box->addWidget(select);
    holder->show();
    QApplication::processEvents();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QCOMPARE(emptyTaps, 1);
    delete holder;
}

void TestDesktopFormFrame::fieldErrorsShowAndFocusTheFirst()
{
    const DesktopFormLayout layout(false);
    auto name = layout.text(QStringLiteral("probe-name"), QStringLiteral("名称"), QString(), true, {});
    auto amount = layout.text(QStringLiteral("probe-amount"), QStringLiteral("金额"), QString(), true, {});
    auto remark = layout.text(QStringLiteral("probe-remark"), QStringLiteral("备注"), QString(), false, {});
    auto *holder = new QWidget;
    auto *box = new QVBoxLayout(holder);
    for (DesktopFormField *field : {name.field, amount.field, remark.field}) {
        box->addWidget(field);
    }
    holder->show();
    holder->activateWindow();
    QApplication::processEvents();
    DesktopFormFieldErrors<Key> errors;
    errors.bind(Key::name, name.field);
    errors.bind(Key::amount, amount.field);
    errors.bind(Key::remark, remark.field);
    // Amount is listed ahead of name on purpose: the focus must still go to name, which stands
    // first in the form.
    const FieldErrors<Key> validation(
        {{Key::amount, QStringLiteral("请输入金额")}, {Key::name, QStringLiteral("请输入名称")}});
    // The second argument can supply a message for a key the validation doesn't mention. It
    // answers only for remark, so name and amount keep their validation messages.
    errors.show(validation, [](Key key) {
        return key == Key::remark ? std::optional<QString>(QStringLiteral("备注加载失败")) : std::nullopt;
    });
    QCOMPARE(name.field->error(), QStringLiteral("请输入名称"));
    QCOMPARE(amount.field->error(), QStringLiteral("请输入金额"));
    QCOMPARE(remark.field->error(), QStringLiteral("备注加载失败"));
    errors.focusFirst(validation);
    QApplication::processEvents();
    // The control may pass the focus on to an editor inside it, so a focused descendant counts as
    // well.
    QVERIFY(name.control->hasFocus() || name.control->isAncestorOf(QApplication::focusWidget()));
    // Shown without the extra callback, an empty set clears every bound field, including the
    // remark whose message came from the callback.
    errors.show(FieldErrors<Key>());
    QVERIFY(name.field->error().isEmpty());
    QVERIFY(remark.field->error().isEmpty());
    delete holder;
}

void TestDesktopFormFrame::firstInvalidFieldIsFirstInFormOrder_data()
{
    // The fields in the order the checks listed them (by place in the form), and the one named first.
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<int>("expected");
    QTest::newRow("in form order") << QList<int>{0, 1, 2} << 0;
    // The checks name field 2 and then field 1. Field 1 stands higher in the form, so it is
    // expected to be first.
    QTest::newRow("later field checked first") << QList<int>{2, 1} << 1;
    QTest::newRow("last checked is first in form") << QList<int>{1, 2, 0} << 0;
    QTest::newRow("only the last field") << QList<int>{2} << 2;
}

void TestDesktopFormFrame::firstInvalidFieldIsFirstInFormOrder()
{
    QFETCH(const QList<int>, checked);
    QFETCH(const int, expected);
    const DesktopFormLayout layout(false);
    const QList<Key> keys{Key::name, Key::amount, Key::remark};
    QList<DesktopFormLayout::Field<DesktopTextInput>> fields;
    auto *holder = new QWidget;
    auto *box = new QVBoxLayout(holder);
    DesktopFormFieldErrors<Key> errors;
    for (int index = 0; index < keys.size(); ++index) {
        fields.append(layout.text(QStringLiteral("probe-%1").arg(index), QStringLiteral("第%1项").arg(index),
                                  QString(), true, {}));
        box->addWidget(fields.last().field);
        errors.bind(keys.at(index), fields.last().field);
    }
    holder->show();
    holder->activateWindow();
    QApplication::processEvents();
    FieldErrors<Key> validation;
    for (const int index : checked) {
        // put() returns the extended set, so the result has to be assigned back or the entry would
        // be lost.
        validation = validation.put(keys.at(index), QStringLiteral("第%1项有误").arg(index));
    }
    const std::optional<FieldErrors<Key>::Entry> first = errors.first(validation);
    QVERIFY(first.has_value());
    QCOMPARE(first->first, keys.at(expected));
    // The message carries the index of its field, so this shows that the entry comes with its own
    // text and not with that of the error listed first.
    QCOMPARE(first->second, QStringLiteral("第%1项有误").arg(expected));
    errors.focusFirst(validation);
    QApplication::processEvents();
    const QWidget *control = fields.at(expected).control;
    QVERIFY(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
    // Without errors there is no first entry, so callers have to test the result before reading
    // it.
    QVERIFY(!errors.first(FieldErrors<Key>()).has_value());
    delete holder;
}

void TestDesktopFormFrame::refusedSubmitBringsItsReasonIntoView_data()
{
    QTest::addColumn<bool>("asDialog");
    QTest::addColumn<bool>("focusField");
    QTest::newRow("dialog, notice") << true << false;
    QTest::newRow("dialog, first invalid field") << true << true;
    QTest::newRow("tab, notice") << false << false;
    QTest::newRow("tab, first invalid field") << false << true;
}

void TestDesktopFormFrame::refusedSubmitBringsItsReasonIntoView()
{
    QFETCH(bool, asDialog);
    QFETCH(bool, focusField);
    TallFrameWorld world(asDialog, focusField);
    QVERIFY(world.scroll && world.notices);
    // What should come into view depends on the row: the invalid field when the submit focuses it,
    // otherwise the notice.
    QWidget *reason = focusField ? static_cast<QWidget *>(world.last.field) : world.notices;
    // Pressed at the bottom of the form, twice: the second refusal shows the same notice again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        world.scrollToBottom();
        // Proves that the form really scrolls; if everything fitted, the checks below would pass
        // without any movement.
        QVERIFY(world.scroll->verticalScrollBar()->value() > 0);
        // On a tab the notice stands at the top, out of view down here; in a dialog it stands under
        // the fields.
        if (!focusField && !asDialog) {
            // Matters for the second press: the first has brought the notice into view, and
            // scrolling down must have moved it out again, or the next check would prove nothing.
            QVERIFY(!world.inView(world.notices) || attempt == 0);
        }
        world.submit();
        // Polls instead of checking once, since the scrolling may follow only after the notice has
        // been laid out. The attempt number is printed to tell a first failure from a repeated
        // one.
        QTRY_VERIFY2(world.inView(reason), qPrintable(QString::number(attempt)));
    }
    QCOMPARE(world.last.field->error(), QStringLiteral("请输入备注信息"));
    if (!focusField) {
        // Above the fields on a tab; under them in a dialog, which so grows downwards only.
        QCOMPARE(world.notices->y() > world.form->y(), asDialog);
    }
}

void TestDesktopFormFrame::tipsAreGreyAndErrorsRed()
{
    const DesktopFormLayout layout(true);
    // Handed to the attachment field as a pointer, so it has to outlive that field; the deletes at
    // the end of the test make sure of it.
    AttachmentListModel model(AttachmentUploader{});
    auto queue = layout.attachments(QStringLiteral("probe-files"), QStringLiteral("附件"), false, &model, {},
                                    QStringLiteral("选择后自动上传；最多 5 个文件，单个文件不超过 20MB"));
    auto text = layout.text(QStringLiteral("probe-note"), QStringLiteral("备注"), QString(), false, {});
    text.field->setTip(QStringLiteral("选填；确认后上传"));
    // The two tips arrive in different ways, one as an argument when the field is made and one
    // through setTip(), and must behave alike.
    for (DesktopFormField *field : {queue.field, text.field}) {
        QVERIFY(!field->message().isEmpty());
        QCOMPARE(field->messageColor(), QColor(DesktopPalette::secondaryText));
        // An error takes the place of the tip in both text and colour. Clearing it brings the grey
        // back, so the tip is kept meanwhile and need not be set again.
        field->setError(QStringLiteral("请上传附件"));
        QCOMPARE(field->message(), QStringLiteral("请上传附件"));
        QCOMPARE(field->messageColor(), QColor(DesktopPalette::error));
        field->setError(QString());
        QCOMPARE(field->messageColor(), QColor(DesktopPalette::secondaryText));
    }
    // Neither field was put into a parent widget, so both have to be deleted by hand.
    delete queue.field;
    delete text.field;
}

APP_TEST_MAIN(TestDesktopFormFrame)
#include "test_desktop_form_frame.moc"
