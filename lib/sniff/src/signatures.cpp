/*
 * Holds the sniffer's binary signatures in one constexpr array and hands them out as a span.
 * content_type tries the entries in array order and keeps the first match, so a specific entry
 * must come before a broader one that also fits. For example, the generic "ftyp" at offset 4 comes
 * after "ftypavif" and "ftypM4A "; placed earlier, it would report those bodies as video/mp4.
 */
#include "signatures.h"

#include <array>

namespace sniff {
namespace {

using namespace std::string_view_literals;

// Four bytes of anything between a container's tag and its form ("RIFF" size "WEBP").
constexpr std::string_view kSkip4 = "\xff\xff\xff\xff\x00\x00\x00\x00\xff\xff\xff\xff"sv;

// Each mask is either empty or as long as its pattern, because matches reads mask[i] for every
// pattern byte. kSkip4 zeroes the four bytes after the container tag, so the zeros in those
// patterns match any value. Literals are split where a hex escape is followed by a character such
// as 7, E or a, which the escape would otherwise absorb as a hex digit. The sv suffix keeps
// embedded zero bytes in each pattern's length.
constexpr std::array kSignatures{
    // Images.
    Signature{0, "\x89PNG\r\n\x1a\n"sv, {}, "image/png"},
    Signature{0, "\xff\xd8\xff"sv, {}, "image/jpeg"},
    Signature{0, "GIF87a"sv, {}, "image/gif"},
    Signature{0, "GIF89a"sv, {}, "image/gif"},
    Signature{0, "RIFF\0\0\0\0WEBP"sv, kSkip4, "image/webp"},
    Signature{0, "\x00\x00\x01\x00"sv, {}, "image/vnd.microsoft.icon"},
    Signature{0, "II*\x00"sv, {}, "image/tiff"},
    Signature{0, "MM\x00*"sv, {}, "image/tiff"},
    Signature{4, "ftypavif"sv, {}, "image/avif"},
    Signature{0, "8BPS"sv, {}, "image/vnd.adobe.photoshop"},
    Signature{0, "BM"sv, {}, "image/bmp"},
    // Audio.
    Signature{0, "ID3"sv, {}, "audio/mpeg"},
    Signature{0, "\xff\xfb"sv, {}, "audio/mpeg"},
    Signature{0, "\xff\xf3"sv, {}, "audio/mpeg"},
    Signature{0, "\xff\xf2"sv, {}, "audio/mpeg"},
    Signature{0, "\xff\xf1"sv, {}, "audio/aac"},
    Signature{0, "\xff\xf9"sv, {}, "audio/aac"},
    Signature{0, "OggS\x00"sv, {}, "audio/ogg"},
    Signature{0, "fLaC"sv, {}, "audio/flac"},
    Signature{0, "RIFF\0\0\0\0WAVE"sv, kSkip4, "audio/wav"},
    Signature{0, "FORM\0\0\0\0AIFF"sv, kSkip4, "audio/aiff"},
    Signature{0, "MThd\x00\x00\x00\x06"sv, {}, "audio/midi"},
    Signature{4, "ftypM4A "sv, {}, "audio/mp4"},
    // Video.
    Signature{0, "\x1a\x45\xdf\xa3"sv, {}, "video/webm"},
    Signature{0, "RIFF\0\0\0\0AVI "sv, kSkip4, "video/x-msvideo"},
    Signature{4, "ftyp"sv, {}, "video/mp4"},
    Signature{0, "FLV\x01"sv, {}, "video/x-flv"},
    Signature{0, "\x00\x00\x01\xba"sv, {}, "video/mpeg"},
    // Fonts.
    Signature{0, "wOFF"sv, {}, "font/woff"},
    Signature{0, "wOF2"sv, {}, "font/woff2"},
    Signature{0, "\x00\x01\x00\x00"sv, {}, "font/ttf"},
    Signature{0, "OTTO"sv, {}, "font/otf"},
    Signature{0, "ttcf"sv, {}, "font/collection"},
    // Archives.
    Signature{0, "PK\x03\x04"sv, {}, "application/zip"},
    Signature{0, "PK\x05\x06"sv, {}, "application/zip"},
    Signature{0, "\x1f\x8b\x08"sv, {}, "application/gzip"},
    Signature{0, "BZh"sv, {}, "application/x-bzip2"},
    Signature{0,
              "\xfd"
              "7zXZ\x00"sv,
              {},
              "application/x-xz"},
    Signature{0, "7z\xbc\xaf\x27\x1c"sv, {}, "application/x-7z-compressed"},
    Signature{0, "Rar!\x1a\x07"sv, {}, "application/vnd.rar"},
    Signature{0, "\x28\xb5\x2f\xfd"sv, {}, "application/zstd"},
    Signature{257, "ustar"sv, {}, "application/x-tar"},
    // Documents.
    Signature{0, "%PDF-"sv, {}, "application/pdf"},
    Signature{0, "{\\rtf"sv, {}, "application/rtf"},
    Signature{0, "%!PS-Adobe-"sv, {}, "application/postscript"},
    Signature{0, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"sv, {}, "application/x-ole-storage"},
    // Executables.
    Signature{0, "MZ"sv, {}, "application/vnd.microsoft.portable-executable"},
    Signature{0,
              "\x7f"
              "ELF"sv,
              {},
              "application/x-elf"},
    Signature{0,
              "\x00"
              "asm"sv,
              {},
              "application/wasm"},
    Signature{0, "\xcf\xfa\xed\xfe"sv, {}, "application/x-mach-binary"},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const Signature> binary_signatures() {
  return kSignatures;
}

}  // namespace sniff
