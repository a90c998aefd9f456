/*
 * Renders a grid of character cells to an RGB image in memory, then writes it out as a PNG. Glyph
 * bitmaps come from gzipped PSF console fonts, loaded whenever the shared map from code point to
 * bitmap is empty and reused by later calls. Fonts are read in order of preference, and the first
 * one to supply a code point keeps it. Block elements bypass the map and are computed pixel by
 * pixel.
 */
#include "screen_png.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include <glob.h>
#include <png.h>
#include <zlib.h>

namespace {

constexpr int kGlyphWidth = 8, kGlyphHeight = 16;
const char* const kFontDir = "/usr/share/consolefonts/";
// Tried in order; the VGA shapes first, then any 8 x 16 font for what
// they lack.
const char* const kFonts[] = {"Uni2-VGA16.psf.gz", "Uni3-Terminus16.psf.gz", "*16.psf.gz"};

using Glyph = std::vector<uint8_t>;  // 16 rows, bit 7 the leftmost pixel
std::map<uint32_t, Glyph> glyphs;

bool ReadGz(const std::string& path, std::vector<uint8_t>* out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out->insert(out->end(), buf, buf + n);
  gzclose(f);
  // gzread returns 0 at the end of the data and a negative number on error, so a damaged file
  // fails even though out may already hold part of it.
  return n == 0;
}

// The lead byte sets how many continuation bytes follow, each adding six bits: E2 96 80 gives 2,
// then 0x96, then 0x2580. Needs *i inside d, and leaves it just past the character; a character
// cut off by the end of the data stops early.
uint32_t NextUtf8(const std::vector<uint8_t>& d, size_t* i) {
  uint8_t c = d[(*i)++];
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  uint32_t cp = more ? c & (0x3F >> more) : c;
  while (more-- && *i < d.size()) cp = cp << 6 | (d[(*i)++] & 0x3F);
  return cp;
}

void Take(uint32_t cp, const uint8_t* bits) {
  if (!glyphs.count(cp)) glyphs[cp] = Glyph(bits, bits + kGlyphHeight);
}

// PSF version 1 and 2 with their Unicode tables; other sizes are skipped.
void LoadFont(const std::string& path) {
  std::vector<uint8_t> d;
  // 32 bytes cover every header field read below, up to u32(28).
  if (!ReadGz(path, &d) || d.size() < 32) return;
  if (d[0] == 0x36 && d[1] == 0x04) {
    int count = d[2] & 1 ? 512 : 256, size = d[3];
    if (!(d[2] & 2) || size != kGlyphHeight) return;
    // The Unicode table follows all the bitmaps, so while at is inside the file, every glyph's
    // bitmap is too.
    size_t at = 4 + static_cast<size_t>(count) * size;
    for (int g = 0; g < count && at + 1 < d.size(); g++) {
      bool sequence = false;
      for (; at + 1 < d.size(); at += 2) {
        uint16_t v = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
        if (v == 0xFFFF) break;
        // 0xFFFE starts multi-character sequences, which have no single code point to file the
        // glyph under; the rest is skipped up to the 0xFFFF that ends this glyph's entry.
        if (v == 0xFFFE) sequence = true;
        if (!sequence && v != 0xFFFE) Take(v, &d[4 + static_cast<size_t>(g) * size]);
      }
      at += 2;
    }
    return;
  }
  auto u32 = [&](int i) { return uint32_t{d[i]} | d[i + 1] << 8 | d[i + 2] << 16 | uint32_t{d[i + 3]} << 24; };
  if (u32(0) != 0x864AB572) return;
  uint32_t header = u32(8), flags = u32(12), count = u32(16), size = u32(20), height = u32(24), width = u32(28);
  if (!(flags & 1) || width != kGlyphWidth || height != kGlyphHeight || size != kGlyphHeight) return;
  size_t at = header + static_cast<size_t>(count) * size;
  for (uint32_t g = 0; g < count && at < d.size(); g++) {
    bool sequence = false;
    // 0xFE and 0xFF never occur in UTF-8, so they can serve as markers between the encoded
    // characters.
    while (at < d.size() && d[at] != 0xFF) {
      if (d[at] == 0xFE) {
        sequence = true;
        at++;
        continue;
      }
      uint32_t cp = NextUtf8(d, &at);
      if (!sequence) Take(cp, &d[header + static_cast<size_t>(g) * size]);
    }
    at++;
  }
}

void LoadFonts() {
  // The last pattern also matches the earlier fonts; reading them again changes nothing, because
  // Take keeps existing entries.
  for (const char* pattern : kFonts) {
    glob_t g;
    if (glob((std::string(kFontDir) + pattern).c_str(), 0, nullptr, &g) == 0)
      for (size_t i = 0; i < g.gl_pathc; i++) LoadFont(g.gl_pathv[i]);
    globfree(&g);
  }
}

// The block elements are drawn rather than looked up: several fonts lack
// the half blocks, and the shades must tile.
bool BlockPixel(uint32_t cp, int x, int y) {
  switch (cp) {
    case 0x2580: return y < 8;                   // ▀
    case 0x2584: return y >= 8;                  // ▄
    case 0x2588: return true;                    // █
    case 0x258C: return x < 4;                   // ▌
    case 0x2590: return x >= 4;                  // ▐
    // Lights x = 0 and 4 on even rows, 2 and 6 on odd ones. The pattern repeats within 8 x 16, so
    // neighbouring cells join without a seam.
    case 0x2591: return (x + 2 * y) % 4 == 0;    // ░
    case 0x2592: return (x + y) % 2 == 0;        // ▒
    case 0x2593: return (x + 2 * y) % 4 != 0;    // ▓
  }
  return false;
}
// Must accept exactly the code points BlockPixel draws; an extra one here would come out blank.
bool IsBlock(uint32_t cp) { return cp == 0x2580 || cp == 0x2584 || cp == 0x2588 || (cp >= 0x258C && cp <= 0x2593 && cp != 0x258D && cp != 0x258E && cp != 0x258F); }

struct Rgb {
  uint8_t r, g, b;
};

Rgb Shown(const ScreenColour& c, Rgb fallback) {
  if (c.isDefault) return fallback;
  return Rgb{static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)};
}

}  // namespace

