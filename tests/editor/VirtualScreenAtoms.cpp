// A bare virtual X server has no window manager, so the atoms a window manager
// would create (WM_PROTOCOLS and friends) do not exist yet. The framework looks
// them up without creating them and then sets window properties with atom 0,
// which the server refuses and the process dies. Creating them once, before the
// framework connects, lets the tests open real windows on such a server.

#include <dlfcn.h>

#include <cstdlib>

namespace
{
    struct VirtualScreenAtoms
    {
        VirtualScreenAtoms()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;

            auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            using CloseDisplay = int (*) (void*);
            auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
            auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
            auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));

            if (openDisplay != nullptr && internAtom != nullptr && closeDisplay != nullptr)
            {
                if (auto* display = openDisplay (nullptr))
                {
                    const char* names[] = {
                        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                        "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                        "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                        "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
                    };
                    for (auto* name : names)
                        internAtom (display, name, 0);
                    // The connection stays open: a bare server resets, and forgets
                    // its atoms, when its last client disconnects.
                    (void) closeDisplay;
                }
            }
        }
    };

    const VirtualScreenAtoms virtualScreenAtoms;
}
