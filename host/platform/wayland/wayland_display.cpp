#include "wayland_display.hpp"

#include <algorithm>

#include "monitor_geometry.hpp"

namespace tessivar::wayland {

PhysicalPoint WaylandDisplay::corner_of(const Output& output) {
    const auto& list = outputs_.list();
    return list.empty() ? PhysicalPoint{} : screen_corner(list.front()->place(), output.place());
}

size_t WaylandDisplay::index_of(const Output& output) const {
    const auto& list = outputs_.list();
    const auto found = std::ranges::find_if(list, [&](const auto& listed) { return listed.get() == &output; });
    return size_t(found - list.begin());
}

std::optional<ScreenPoint> WaylandDisplay::layout_corner(size_t index) {
    outputs_.refresh();
    const auto& list = outputs_.list();
    if (index >= list.size()) return std::nullopt;
    return ScreenPoint{list[index]->x, list[index]->y};
}

void WaylandDisplay::pointer_seen(double layout_x, double layout_y) {
    outputs_.refresh();
    std::vector<OutputPlace> places;
    for (const auto& output : outputs_.list()) places.push_back(output->place());
    cursor_ = screen_point(places, layout_x, layout_y);
}

const Output* WaylandDisplay::output_at(ScreenPoint point) {
    outputs_.refresh();
    const auto& list = outputs_.list();
    std::vector<ScreenRect> rects;
    for (const auto& output : list) {
        const PhysicalPoint corner = corner_of(*output);
        rects.push_back({corner.x, corner.y, output->width, output->height});
    }
    const size_t index = nearest_rect(rects, point.x, point.y);
    return index < list.size() ? list[index].get() : nullptr;
}

uint32_t WaylandDisplay::monitor_index_at(ScreenPoint point) {
    const Output* found = output_at(point);
    const auto& list = outputs_.list();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == found) return uint32_t(i);
    return uint32_t(list.size());
}

Result<std::vector<DisplayDescription>> WaylandDisplay::list_displays() {
    outputs_.refresh();
    std::vector<DisplayDescription> displays;
    // The reported size is the device size: a Wayland client gets every pixel.
    for (const auto& output : outputs_.list())
        displays.push_back({output->name, uint32_t(output->width), uint32_t(output->height), 1.0f});
    return displays;
}

Result<FrameView> WaylandDisplay::grab_display_area(const DisplayDescription& display, int32_t x, int32_t y,
                                                    int32_t width, int32_t height) {
    outputs_.refresh();
    const auto& list = outputs_.list();
    const auto named =
        std::ranges::find_if(list, [&](const auto& output) { return output->name == display.device_name; });
    if (named == list.end()) return fail("no output named " + display.device_name);
    // The capture's waits may change the list: nothing of it is held across them.
    auto frame = capture_.capture(**named);
    if (!frame) return frame;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t(x) + width > frame->width ||
        int64_t(y) + height > frame->height)
        return fail("the area lies outside " + display.device_name);
    return FrameView{frame->pixels + size_t(y) * frame->stride + size_t(x) * 4, uint32_t(width), uint32_t(height),
                     frame->stride};
}

std::vector<MonitorInfo> WaylandDisplay::monitors() {
    outputs_.refresh();
    std::vector<MonitorInfo> monitors;
    for (const auto& output : outputs_.list())
        monitors.push_back({output->name,
                            corner_of(*output),
                            {uint32_t(output->width), uint32_t(output->height)},
                            double(output->scale),
                            monitors.empty()});
    return monitors;
}

}  // namespace tessivar::wayland
