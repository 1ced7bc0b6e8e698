// Toast notifications of the Windows shell through the Windows Runtime's ABI (roapi), which mingw-w64
// and MSVC both provide; the interfaces are declared in toast_winrt_windows.h. Built only on Windows.
#include "platform/desktop_notification_service.h"
#include "platform/toast_notification_content.h"
#include "platform/toast_winrt_windows.h"

#include "core/launch/launch_arguments.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <shobjidl.h>

#include <atomic>
#include <cstdio>

namespace {

using namespace toast_winrt;

// Holds one reference of a COM interface.
template <typename T>
class Ref
{
public:
    Ref() = default;
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    ~Ref() { reset(); }
    // Nulling the pointer after the release makes a second call, or the destructor after an
    // explicit reset, do nothing.
    void reset()
    {
        if (m_pointer) {
            m_pointer->Release();
            m_pointer = nullptr;
        }
    }
    // Lets go of the held reference first, because the callee overwrites the pointer without
    // releasing what was there. Reading the address for any other purpose would therefore empty
    // the holder.
    T **out()
    {
        reset();
        return &m_pointer;
    }
    // For calls such as QueryInterface that take an untyped out pointer; the interface id passed
    // beside it must be the one for T, as the cast checks nothing.
    void **outVoid() { return reinterpret_cast<void **>(out()); }
    T *get() const { return m_pointer; }
    T *operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

private:
    T *m_pointer = nullptr;
};

// A Windows Runtime string of a QString, released with the object.
class RuntimeString
{
public:
    explicit RuntimeString(const QString &text)
    {
        // The length is passed in UTF-16 units and the characters are copied, so the QString may
        // be a temporary. After a failure the handle stays null, which the Windows Runtime reads
        // as an empty string and accepts in WindowsDeleteString.
        if (FAILED(WindowsCreateString(reinterpret_cast<const wchar_t *>(text.utf16()), UINT32(text.size()),
                                       &m_string))) {
            m_string = nullptr;
        }
    }
    RuntimeString(const RuntimeString &) = delete;
    RuntimeString &operator=(const RuntimeString &) = delete;
    ~RuntimeString() { WindowsDeleteString(m_string); }
    HSTRING get() const { return m_string; }

private:
    HSTRING m_string = nullptr;
};

// The toast's Activated handler: hands the click to the UI thread.
class ActivatedHandler final : public IToastActivatedHandler
{
public:
    explicit ActivatedHandler(std::function<void()> onActivated)
        : m_onActivated(std::move(onActivated))
    {}

    // Each successful answer adds a reference that the caller must release; an unknown interface
    // yields null and E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (!object) {
            return E_POINTER;
        }
        // Answering to the agile interface tells COM that the handler may be called directly from
        // any apartment, without a proxy bound to the thread that created it.
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, iidToastActivatedHandler) ||
            IsEqualGUID(iid, iidAgileObject)) {
            *object = static_cast<IToastActivatedHandler *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member no longer exists once the object has
        // deleted itself.
        const ULONG left = --m_count;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    // Both arguments go unused, since the callback already carries the payload of its own toast.
    HRESULT STDMETHODCALLTYPE Invoke(IInspectable *, IInspectable *) override
    {
        m_onActivated();
        return S_OK;
    }

private:
    // Starts at one for the creator, who gives that reference up with Release once the toast has
    // taken its own.
    std::atomic<ULONG> m_count{1};
    std::function<void()> m_onActivated;
};

// Fetches the object through which a runtime class offers its static methods and constructors; on
// failure the factory stays empty and the HRESULT tells why.
template <typename T>
HRESULT activationFactory(const wchar_t *className, const GUID &iid, Ref<T> &factory)
{
    const RuntimeString name(QString::fromWCharArray(className));
    return RoGetActivationFactory(name.get(), iid, factory.outVoid());
}

// Turns notices into shell toasts: initialize obtains the notifier and the toast factory, and show
// needs both. Each toast carries copies of the click callback and its payload, so a later click
// does not reach back into this object.
class WindowsToastNotificationClient final : public NativeNotificationClient
{
public:
    QCoro::Task<std::optional<bool>> initialize(Identity identity,
                                                std::function<void(QString)> onClicked) override
    {
        m_onClicked = std::move(onClicked);
        // Qt may have set up the thread's apartment already; either way the runtime is usable.
        const HRESULT started = RoInitialize(RO_INIT_SINGLETHREADED);
        // Every successful RoInitialize, including one that finds the apartment already set up,
        // must be matched by one RoUninitialize. A failed call, as when the thread has another
        // apartment type, must not be matched, hence the flag.
        m_roInitialized = SUCCEEDED(started);
        // Toasts of an unpackaged application are attributed to this identity (and its shortcut).
        if (FAILED(SetCurrentProcessExplicitAppUserModelID(
                reinterpret_cast<PCWSTR>(identity.applicationId.utf16())))) {
            // Answering false, here as below, lets a wrapping fallback client take over.
            co_return false;
        }
        Ref<IToastNotificationManagerStatics> manager;
        HRESULT result = activationFactory(L"Windows.UI.Notifications.ToastNotificationManager",
                                           iidToastNotificationManagerStatics, manager);
        if (SUCCEEDED(result)) {
            // The notifier is created for the same id the process has just been given, so its
            // toasts are attributed to this application.
            const RuntimeString id(identity.applicationId);
            result = manager->CreateToastNotifierWithId(id.get(), m_notifier.out());
        }
        if (SUCCEEDED(result)) {
            result = activationFactory(L"Windows.UI.Notifications.ToastNotification",
                                       iidToastNotificationFactory, m_factory);
        }
        if (FAILED(result)) {
            std::fprintf(stderr, "Desktop native notification initialization failed: HRESULT 0x%08lx\n",
                         static_cast<unsigned long>(result));
            // The notifier may exist although the factory failed; emptying both keeps show from
            // working with half a set.
            m_notifier.reset();
            m_factory.reset();
            co_return false;
        }
        co_return true;
    }

