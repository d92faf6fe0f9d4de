#pragma once

// The atom the X server holds for a name, interned if it had none;
// XCB_ATOM_NONE when the server did not answer. For the test's own small X
// clients, which link xcb and nothing of the test support.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

inline xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
