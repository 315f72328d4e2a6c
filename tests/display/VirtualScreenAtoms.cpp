// On a bare virtual X server (no window manager) the atoms a window manager
// would create, WM_PROTOCOLS among them, do not exist. The framework only looks
// them up, then sets window properties with atom 0, which the server refuses
// fatally. Creating them before the framework connects lets the display tests
// open real windows there. The connection stays open: a bare server forgets
// its atoms when its last client leaves.

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

namespace
{
    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;
            auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            if (x11 == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
            auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
            if (openDisplay == nullptr || internAtom == nullptr)
                return;

            if (auto* display = openDisplay (nullptr))
                for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                    "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                    "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                                    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE" })
                    internAtom (display, name, 0);
        }
    };

    const WindowManagerAtoms windowManagerAtoms;
} // namespace
