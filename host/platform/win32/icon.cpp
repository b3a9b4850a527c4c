#include "icon.hpp"

#include <cstring>

#include "errors.hpp"

namespace tessivar::win32 {

Result<IconHandle> icon_from_image(const IconImage& image) {
    const auto width = static_cast<LONG>(image.width);
    const auto height = static_cast<LONG>(image.height);
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height;  // top-down, as the image is stored
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;

    void* bits = nullptr;
    WindowDc screen(nullptr);
    BitmapHandle colour(
        CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!colour || !bits) return std::unexpected(last_error("CreateDIBSection(icon)"));
    auto* out = static_cast<unsigned char*>(bits);
    const auto* in = reinterpret_cast<const unsigned char*>(image.rgba.data());
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        out[i + 0] = in[i + 2];
        out[i + 1] = in[i + 1];
        out[i + 2] = in[i + 0];
        out[i + 3] = in[i + 3];
    }
    // With a 32-bit colour bitmap the alpha channel decides; the mask is unused.
    BitmapHandle mask(CreateBitmap(width, height, 1, 1, nullptr));
    if (!mask) return std::unexpected(last_error("CreateBitmap(icon mask)"));

    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.get();
    info.hbmMask = mask.get();
    HICON icon = CreateIconIndirect(&info);  // copies both bitmaps
    if (!icon) return std::unexpected(last_error("CreateIconIndirect"));
    return IconHandle(icon);
}

}  // namespace tessivar::win32
