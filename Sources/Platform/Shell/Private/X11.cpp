/*
 * Changes a window's _NET_WM_STATE hints over Qt's own xcb connection. The two setters pass state
 * names to setStates, which turns them into atoms, messages the window manager if the window is
 * visible, and rewrites the property in either case. Without an X11 connection nothing happens.
 */
#include "Platform/Shell/Private/X11.hpp"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace platform::shell::x11 {

namespace {

// Null before the application exists and on platforms other than X11. The connection belongs to Qt
// and must not be closed here.
xcb_connection_t* connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer, so each call costs a round trip. The 0 lets the server create an
// unknown name, which leaves XCB_ATOM_NONE for a failed request.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    xcb_atom_t out = reply->atom;
    // xcb allocates replies with malloc and leaves them to the caller to free.
    free(reply);
    return out;
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : XCB_NONE;
}

} // namespace

// Adds or removes states of _NET_WM_STATE: through the window manager while the window is
// shown, in the property itself (which Qt merges into on mapping) while it is not.
void setStates(QWindow& window, std::initializer_list<const char*> names, bool on)
{
    xcb_connection_t* c = connection();
    if (!c) return;
    // winId creates the native window if there is none yet, so this works before the first show.
    xcb_window_t id = xcb_window_t(window.winId());
    xcb_atom_t state = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> wanted;
    for (const char* name : names)
        if (xcb_atom_t a = atom(c, name); a != XCB_ATOM_NONE) wanted.push_back(a);
    if (state == XCB_ATOM_NONE || wanted.empty()) return;
    if (window.isVisible()) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = on ? 1 : 0; // add or remove
        message.data.data32[1] = wanted[0];
        // One message has room for two states, so pass at most two names; 0 marks the second as
        // absent.
        message.data.data32[2] = wanted.size() > 1 ? wanted[1] : 0;
        message.data.data32[3] = 1; // from an application
        // Window managers listen on the root window with these masks, so the message goes there
        // and not to the window itself.
        xcb_send_event(c, 0, rootOf(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    // The property too: a window manager reads it when the window maps.
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four: 12 bytes make 3 atoms.
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    // States that were not named are written back as they were read, and adding a present state or
    // removing an absent one changes nothing.
    for (xcb_atom_t a : wanted) {
        auto at = std::find(atoms.begin(), atoms.end(), a);
        if (on && at == atoms.end()) atoms.push_back(a);
        if (!on && at != atoms.end()) atoms.erase(at);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()),
                        atoms.data());
    // xcb buffers requests, so without a flush the change could wait until something else is sent.
    xcb_flush(c);
}

void setSkipTaskbar(QWindow& window, bool skip)
{
    setStates(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, skip);
}

void setAbove(QWindow& window, bool above) { setStates(window, {"_NET_WM_STATE_ABOVE"}, above); }

} // namespace platform::shell::x11
