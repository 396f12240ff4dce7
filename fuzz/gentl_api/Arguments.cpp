/*
 * Turns bytes of the fuzz input into plain call arguments. A first byte chooses between a table or
 * small range of telling values and, in some pickers, a raw number read from the bytes that
 * follow. Nothing is remembered between calls, so the same bytes give the same arguments. How many
 * bytes a pick uses depends on the choice, so a changed threshold or table also shifts what the
 * rest of a stored input means.
 */
#include "Arguments.h"

namespace GenTLApiFuzz
{

size_t PickAnySize(FuzzInput& in)
{
    static const size_t sizes[15] = {
        0,       1, 2, 4, 8, 16, 64, 256, 4096, 65536, size_t{1} << 31, size_t{1} << 32, size_t{1} << 63, SIZE_MAX - 1,
        SIZE_MAX};
    const uint8_t choice = in.Byte() % 16;
    return choice < 15 ? sizes[choice] : static_cast<size_t>(in.U64());
}

int32_t PickCommand(FuzzInput& in, int32_t last_valid)
{
    static const int32_t odd[7] = {-1, INT32_MIN, INT32_MAX, 999, 0x7FFF, 0x10000, 100};
    const uint8_t choice = in.Byte();
    // With last_valid 10 this yields 0 to 13: the valid commands and three past them.
    if (choice < 0xC0)
        return choice % (last_valid + 4);
    if (choice < 0xF0)
        return 1000 + (choice - 0xC0);
    const unsigned index = (choice & 0x0F) % 8;
    return index < 7 ? odd[index] : static_cast<int32_t>(in.U32());
}

uint32_t PickIndex(FuzzInput& in)
{
    static const uint32_t huge[6] = {UINT32_MAX, 0x7FFFFFFF, 0x80000000, 256, 65536, 1000};
    const uint8_t choice = in.Byte();
    if (choice < 0xF0)
        return choice & 0x0F;
    // 0xF6 and 0xFD give index 6, the raw value.
    const unsigned index = (choice & 0x0F) % 7;
    return index < 6 ? huge[index] : in.U32();
}

uint64_t PickTimeout(FuzzInput& in)
{
    const uint8_t choice = in.Byte();
    // At most 10: 0xFF gives 31 % 11 = 9.
    return choice < 0xE0 ? 0 : (choice & 0x1F) % 11;
}

uint64_t PickAddress(FuzzInput& in)
{
    // The registers of the module maps (System, Interface, Device, DataStream) and the
    // remote device, the gaps and ends around them, the custom window, the System's debug
    // registers, the XML text, and the top of the address space.
    // clang-format off
    static const uint64_t addresses[] = {
        0x0, 0x4, 0x80, 0xC0, 0x100, 0x104, 0x108, 0x140, 0x180, 0x1C0, 0x200, 0x280, 0x284, 0x288, 0x400, 0x420,
        0x440, 0x460, 0x480, 0x490, 0x494, 0x498, 0x0DFFFFFC, 0x0E000000, 0x0E000004, 0x0E000008, 0x0E00000C,
        0x0F000000, 0x10000000, 0x10000004, 0x10000008, 0x1000000C, 0x10000010, 0x10000014, 0x10000018, 0x10000090,
        0x100000D0, 0x10000110, 0x10000150, 0x10000190, 0x10000194, 0x10000198, 0x1000019C, 0x100001A0, 0x20000000,
        0x20000004, 0x20000008, 0x2000000C, 0x20000010, 0x20000014, 0x4FFFFFFC, 0x50000000, 0x50000004, 0x9FFFFFFC,
        0xA0000000, 0xDFFFFFFC, 0xE0000000, 0xE0000004, 0xE0000008, 0xE000000C, 0xE0000010, 0xE0000020, 0xE0000040,
        0xE0000060, 0xE0000080, 0xE0000084, 0xEFFFFFFC, 0xF0000000, 0xF0000001, 0xF0000020, 0xF0000040, 0xFFFFFFFF,
        0x100000000, 0x7FFFFFFFFFFFFFFF, 0x8000000000000000, 0xFFFFFFFFFFFFFFF0, 0xFFFFFFFFFFFFFFFC,
        0xFFFFFFFFFFFFFFFF};
    // clang-format on
    constexpr size_t count = sizeof addresses / sizeof addresses[0];
    const uint8_t choice = in.Byte();
    if (choice == 0xFF)
        return in.U64();
    // The table has fewer than 128 entries, so each can be reached.
    const uint64_t base = addresses[(choice & 0x7F) % count];
    if ((choice & 0x80) == 0)
        return base;
    // The byte is signed: 0xFC moves 0x10000000 to 0x0FFFFFFC, and 0x0 wraps to
    // 0xFFFFFFFFFFFFFFFC.
    return base + static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(in.Byte())));
}

} // namespace GenTLApiFuzz
