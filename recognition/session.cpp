/*
 * Learns the commander's name from the boarding text or the identification line, and answers the
 * version query. An empty ship.commanderName means the name is unknown; both checks test for that,
 * so a known name stands until GameMenuLine clears it.
 */
#include "recognition/session.h"

#include "commands/send.h"
#include "panel/panel.h"
#include "recognition/pieces.h"
#include "screen/capture.h"
#include "state/ship_state.h"

static bool CommanderUnknown() { return ship.commanderName[0] == 0; }

// The boarding text from its first "Welcome " on.
static Piece FromWelcome() {
  Piece b = BufferPiece();
  int i = IndexOf(b, "Welcome ");
  return Tail(b, i < 0 ? 0 : i);
}

bool BoardingNameEnds(const Match&) { return CommanderUnknown() && Holds(FromWelcome(), ", the con"); }

void TakeBoardingName(const Match&) {
  Piece s = FromWelcome();
  // In "Welcome Commander Ann, the con" from is 8 + 10 = 18 and to is 21, which gives three
  // characters. An end at or before from gives an empty piece, not a negative length.
  int from = IndexOf(s, "Commander ") + 10;
  int to = IndexOf(s, ", the con");
  Piece name = Piece{s.s + from, to > from ? to - from : 0};
  CopyPiece(ship.commanderName, kCommanderNameMax, name);
}

bool IdentificationLineWanted(const Match&) {
  int n = CaptureLength();
  bool prompt = n >= 3 && CaptureAt(n - 2) == ' ' && CaptureAt(n - 1) == '>';
  return CommanderUnknown() && !prompt;
}

void TakeIdentificationName(const Match& m) {
  // No comma among the 30 characters: no name, but the line is taken.
  CopyPiece(ship.commanderName, kCommanderNameMax, UpTo(Head(m.more, 30), ","));
}

void GameMenuLine(const Match&) {
  ship.commanderName[0] = 0;
  ship.shipName[0] = 0;
  ship.autoOrbit = true;
  ship.fluxPodsAvailable = true;
  ship.podsAsked = 0;
}

void AnswerVersionQuery(const Match&) {
  SendCommand(kVersionReply);
}
