#pragma once

#include <cstdint>

// Window messages with the platform's numeric codes and parameter packing. The Qt client widget turns its
// events into these; tests send them directly.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;

// WM_SIZE wParam values.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Key and button state flags in the low word of a mouse message's wParam.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

// Hit-test code of the client area (low word of WM_SETCURSOR's lParam).
constexpr uint16_t HTCLIENT = 1;

// One notch of the mouse wheel.
constexpr int32_t WHEEL_DELTA = 120;

// Packing: a 32-bit value of two 16-bit halves, low word first. Mouse positions travel as signed 16-bit
// client coordinates (x low, y high) in lParam; WM_SIZE carries the client width (low) and height (high);
// WM_MOUSEWHEEL carries the key flags (low) and the signed wheel delta (high) in wParam and the position
// in screen coordinates in lParam.
constexpr uint32_t MakeLong(uint16_t low, uint16_t high) {
    return uint32_t(low) | (uint32_t(high) << 16);
}
constexpr LPARAM MakeLParam(int32_t low, int32_t high) {
    return LPARAM(MakeLong(uint16_t(low), uint16_t(high)));
}
constexpr WPARAM MakeWParam(int32_t low, int32_t high) {
    return WPARAM(MakeLong(uint16_t(low), uint16_t(high)));
}
constexpr uint16_t LoWord(uintptr_t value) {
    return uint16_t(value & 0xFFFF);
}
constexpr uint16_t HiWord(uintptr_t value) {
    return uint16_t((value >> 16) & 0xFFFF);
}
// The signed x and y of a mouse position in lParam.
constexpr int32_t GetXLParam(LPARAM lParam) {
    return int16_t(LoWord(uintptr_t(lParam)));
}
constexpr int32_t GetYLParam(LPARAM lParam) {
    return int16_t(HiWord(uintptr_t(lParam)));
}
// The signed wheel delta of WM_MOUSEWHEEL (a multiple of WHEEL_DELTA per notch).
constexpr int32_t GetWheelDeltaWParam(WPARAM wParam) {
    return int16_t(HiWord(wParam));
}
// The key and button flags of a mouse message.
constexpr uint32_t GetKeyStateWParam(WPARAM wParam) {
    return LoWord(wParam);
}
