// The PC speaker.
#pragma once

#include <cstdint>

namespace platform {

void SoundOn(uint16_t hz);
void SoundOff();

}  // namespace platform
