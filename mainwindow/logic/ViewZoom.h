#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kn {

// The preview's zoom is a percentage (100 shows one image pixel per screen pixel); the preview
// takes only a zoom above 0.

inline constexpr double kOriginalZoom = 100;
inline constexpr double kZoomButtonStep = 10;

// "Zoom: " followed by the zoom rounded to the nearest whole number, halves to the even
// neighbour (12.5 shows as 12, 13.5 as 14). Before the first selection the label reads "Zoom:".
std::string ZoomLabelText(double zoom);
inline constexpr std::string_view kZoomLabelAtStart = "Zoom:";

// The zoom the preview keeps after a request: the request when it is above 0, else the zoom it
// had.
double AcceptZoom(double current, double requested);

double ZoomInStep(double zoom);   // + 10
double ZoomOutStep(double zoom);  // - 10, refused at 10 or less

// One notch of the wheel while Fit is off: the zoom changes by 8 per cent of itself, rounded
// (halves to even), at least 1; towards the user zooms in, away zooms out. Returns the zoom the
// preview reports and then applies, or nothing when the step would not leave a zoom above 0.
// With Fit on the wheel does not zoom.
std::optional<double> WheelZoomStep(double zoom, bool towardsUser);

// The zoom at which an image fits the client area whole; nothing for an empty image or area.
std::optional<double> FitZoom(int imageWidth, int imageHeight, int clientWidth, int clientHeight);

// The left edge that centres a row of `inner` pixels in a bar of `outer` pixels: the
// difference halved, truncated toward zero (negative when the bar is narrower).
int CenteredLeft(int outer, int inner);

// The two layouts of the left area: thumbnails only (at start), or a short strip above the
// preview. The caption and image index serve both the button and the first menu entry.
struct ViewLayout {
    bool previewVisible;
    std::string_view caption;
    int imageIndex;   // in ImageList3
    int stripHeight;  // 0: the strip fills the area
};

inline constexpr ViewLayout kThumbnailsOnlyLayout{false, "View Selected", 2, 0};
inline constexpr ViewLayout kStripWithPreviewLayout{true, "View Thumbnails", 1, 140};

// The layout a click on View Selected switches to.
inline constexpr const ViewLayout& ToggledLayout(bool previewVisible) {
    return previewVisible ? kThumbnailsOnlyLayout : kStripWithPreviewLayout;
}

}  // namespace kn
