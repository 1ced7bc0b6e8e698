/*
 * Declares the COM interfaces and IIDs for building a toast from XML, showing it and hearing of
 * its activation. A document is filled through IXmlDocumentIO, the factory turns its IXmlDocument
 * side into a notification, and a notifier from the manager statics shows that. The calls go
 * through vtables the runtime lays out, so the order and signatures of the methods are a binary
 * contract that the compiler cannot check.
 */
#pragma once

// The few Windows Runtime interfaces the toast client calls, declared from their public
// documentation (Windows.UI.Notifications, Windows.Data.Xml.Dom): mingw-w64 ships the runtime's
// base (roapi.h, winstring.h, inspectable.h) but not these. Methods the client never calls keep
// their vtable slots as placeholders.
#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>

namespace toast_winrt {

// A slot of a method the client does not call.
using Unused = HRESULT(STDMETHODCALLTYPE *)();

// Filled in by an add_ call and passed by value to the matching remove_ call, so its size must
// stay that of the runtime's own 64-bit token.
struct EventToken
{
    __int64 value;
};

// Windows.Data.Xml.Dom.IXmlDocument: only passed on.
struct IXmlDocument : IInspectable
{
};

// Windows.Data.Xml.Dom.IXmlDocumentIO
struct IXmlDocumentIO : IInspectable
{
    // Slot 6 counting from zero: IUnknown takes 0 to 2 and IInspectable 3 to 5.
    virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadXmlWithSettings(HSTRING xml, IInspectable *settings) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveToFileAsync(IInspectable *file, IInspectable **operation) = 0;
};

// TypedEventHandler<ToastNotification, Object>
struct IToastActivatedHandler : IUnknown
{
    // Slot 3, right after Release: Windows Runtime delegates derive from IUnknown alone, and
    // basing this one on IInspectable would move Invoke three slots down.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IInspectable *sender, IInspectable *args) = 0;
};

// Windows.UI.Notifications.IToastNotification
struct IToastNotification : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE get_Content(IXmlDocument **value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ExpirationTime(IInspectable *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExpirationTime(IInspectable **value) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Dismissed(IUnknown *handler, EventToken *token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Dismissed(EventToken token) = 0;
    // Slot 11, after the six inherited ones and the five above. Dropping or moving one of those
    // five would still compile, but the call would land in another function.
    virtual HRESULT STDMETHODCALLTYPE add_Activated(IToastActivatedHandler *handler, EventToken *token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Activated(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Failed(IUnknown *handler, EventToken *token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Failed(EventToken token) = 0;
};

// Windows.UI.Notifications.IToastNotification2
struct IToastNotification2 : IInspectable
{
    // A separate interface of the same toast object, so it is reached with QueryInterface and
    // iidToastNotification2, not with a cast from IToastNotification.
    virtual HRESULT STDMETHODCALLTYPE put_Tag(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Tag(HSTRING *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Group(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Group(HSTRING *value) = 0;
    // The one-byte boolean of the Windows headers, not the four-byte BOOL; the getter below writes
    // just one byte through its pointer.
    virtual HRESULT STDMETHODCALLTYPE put_SuppressPopup(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SuppressPopup(boolean *value) = 0;
};

// Windows.UI.Notifications.IToastNotificationFactory
struct IToastNotificationFactory : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument *content,
                                                              IToastNotification **value) = 0;
};

// Windows.UI.Notifications.IToastNotifier
struct IToastNotifier : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification *notification) = 0;
    virtual HRESULT STDMETHODCALLTYPE Hide(IToastNotification *notification) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Setting(int *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSchedule(IInspectable *scheduled) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSchedule(IInspectable *scheduled) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScheduledToastNotifications(IInspectable **value) = 0;
};

// Windows.UI.Notifications.IToastNotificationManagerStatics
struct IToastNotificationManagerStatics : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier **value) = 0;
    // Takes the application's id explicitly, which a desktop program without package identity
    // needs; the overload above relies on that identity.
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING applicationId,
                                                                IToastNotifier **value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTemplateContent(int type, IXmlDocument **value) = 0;
};

// {0x..., ...} written out, as the documentation gives them.
inline constexpr GUID iidXmlDocument = {
    0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};
inline constexpr GUID iidXmlDocumentIO = {
    0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};
inline constexpr GUID iidToastNotification2 = {
    0x9dfb9fd1, 0x143a, 0x490e, {0x90, 0xbf, 0xb9, 0xfb, 0xa7, 0x13, 0x2d, 0xe7}};
inline constexpr GUID iidToastNotificationFactory = {
    0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
// Like the factory's IID above, this one is asked of a runtime class's activation factory, not of
// a toast or document object.
inline constexpr GUID iidToastNotificationManagerStatics = {
    0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};
// Belongs to one instantiation of a generic delegate, so it follows from the type arguments; a
// handler for other argument types has another IID. The handler's QueryInterface has to answer to
// it.
inline constexpr GUID iidToastActivatedHandler = {
    0xab54de2d, 0x97d9, 0x5528, {0xb6, 0xad, 0x10, 0x5a, 0xfe, 0x15, 0x65, 0x30}};
// A marker without methods of its own: a handler that answers to it declares that it may be called
// directly from any apartment, without a proxy.
inline constexpr GUID iidAgileObject = {
    0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

} // namespace toast_winrt
