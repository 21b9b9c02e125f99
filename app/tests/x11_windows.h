#pragma once
// Finding the window and its dialogs on a test's X display, and driving them
// with xdotool as a person's mouse and keys would.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "xvfb.h"

// A window may go between the listing and the question about it (a chooser
// closing, a tooltip): Xlib's default handler would end the test for that.
inline int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The first viewable top-level window that `wanted` accepts, or 0.
template <class Wanted>
Window find_top(Display* d, Wanted wanted) {
  XSetErrorHandler(ignore_x_error);
  Window root_ret, parent;
  Window* children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes attrs;
      if (XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable && wanted(children[i]))
        found = children[i];
    }
    if (children) XFree(children);
  }
  return found;
}

inline Window find_window(Display* d, const char* title) {
  return find_top(d, [&](Window w) {
    char* name = nullptr;
    const bool same = XFetchName(d, w, &name) && name && std::string(name) == title;
    if (name) XFree(name);
    return same;
  });
}

// A top-level window whose class hint names `instance` (its WM_CLASS
// instance, which a desktop entry's window class matches).
inline Window find_window_of_class(Display* d, const std::string& instance) {
  return find_top(d, [&](Window w) {
    XClassHint hint{};
    const bool same = XGetClassHint(d, w, &hint) && hint.res_name && instance == hint.res_name;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return same;
  });
}

// A dialog box or file chooser that GTK made transient for `owner`.
inline Window find_dialog(Display* d, Window owner) {
  return find_top(d, [&](Window w) {
    Window for_window = 0;
    return XGetTransientForHint(d, w, &for_window) && for_window == owner;
  });
}

inline bool have_xdotool() { return ::access("/usr/bin/xdotool", X_OK) == 0; }

// Runs xdotool on the test's display and waits for it; true on success.
inline bool xdotool(const std::string& display, const TestDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/usr/bin/xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = spawn(argv, dir / "xdotool.log", {"DISPLAY=" + display}, "");
  return wait_exit(pid) == 0;
}

// Polls (bounded) until `probe` gives a window, or 0.
template <class Probe>
Window wait_window(Probe probe, std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    if (Window w = probe()) return w;
  return 0;
}

inline bool wait_gone(Display* d, Window owner, std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    if (!find_dialog(d, owner)) return true;
  return false;
}