bool WriteScreenPng(const std::string& path, int cols, int rows,
                    const std::function<ScreenCellInfo(int, int)>& cell, std::string* why) {
  if (glyphs.empty()) LoadFonts();
  if (glyphs.empty()) {
    *why = std::string("no console font in ") + kFontDir + " (Debian package console-setup-linux)";
    return false;
  }
  int width = cols * kGlyphWidth, height = rows * kGlyphHeight;
  std::vector<uint8_t> image(static_cast<size_t>(width) * height * 3);
  for (int row = 1; row <= rows; row++) {
    for (int col = 1; col <= cols; col++) {
      ScreenCellInfo c = cell(col, row);
      Rgb fg = Shown(c.fg, Rgb{170, 170, 170}), bg = Shown(c.bg, Rgb{0, 0, 0});
      // Swapped after the defaults are filled in, so a reversed default cell becomes black on
      // grey.
      if (c.reverse) std::swap(fg, bg);
      uint32_t cp = c.codepoint;
      auto g = glyphs.find(cp);
      // If '?' is missing too, g stays at end() and the cell shows only its background.
      if (g == glyphs.end() && !IsBlock(cp)) g = glyphs.find('?');
      for (int y = 0; y < kGlyphHeight; y++) {
        for (int x = 0; x < kGlyphWidth; x++) {
          bool on = IsBlock(cp) ? BlockPixel(cp, x, y)
                                : g != glyphs.end() && (g->second[y] >> (7 - x) & 1);
          Rgb p = on ? fg : bg;
          // With 80 columns the image is 640 pixels wide, so the cell at column 1, row 2 starts at
          // 16 * 640 * 3 = 30720.
          size_t at = (static_cast<size_t>((row - 1) * kGlyphHeight + y) * width + (col - 1) * kGlyphWidth + x) * 3;
          image[at] = p.r;
          image[at + 1] = p.g;
          image[at + 2] = p.b;
        }
      }
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *why = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this must come before the writing calls below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    *why = "PNG encoding failed";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; y++) png_write_row(png, &image[static_cast<size_t>(y) * width * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}
