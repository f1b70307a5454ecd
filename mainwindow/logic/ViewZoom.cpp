/*
 * Holds the preview's zoom arithmetic: the label text, button and wheel steps that never accept a
 * zoom of 0 or less, the zoom that fits an image, and centring.
 */
#include "mainwindow/logic/ViewZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kn {

std::string ZoomLabelText(double zoom) {
    const double rounded = std::nearbyint(zoom);
    // The largest double printed with %.0f has 309 digits, so the buffer holds any whole value.
    char buffer[400];
    // %.0f of a whole number prints it exactly, however large; +0.0 drops a negative zero.
    std::snprintf(buffer, sizeof buffer, "Zoom: %.0f", rounded + 0.0);
    return buffer;
}

double AcceptZoom(double current, double requested) {
    return requested > 0 ? requested : current;
}

double ZoomInStep(double zoom) {
    return AcceptZoom(zoom, zoom + kZoomButtonStep);
}

double ZoomOutStep(double zoom) {
    return AcceptZoom(zoom, zoom - kZoomButtonStep);
}

std::optional<double> WheelZoomStep(double zoom, bool towardsUser) {
    // Example: zoom 150 steps by 12; zoom 10 gives 0.8, which rounds to 1.
    const double step = std::max(1.0, std::nearbyint(zoom * 8 / 100));
    const double next = towardsUser ? zoom + step : zoom - step;
    // The negated test also refuses a NaN result.
    if (!(next > 0))
        return std::nullopt;
    return next;
}

std::optional<double> FitZoom(int imageWidth, int imageHeight, int clientWidth, int clientHeight) {
    if (imageWidth <= 0 || imageHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return std::nullopt;
    // Example: an 800 x 600 image in a 400 x 400 area takes min(0.5, 0.667), which gives 50.
    return 100.0 * std::min(double(clientWidth) / imageWidth, double(clientHeight) / imageHeight);
}

int CenteredLeft(int outer, int inner) {
    // The difference is taken in long long so that extreme sizes cannot overflow int.
    return static_cast<int>((static_cast<long long>(outer) - inner) / 2);
}

}  // namespace kn
