// The renderer: turns video memory into the ECMA-48 text that makes the
// user's terminal show it, sending only what differs from the last frame.
// Pure: it fills a string; the terminal module writes it out.
#pragma once
#include <string>

#include "platform/video.h"

struct RenderState {
  bool known;                              // shown[] is what the terminal shows
  int rows;                                // rows of video memory shown[] holds
  int clipCols, clipRows;                  // size of the user's terminal
  bool trueColour;                         // the VGA palette as 24-bit colour
  Cell shown[kVideoMaxRows * kVideoCols];  // the terminal's cells, row-major
  uint8_t rowAt[kVideoMaxRows];            // video memory's row table at the last frame
  int cursorRow, cursorCol;                // the terminal's cursor, 0-based; -1 unknown
  int sgrAttr;                             // attribute the terminal draws with; -1 unknown
  bool cursorVisible;                      // what the terminal was last told
  bool noticeShown;                        // the terminal shows the size notice
};

// clipCols and clipRows: the terminal's size; cells beyond it are not sent.
// Nothing is known yet, so the first frame repaints everything.
void RenderInit(RenderState* rs, int clipCols, int clipRows, bool trueColour);
// The terminal's content is lost (resized, redrawn by someone else).
void RenderInvalidate(RenderState* rs);
// Appends to out what brings the terminal from rs to video v, and leaves
// the terminal's cursor, shown, at the text layer's cursor (hidden when
// that lies off the screen). A terminal smaller than video memory shows,
// in place of a cut screen, a centred notice of the size it needs; the
// screen comes back whole once the terminal is large enough again.
// Rows that scrolled up since the last frame are scrolled on the terminal
// too when that takes fewer bytes than drawing them again.
void RenderFrame(RenderState* rs, const Video& v, const TextLayer& t, std::string* out);

// Rows shown in place of part of video memory (the history view): screen
// rows top to top + rows - 1, columns left to left + width - 1, each row's
// cells from src. What lies outside is video memory's.
struct RenderView {
  int top, rows, left, width;
  const Cell* src[kVideoMaxRows];
};

// RenderFrame with view's rows in place of video memory's (view may be
// nullptr: none). While rows are shown so, nothing is scrolled on the
// terminal: its rows are not video memory's.
void RenderFrameWith(RenderState* rs, const Video& v, const TextLayer& t, const RenderView* view,
                     std::string* out);

// The SGR parameters for a PC attribute, as in "\x1b[<params>m", when
// nothing about the terminal's present attribute is known.
std::string RenderSgrParams(uint8_t attr, bool trueColour);
