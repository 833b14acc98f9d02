#ifndef QV_PLATFORM_FRAMEWORK_WIN_TYPES_H
#define QV_PLATFORM_FRAMEWORK_WIN_TYPES_H

#include <cstdint>

// The shell is written against numeric messages, commands and results; these
// are the integer types and values it passes around.
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

// Message box types, icons and answers.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONERROR;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// File dialog options.
constexpr UINT OFN_OVERWRITEPROMPT = 0x0002;
constexpr UINT OFN_HIDEREADONLY = 0x0004;
constexpr UINT OFN_PATHMUSTEXIST = 0x0800;
constexpr UINT OFN_FILEMUSTEXIST = 0x1000;

#endif
