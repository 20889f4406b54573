// Names of the ULV chunk tags (589 of them; every other tag is "UNKNOWN_CHUNK") and the toolkit's
// diagnostic dumps of chunk and key headers, indented by depth, to a stream the caller gives.
#pragma once

#include <cstdint>
#include <cstdio>

struct KeyHeaderulv;

const char* GetChunkNameulv(uint32_t tag);
// The last 3 x depth characters of 14 bars with two blanks each; depths outside 0..14 are held
// to that range.
const char* GetIndentulv(int16_t depth);
void PrintChunkHeaderulv(std::FILE* stream, uint32_t tag, uint32_t length, int16_t depth);
void PrintKeyHeaderulv(std::FILE* stream, const KeyHeaderulv* key, int16_t depth);
