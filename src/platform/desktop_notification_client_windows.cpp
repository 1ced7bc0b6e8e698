// Toast notifications of the Windows shell through the Windows Runtime (C++/WinRT projection).
// Built only on Windows.
#include "platform/desktop_notification_service.h"

#include "core/launch/launch_arguments.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <winrt/Windows.Data.Xml.Dom.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.UI.Notifications.h>

#include <shobjidl_core.h>

#include <cstdio>

namespace {

namespace notifications = winrt::Windows::UI::Notifications;
namespace xml = winrt::Windows::Data::Xml::Dom;

winrt::hstring toHString(const QString &text)
{
    return winrt::hstring(reinterpret_cast<const wchar_t *>(text.utf16()), uint32_t(text.size()));
}

QString fromHString(const winrt::hstring &text)
{
    return QString::fromWCharArray(text.c_str(), int(text.size()));
}

// The launch argument of a toast that started the application: the shell passes it after this flag.
constexpr auto launchFlag = "--notification-payload";

class WindowsToastNotificationClient final : public NativeNotificationClient
{
public:
    QCoro::Task<std::optional<bool>> initialize(Identity identity,
                                                std::function<void(QString)> onClicked) override
    {
        m_identity = identity;
        m_onClicked = std::move(onClicked);
        try {
            winrt::init_apartment(winrt::apartment_type::single_threaded);
        } catch (const winrt::hresult_error &) {
            // The apartment may already be set up by Qt; that is fine.
        }
        // Toasts of an unpackaged application are attributed to this identity (and its shortcut).
        if (FAILED(SetCurrentProcessExplicitAppUserModelID(
                reinterpret_cast<PCWSTR>(identity.applicationId.utf16())))) {
            co_return false;
        }
        try {
            m_notifier = notifications::ToastNotificationManager::CreateToastNotifier(
                toHString(identity.applicationId));
        } catch (const winrt::hresult_error &error) {
            std::fprintf(stderr, "Desktop native notification initialization failed: %s\n",
                         qPrintable(fromHString(error.message())));
            co_return false;
        }
        co_return true;
    }

    std::optional<QString> launchPayload() override
    {
        // The runner hands the user's arguments to the application, not to the Qt application.
        const QStringList arguments = LaunchArguments::list();
        const qsizetype flag = arguments.indexOf(QString::fromLatin1(launchFlag));
        if (flag < 0 || flag + 1 >= arguments.size()) {
            return std::nullopt;
        }
        return arguments.at(flag + 1);
    }

    void show(qint64 id, const QString &title, const QString &body, const QString &payload) override
    {
        if (!m_notifier) {
            return;
        }
        // The generic template with three text lines; the payload is the launch argument.
        xml::XmlDocument document;
        auto toast = document.CreateElement(L"toast");
        toast.SetAttribute(L"launch", toHString(payload));
        toast.SetAttribute(L"duration", L"short");
        document.AppendChild(toast);
        auto visual = document.CreateElement(L"visual");
        toast.AppendChild(visual);
        auto binding = document.CreateElement(L"binding");
        binding.SetAttribute(L"template", L"ToastGeneric");
        visual.AppendChild(binding);
        for (const QString &line : {title, body, QStringLiteral("消息中心")}) {
            auto text = document.CreateElement(L"text");
            // Text nodes keep the service's text as text, never as markup.
            text.AppendChild(document.CreateTextNode(toHString(line)));
            binding.AppendChild(text);
        }

        notifications::ToastNotification notification(document);
        notification.Tag(toHString(QString::number(id)));
        const std::function<void(QString)> onClicked = m_onClicked;
        QObject *context = QCoreApplication::instance();
        notification.Activated([onClicked, context, payload](const auto &, const auto &) {
            // Activation arrives on a thread of the shell; the click is handled on the UI thread.
            QMetaObject::invokeMethod(
                context,
                [onClicked, payload] {
                    if (onClicked) {
                        onClicked(payload);
                    }
                },
                Qt::QueuedConnection);
        });
        m_notifier.Show(notification);
    }

private:
    Identity m_identity;
    std::function<void(QString)> m_onClicked;
    notifications::ToastNotifier m_notifier{nullptr};
};

} // namespace

std::unique_ptr<NativeNotificationClient> makeWindowsToastNotificationClient()
{
    return std::make_unique<WindowsToastNotificationClient>();
}
