// PFNC planar pixel formats and the plane formats they are made of.

#include "GenDCProtocolSupport.h"

#include <map>

namespace GenTLCore
{
namespace
{
using PlaneFormats = std::vector<uint32_t>;

const std::map<PlaneFormats, uint32_t>& PlanarFormats()
{
    // Built on first use; the initialisation of a local static runs exactly once, even
    // with several threads asking at the same time, and the map is only read afterwards.
    static const std::map<PlaneFormats, uint32_t> formats = {
        {{0x010800C9, 0x010800CD, 0x010800D1}, 0x02180021}, // R8, G8, B8: RGB8_Planar
        {{0x010A00CA, 0x010A00CE, 0x010A00D2}, 0x02300022}, // R10, G10, B10: RGB10_Planar
        {{0x010C00CB, 0x010C00CF, 0x010C00D3}, 0x02300023}, // R12, G12, B12: RGB12_Planar
        {{0x011000CC, 0x011000D0, 0x011000D4}, 0x02300024}, // R16, G16, B16: RGB16_Planar
        {{0x010800AF, 0x010800B0, 0x010800B1}, 0x021800B3}, // Coord3D_A8, B8, C8: Coord3D_ABC8_Planar
        {{0x010A00D5, 0x010A00D6, 0x010A00D7}, 0x021E00DC}, // Coord3D_A10p, B10p, C10p: Coord3D_ABC10p_Planar
        {{0x010C00D8, 0x010C00D9, 0x010C00DA}, 0x022400DF}, // Coord3D_A12p, B12p, C12p: Coord3D_ABC12p_Planar
        {{0x011000B6, 0x011000B7, 0x011000B8}, 0x023000BA}, // Coord3D_A16, B16, C16: Coord3D_ABC16_Planar
        {{0x012000BD, 0x012000BE, 0x012000BF}, 0x026000C1}, // Coord3D_A32f, B32f, C32f: Coord3D_ABC32f_Planar
        {{0x010800AF, 0x010800B1}, 0x021000B5},             // Coord3D_A8, C8: Coord3D_AC8_Planar
        {{0x010A00D5, 0x010A00D7}, 0x021400F1},             // Coord3D_A10p, C10p: Coord3D_AC10p_Planar
        {{0x010C00D8, 0x010C00DA}, 0x021800F3},             // Coord3D_A12p, C12p: Coord3D_AC12p_Planar
        {{0x011000B6, 0x011000B8}, 0x022000BC},             // Coord3D_A16, C16: Coord3D_AC16_Planar
        {{0x012000BD, 0x012000BF}, 0x024000C3},             // Coord3D_A32f, C32f: Coord3D_AC32f_Planar
    };
    return formats;
}
} // namespace

uint32_t PlanarFormatFinder::FindCommonFormat(const std::vector<uint32_t>& plane_formats)
{
    const std::map<PlaneFormats, uint32_t>& formats = PlanarFormats();
    const auto found = formats.find(plane_formats);
    return found == formats.end() ? 0 : found->second;
}

} // namespace GenTLCore
