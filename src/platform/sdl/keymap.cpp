/*
 * Translates SDL's modifier bits into KeyMods; only the left Alt sets Alt, while the right Alt or
 * KMOD_MODE sets AltGr.
 */
#include "platform/sdl/keymap.h"

namespace platform::sdl {

KeyMods ModsFromSdl(uint16_t mod) {
    KeyMods mods;
    mods.Shift = (mod & KMOD_SHIFT) != 0;
    mods.Ctrl = (mod & KMOD_CTRL) != 0;
    mods.Alt = (mod & KMOD_LALT) != 0;
    mods.AltGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    mods.NumLock = (mod & KMOD_NUM) != 0;
    mods.CapsLock = (mod & KMOD_CAPS) != 0;
    return mods;
}

}  // namespace platform::sdl
