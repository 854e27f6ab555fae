#pragma once
// The installer's calling convention for the functions of a plug-in DLL in
// its narrow-string (ANSI) build: the caller removes the arguments, nothing is
// returned, and arguments travel on the installer's string stack.

#include <windows.h>

// One entry of the string stack; the installer allocates it with room for
// its string size, and the text is zero-terminated.
struct InstallerStackEntry {
    InstallerStackEntry* next;
    char text[1];
};

// Further installer parameters; no plug-in function here uses them.
struct InstallerExtraParameters;

// Arguments: parent window, string size, the installer's variables, the
// stack-top pointer and the further parameters; only the stack is used.
#define INSTALLER_PLUGIN_FUNCTION(name) \
    extern "C" void __cdecl name(HWND, int, char*, InstallerStackEntry** stackTop, InstallerExtraParameters*)
