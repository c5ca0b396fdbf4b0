#pragma once
// ESC/POS tickets as bytes: the printer is treated as plain ASCII, so no code page is ever sent.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brelvik::services {

using EscPosDocument = std::vector<std::uint8_t>;

// ESC p 0 25 250, then ESC p 1 25 250: pin 2, then pin 5, each 50 ms on and 500 ms off.
inline constexpr std::array<std::uint8_t, 10> kDrawerPulse = {0x1B, 0x70, 0x00, 0x19, 0xFA,
                                                              0x1B, 0x70, 0x01, 0x19, 0xFA};

// One byte per code point: printable ASCII, LF and CR as they are, the Spanish and other
// Western vowels with their marks and Ñ/ñ as the bare letter, everything else a space.
std::vector<std::uint8_t> to_printer_ascii(std::string_view text);

// ESC @, ESC a 0, the printer text, four LF, GS V 66 0 (feed and partial cut), and the drawer
// pulse when open_drawer is set.
EscPosDocument build_escpos_document(std::string_view text, bool open_drawer);

}  // namespace brelvik::services
