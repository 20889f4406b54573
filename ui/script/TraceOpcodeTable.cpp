#include "ui/script/TraceOpcodeTable.h"

#include <array>
#include <cstddef>

namespace Vantorium::Wqo {

namespace {

enum : uint16_t { Argc = 0x400, Mn = 0x800 };

constexpr uint16_t Entry(int operands, int pops, int pushes, uint16_t extra = 0)
{
    return uint16_t((operands & 0x0F) | (pops << 5) | (pushes << 8) | extra);
}

struct Row {
    uint8_t First;
    uint8_t Last;
    uint16_t Value;
};

// The published instruction set's layouts, then the VM's own codes; every other code is refused.
constexpr Row Rows[] = {
    {0x01, 0x02, Entry(0, 0, 0)},         {0x03, 0x03, Entry(0, 1, 0)},         {0x04, 0x04, Entry(1, 1, 1, Mn)},
    {0x05, 0x05, Entry(1, 2, 0, Mn)},     {0x06, 0x06, Entry(1, 0, 0)},         {0x07, 0x07, Entry(0, 1, 0)},
    {0x08, 0x08, Entry(1, 0, 0)},         {0x09, 0x09, Entry(0, 0, 0)},         {0x0A, 0x0B, Entry(1, 0, 0)},
    {0x0C, 0x0F, Entry(1, 2, 0)},         {0x10, 0x10, Entry(1, 0, 0)},         {0x11, 0x12, Entry(1, 1, 0)},
    {0x13, 0x1A, Entry(1, 2, 0)},         {0x1B, 0x1B, Entry(2, 1, 0)},         {0x1C, 0x1C, Entry(0, 1, 0)},
    {0x1D, 0x1D, Entry(0, 0, 0)},         {0x1E, 0x1F, Entry(0, 2, 1)},         {0x20, 0x21, Entry(0, 0, 1)},
    {0x22, 0x22, Entry(0, 1, 1)},         {0x23, 0x23, Entry(0, 2, 1)},         {0x24, 0x24, Entry(1, 0, 1)},
    {0x25, 0x25, Entry(1, 0, 1)},         {0x26, 0x28, Entry(0, 0, 1)},         {0x29, 0x29, Entry(0, 1, 0)},
    {0x2A, 0x2A, Entry(0, 1, 2)},         {0x2B, 0x2B, Entry(0, 2, 2)},         {0x2C, 0x2F, Entry(1, 0, 1)},
    {0x30, 0x30, Entry(0, 1, 0)},         {0x31, 0x31, Entry(1, 0, 1)},         {0x32, 0x32, Entry(2, 0, 1)},
    {0x33, 0x34, Entry(1, 1, 0)},         {0x35, 0x39, Entry(0, 1, 1)},         {0x3A, 0x3E, Entry(0, 2, 0)},
    {0x37, 0x38, Entry(1, 0, 0)},         {0x3F, 0x3F, Entry(0, 1, 1)},
    {0x40, 0x40, Entry(1, 0, 1)},         {0x41, 0x41, Entry(1, 2, 1, Argc)},   {0x42, 0x42, Entry(1, 1, 1, Argc)},
    {0x43, 0x44, Entry(2, 1, 1, Argc)},   {0x45, 0x46, Entry(2, 1, 1, Argc | Mn)}, {0x47, 0x47, Entry(0, 0, 0)},
    {0x48, 0x48, Entry(0, 1, 0)},         {0x49, 0x49, Entry(1, 1, 0, Argc)},   {0x4A, 0x4A, Entry(2, 1, 1, Argc | Mn)},
    {0x4C, 0x4C, Entry(2, 1, 1, Argc | Mn)}, {0x4E, 0x4F, Entry(2, 1, 0, Argc | Mn)}, {0x50, 0x52, Entry(0, 1, 1)},
    {0x53, 0x53, Entry(1, 1, 1, Argc)},   {0x54, 0x54, Entry(0, 1, 1)},         {0x55, 0x56, Entry(1, 0, 1, Argc)},
    {0x57, 0x57, Entry(0, 0, 1)},         {0x58, 0x58, Entry(1, 1, 1)},         {0x59, 0x59, Entry(1, 1, 1, Mn)},
    {0x5A, 0x5A, Entry(1, 0, 1)},         {0x5D, 0x5F, Entry(1, 0, 1, Mn)},     {0x60, 0x60, Entry(1, 0, 1, Mn)},
    {0x61, 0x61, Entry(1, 2, 0, Mn)},     {0x62, 0x62, Entry(1, 0, 1)},         {0x63, 0x63, Entry(1, 1, 0)},
    {0x64, 0x64, Entry(0, 0, 1)},         {0x65, 0x65, Entry(1, 0, 1)},         {0x66, 0x66, Entry(1, 1, 1, Mn)},
    {0x67, 0x67, Entry(1, 0, 1)},
    {0x68, 0x68, Entry(1, 2, 0, Mn)},     {0x69, 0x69, Entry(0, 1, 2)},         {0x6A, 0x6A, Entry(1, 1, 1, Mn)},
    {0x6B, 0x6B, Entry(0, 1, 0)},         {0x6C, 0x6C, Entry(1, 1, 1)},         {0x6D, 0x6D, Entry(1, 2, 0)},
    {0x6E, 0x6E, Entry(1, 0, 1)},         {0x6F, 0x6F, Entry(1, 1, 0)},         {0x70, 0x78, Entry(0, 1, 1)},
    {0x79, 0x7F, Entry(0, 2, 1)},         {0x80, 0x80, Entry(1, 1, 1)},         {0x81, 0x85, Entry(0, 1, 1)},
    {0x88, 0x89, Entry(0, 1, 1)},         {0x86, 0x86, Entry(1, 1, 1)},         {0x87, 0x87, Entry(0, 2, 1)},
    {0x8A, 0x8F, Entry(1, 2, 0)},         {0x90, 0x91, Entry(0, 1, 1)},         {0x92, 0x92, Entry(1, 0, 0)},
    {0x93, 0x93, Entry(0, 1, 1)},         {0x94, 0x94, Entry(1, 0, 0)},         {0x95, 0x97, Entry(0, 1, 1)},
    {0x98, 0x99, Entry(0, 1, 1)},         {0x9C, 0x9F, Entry(1, 2, 0)},         {0xA0, 0xB1, Entry(0, 2, 1)},
    {0xB2, 0xB2, Entry(1, 1, 1)},         {0xB3, 0xB4, Entry(0, 2, 1)},         {0xB5, 0xB5, Entry(1, 0, 1)},
    {0xB6, 0xB6, Entry(1, 1, 1)},         {0xB7, 0xB8, Entry(1, 2, 0)},         {0xB9, 0xB9, Entry(2, 1, 1, Argc)},
    {0xBA, 0xBB, Entry(2, 1, 1, Argc)},   {0xBC, 0xBF, Entry(1, 2, 0)},         {0xC0, 0xC1, Entry(0, 1, 1)},
    {0xC2, 0xC3, Entry(1, 0, 0)},         {0xC4, 0xC4, Entry(0, 1, 1)},         {0xC5, 0xC7, Entry(0, 2, 1)},
    {0xC8, 0xCD, Entry(1, 2, 0)},         {0xCE, 0xCE, Entry(1, 1, 1, Argc)},   {0xD0, 0xD3, Entry(0, 0, 1)},
    {0xD4, 0xD7, Entry(0, 1, 0)},         {0xEF, 0xEF, Entry(4, 0, 0)},         {0xF0, 0xF2, Entry(1, 0, 0)},
    {0xF3, 0xF3, Entry(0, 0, 0)},
};

// Codes that only traced code holds (the VM's typed and resolved forms).
constexpr uint8_t TracedOnly[] = {10,  11,  34,  51,  52,  55,  56,  63,  84,  105, 107, 121, 122, 123, 124, 125,
                                  126, 127, 138, 139, 140, 141, 142, 143, 152, 153, 156, 157, 158, 159, 181, 182,
                                  183, 184, 185, 186, 187, 188, 189, 190, 191, 200, 201, 202, 203, 204, 205, 206};

// The published instruction set, in ranges of codes (add_d among them, which the tracer takes).
constexpr Row Instructions[] = {
    {0x01, 0x09, 0}, {0x0C, 0x21, 0}, {0x23, 0x32, 0}, {0x35, 0x3E, 0}, {0x40, 0x4A, 0}, {0x4C, 0x4C, 0},
    {0x4E, 0x53, 0}, {0x55, 0x5A, 0}, {0x5D, 0x68, 0}, {0x6A, 0x6A, 0}, {0x6C, 0x78, 0}, {0x80, 0x89, 0},
    {0x90, 0x97, 0}, {0x9B, 0x9B, 0}, {0xA0, 0xB4, 0}, {0xC0, 0xC7, 0}, {0xD0, 0xD7, 0}, {0xEF, 0xF3, 0},
};

struct Tables {
    std::array<uint16_t, 256> Entries{};
    std::array<bool, 256> Own{};
    std::array<bool, 256> Published{};
};

constexpr Tables Build()
{
    Tables t;
    for (auto& e : t.Entries) e = Entry(15, 0, 0);
    for (const Row& row : Rows)
        for (int code = row.First; code <= row.Last; ++code) t.Entries[size_t(code)] = row.Value;
    for (uint8_t code : TracedOnly) t.Own[code] = true;
    for (const Row& row : Instructions)
        for (int code = row.First; code <= row.Last; ++code) t.Published[size_t(code)] = true;
    // Input codes the VM does not accept, whatever a row above says of their neighbours.
    for (int code : {0, 75, 77, 91, 92, 154, 207})
        t.Entries[size_t(code)] = Entry(15, 0, 0);
    for (int code = 216; code <= 238; ++code) t.Entries[size_t(code)] = Entry(15, 0, 0);
    for (int code = 244; code <= 255; ++code) t.Entries[size_t(code)] = Entry(15, 0, 0);
    // add_d keeps the layout of add; the tracer handles it itself.
    t.Entries[155] = Entry(15, 2, 1);
    return t;
}

constexpr Tables Table = Build();

} // namespace

uint16_t TraceOpcodeTable::GetEntry(uint8_t opcode) { return Table.Entries[opcode]; }

int TraceOpcodeTable::GetOperandCount(uint8_t opcode)
{
    const int nibble = Table.Entries[opcode] & 0x0F;
    return nibble == 15 ? Refused : nibble;
}

int TraceOpcodeTable::GetPops(uint8_t opcode) { return (Table.Entries[opcode] >> 5) & 3; }
int TraceOpcodeTable::GetPushes(uint8_t opcode) { return (Table.Entries[opcode] >> 8) & 3; }
bool TraceOpcodeTable::HasArgumentCount(uint8_t opcode) { return (Table.Entries[opcode] & Argc) != 0; }
bool TraceOpcodeTable::HasMultiname(uint8_t opcode) { return (Table.Entries[opcode] & Mn) != 0; }
bool TraceOpcodeTable::IsTracedOnly(uint8_t opcode) { return Table.Own[opcode]; }
bool TraceOpcodeTable::IsInstruction(uint8_t opcode) { return Table.Published[opcode]; }

} // namespace Vantorium::Wqo
