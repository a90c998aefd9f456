// Boarding, the commander's name, the game menu and the version query.
#pragma once
#include <string_view>

#include "recognition/check_builder.h"

// The query line other players' programs send: line feed, "< {*}", 18
// fixed characters, " >", carriage return.
constexpr std::string_view kVersionQueryLine = "\n< {*}k3Vq9XwTz1Lr8NpA5e >\r";
constexpr char kVersionReply[] = "freq a hail\rsend a VTRX V1.14 02/15/95";

// Boarding text: the name ends before ", the con" and is looked for only
// while no name is known.
bool BoardingNameEnds(const Match& m);
void TakeBoardingName(const Match& m);
// Identification line: not one that ends in " >" before its carriage return.
bool IdentificationLineWanted(const Match& m);
void TakeIdentificationName(const Match& m);
void GameMenuLine(const Match& m);
void AnswerVersionQuery(const Match& m);
