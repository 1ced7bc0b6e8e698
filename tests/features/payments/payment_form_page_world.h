#pragma once

#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "features/payments/pages/desktop_payment_form_parts.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "service/file_routes.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "support/api_fixture.h"
#include "support/fake_form_resubmission.h"
#include "support/form_page_actions.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

// A returned payment's resubmission: the forms load payment "42".
inline std::shared_ptr<FakeFormResubmission> paymentResubmission()
{
    return std::make_shared<FakeFormResubmission>(QStringLiteral("42"));
}

// A notice or other optional text as a failure message shows it.
inline QString paymentShown(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("<none>"));
}

// A text field of a body the service received.
inline QString paymentSentText(const nlohmann::ordered_json &body, const char *key)
{
    return body.contains(key) && body.at(key).is_string()
               ? QString::fromStdString(body.at(key).get<std::string>())
               : QStringLiteral("<absent>");
}

// One of the fixed invoice statuses by its code.
inline DesktopPaymentOption paymentInvoiceStatus(const QString &value)
{
    return *desktopPaymentOptionOf(desktopPaymentInvoiceStatuses(), value);
}

// What the fake open dialog answers: one list of files per opening (a held opening answers only when
// released), and how often it opened.
struct PaymentFilePicks
{
    QList<QList<DesktopSystemFile>> answers;
    int openings = 0;
    bool hold = false;
    bool released = false;
};

inline QCoro::Task<std::optional<QList<DesktopSystemFile>>>
paymentFakeChoose(std::shared_ptr<PaymentFilePicks> picks)
{
    ++picks->openings;
    if (picks->hold) {
        while (!picks->released) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
    }
    if (picks->answers.isEmpty()) {
        co_return std::nullopt;
    }
    co_return picks->answers.takeFirst();
}

// The window, the local service with its upload routes, real files to pick and the fake open dialog
// that both payment form pages are tested in.
struct PaymentFormPageWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<FileRoutesState> files;
    std::shared_ptr<PaymentFilePicks> picks = std::make_shared<PaymentFilePicks>();
    QTemporaryDir folder;
    std::unique_ptr<QWidget> window;
    // The open dialogs' runs, kept until the world ends.
    std::vector<QCoro::Task<void>> dialogs;

    explicit PaymentFormPageWorld(QSize size = QSize(1280, 900))
    {
        files = installFileRoutes(fixture.service);
        window = std::make_unique<QWidget>();
        window->resize(size);
        window->show();
    }

    ~PaymentFormPageWorld()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A file of the given size in the world's folder, as the open dialog lists it.
    DesktopSystemFile file(const QString &name, qint64 size = 16)
    {
        const QString path = folder.filePath(name);
        QFile made(path);
        if (made.open(QIODevice::WriteOnly)) {
            made.write(QByteArray(int(std::min<qint64>(size, 64)), 'x'));
        }
        return DesktopSystemFile{path, name, size};
    }

    DesktopFileChooser chooser() const
    {
        std::shared_ptr<PaymentFilePicks> state = picks;
        return [state](DesktopFileChooserRequest) { return paymentFakeChoose(state); };
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    // Types into the text input as a user does (the page hears textEdited, the tab is marked).
    void type(const QString &inputName, const QString &text) const
    {
        typeIntoInput(*window, inputName, text);
    }

    DesktopModalDialog *discardQuestion() const { return formDiscardQuestion(*window); }
};
