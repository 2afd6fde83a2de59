#pragma once

#include <cstdint>

// ITU-T G.711 companding, shared by the G.711 codec and the A-law interface
// of the G.726 coder. Linear values outside the 16-bit range saturate.
namespace G711Law {

uint8_t linearToAlaw(int linear);
uint8_t linearToUlaw(int linear);
int16_t alawToLinear(uint8_t code);
int16_t ulawToLinear(uint8_t code);

} // namespace G711Law
