// The browser's keyboard events as PC keys: KeyboardEvent.code names the key's place on the
// keyboard, KeyboardEvent.key the character the system's layout gives it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/pckeys.h"

namespace platform::web {

// The key a KeyboardEvent.code names ("KeyA", "ArrowUp", "Numpad5"); Unknown for others.
PcKey KeyFromCode(std::string_view code);

// What the BIOS put in its buffer for the key press. A key that types text gives the layout's
// character (a code point, 0 for a dead key or none) in Kamenický with the key's own scan code,
// so a Czech layout types Czech letters; other keys give the BIOS's word for the key.
std::optional<KeyStroke> TranslateKey(PcKey key, KeyMods mods, char32_t character);

}  // namespace platform::web
