#pragma once

// Text between the ghost's single bytes (Windows-1252), UTF-8 and what a message or a terminal
// can show safely.

#include <string>
#include <string_view>

namespace trailscope {

// Ghost names are single bytes of the game's Windows code page. They are shown and printed as
// Windows-1252 read into UTF-8, and written back to scripts as those same bytes.

// The Unicode code point of a byte read as Windows-1252.
char32_t Cp1252_Code_Point(unsigned char byte);

// Every byte as its Windows-1252 character, in UTF-8. The five bytes that Windows-1252 leaves
// undefined (81, 8D, 8F, 90, 9D) keep their own code point, as Windows itself maps them.
std::string Cp1252_To_Utf8(std::string_view bytes);

// Bytes as text that is safe to show anywhere, a file name or a ghost's name in a message or on
// a terminal: valid UTF-8 stays as it is, and every control character (C0, DEL, C1) or byte
// that is not valid UTF-8 is written "\xHH", so "lat\xE9.SEQ" or "a\x1B[2J".
std::string Readable_Text(std::string_view bytes);

// UTF-8 text as XML character data that is plain ASCII: markup characters escaped, control
// characters (but DEL) as spaces, since XML 1.0 has none but tab, CR and LF, every other
// character as a reference, and U+FFFE, U+FFFF (which XML has not either) and a byte that is not
// valid UTF-8 as U+FFFD.
std::string Xml_Text(std::string_view text);

// A document in UTF-8 with only the characters XML 1.0 allows, its markup untouched: each
// control character but tab, LF and CR as a space, U+FFFE, U+FFFF and a byte that is not valid
// UTF-8 as U+FFFD.
std::string Xml_Characters(std::string_view utf8);

// UTF-8 text as Windows-1252 bytes; a character that Windows-1252 cannot hold, or a byte that is
// not valid UTF-8, becomes "?".
std::string Utf8_To_Cp1252(std::string_view text);

} // namespace trailscope
