#pragma once

// What a user does on a form page: typing, and meeting the question before unsaved changes go.

#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

// Types into the window's named text input as a user does (the page hears textEdited, the tab is
// marked), replacing its text or appending to it.
inline void typeIntoInput(const QWidget &window, const QString &inputName, const QString &text,
                          bool replace = true)
{
    auto *input = window.findChild<DesktopTextInput *>(inputName);
    QVERIFY2(input, qPrintable(inputName));
    // keyClicks knows only ASCII: the edit goes through the editor as a user's would.
    if (QLineEdit *line = input->lineEdit()) {
        if (replace) {
            line->selectAll();
            line->del();
        } else {
            line->end(false);
        }
        line->insert(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(input->editor())) {
        plain->selectAll();
        plain->insertPlainText(text);
    }
}

// The form's question before discarding unsaved changes, when it is shown.
inline DesktopModalDialog *formDiscardQuestion(const QWidget &window)
{
    // Closed dialogs go away with deleteLater, which a plain processEvents leaves pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.findChild<DesktopModalDialog *>(QStringLiteral("desktop-form-discard-dialog"));
}

// A dialog with unsaved changes was asked to close: `question` is asked first; cancelling it keeps
// the dialog open, and confirming it after the next close closes the dialog with false.
template <typename World>
void checkDiscardAskedBeforeClosing(const World &world, DesktopModalDialog *dialog,
                                    const Outcome<bool> &closed, const QString &question)
{
    QVERIFY(waitUntil([&] { return world.discardQuestion() != nullptr; }));
    DesktopModalDialog *asked = world.discardQuestion();
    const QStringList texts = shownTexts(asked);
    QVERIFY(texts.contains(question));
    QVERIFY(texts.contains(QStringLiteral("存在未保存修改，关闭后将丢失这些内容。")));
    QCOMPARE(asked->confirmButton()->text(), QStringLiteral("放弃修改并关闭"));
    asked->cancelButton()->click();
    QVERIFY(waitUntil([&] { return world.discardQuestion() == nullptr; }));
    QTest::qWait(100);
    QVERIFY(!closed.done);
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return world.discardQuestion() != nullptr; }));
    world.discardQuestion()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return closed.done; }));
    QCOMPARE(closed.value, std::optional<bool>(false));
}