    ~WindowsToastNotificationClient() override
    {
        // The interfaces must go before the runtime is shut down. Left to the members' own
        // destructors they would be released after this body, and so after RoUninitialize.
        m_notifier.reset();
        m_factory.reset();
        if (m_roInitialized) {
            RoUninitialize();
        }
    }

    std::optional<QString> launchPayload() override
    {
        // The runner hands the user's arguments to the application, not to the Qt application.
        return ToastNotificationContent::launchPayload(LaunchArguments::list());
    }

    void show(qint64 id, const QString &title, const QString &body, const QString &payload) override
    {
        // Covers a show before initialize or after one that failed; the notice is dropped
        // silently.
        if (!m_notifier || !m_factory) {
            return;
        }
        const HRESULT result = showToast(id, title, body, payload);
        if (FAILED(result)) {
            std::fprintf(stderr, "Desktop native notification failed: HRESULT 0x%08lx\n",
                         static_cast<unsigned long>(result));
        }
    }

private:
    // Builds the toast in a chain: an empty XML document, the content loaded into it, the
    // notification made from it, then the tag and the click handler. Each step runs only if the
    // one before succeeded, and the first failure is returned for show to log.
    HRESULT showToast(qint64 id, const QString &title, const QString &body, const QString &payload)
    {
        Ref<IInspectable> instance;
        const RuntimeString className(QStringLiteral("Windows.Data.Xml.Dom.XmlDocument"));
        HRESULT result = RoActivateInstance(className.get(), instance.out());
        Ref<IXmlDocumentIO> io;
        if (SUCCEEDED(result)) {
            // The one document object is used through two interfaces: this one parses the text,
            // and IXmlDocument below is what the toast factory accepts.
            result = instance->QueryInterface(iidXmlDocumentIO, io.outVoid());
        }
        if (SUCCEEDED(result)) {
            const RuntimeString xml(ToastNotificationContent::xml(title, body, payload));
            result = io->LoadXml(xml.get());
        }
        Ref<IXmlDocument> document;
        if (SUCCEEDED(result)) {
            result = instance->QueryInterface(iidXmlDocument, document.outVoid());
        }
        Ref<IToastNotification> notification;
        if (SUCCEEDED(result)) {
            result = m_factory->CreateToastNotification(document.get(), notification.out());
        }
        // From here on the notification is dereferenced, so it must exist.
        if (FAILED(result)) {
            return result;
        }
        Ref<IToastNotification2> tagged;
        // The tag is optional: without this interface the toast is still shown. With it, a toast
        // shown again under the same id, say 42 with tag "42", replaces the earlier one instead of
        // adding another.
        if (SUCCEEDED(notification->QueryInterface(iidToastNotification2, tagged.outVoid()))) {
            const RuntimeString tag(QString::number(id));
            tagged->put_Tag(tag.get());
        }
        // Copied into a local so that the handler captures the function itself and not this
        // client, which may be gone when the user clicks.
        const std::function<void(QString)> onClicked = m_onClicked;
        // Becomes null when the application object is destroyed; a click after that is ignored.
        QPointer<QObject> context = QCoreApplication::instance();
        auto *handler = new ActivatedHandler([onClicked, context, payload] {
            // Activation arrives on a thread of the shell; the click is handled on the UI thread.
            if (!context) {
                return;
            }
            // Queued, so Invoke returns to the shell at once and the callback runs later from the
            // event loop of the application object's thread.
            QMetaObject::invokeMethod(
                context.data(),
                [onClicked, payload] {
                    if (onClicked) {
                        onClicked(payload);
                    }
                },
                Qt::QueuedConnection);
        });
        EventToken token{};
        notification->add_Activated(handler, &token);
        // Gives up the creator's reference; the event registration holds its own, so the handler
        // lives as long as the toast needs it.
        handler->Release();
        return m_notifier->Show(notification.get());
    }

    std::function<void(QString)> m_onClicked;
    Ref<IToastNotifier> m_notifier;
    Ref<IToastNotificationFactory> m_factory;
    bool m_roInitialized = false;
};

} // namespace

// The service's source declares this function itself, without a header, so a change of the
// signature must be made in both places.
std::unique_ptr<NativeNotificationClient> makeWindowsToastNotificationClient()
{
    return std::make_unique<WindowsToastNotificationClient>();
}
